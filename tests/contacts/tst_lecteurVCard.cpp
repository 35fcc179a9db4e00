// vCard files read into contacts: folding, soft breaks, groups, typed and tel: numbers,
// quoted-printable in UTF-8 or the card's charset, escapes, replacement names, dropped cards,
// the file encodings (BOM, UTF-16, Latin-1) and the size limits.
#include "contacts/LecteurVCard.h"
#include "support/EnvironnementTest.h"

#include <QFile>

namespace {
// Lines come without a final newline, since one is added before END:VCARD. An empty argument
// therefore leaves a blank line inside the card, as the "vide" row uses.
QString carte(const QString& lignes) {
    return QStringLiteral("BEGIN:VCARD\nVERSION:3.0\n") + lignes + QStringLiteral("\nEND:VCARD\n");
}
// Returns the raw bytes, so finding the encoding is left to texteFichierVCard and is part of what
// fichiers() checks.
QByteArray fixture(const char* nom) {
    QFile fichier(QStringLiteral(CORVELUNE_SOURCES "/tests/data/contacts/") + QLatin1String(nom));
    fichier.open(QIODevice::ReadOnly);
    return fichier.readAll();
}
} // namespace

// Qt Test pairs a slot with the one named after it plus _data and runs it once per row, so
// renaming one of the two means renaming the other.
class TestLecteurVCard : public QObject {
    Q_OBJECT

private slots:
    void cartes_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QList<Contact>>("attendus");
        // The fields stand in this order in the rows below: name, first name, mobile, landline,
        // e-mail.
        const Contact marie{"Dupont", "Marie", "06 12 34 56 78", "01 23 45 67 89", "m.dupont@exemple.fr"};
        const QString lignesMarie = "N:Dupont;Marie;;;\nTEL;TYPE=CELL:06 12 34 56 78\nTEL;TYPE=HOME:01 23 45 67 89\n"
                                    "EMAIL:m.dupont@exemple.fr";
        QTest::newRow("carte complète") << carte(lignesMarie) << QList<Contact>{marie};
        // Line ends are replaced after carte() has built the text, so the BEGIN and END lines
        // change too.
        QString crlf = carte(lignesMarie);
        crlf.replace("\n", "\r\n");
        QTest::newRow("CRLF") << crlf << QList<Contact>{marie};
        QString cr = carte(lignesMarie);
        cr.replace("\n", "\r");
        QTest::newRow("CR seuls") << cr << QList<Contact>{marie};
        // Unfolding removes the line end and the one space after it: "Dup" and "ont" give
        // "Dupont", not "Dup ont".
        QTest::newRow("ligne pliée")
            << carte("N:Dup\n ont;Marie;;;\nTEL;TYPE=CELL:06 12 34 56 78\nTEL;TYPE=HOME:01 23 45 67 89\n"
                     "EMAIL:m.dupont@exemple.fr")
            << QList<Contact>{marie};
        QTest::newRow("pliée par tabulation")
            << carte("N:Dup\n\tont;Marie") << QList<Contact>{{"Dupont", "Marie", "", "", ""}};
        // The tel: scheme is dropped from the value but the + stays, as it belongs to the number.
        QTest::newRow("tel: de la version 4") << carte("FN:A\nTEL;VALUE=uri;TYPE=cell,voice:tel:+33612345678")
                                              << QList<Contact>{{"A", "", "+33612345678", "", ""}};
        // The group before the dot is not part of the property name. The IPHONE type makes the
        // number a mobile although it begins with 01.
        QTest::newRow("groupe item1") << carte("FN:A\nitem1.TEL;type=IPHONE:0123456789")
                                      << QList<Contact>{{"A", "", "0123456789", "", ""}};
        // With no type the number decides: 07 goes to the mobile field and 01 to the landline,
        // whichever comes first.
        QTest::newRow("sans type: préfixe") << carte("FN:A\nTEL:0123456789\nTEL:0712345678")
                                            << QList<Contact>{{"A", "", "0712345678", "0123456789", ""}};
        QTest::newRow("quoted-printable") << carte("N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Dupont;=C3=89lise")
                                          << QList<Contact>{{"Dupont", "Élise", "", "", ""}};
        // The second break falls between the two bytes of É. Lines must be joined before decoding,
        // because C3 alone is not valid UTF-8.
        QTest::newRow("saut doux") << carte("N;ENCODING=QUOTED-PRINTABLE:Dup=\nont;=C3=\n=89lise")
                                   << QList<Contact>{{"Dupont", "Élise", "", "", ""}};
        // FN fills the name field whole; it is not split at the space into name and first name.
        QTest::newRow("FN seul") << carte("FN:Marie Dupont") << QList<Contact>{{"Marie Dupont", "", "", "", ""}};
        QTest::newRow("ORG seul") << carte("ORG:Mairie;Accueil") << QList<Contact>{{"Mairie", "", "", "", ""}};
        // A card with no name takes its number as the name and still keeps it as landline. An
        // e-mail does the same in the row below.
        QTest::newRow("fixe seul") << carte("TEL;TYPE=HOME:01 23 45 67 89")
                                   << QList<Contact>{{"01 23 45 67 89", "", "", "01 23 45 67 89", ""}};
        QTest::newRow("e-mail seul") << carte("EMAIL: a@b.c\t") << QList<Contact>{{"a@b.c", "", "", "", "a@b.c"}};
        QTest::newRow("vide") << carte("") << QList<Contact>{};
        // Two digits are too few for a number, so the card has nothing left to show and is
        // dropped.
        QTest::newRow("deux chiffres") << carte("TEL:12") << QList<Contact>{};
        QTest::newRow("premiers numéro et e-mail") << carte("FN:A\nTEL;CELL:0611111111\nTEL;CELL:0622222222\nTEL;CELL:"
                                                            "0633333333\nEMAIL:\nEMAIL:  \nEMAIL:x@y.z\nEMAIL:w@y.z")
                                                   << QList<Contact>{{"A", "", "0611111111", "", "x@y.z"}};
        QTest::newRow("TEL entre deux cartes oublié") << carte("FN:A") + "TEL:0123456789\n" + carte("FN:B")
                                                      << QList<Contact>{{"A", "", "", "", ""}, {"B", "", "", "", ""}};
        // A BEGIN met while a card is open abandons that card, so A is lost. C is lost too,
        // because the text ends before its END.
        QTest::newRow("END manquant") << "BEGIN:VCARD\nFN:A\n" + carte("FN:B") + "BEGIN:VCARD\nFN:C\n"
                                      << QList<Contact>{{"B", "", "", "", ""}};
        // An escaped separator stays in its field, so "Marie\;Anne" is one first name. The escaped
        // line end becomes a space.
        QTest::newRow("échappements") << carte("N:Dupont\\, Jr;Marie\\;Anne\\nBis;;")
                                      << QList<Contact>{{"Dupont, Jr", "Marie;Anne Bis", "", "", ""}};
        // A second N replaces both parts, so "Deux" does not survive beside "Trois". FN is not
        // used once N has given a name.
        QTest::newRow("N remplacé, FN ignoré")
            << carte("N:Un;Deux\nN:Trois\nFN:Quatre") << QList<Contact>{{"Trois", "", "", "", ""}};
        QTest::newRow("minuscules") << "begin:vcard\nn:Bas;Casse\nend:vcard"
                                    << QList<Contact>{{"Bas", "Casse", "", "", ""}};
        QTest::newRow("photo sautée") << carte("FN:A\nPHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQ\n AAAA\n BBBB\nNOTE:x")
                                      << QList<Contact>{{"A", "", "", "", ""}};
        QTest::newRow("sans carte") << "bonjour\n:\n;;:x" << QList<Contact>{};
    }
    void cartes() {
        QFETCH(QString, texte);
        QFETCH(QList<Contact>, attendus);
        QCOMPARE(lireVCard(texte), attendus);
    }

    void lignes() {
        // The soft break is joined where the line declares QUOTED-PRINTABLE. "D:=" declares
        // nothing, so it keeps its sign and E stays a line of its own. The final newline gives the
        // last empty entry.
        QCOMPARE(lignesVCard("A:1\n b\nC;QUOTED-PRINTABLE:x=\ny\nD:=\nE\n"),
                 (QStringList{"A:1b", "C;QUOTED-PRINTABLE:xy", "D:=", "E", ""}));
        // A leading space on the first line has no line to continue, so it is kept as text.
        QCOMPARE(lignesVCard(" debut\nA"), (QStringList{" debut", "A"}));
    }

    void quotedPrintable_data() {
        QTest::addColumn<QString>("valeur");
        QTest::addColumn<QString>("charset");
        QTest::addColumn<QString>("decode");
        QTest::newRow("UTF-8") << "=C3=A9t=C3=A9"
                               << ""
                               << "été";
        QTest::newRow("minuscules") << "=c3=a9"
                                    << ""
                                    << "é";
        // A sign and one hexadecimal digit are accepted as a pair: "+F" is 15, the character 0x0F.
        QTest::newRow("+F") << "a=+F"
                            << ""
                            << "a\x0f";
        // "-0" gives a zero character. It is added as a QChar because a plain literal would end
        // there.
        QTest::newRow("-0") << "a=-0b"
                            << "" << QString("a") + QChar(0) + "b";
        QTest::newRow("-1 refusé") << "a=-1"
                                   << ""
                                   << "a=-1";
        QTest::newRow("pas hexa") << "=ZZ="
                                  << ""
                                  << "=ZZ=";
        // An = needs two characters after it; with one left at the end, the text stays as written.
        QTest::newRow("= en fin") << "ab=4"
                                  << ""
                                  << "ab=4";
        // E9 alone is not valid UTF-8, so with no charset given the bytes are read as Latin-1.
        QTest::newRow("latin-1") << "caf=E9"
                                 << ""
                                 << "café";
        QTest::newRow("windows-1252") << "=80 caf=E9"
                                      << "WINDOWS-1252"
                                      << "€ café";
        QTest::newRow("charset inconnu") << "=E9"
                                         << "X-INCONNU"
                                         << "é";
    }
    void quotedPrintable() {
        QFETCH(QString, valeur);
        QFETCH(QString, charset);
        QFETCH(QString, decode);
        QCOMPARE(decoderQuotedPrintable(valeur, charset), decode);
    }

    void champs() {
        QCOMPARE(champsVCard(";;;;"), QStringList(5, QString()));
        QCOMPARE(champsVCard("seul"), QStringList{"seul"});
        // Spaces around a field are trimmed, the escaped semicolon does not split, and a lone
        // final backslash is dropped.
        QCOMPARE(champsVCard(" a \\; b ;\tc\\"), (QStringList{"a ; b", "c"}));
        QCOMPARE(desechapperVCard("a\\\\b\\,c\\N\\"), QStringLiteral("a\\b,c "));
    }

    void fichiers_data() {
        QTest::addColumn<QByteArray>("octets");
        QTest::addColumn<Contact>("attendu");
        // One contact stored in several encodings: these rows differ in how the bytes are decoded,
        // not in the result.
        const Contact helene{"Lefèvre", "Hélène", "06 12 34 56 78", "", "helene@exemple.fr"};
        QTest::newRow("latin-1") << fixture("latin1.vcf") << helene;
        QTest::newRow("UTF-8 avec BOM") << fixture("utf8-bom.vcf") << helene;
        QTest::newRow("UTF-16") << fixture("utf16.vcf") << helene;
        QTest::newRow("CRLF") << fixture("crlf.vcf") << helene;
        QTest::newRow("quoted-printable windows-1252")
            << fixture("qp-windows1252.vcf") << Contact{"Café €", "Élise", "", "01 23 45 67 89", ""};
    }
    void fichiers() {
        QFETCH(QByteArray, octets);
        QFETCH(Contact, attendu);
        QCOMPARE(lireVCard(LecteurVCard::texteFichierVCard(octets)), QList<Contact>{attendu});
    }

    // A logical line over 1 MiB is skipped, not held; the cards around it still count.
    void limites() {
        QString texte = carte("FN:A\nNOTE:" + QString(LecteurVCard::kLigneMax + 10, 'x') + "\nTEL;CELL:0612345678");
        // Here the excess comes from a continuation line. The limit must count the joined line,
        // and the whole property goes, not just its tail.
        texte += carte("FN:B\nPHOTO:a\n" + QString(" ") + QString(LecteurVCard::kLigneMax, 'y') + "\nEMAIL:b@c.d");
        QCOMPARE(lireVCard(texte), (QList<Contact>{{"A", "", "0612345678", "", ""}, {"B", "", "", "", "b@c.d"}}));
        QString beaucoup;
        // Five cards beyond the limit: reading stops at kCartesMax and returns the cards already
        // read instead of failing.
        for (int i = 0; i < LecteurVCard::kCartesMax + 5; ++i)
            beaucoup += QStringLiteral("BEGIN:VCARD\nFN:x\nEND:VCARD\n");
        QCOMPARE(lireVCard(beaucoup).size(), LecteurVCard::kCartesMax);
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestLecteurVCard)
#include "tst_lecteurVCard.moc"
