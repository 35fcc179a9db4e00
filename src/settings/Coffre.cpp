/*
 * Checks passwords and recovery keys against their stored hashes, and seals or opens the lists
 * under one vault key. That vault key is itself sealed twice, under a key derived from the
 * password and under one derived from the recovery key, so either secret leads to the same lists.
 * Everything sealed passes through scellerDonnees and everything opened through ouvrirDonnees.
 * Functions that change a configuration write to it only once every step that can fail has
 * succeeded, and temporary byte arrays holding keys or clear text are wiped after use.
 */
#include "settings/Coffre.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include "platform/Chiffrement.h"
#include "platform/OctetsSecrets.h"

#include <array>
#include <cstring>

namespace {

constexpr int kTailleNonce = 12;
constexpr int kTailleEtiquette = 16;
// An empty plaintext still gives a nonce and a tag, 12 + 16 = 28 bytes, so anything shorter cannot
// be a box.
constexpr int kTailleBoiteMinimale = kTailleNonce + kTailleEtiquette;

// Give it an array that shares its bytes with no other: data() detaches a shared QByteArray, and
// only the new copy would then be wiped.
void effacer(QByteArray& octets) {
    if (!octets.isEmpty())
        effacerOctets(octets.data(), size_t(octets.size()));
}

constexpr char kAlphabetBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of each Base64 character, -1 for any other byte.
constexpr std::array<qint8, 256> valeursBase64() {
    std::array<qint8, 256> valeurs{};
    valeurs.fill(-1);
    for (int i = 0; i < 64; ++i)
        valeurs[size_t(static_cast<unsigned char>(kAlphabetBase64[i]))] = qint8(i);
    return valeurs;
}

// Standard Base64 with padding, nothing else: any other character, a line end or a missing
// "=" refuses the text. Decoded by groups of four (Qt's decoder goes byte by byte, and a sealed
// list of sites is a megabyte).
std::optional<QByteArray> decoderBase64Strict(const QString& texte) {
    static constexpr std::array<qint8, 256> kValeurs = valeursBase64();
    if (texte.isEmpty() || texte.size() % 4 != 0)
        return std::nullopt;
    // A character beyond Latin-1 becomes "?", refused below.
    const QByteArray latin = texte.toLatin1();
    // At most two "=" count as padding. A third one, or one in the middle of the text, is looked
    // up like any character, gives -1 and refuses the text.
    const qsizetype remplissage = latin.endsWith("==") ? 2 : latin.endsWith('=') ? 1 : 0;
    const auto* texteBrut = reinterpret_cast<const unsigned char*>(latin.constData());
    QByteArray octets(latin.size() / 4 * 3, Qt::Uninitialized);
    auto* sortie = reinterpret_cast<unsigned char*>(octets.data());
    const qsizetype utiles = latin.size() - remplissage;
    int invalide = 0;
    qsizetype j = 0;
    // Each group of four characters gives 24 bits, so three bytes. "TWE=" has the values 19, 22, 4
    // and 0, which make 0x4D6100; dropping one byte for the padding leaves "Ma".
    for (qsizetype i = 0; i < latin.size(); i += 4) {
        int groupe = 0;
        for (int k = 0; k < 4; ++k) {
            // The "=" of the padding count as zero bits.
            const int valeur = i + k < utiles ? kValeurs[texteBrut[i + k]] : 0;
            // Valid values are 0 to 63 and never set the sign bit, while a single -1 does. One
            // test after the loop therefore covers the whole text, with no branch per character.
            invalide |= valeur;
            groupe = (groupe << 6) | (valeur & 0x3f);
        }
        sortie[j++] = static_cast<unsigned char>(groupe >> 16);
        sortie[j++] = static_cast<unsigned char>(groupe >> 8);
        sortie[j++] = static_cast<unsigned char>(groupe);
    }
    if (invalide < 0)
        return std::nullopt;
    octets.chop(remplissage);
    return octets;
}

QString encoderBase64(const QByteArray& octets) {
    const auto* entree = reinterpret_cast<const unsigned char*>(octets.constData());
    const qsizetype taille = octets.size();
    // The length is rounded up to whole groups: 28 bytes give 30 / 3 * 4 = 40 characters. The loop
    // and the tail below must fill all of them, since the text starts uninitialised.
    QString texte((taille + 2) / 3 * 4, Qt::Uninitialized);
    QChar* sortie = texte.data();
    qsizetype i = 0;
    for (; i + 3 <= taille; i += 3) {
        const int groupe = (entree[i] << 16) | (entree[i + 1] << 8) | entree[i + 2];
        *sortie++ = QLatin1Char(kAlphabetBase64[(groupe >> 18) & 0x3f]);
        *sortie++ = QLatin1Char(kAlphabetBase64[(groupe >> 12) & 0x3f]);
        *sortie++ = QLatin1Char(kAlphabetBase64[(groupe >> 6) & 0x3f]);
        *sortie++ = QLatin1Char(kAlphabetBase64[groupe & 0x3f]);
    }
    // One or two bytes remain. The missing ones count as zero bits and "=" marks them: the single
    // byte 0x4D becomes "TQ==".
    if (const qsizetype reste = taille - i; reste > 0) {
        const int groupe = (entree[i] << 16) | (reste == 2 ? entree[i + 1] << 8 : 0);
        *sortie++ = QLatin1Char(kAlphabetBase64[(groupe >> 18) & 0x3f]);
        *sortie++ = QLatin1Char(kAlphabetBase64[(groupe >> 12) & 0x3f]);
        *sortie++ = reste == 2 ? QLatin1Char(kAlphabetBase64[(groupe >> 6) & 0x3f]) : QLatin1Char('=');
        *sortie++ = QLatin1Char('=');
    }
    return texte;
}

std::optional<QJsonArray> decoderListe(const QString& boite, const CleCoffre& cle) {
    auto clair = ouvrirDonnees(boite, cle);
    if (!clair)
        return std::nullopt;
    QJsonParseError erreur;
    const QJsonDocument document = QJsonDocument::fromJson(*clair, &erreur);
    // The parsed document no longer needs the clear text, so it is wiped before the checks and on
    // every path out.
    effacer(*clair);
    if (erreur.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    return document.array();
}

} // namespace

QString nouvelleCleRecuperation() {
    auto octets = octetsAleatoires(20);
    if (!octets)
        return QString();
    // The - 1 leaves out the terminating zero, giving 32 symbols. As 256 is a multiple of 32, the
    // remainder below gives each symbol the same chance.
    constexpr int taille = int(sizeof(kAlphabetRecuperation)) - 1;
    QString cle;
    cle.reserve(24);
    for (int i = 0; i < 20; ++i) {
        if (i > 0 && i % 4 == 0)
            cle.append(u'-');
        cle.append(QLatin1Char(kAlphabetRecuperation[quint8(octets->at(i)) % taille]));
    }
    effacer(*octets);
    return cle;
}

// Makes typing differences harmless: "abcd-efgh" and "ABCD EFGH" both become "ABCDEFGH". Hashing
// and wrapping use this form, so changing the rule would make existing recovery keys fail.
QString normaliserCle(const QString& texte) {
    const QString majuscules = texte.toUpper();
    QString resultat;
    resultat.reserve(majuscules.size());
    for (QChar c : majuscules)
        if (c.isLetterOrNumber())
            resultat.append(c);
    return resultat;
}

// The scheme stored beside the hash chooses the computation: PBKDF2 when it says so, otherwise
// SHA-256 of the salt followed by the password. Without a stored hash no password matches.
bool verifierMotDePasse(const QString& motDePasse, const Configuration& config) {
    if (config.password.isEmpty())
        return false;
    const QString candidat =
        config.schemaPbkdf2() ? pbkdf2Hexa(motDePasse, config.salt) : sha256Hexa(config.salt + motDePasse);
    // An empty result means the hash could not be computed, and counts as a refusal.
    if (candidat.isEmpty())
        return false;
    return egauxTempsConstant(candidat, config.password);
}

bool verifierCleRecuperation(const QString& cle, const Configuration& config) {
    if (config.recovery_hash.isEmpty())
        return false;
    const QString brute = cle.trimmed();
    // The text is first tried as typed, apart from outer spaces, which matches a hash made from an
    // unnormalised key. The hashes nouvelleRecuperation stores match on the second try.
    if (!brute.isEmpty() && egauxTempsConstant(sha256Hexa(config.recovery_salt + brute), config.recovery_hash))
        return true;
    const QString normalisee = normaliserCle(cle);
    return !normalisee.isEmpty() &&
           egauxTempsConstant(sha256Hexa(config.recovery_salt + normalisee), config.recovery_hash);
}

// The secret is used exactly as given. A recovery key must already be normalised, because
// protegerCleCoffre and nouvelleRecuperation wrap under the normalised form.
std::optional<CleCoffre> deriverCle(const QString& secret, const QString& sel) {
    QByteArray octetsSecret = secret.toUtf8();
    QByteArray derive = pbkdf2Octets(octetsSecret, sel.toUtf8(), iterationsPbkdf2());
    effacer(octetsSecret);
    // The size check also catches a failed derivation: anything but 32 bytes gives no key.
    auto cle = CleCoffre::depuisOctets(derive);
    effacer(derive);
    return cle;
}

std::optional<QString> scellerDonnees(const QByteArray& donnees, const CleCoffre& cle) {
    // Each call draws a new nonce, since AES-GCM must not use the same one twice under one key.
    // Sealing the same data again therefore gives a different box.
    auto nonce = octetsAleatoires(kTailleNonce);
    if (!nonce)
        return std::nullopt;
    QByteArray boite(kTailleNonce + donnees.size() + kTailleEtiquette, '\0');
    auto* sortie = reinterpret_cast<unsigned char*>(boite.data());
    std::memcpy(sortie, nonce->constData(), kTailleNonce);
    if (!Chiffrement::scellerAesGcm(cle.donnees(), sortie, donnees.constData(), int(donnees.size()),
                                    sortie + kTailleNonce)) {
        effacer(boite);
        return std::nullopt;
    }
    return encoderBase64(boite);
}

std::optional<QByteArray> ouvrirDonnees(const QString& base64, const CleCoffre& cle) {
    auto boite = decoderBase64Strict(base64);
    if (!boite || boite->size() < kTailleBoiteMinimale)
        return std::nullopt;
    const auto* entree = reinterpret_cast<const unsigned char*>(boite->constData());
    // What remains between nonce and tag is the ciphertext, as long as the clear text: a 60-byte
    // box holds a 32-byte vault key.
    const int tailleChiffre = int(boite->size()) - kTailleBoiteMinimale;
    QByteArray clair(tailleChiffre, '\0');
    // Nothing decrypted is given out before the tag passes.
    if (!Chiffrement::ouvrirAesGcm(cle.donnees(), entree, entree + kTailleNonce, tailleChiffre,
                                   entree + kTailleNonce + tailleChiffre, clair.data())) {
        effacer(clair);
        return std::nullopt;
    }
    return clair;
}

std::optional<QString> scellerCle(const CleCoffre& cleCoffre, const QString& secret, const QString& sel) {
    auto derivee = deriverCle(secret, sel);
    if (!derivee)
        return std::nullopt;
    QByteArray brute = cleCoffre.octets();
    auto boite = scellerDonnees(brute, *derivee);
    effacer(brute);
    return boite;
}

// The reverse of scellerCle. A wrong secret or salt derives another key, so the tag check in
// ouvrirDonnees fails and nothing comes back.
std::optional<CleCoffre> ouvrirCle(const QString& boite, const QString& secret, const QString& sel) {
    if (boite.isEmpty())
        return std::nullopt;
    auto derivee = deriverCle(secret, sel);
    if (!derivee)
        return std::nullopt;
    auto brute = ouvrirDonnees(boite, *derivee);
    if (!brute)
        return std::nullopt;
    auto cle = CleCoffre::depuisOctets(*brute);
    effacer(*brute);
    return cle;
}

std::optional<QString> scellerListe(const QList<Site>& sites, const CleCoffre& cle) {
    QByteArray clair = sitesEnTexteJson(sites);
    auto boite = scellerDonnees(clair, cle);
    effacer(clair);
    return boite;
}

std::optional<QString> scellerListe(const QList<Contact>& contacts, const CleCoffre& cle) {
    QByteArray clair = contactsEnTexteJson(contacts);
    auto boite = scellerDonnees(clair, cle);
    effacer(clair);
    return boite;
}

std::optional<QList<Site>> ouvrirListeSites(const QString& boite, const CleCoffre& cle) {
    auto clair = ouvrirDonnees(boite, cle);
    if (!clair)
        return std::nullopt;
    auto sites = sitesDepuisTexteJson(*clair);
    effacer(*clair);
    return sites;
}

std::optional<QList<Contact>> ouvrirListeContacts(const QString& boite, const CleCoffre& cle) {
    auto tableau = decoderListe(boite, cle);
    if (!tableau)
        return std::nullopt;
    return contactsDepuisJson(*tableau);
}

// A sealed list replaces the clear one; an empty box field means the clear list stands. If either
// box fails to open, neither list is returned, so a caller never takes half the contents for the
// whole.
std::optional<std::pair<QList<Site>, QList<Contact>>> ouvrirContenuCoffre(const Configuration& config,
                                                                          const CleCoffre& cle) {
    QList<Site> sites = config.sites;
    QList<Contact> contacts = config.contacts;
    if (!config.coffre.isEmpty()) {
        auto ouverts = ouvrirListeSites(config.coffre, cle);
        if (!ouverts)
            return std::nullopt;
        sites = std::move(*ouverts);
    }
    if (!config.coffre_contacts.isEmpty()) {
        auto ouverts = ouvrirListeContacts(config.coffre_contacts, cle);
        if (!ouverts)
            return std::nullopt;
        contacts = std::move(*ouverts);
    }
    return std::make_pair(std::move(sites), std::move(contacts));
}

bool protegerCleCoffre(Configuration& config, const CleCoffre& cle, const QString& motDePasse,
                       const QString& cleRecuperation) {
    const QString selMdp = nouveauSel();
    const QString selRecup = nouveauSel();
    if (selMdp.isEmpty() || selRecup.isEmpty())
        return false;
    const auto boiteMdp = scellerCle(cle, motDePasse, selMdp);
    if (!boiteMdp)
        return false;
    // The recovery key may come with its dashes; it is normalised here, and ouvrirCle needs the
    // same form to open this box.
    const auto boiteRecup = scellerCle(cle, normaliserCle(cleRecuperation), selRecup);
    if (!boiteRecup)
        return false;
    // Each salt must be stored with its own box, as the box cannot be opened without it.
    config.coffre_sel_mdp = selMdp;
    config.coffre_mdp = *boiteMdp;
    config.coffre_sel_recup = selRecup;
    config.coffre_recup = *boiteRecup;
    return true;
}

bool hacherNouveauMotDePasse(Configuration& config, const QString& motDePasse) {
    const QString sel = nouveauSel();
    if (sel.isEmpty())
        return false;
    const QString hachage = pbkdf2Hexa(motDePasse, sel);
    if (hachage.isEmpty())
        return false;
    // Salt, hash and scheme change together: verifierMotDePasse reads all three, and a stale
    // scheme would make it compute the wrong kind of hash.
    config.salt = sel;
    config.password = hachage;
    config.scheme = QStringLiteral("pbkdf2");
    return true;
}

std::optional<QString> nouvelleRecuperation(Configuration& config, const std::optional<CleCoffre>& cle) {
    const QString cleRecuperation = nouvelleCleRecuperation();
    const QString sel = nouveauSel();
    if (cleRecuperation.isEmpty() || sel.isEmpty())
        return std::nullopt;
    // All changes go to a copy, so the failures below leave the caller's configuration as it was.
    Configuration copie = config;
    copie.recovery_salt = sel;
    copie.recovery_hash = sha256Hexa(sel + normaliserCle(cleRecuperation));
    // A vault key already wrapped for the old recovery key must be wrapped for the new one,
    // or the key shown to the user would not open the vault.
    if (!config.coffre_recup.isEmpty() || !config.coffre_mdp.isEmpty()) {
        // Without the vault key the recovery box cannot be remade, so the whole renewal is refused
        // and the old recovery key stays valid.
        if (!cle)
            return std::nullopt;
        const QString selRecup = nouveauSel();
        if (selRecup.isEmpty())
            return std::nullopt;
        const auto boite = scellerCle(*cle, normaliserCle(cleRecuperation), selRecup);
        if (!boite)
            return std::nullopt;
        copie.coffre_sel_recup = selRecup;
        copie.coffre_recup = *boite;
    }
    // From here the old recovery key no longer matches the hash. The returned text is the only
    // readable form of the new one, as the configuration keeps just its hash and the box.
    config = std::move(copie);
    return cleRecuperation;
}
