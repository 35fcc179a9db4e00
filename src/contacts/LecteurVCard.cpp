#include "contacts/LecteurVCard.h"

#include "app/Hexadecimal.h"
#include "contacts/RegleContact.h"

#include <QStringDecoder>

#include <optional>

namespace {
bool estEspaceOuTab(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QString sansEspacesAuxBords(const QString& texte) {
    qsizetype debut = 0, fin = texte.size();
    while (debut < fin && estEspaceOuTab(texte[debut]))
        ++debut;
    while (fin > debut && estEspaceOuTab(texte[fin - 1]))
        --fin;
    return texte.mid(debut, fin - debut);
}

std::optional<QString> decoderStrict(const QByteArray& octets, QStringConverter::Encoding encodage) {
    QStringDecoder decodeur(encodage, QStringConverter::Flag::Stateless);
    QString texte = decodeur.decode(octets);
    if (decodeur.hasError())
        return std::nullopt;
    return texte;
}

// Two bytes read as the standard unsigned parser does, sign included ("+F" is 15, "-0" is 0).
int octetHexa(char premier, char second) {
    const int a = valeurHexa(premier), b = valeurHexa(second);
    if (a >= 0 && b >= 0)
        return a * 16 + b;
    if (premier == '+' && b >= 0)
        return b;
    if (premier == '-' && b == 0)
        return 0;
    return -1;
}

// Walks the physical lines (CRLF, CR or LF) and hands over each logical line once it is whole.
// A line that grows past the limit is dropped as it grows, so a huge photo is never held.
void parcourirLignes(const QString& texte, const std::function<bool(const QString&)>& surLigne) {
    QString courante;
    bool existe = false, tropLongue = false;
    auto livrer = [&]() -> bool {
        if (!existe)
            return true;
        return tropLongue ? true : surLigne(courante);
    };
    qsizetype debut = 0;
    const qsizetype taille = texte.size();
    for (;;) {
        qsizetype fin = debut;
        while (fin < taille && texte[fin] != QLatin1Char('\n') && texte[fin] != QLatin1Char('\r'))
            ++fin;
        const QStringView ligne = QStringView(texte).mid(debut, fin - debut);
        if (!ligne.isEmpty() && estEspaceOuTab(ligne[0]) && existe) {
            if (!tropLongue)
                courante += ligne.mid(1);
        } else if (existe && !tropLongue && courante.endsWith(QLatin1Char('=')) &&
                   courante.contains(QLatin1String("QUOTED-PRINTABLE"), Qt::CaseInsensitive)) {
            courante.chop(1);
            courante += ligne;
        } else {
            if (!livrer())
                return;
            courante = ligne.toString();
            existe = true;
            tropLongue = false;
        }
        if (!tropLongue && courante.size() > LecteurVCard::kLigneMax) {
            tropLongue = true;
            courante = QString();
        }
        if (fin >= taille)
            break;
        debut =
            fin + (texte[fin] == QLatin1Char('\r') && fin + 1 < taille && texte[fin + 1] == QLatin1Char('\n') ? 2 : 1);
    }
    livrer();
}
} // namespace

namespace LecteurVCard {
QString texteFichierVCard(const QByteArray& octets) {
    if (octets.startsWith("\xEF\xBB\xBF"))
        return decoderStrict(octets.mid(3), QStringConverter::Utf8).value_or(QString::fromLatin1(octets.mid(3)));
    if (octets.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringConverter::Utf16LE).decode(octets.mid(2));
    if (octets.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringConverter::Utf16BE).decode(octets.mid(2));
    return decoderStrict(octets, QStringConverter::Utf8).value_or(QString::fromLatin1(octets));
}
} // namespace LecteurVCard

QStringList lignesVCard(const QString& texte) {
    QStringList lignes;
    parcourirLignes(texte, [&](const QString& ligne) {
        lignes << ligne;
        return true;
    });
    return lignes;
}

QString decoderQuotedPrintable(const QString& valeur, const QString& charset) {
    const QByteArray octets = valeur.toUtf8();
    QByteArray sortie;
    sortie.reserve(octets.size());
    for (qsizetype i = 0; i < octets.size(); ++i) {
        // "=" followed by at least two more bytes.
        if (octets[i] == '=' && i + 2 < octets.size()) {
            const int octet = octetHexa(octets[i + 1], octets[i + 2]);
            if (octet >= 0) {
                sortie += char(octet);
                i += 2;
                continue;
            }
        }
        sortie += octets[i];
    }
    if (auto texte = decoderStrict(sortie, QStringConverter::Utf8))
        return *texte;
    if (!charset.isEmpty()) {
        QStringDecoder decodeur(charset.toLatin1().constData());
        if (decodeur.isValid())
            return decodeur.decode(sortie);
    }
    return QString::fromLatin1(sortie);
}

QString desechapperVCard(const QString& valeur) {
    QString resultat;
    resultat.reserve(valeur.size());
    bool marque = false;
    for (const QChar c : valeur) {
        if (marque) {
            resultat += (c == QLatin1Char('n') || c == QLatin1Char('N')) ? QChar(QLatin1Char(' ')) : c;
            marque = false;
        } else if (c == QLatin1Char('\\')) {
            marque = true;
        } else {
            resultat += c;
        }
    }
    return resultat;
}

QStringList champsVCard(const QString& valeur) {
    QStringList champs;
    QString courant;
    bool marque = false;
    for (const QChar c : valeur) {
        if (marque) {
            courant += QLatin1Char('\\');
            courant += c;
            marque = false;
        } else if (c == QLatin1Char('\\')) {
            marque = true;
        } else if (c == QLatin1Char(';')) {
            champs << courant;
            courant.clear();
        } else {
            courant += c;
        }
    }
    champs << courant;
    for (QString& champ : champs)
        champ = sansEspacesAuxBords(desechapperVCard(champ));
    return champs;
}

QList<Contact> lireVCard(const QString& texte) {
    QList<Contact> contacts;
    std::optional<Contact> carte;
    QString fn, org;
    QStringList portables, fixes;

    auto finir = [&] {
        Contact c = *carte;
        carte.reset();
        if (c.nom.isEmpty() && c.prenom.isEmpty())
            c.nom = fn.isEmpty() ? org : fn;
        c.portable = portables.value(0);
        c.fixe = fixes.value(0);
        if (c.nom.isEmpty() && c.prenom.isEmpty())
            c.nom = !c.portable.isEmpty() ? c.portable : !c.fixe.isEmpty() ? c.fixe : c.email;
        if (!c.nom.isEmpty() || !c.prenom.isEmpty())
            contacts << c;
    };

    parcourirLignes(texte, [&](const QString& ligne) {
        const qsizetype deuxPoints = ligne.indexOf(QLatin1Char(':'));
        if (deuxPoints < 0)
            return true;
        QString valeur = ligne.mid(deuxPoints + 1);
        QStringList morceaux = ligne.left(deuxPoints).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (morceaux.isEmpty())
            return true;
        QString nom = morceaux.takeFirst().toUpper();
        if (const qsizetype point = nom.lastIndexOf(QLatin1Char('.')); point >= 0)
            nom = nom.mid(point + 1);
        QStringList parametres;
        QString charset;
        bool quotedPrintable = false;
        for (const QString& morceau : std::as_const(morceaux)) {
            const QString parametre = morceau.toUpper();
            parametres << parametre;
            quotedPrintable = quotedPrintable || parametre.contains(QLatin1String("QUOTED-PRINTABLE"));
            if (parametre.startsWith(QLatin1String("CHARSET=")))
                charset = parametre.mid(8);
        }
        if (quotedPrintable)
            valeur = decoderQuotedPrintable(valeur, charset);

        if (nom == QLatin1String("BEGIN")) {
            if (valeur.toUpper().startsWith(QLatin1String("VCARD"))) {
                carte = Contact{};
                fn.clear();
                org.clear();
                portables.clear();
                fixes.clear();
            }
        } else if (nom == QLatin1String("END")) {
            if (valeur.toUpper().startsWith(QLatin1String("VCARD")) && carte) {
                finir();
                if (contacts.size() >= LecteurVCard::kCartesMax)
                    return false;
            }
        } else if (nom == QLatin1String("N")) {
            if (carte) {
                const QStringList champs = champsVCard(valeur);
                carte->nom = champs.value(0);
                carte->prenom = champs.value(1);
            }
        } else if (nom == QLatin1String("FN")) {
            fn = desechapperVCard(valeur);
        } else if (nom == QLatin1String("ORG")) {
            org = champsVCard(valeur).value(0);
        } else if (nom == QLatin1String("TEL")) {
            QString numero = desechapperVCard(valeur);
            numero.remove(QLatin1String("tel:"), Qt::CaseInsensitive);
            if (telephoneValide(numero))
                (estPortable(parametres, numero) ? portables : fixes) << numero;
        } else if (nom == QLatin1String("EMAIL")) {
            if (carte && carte->email.isEmpty())
                carte->email = sansEspacesAuxBords(desechapperVCard(valeur));
        }
        return true;
    });
    return contacts;
}
