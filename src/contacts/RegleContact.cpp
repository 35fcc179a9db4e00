#include "contacts/RegleContact.h"

#include "app/Traduction.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>
#include <numeric>

QString nomAffiche(const Contact& contact) {
    if (contact.nom.isEmpty() && contact.prenom.isEmpty())
        return traduire("Contact sans nom");
    if (contact.nom.isEmpty() || contact.prenom.isEmpty())
        return contact.nom.isEmpty() ? contact.prenom : contact.nom;
    return contact.nom + QLatin1Char(' ') + contact.prenom;
}

namespace {
// French lower case is Unicode's default one; marks go once the letters are decomposed. The name
// is lowered as a temporary, as it always was: Qt replaces a lone surrogate there, where lowering
// a text that is kept would keep it, and keys must not change under the address book.
QString cleComplete(QString nom) {
    const QString decompose = std::move(nom).toLower().normalized(QString::NormalizationForm_D);
    QString sansMarques;
    sansMarques.reserve(decompose.size());
    for (const QChar c : decompose)
        if (c.category() != QChar::Mark_NonSpacing)
            sansMarques += c;
    return sansMarques.normalized(QString::NormalizationForm_C);
}

// Below U+0180 (Latin-1 and Latin Extended-A) no character is a mark, lower case and
// decomposition go character by character and nothing left recomposes: a name written with them
// only, nearly every name, is keyed character by character from this table, made once by the
// full rule (0 where a character's key is not one character).
constexpr char16_t kFinLatine = 0x180;
const std::array<char16_t, kFinLatine>& clesLatines() {
    static const std::array<char16_t, kFinLatine> table = [] {
        std::array<char16_t, kFinLatine> cles{};
        for (char16_t c = 0; c < kFinLatine; ++c) {
            const QString cle = cleComplete(QString(QChar(c)));
            cles[c] = cle.size() == 1 ? cle.front().unicode() : 0;
        }
        return cles;
    }();
    return table;
}
} // namespace

QString cleTriContact(const Contact& contact) {
    const QString nom = nomAffiche(contact);
    const std::array<char16_t, kFinLatine>& latines = clesLatines();
    QString cle(nom.size(), Qt::Uninitialized);
    QChar* sortie = cle.data();
    for (const QChar c : nom) {
        const char16_t latine = c.unicode() < kFinLatine ? latines[c.unicode()] : 0;
        if (latine == 0)
            return cleComplete(nom);
        *sortie++ = QChar(latine);
    }
    return cle;
}

bool clePrecede(const QString& a, const QString& b) {
    // Keys nearly always part at a character below the surrogates, after a common beginning that
    // ends on no pair: there both orders agree and the units answer.
    const qsizetype commun = std::min(a.size(), b.size());
    const qsizetype k = std::mismatch(a.begin(), a.begin() + commun, b.begin()).first - a.begin();
    if (k == 0 || !QChar::isHighSurrogate(a[k - 1].unicode())) {
        if (k == commun)
            return a.size() < b.size();
        if (a[k].unicode() < 0xD800 && b[k].unicode() < 0xD800)
            return a[k] < b[k];
    }
    // UTF-16 order puts characters beyond U+FFFF before U+E000-U+FFFF; code points do not.
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t ca = QChar::isHighSurrogate(a[i].unicode()) && i + 1 < a.size()
                                ? QChar::surrogateToUcs4(a[i], a[i + 1])
                                : a[i].unicode();
        const char32_t cb = QChar::isHighSurrogate(b[j].unicode()) && j + 1 < b.size()
                                ? QChar::surrogateToUcs4(b[j], b[j + 1])
                                : b[j].unicode();
        if (ca != cb)
            return ca < cb;
        i += ca > 0xffff ? 2 : 1;
        j += cb > 0xffff ? 2 : 1;
    }
    return i >= a.size() && j < b.size();
}

QList<Contact> trierContacts(const QList<Contact>& contacts) {
    QStringList cles;
    cles.reserve(contacts.size());
    for (const Contact& contact : contacts)
        cles << cleTriContact(contact);
    QList<qsizetype> ordre(contacts.size());
    std::iota(ordre.begin(), ordre.end(), 0);
    std::stable_sort(ordre.begin(), ordre.end(),
                     [&](qsizetype x, qsizetype y) { return clePrecede(cles[x], cles[y]); });
    QList<Contact> resultat;
    resultat.reserve(contacts.size());
    for (const qsizetype i : ordre)
        resultat << contacts[i];
    return resultat;
}

