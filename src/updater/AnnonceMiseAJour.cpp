/*
 * Reads a signed update notice and compares version numbers. lireAnnonce separates the text from
 * its last signature line, checks the signature over the exact text before it, and only then lets
 * lireChampsAnnonce interpret the fields. Any malformed part gives nullopt, so a caller gets a
 * complete notice or none. estPlusRecente works on its own, on two version texts.
 */
#include "updater/AnnonceMiseAJour.h"

#include "platform/Chiffrement.h"

#include <QHash>

#include <limits>
#include <memory>

namespace {
constexpr int kOctetsCle = 32;
// The leading newline makes this match only at the start of a line, and never on the first line of
// the text.
const QString kSignature = QStringLiteral("\nsignature ");

// QChar::isDigit would also accept the digits of other scripts, which the `- '0'` arithmetic in
// entier64 cannot handle.
bool chiffreAscii(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// One or more groups of decimal digits separated by single dots.
bool versionBienFormee(const QString& version) {
    bool chiffreAvant = false;
    for (const QChar c : version) {
        if (chiffreAscii(c))
            chiffreAvant = true;
        else if (c == QLatin1Char('.') && chiffreAvant)
            chiffreAvant = false;
        else
            return false;
    }
    // False when the text is empty or ends with a dot; "1..2" and ".1" have already been refused
    // in the loop.
    return chiffreAvant;
}

// A SHA-256 in hexadecimal: 32 bytes give 64 characters. Capital letters are refused.
bool empreinteBienFormee(const QString& empreinte) {
    if (empreinte.size() != 64)
        return false;
    for (const QChar c : empreinte)
        if (!chiffreAscii(c) && !(c >= QLatin1Char('a') && c <= QLatin1Char('f')))
            return false;
    return true;
}

// A decimal 64-bit integer: an optional sign, then digits only; nothing on overflow.
std::optional<qint64> entier64(const QString& texte) {
    qsizetype i = 0;
    bool negatif = false;
    if (!texte.isEmpty() && (texte[0] == QLatin1Char('+') || texte[0] == QLatin1Char('-'))) {
        negatif = texte[0] == QLatin1Char('-');
        i = 1;
    }
    if (i == texte.size())
        return std::nullopt;
    // Accumulated as a negative number, whose range holds the minimum too.
    qint64 valeur = 0;
    for (; i < texte.size(); ++i) {
        if (!chiffreAscii(texte[i]))
            return std::nullopt;
        const int chiffre = texte[i].unicode() - '0';
        // Tests before multiplying, as signed overflow is undefined. After 922337203685477580, a
        // final 8 gives exactly the minimum and passes, while a 9 is refused.
        if (valeur < (std::numeric_limits<qint64>::min() + chiffre) / 10)
            return std::nullopt;
        valeur = valeur * 10 - chiffre;
    }
    if (!negatif) {
        // The minimum has no positive counterpart: -9223372036854775808 is accepted, the same
        // digits without the minus sign are not.
        if (valeur == std::numeric_limits<qint64>::min())
            return std::nullopt;
        valeur = -valeur;
    }
    return valeur;
}

// A run of digits without its leading zeros.
QStringView sansZerosDevant(QStringView chiffres) {
    qsizetype debut = 0;
    // The last digit is always kept, so "007" gives "7" and "000" gives "0".
    while (debut + 1 < chiffres.size() && chiffres[debut] == QLatin1Char('0'))
        ++debut;
    return chiffres.mid(debut);
}
} // namespace

std::optional<QByteArray> decoderBase64Strict(const QString& texte) {
    const QByteArray octets = texte.toLatin1();
    // toLatin1 replaces characters it cannot hold, so converting back and comparing reveals them.
    if (octets.isEmpty() || octets.size() % 4 != 0 || QString::fromLatin1(octets) != texte)
        return std::nullopt;
    auto resultat = QByteArray::fromBase64Encoding(octets, QByteArray::AbortOnBase64DecodingErrors);
    if (!resultat)
        return std::nullopt;
    // Qt forgives missing padding and stray bits: only the text it would write itself is taken.
    if (resultat.decoded.toBase64() != octets)
        return std::nullopt;
    return resultat.decoded;
}

bool verifierEd25519(const QByteArray& clePublique, const QByteArray& message, const QByteArray& signature) {
    return clePublique.size() == kOctetsCle && Chiffrement::verifierEd25519(clePublique, message, signature);
}

std::optional<AnnonceMiseAJour> lireAnnonce(const QString& texte, const QString& cleBase64, const QString& entete,
                                            const QString& prefixeTelechargement) {
    // The last match is taken, so an earlier line beginning with the same word remains part of the
    // signed message.
    const qsizetype ligneSignature = texte.lastIndexOf(kSignature);
    if (ligneSignature < 0)
        return std::nullopt;
    // The newline before the signature line is part of the signed bytes; left() cuts it off and it
    // is put back.
    const QString message = texte.left(ligneSignature) + QLatin1Char('\n');
    const auto signature = decoderBase64Strict(texte.mid(ligneSignature + kSignature.size()).trimmed());
    if (!signature)
        return std::nullopt;
    const auto cle = decoderBase64Strict(cleBase64);
    if (!cle || cle->size() != kOctetsCle)
        return std::nullopt;
    if (!verifierEd25519(*cle, message.toUtf8(), *signature))
        return std::nullopt;
    return lireChampsAnnonce(message, entete, prefixeTelechargement);
}

// Expects the header line, then one "key value" pair per line, split at the first space.
// `nouveaute` may be repeated and keeps its order; for other keys the last value wins, and unknown
// ones are ignored. A missing required key reads as an empty string, which its check refuses.
std::optional<AnnonceMiseAJour> lireChampsAnnonce(const QString& message, const QString& entete,
                                                  const QString& prefixeTelechargement) {
    QStringList lignes = message.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lignes.isEmpty() || lignes.first() != entete)
        return std::nullopt;
    lignes.removeFirst();

