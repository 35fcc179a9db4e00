/*
 * Turns vCard data into contacts in two steps: texteFichierVCard makes text from a file's bytes,
 * and lireVCard reads contacts from text. parcourirLignes rebuilds the logical lines and hands
 * each to a callback, which can stop the walk by returning false. lireVCard splits a line into
 * name, parameters and value, undoes quoted-printable before backslash escapes, and gathers the
 * fields between BEGIN and END. Much of the work is done on QStringView, so the string behind a
 * view has to stay alive and unchanged while the view is in use.
 */
#include "contacts/LecteurVCard.h"

#include "contacts/RegleContact.h"
#include "platform/Hexadecimal.h"

#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace {
bool estEspaceOuTab(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// The result is a view into the argument's characters, so it must not outlive their owner.
QStringView sansEspacesAuxBords(QStringView texte) {
    qsizetype debut = 0, fin = texte.size();
    while (debut < fin && estEspaceOuTab(texte[debut]))
        ++debut;
    while (fin > debut && estEspaceOuTab(texte[fin - 1]))
        --fin;
    return texte.sliced(debut, fin - debut);
}

// Backslash escapes undone; "\n" becomes a space and a lone final backslash goes.
QString desechapper(QStringView valeur) {
    if (!valeur.contains(QLatin1Char('\\')))
        return valeur.toString();
    // Each input character writes at most one output character, so the input's size is room
    // enough.
    QString resultat(valeur.size(), Qt::Uninitialized);
    QChar* sortie = resultat.data();
    // True just after a backslash that is itself not escaped. The next character is then taken
    // literally, so a doubled backslash yields one.
    bool marque = false;
    for (const QChar c : valeur) {
        if (marque) {
            *sortie++ = (c == QLatin1Char('n') || c == QLatin1Char('N')) ? QChar(QLatin1Char(' ')) : c;
            marque = false;
        } else if (c == QLatin1Char('\\')) {
            marque = true;
        } else {
            *sortie++ = c;
        }
    }
    // Cuts the tail that was never written: "a\;b" has 4 characters and fills 3.
    resultat.truncate(sortie - resultat.constData());
    return resultat;
}

// The first `nombre` fields (all when negative) of a structured value: cut where a ";" is not
// escaped, then each one unescaped and trimmed.
QStringList champs(QStringView valeur, qsizetype nombre = -1) {
    QStringList resultat;
    const qsizetype taille = valeur.size();
    qsizetype debut = 0;
    // The end of the text (i == taille) counts as a separator, so "a;b" is cut at 1 and at 3, "a;"
    // gives "a" and an empty field, and an empty value gives one empty field.
    for (qsizetype i = 0; resultat.size() != nombre; ++i) {
        if (i < taille && valeur[i] == QLatin1Char('\\')) {
            // Without this test a final backslash would push i past taille, and the slice below
            // would run beyond the value.
            if (i + 1 < taille)
                ++i; // an escaped character never separates
            continue;
        }
        if (i < taille && valeur[i] != QLatin1Char(';'))
            continue;
        const QString champ = desechapper(valeur.sliced(debut, i - debut));
        const QStringView rogne = sansEspacesAuxBords(champ);
        // `rogne` looks into the local `champ`, so a trimmed field is copied out; an untrimmed one
        // is shared as it is.
        resultat << (rogne.size() == champ.size() ? champ : rogne.toString());
        if (i >= taille)
            break;
        debut = i + 1;
    }
    return resultat;
}

// In upper case; plain ASCII, the usual header, without going through the Unicode tables.
QString majuscules(QStringView texte) {
    // Sized for the ASCII case, where length is kept. The first non-ASCII character abandons this
    // buffer and converts the whole text, since Unicode upper case can be longer ("ß" becomes
    // "SS").
    QString resultat(texte.size(), Qt::Uninitialized);
    QChar* sortie = resultat.data();
    for (const QChar c : texte) {
        if (c.unicode() >= 0x80)
            return texte.toString().toUpper();
        *sortie++ = c >= QLatin1Char('a') && c <= QLatin1Char('z') ? QChar(c.unicode() - 0x20) : c;
    }
    return resultat;
}

// The value starts with "VCARD" in any case.
bool valeurVCard(QStringView valeur) {
    for (const QChar c : valeur.first(std::min<qsizetype>(valeur.size(), 5)))
        if (c.unicode() >= 0x80)
            return valeur.toString().toUpper().startsWith(QLatin1String("VCARD"));
    return valeur.startsWith(QLatin1String("VCARD"), Qt::CaseInsensitive);
}

// The non-empty ";"-separated parts of a text, in order.
template <typename SurPartie> void parcourirParties(QStringView texte, SurPartie&& surPartie) {
    // The end of the text closes the last part, and empty parts are skipped: ";;A;B" hands over
    // "A" then "B". Backslashes have no meaning here, unlike in champs.
    qsizetype debut = 0;
    for (qsizetype i = 0; i <= texte.size(); ++i)
        if (i == texte.size() || texte[i] == QLatin1Char(';')) {
            if (i > debut)
                surPartie(texte.sliced(debut, i - debut));
            debut = i + 1;
        }
}

std::optional<QString> decoderStrict(const QByteArray& octets, QStringConverter::Encoding encodage) {
    // Stateless makes a sequence cut short at the end an error instead of input held for a later
    // call.
    QStringDecoder decodeur(encodage, QStringConverter::Flag::Stateless);
    // Storing into a QString runs the conversion, so hasError must be asked after this line.
    QString texte = decodeur.decode(octets);
    if (decodeur.hasError())
        return std::nullopt;
    return texte;
}

// Two bytes read as the standard unsigned parser does, sign included ("+F" is 15, "-0" is 0).
int octetHexa(char premier, char second) {
    // Gives 0 to 255, or -1 when the pair is not a number: "4" and "1" give 4 * 16 + 1 = 65.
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
// A line that grows past the limit is dropped as it grows, so a huge photo is never held. A line
// that is not folded is handed over where it lies; only folded ones are put together.
template <typename SurLigne> void parcourirLignes(const QString& texte, SurLigne&& surLigne) {
    // Looks either into `texte` or into `jointe`; null once the line has been dropped.
    QStringView courante;
    QString jointe; // the folded line being put together, which `courante` then shows
    bool existe = false, tropLongue = false;
    // False means that the callback wants no more lines. A dropped line is passed over without
    // stopping the walk.
    auto livrer = [&]() -> bool {
        if (!existe)
            return true;
        return tropLongue ? true : surLigne(courante);
    };
    auto joindre = [&](QStringView suite) {
        // Copies the line on its first join, and again when `courante` was shortened by a soft
        // break, since the sizes then differ. Otherwise `jointe` already holds the line and simply
        // grows.
        if (courante.data() != jointe.constData() || courante.size() != jointe.size())
            jointe = courante.toString();
        jointe += suite;
        // The append may have moved the buffer, so the view is taken afresh.
        courante = jointe;
    };
    qsizetype debut = 0;
    const qsizetype taille = texte.size();
    const QChar* const caracteres = texte.constData();
    for (;;) {
        qsizetype fin = debut;
        while (fin < taille && caracteres[fin] != QLatin1Char('\n') && caracteres[fin] != QLatin1Char('\r'))
            ++fin;
        const QStringView ligne = QStringView(texte).mid(debut, fin - debut);
        // A fold loses its one leading space or tab. With no line before it, an indented line
        // starts a line of its own. The folds of a dropped line are swallowed here, so they are
        // not mistaken for new properties.
        if (!ligne.isEmpty() && estEspaceOuTab(ligne[0]) && existe) {
            if (!tropLongue)
                joindre(ligne.mid(1));
        } else if (existe && !tropLongue && courante.endsWith(QLatin1Char('=')) &&
                   courante.contains(QLatin1String("QUOTED-PRINTABLE"), Qt::CaseInsensitive)) {
            // A final "=" in quoted-printable is a soft break: "...:ab=" followed by "cd" becomes
            // "...:abcd".
            courante.chop(1);
            joindre(ligne);
        } else {
            if (!livrer())
                return;
            courante = ligne;
            existe = true;
            tropLongue = false;
        }
        // Checked after each physical line, so joining stops as soon as the limit is passed.
        // `existe` stays true so that later folds still belong to the dropped line.
        if (!tropLongue && courante.size() > LecteurVCard::kLigneMax) {
            tropLongue = true;
            courante = QStringView();
            jointe = QString();
        }
        if (fin >= taille)
            break;
        // CRLF is stepped over as one break. Taken as two, it would produce an empty line in
        // between, and a following fold would attach to that instead of to its property.
        debut =
            fin + (caracteres[fin] == QLatin1Char('\r') && fin + 1 < taille && caracteres[fin + 1] == QLatin1Char('\n')
                       ? 2
                       : 1);
    }
    // The loop hands over a line when the next one begins, so the last is still pending here.
    livrer();
}
} // namespace

namespace LecteurVCard {
// A byte order mark decides the encoding and is removed. Without one, strict UTF-8 is tried first;
// Latin-1 comes last because it gives a character to any byte and so cannot fail.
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

// Empty lines are kept: "A" followed by a line break gives "A" and an empty string.
QStringList lignesVCard(const QString& texte) {
    QStringList lignes;
    parcourirLignes(texte, [&](QStringView ligne) {
        lignes << ligne.toString();
        return true;
    });
    return lignes;
}

// Works on bytes because one character may span several escapes: "=C3=A9" gives the two UTF-8
// bytes of "é". An "=" without a valid pair after it stays as written.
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
    // UTF-8 is tried before the declared charset, which counts just for bytes that are not valid
    // UTF-8, such as a lone "=E9". A missing or unknown charset falls back to Latin-1.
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
    return desechapper(valeur);
}

QStringList champsVCard(const QString& valeur) {
    return champs(valeur);
}

// A card is kept when its END is reached; one left open at the end of the text is lost, and a new
// BEGIN replaces it.
QList<Contact> lireVCard(const QString& texte) {
    QList<Contact> contacts;
    std::optional<Contact> carte;
    QString fn, org;
    QStringList portables, fixes;

    // Needs `carte` to be set, and empties it so that a second END does nothing. An unnamed card
    // takes FN, then ORG, then its mobile number, its landline and its e-mail as `nom`; with none
    // of these it is left out.
    auto finir = [&] {
        Contact c = *carte;
        carte.reset();
        if (c.nom.isEmpty() && c.prenom.isEmpty())
            c.nom = fn.isEmpty() ? org : fn;
        // The first number of each kind is kept; value(0) gives an empty string when there is
        // none.
        c.portable = portables.value(0);
        c.fixe = fixes.value(0);
        if (c.nom.isEmpty() && c.prenom.isEmpty())
            c.nom = !c.portable.isEmpty() ? c.portable : !c.fixe.isEmpty() ? c.fixe : c.email;
        if (!c.nom.isEmpty() || !c.prenom.isEmpty())
            contacts << c;
    };

    // Declared outside the callback because `valeur` may look into it until the line has been
    // handled.
    QString decodee;
    parcourirLignes(texte, [&](QStringView ligne) {
        const qsizetype deuxPoints = ligne.indexOf(QLatin1Char(':'));
        if (deuxPoints < 0)
            return true;
        QStringView valeur = ligne.sliced(deuxPoints + 1);
        // The name and the parameters in upper case at once ("ITEM1.TEL;TYPE=CELL"): the name is
        // the first part, without its group; the parameters are all the others.
        const QString entete = majuscules(ligne.first(deuxPoints));
        // Both look into `entete`. For "TEL;TYPE=CELL", `nom` is "TEL" and `parametres` is
        // ";TYPE=CELL", whose empty first part parcourirParties skips.
        QStringView nom, parametres;
        parcourirParties(entete, [&](QStringView partie) {
            if (nom.isNull()) {
                nom = partie;
                parametres = QStringView(entete).sliced(partie.data() + partie.size() - entete.constData());
            }
        });
        if (nom.isNull())
            return true;
        if (const qsizetype point = nom.lastIndexOf(QLatin1Char('.')); point >= 0)
            nom = nom.sliced(point + 1);
        // Searching the whole parameter text accepts both "ENCODING=QUOTED-PRINTABLE" and the bare
        // word. Decoding comes before the split into fields, so an encoded "=3B" separates fields
        // like a plain ";".
        if (parametres.contains(QLatin1String("QUOTED-PRINTABLE"))) {
            QString charset;
            parcourirParties(parametres, [&](QStringView parametre) {
                if (parametre.startsWith(QLatin1String("CHARSET=")))
                    charset = parametre.sliced(8).toString();
            });
            decodee = decoderQuotedPrintable(valeur.toString(), charset);
            valeur = decodee;
        }

        if (nom == QLatin1String("BEGIN")) {
            if (valeurVCard(valeur)) {
                // FN, ORG and TEL lines are gathered even outside a card, so they are cleared here
                // to keep them out of this one.
                carte = Contact{};
                fn.clear();
                org.clear();
                portables.clear();
                fixes.clear();
            }
        } else if (nom == QLatin1String("END")) {
            if (valeurVCard(valeur) && carte) {
                finir();
                // Returning false ends the walk, and the contacts read so far are returned.
                if (contacts.size() >= LecteurVCard::kCartesMax)
                    return false;
            }
        } else if (nom == QLatin1String("N")) {
            if (carte) {
                // Stops after two fields; value() gives an empty string when the second is absent.
                const QStringList noms = champs(valeur, 2);
                carte->nom = noms.value(0);
                carte->prenom = noms.value(1);
            }
        } else if (nom == QLatin1String("FN")) {
            fn = desechapper(valeur);
        } else if (nom == QLatin1String("ORG")) {
            org = champs(valeur, 1).value(0);
        } else if (nom == QLatin1String("TEL")) {
            QString numero = desechapper(valeur);
            if (numero.contains(QLatin1Char(':'))) // the case-blind search is slow; most numbers have no scheme
                numero.remove(QLatin1String("tel:"), Qt::CaseInsensitive);
            // A number that fails the test is dropped. The others are sorted by their upper-case
            // parameters, such as "TYPE=CELL", and by the number itself.
            if (telephoneValide(numero)) {
                QStringList types;
                parcourirParties(parametres, [&](QStringView type) { types << type.toString(); });
                (estPortable(types, numero) ? portables : fixes) << numero;
            }
        } else if (nom == QLatin1String("EMAIL")) {
            // The first non-empty address wins, whereas a later N, FN or ORG replaces the earlier
            // one.
            if (carte && carte->email.isEmpty())
                carte->email = sansEspacesAuxBords(desechapper(valeur)).toString();
        }
        return true;
    });
    return contacts;
}