QList<Contact> contactsNouveaux(const QList<Contact>& carnet, const QList<Contact>& importes) {
    QSet<QString> cles;
    cles.reserve(carnet.size() + importes.size());
    for (const Contact& contact : carnet)
        cles.insert(cleTriContact(contact));
    QList<Contact> pris;
    for (const Contact& contact : importes) {
        const QString cle = cleTriContact(contact);
        if (cles.contains(cle))
            continue;
        cles.insert(cle);
        pris << contact;
    }
    return pris;
}

QString ficheContact(const Contact& contact) {
    const QString aucun = traduire("aucun");
    auto ou = [&](const QString& valeur) { return valeur.isEmpty() ? aucun : valeur; };
    auto telephone = [&](const QString& numero) { return numero.isEmpty() ? aucun : telephoneLisible(numero); };
    return QStringList{traduire("Nom : %@", {ou(contact.nom)}), traduire("Prénom : %@", {ou(contact.prenom)}),
                       traduire("Portable : %@", {telephone(contact.portable)}),
                       traduire("Fixe : %@", {telephone(contact.fixe)}), traduire("E-mail : %@", {ou(contact.email)})}
        .join(QLatin1Char('\n'));
}

namespace {

bool chiffreAscii(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QString chiffresSeuls(QStringView texte) {
    QString resultat;
    resultat.reserve(texte.size());
    for (const QChar c : texte)
        if (chiffreAscii(c))
            resultat += c;
    return resultat;
}

// The number itself: what follows a ";" is a parameter of a tel: number (";ext=102"), not digits
// of it, and a number kept as a tel: address ("tel:+1-418-…") keeps its international "+".
QStringView partieNumero(QStringView texte) {
    const qsizetype pointVirgule = texte.indexOf(QLatin1Char(';'));
    QStringView nettoye = (pointVirgule < 0 ? texte : texte.first(pointVirgule)).trimmed();
    if (nettoye.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
        nettoye = nettoye.sliced(4).trimmed();
    return nettoye;
}

} // namespace

QString chiffresTelephone(const QString& texte) {
    const QStringView nettoye = partieNumero(texte);
    const QString chiffres = chiffresSeuls(nettoye);
    return nettoye.startsWith(QLatin1Char('+')) ? QLatin1Char('+') + chiffres : chiffres;
}

QString extensionTelephone(const QString& texte) {
    const QStringList parametres = texte.split(QLatin1Char(';'));
    for (qsizetype i = 1; i < parametres.size(); ++i) {
        const QString parametre = parametres.at(i).trimmed();
        if (parametre.startsWith(QLatin1String("ext="), Qt::CaseInsensitive))
            return chiffresSeuls(QStringView(parametre).sliced(4));
    }
    return QString();
}

QString numeroComplet(const QString& texte) {
    const QString extension = extensionTelephone(texte);
    return extension.isEmpty() ? chiffresTelephone(texte)
                               : chiffresTelephone(texte) + QLatin1String(";ext=") + extension;
}

QString telephoneLisible(const QString& texte) {
    const QString chiffres = chiffresTelephone(texte);
    if (chiffres.size() != 10 || chiffres.startsWith(QLatin1Char('+')))
        return texte;
    QStringList paires;
    for (int i = 0; i < 10; i += 2)
        paires << chiffres.mid(i, 2);
    return paires.join(QLatin1Char(' '));
}

bool telephoneValide(const QString& texte) {
    // The digits counted where they lie: every imported number goes through here.
    const QStringView nettoye = partieNumero(texte);
    return std::count_if(nettoye.begin(), nettoye.end(), chiffreAscii) > 2;
}

bool estPortable(const QStringList& types, const QString& numero) {
    const QString joints = types.join(QLatin1Char(','));
    for (const char* mot : {"CELL", "MOBILE", "IPHONE"})
        if (joints.contains(QLatin1String(mot)))
            return true;
    for (const char* mot : {"HOME", "WORK", "MAIN", "FAX", "LANDLINE"})
        if (joints.contains(QLatin1String(mot)))
            return false;
    const QString chiffres = chiffresTelephone(numero);
    for (const char* prefixe : {"06", "07", "+336", "+337"})
        if (chiffres.startsWith(QLatin1String(prefixe)))
            return true;
    return false;
}

bool emailValide(const QString& texte) {
    static const QRegularExpression motif(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    return motif.match(texte).hasMatch();
}
