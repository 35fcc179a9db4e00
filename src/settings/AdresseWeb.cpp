#include "settings/AdresseWeb.h"

#include "app/Traduction.h"

#include <QHostAddress>
#include <QStringTokenizer>
#include <QUrl>

#include <algorithm>

namespace {

bool estAlpha(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool estChiffre(QChar c) {
    return c >= u'0' && c <= u'9';
}
bool estHexa(QChar c) {
    return estChiffre(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool estNonReserve(QChar c) {
    return estAlpha(c) || estChiffre(c) || c == u'-' || c == u'.' || c == u'_' || c == u'~';
}

bool estSousDelimiteur(QChar c) {
    return c == u'!' || c == u'$' || c == u'&' || c == u'\'' || c == u'(' || c == u')' || c == u'*' || c == u'+' ||
           c == u',' || c == u';' || c == u'=';
}

// Characters beyond ASCII are accepted as typed (internationalised addresses); control
// characters never are.
bool estInternational(QChar c) {
    return c.unicode() > 0x9F;
}

// Checks the percent escapes and that every character belongs to `autorise` (or is
// international).
template <typename Autorise> bool partieValide(QStringView partie, Autorise autorise) {
    for (qsizetype i = 0; i < partie.size(); ++i) {
        const QChar c = partie.at(i);
        if (c == u'%') {
            if (i + 2 >= partie.size() || !estHexa(partie.at(i + 1)) || !estHexa(partie.at(i + 2)))
                return false;
            i += 2;
        } else if (!autorise(c) && !estInternational(c)) {
            return false;
        }
    }
    return true;
}

bool caractereDeChemin(QChar c) {
    return estNonReserve(c) || estSousDelimiteur(c) || c == u':' || c == u'@' || c == u'/';
}

bool caractereDeRequete(QChar c) {
    return caractereDeChemin(c) || c == u'?';
}

// A host the browser can reach: a DNS name (labels of letters, digits, "-" and "_", or
// international letters, never starting or ending with "-"; a final dot allowed) or an IP
// literal. "www.exemple,fr" or "a..b" would be saved and then never open.
bool hoteValide(QStringView hote) {
    if (hote.isEmpty())
        return false;
    if (hote.startsWith(u'[')) {
        if (hote.size() < 4 || !hote.endsWith(u']'))
            return false;
        return QHostAddress(hote.mid(1, hote.size() - 2).toString()).protocol() == QAbstractSocket::IPv6Protocol;
    }
    if (hote.endsWith(u'.'))
        hote.chop(1);
    for (QStringView etiquette : qTokenize(hote, u'.')) {
        if (etiquette.isEmpty() || etiquette.size() > 63 || etiquette.startsWith(u'-') || etiquette.endsWith(u'-'))
            return false;
        for (QChar c : etiquette)
            if (!estAlpha(c) && !estChiffre(c) && c != u'-' && c != u'_' && !estInternational(c))
                return false;
    }
    return true;
}

// Characters that browsers keep unescaped in the addresses they store (Chromium's bookmarks:
// "?family=Roboto|Open+Sans", "?filtre[couleur]=rouge") but that no address may hold as such:
// written in their percent form, as browsers send them.
bool caractereNavigateur(QChar c) {
    switch (c.unicode()) {
    case u'|':
    case u'[':
    case u']':
    case u'{':
    case u'}':
    case u'^':
    case u'"':
        return true;
    default:
        return false;
    }
}

// The text with those characters encoded; the same text, not a copy, when it holds none (the
// usual case: an import checks every address of a browser's bookmarks).
QString encoderCaracteresNavigateur(const QString& texte, qsizetype debut) {
    const QStringView partie = QStringView(texte).mid(debut);
    if (std::none_of(partie.begin(), partie.end(), caractereNavigateur))
        return texte;
    QString resultat = texte.left(debut);
    resultat.reserve(texte.size() + 16);
    for (QChar c : partie) {
        if (caractereNavigateur(c))
            resultat += QLatin1Char('%') + QString::number(c.unicode(), 16).toUpper();
        else
            resultat += c;
    }
    return resultat;
}

bool portValide(QStringView port) {
    if (port.size() > 5)
        return false;
    for (QChar c : port)
        if (!estChiffre(c))
            return false;
    return port.isEmpty() || port.toInt() <= 65535;
}

// RFC 3986 on the whole text: scheme, then "//" and an authority with a non-empty host and
// no user part, then path, query and fragment made of their allowed characters. The address to
// keep (with the browsers' characters encoded), or nothing.
std::optional<QString> adresseValide(const QString& texte) {
    const qsizetype deuxPoints = texte.indexOf(u':');
    if (deuxPoints <= 0)
        return std::nullopt;
    const QStringView schema = QStringView(texte).left(deuxPoints);
    if (!estAlpha(schema.at(0)))
        return std::nullopt;
    for (QChar c : schema)
        if (!estAlpha(c) && !estChiffre(c) && c != u'+' && c != u'-' && c != u'.')
            return std::nullopt;
    if (schema.compare(QLatin1String("http"), Qt::CaseInsensitive) != 0 &&
        schema.compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return std::nullopt;

    const QStringView reste = QStringView(texte).mid(deuxPoints + 1);
    if (!reste.startsWith(u"//"))
        return std::nullopt;
    const QStringView apresBarres = reste.mid(2);
    qsizetype finAutorite = apresBarres.size();
    for (qsizetype i = 0; i < apresBarres.size(); ++i) {
        const QChar c = apresBarres.at(i);
        if (c == u'/' || c == u'?' || c == u'#') {
            finAutorite = i;
            break;
        }
    }
    const QStringView autorite = apresBarres.left(finAutorite);
    // Any "@" means a user name (possibly empty) or a password: refused.
    if (autorite.contains(u'@'))
        return std::nullopt;
    QStringView hote = autorite;
    QStringView port;
    const qsizetype finCrochet = autorite.lastIndexOf(u']');
    const qsizetype dernierDeuxPoints = autorite.lastIndexOf(u':');
    if (dernierDeuxPoints >= 0 && dernierDeuxPoints > finCrochet) {
        hote = autorite.left(dernierDeuxPoints);
        port = autorite.mid(dernierDeuxPoints + 1);
    }
    if (!hoteValide(hote) || !portValide(port))
        return std::nullopt;

    const qsizetype debutSuite = texte.size() - apresBarres.size() + finAutorite;
    QString resultat = encoderCaracteresNavigateur(texte, debutSuite);
    QStringView suite = QStringView(resultat).mid(debutSuite);
    QStringView fragment;
    const qsizetype diese = suite.indexOf(u'#');
    if (diese >= 0) {
        fragment = suite.mid(diese + 1);
        suite = suite.left(diese);
    }
    QStringView requete;
    const qsizetype interrogation = suite.indexOf(u'?');
    if (interrogation >= 0) {
        requete = suite.mid(interrogation + 1);
        suite = suite.left(interrogation);
    }
    if (!partieValide(suite, caractereDeChemin) || !partieValide(requete, caractereDeRequete) ||
        !partieValide(fragment, caractereDeRequete))
        return std::nullopt;
    // The open step reads the address with Qt's strict parser: what it refuses is refused here,
    // so that a saved address always opens.
    if (!QUrl(resultat, QUrl::StrictMode).isValid())
        return std::nullopt;
    return resultat;
}

bool contientEspace(const QString& texte) {
    for (QChar c : texte)
        if (c.isSpace())
            return true;
    return false;
}

} // namespace

std::optional<QString> normaliserAdresse(const QString& texte, AppError* erreur) {
    QString adresse = texte.trimmed();
    if (adresse.isEmpty()) {
        if (erreur)
            erreur->message = traduire("L'adresse est vide.");
        return std::nullopt;
    }
    if (!adresse.contains(QLatin1String("://")))
        adresse.prepend(QLatin1String("https://"));
    const auto valide = contientEspace(adresse) ? std::nullopt : adresseValide(adresse);
    if (!valide && erreur)
        erreur->message = traduire("Saisissez une adresse HTTP ou HTTPS valide, par exemple www.wikipedia.org.");
    return valide;
}