    AnnonceMiseAJour annonce;
    QHash<QString, QString> champs;
    for (const QString& ligne : std::as_const(lignes)) {
        const qsizetype espace = ligne.indexOf(QLatin1Char(' '));
        if (espace < 0)
            return std::nullopt;
        const QString cle = ligne.left(espace);
        const QString valeur = ligne.mid(espace + 1);
        if (cle == QLatin1String("nouveaute"))
            annonce.nouveautes.append(valeur);
        else
            champs.insert(cle, valeur);
    }

    annonce.version = champs.value(QStringLiteral("version"));
    if (!versionBienFormee(annonce.version))
        return std::nullopt;
    // An empty prefix would let any address through: the download place is then unknown.
    annonce.adresse = champs.value(QStringLiteral("adresse"));
    if (prefixeTelechargement.isEmpty() || !annonce.adresse.startsWith(prefixeTelechargement, Qt::CaseSensitive))
        return std::nullopt;
    annonce.sha256 = champs.value(QStringLiteral("sha256"));
    if (!empreinteBienFormee(annonce.sha256))
        return std::nullopt;
    const auto taille = entier64(champs.value(QStringLiteral("taille")));
    if (!taille || *taille <= 0)
        return std::nullopt;
    annonce.taille = *taille;
    return annonce;
}

// True only if `a` is strictly newer. Runs of digits compare as numbers: "1.10" is newer than
// "1.9", and "1.02" equals "1.2".
bool estPlusRecente(const QString& a, const QString& b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (chiffreAscii(a[i]) && chiffreAscii(b[j])) {
            qsizetype finA = i, finB = j;
            while (finA < a.size() && chiffreAscii(a[finA]))
                ++finA;
            while (finB < b.size() && chiffreAscii(b[finB]))
                ++finB;
            // By value without converting: fewer significant digits is smaller, then digit by digit.
            const QStringView runA = sansZerosDevant(QStringView(a).mid(i, finA - i));
            const QStringView runB = sansZerosDevant(QStringView(b).mid(j, finB - j));
            if (runA.size() != runB.size())
                return runA.size() > runB.size();
            // Both runs now have the same length, so text order is also numeric order.
            if (const int ordre = runA.compare(runB); ordre != 0)
                return ordre > 0;
            i = finA;
            j = finB;
            continue;
        }
        if (a[i] != b[j])
            return a[i] > b[j];
        ++i;
        ++j;
    }
    // All compared parts were equal, so `a` wins only if it has something left: "1.2.1" is newer
    // than "1.2", and so is "1.2.0".
    return i < a.size() && j >= b.size();
}
