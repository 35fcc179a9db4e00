// The rules derived from a contact: listed name, sort key and stable order, card text, the
// telephone forms and kinds, the e-mail pattern, and equality under canonical equivalence.
#include "contacts/RegleContact.h"
#include "support/EnvironnementTest.h"

// The slots have the names of the free functions they test, so calls to nomAffiche and
// numeroComplet need the leading :: to reach the function and not the slot.
class TestRegleContact : public QObject {
    Q_OBJECT

private slots:
    void nomAffiche_data() {
        QTest::addColumn<Contact>("contact");
        QTest::addColumn<QString>("nom");
        QTest::newRow("nom et prénom") << Contact{"Dupont", "Marie", "", "", ""} << "Dupont Marie";
        QTest::newRow("prénom seul") << Contact{"", "Marie", "", "", ""} << "Marie";
        QTest::newRow("nom seul") << Contact{"Durand", "", "", "", ""} << "Durand";
        // A number or an address does not stand in for the name here, unlike the vCard reader,
        // which fills the name field itself.
        QTest::newRow("sans nom") << Contact{"", "", "06", "", "a@b.c"} << "Contact sans nom";
    }
    void nomAffiche() {
        QFETCH(Contact, contact);
        QFETCH(QString, nom);
        QCOMPARE(::nomAffiche(contact), nom);
    }

    void ordre() {
        // The three Éloi Durand differ in case and accents and carry 1, 2 and 3 as mobiles to show
        // that equal keys keep their input order. The emoji and the ligature tell code points from
        // UTF-16 units: the emoji's first unit, D83D, is below FB01, so comparing units would put
        // it first.
        const QList<Contact> liste{
            {"Faure", "", "", "", ""},       {"Éloi", "Durand", "1", "", ""}, {"Dupontin", "Anne", "", "", ""},
            {"Ébert", "", "", "", ""},       {"eloi", "durand", "2", "", ""}, {"Dupont", "Marie", "", "", ""},
            {"ÉLOI", "DURAND", "3", "", ""}, {"\U0001F600", "", "", "", ""},  {"\uFB01n", "", "", "", ""}};
        QStringList noms;
        for (const Contact& c : trierContacts(liste))
            noms << ::nomAffiche(c) + (c.portable.isEmpty() ? QString() : QLatin1Char('/') + c.portable);
        // Namesakes keep their order; a space before letters; beyond U+FFFF after the ligature.
        QCOMPARE(noms, (QStringList{"Dupont Marie", "Dupontin Anne", "Ébert", "Éloi Durand/1", "eloi durand/2",
                                    "ÉLOI DURAND/3", "Faure", "\uFB01n", "\U0001F600"}));
        // The key lowers the case, drops the accents and joins name and first name with a space.
        QCOMPARE(cleTriContact({"Éloi", "Çà", "", "", ""}), QStringLiteral("eloi ca"));
        QCOMPARE(cleTriContact({"E\u0301loi", "", "", "", ""}), cleTriContact({"Éloi", "", "", "", ""}));
        // An empty contact sorts under its displayed placeholder, so its place in the list matches
        // what is read there.
        QCOMPARE(cleTriContact({}), QStringLiteral("contact sans nom"));
        // Latin names and the others give the keys of the same rule: İ lowers to i and a dot that goes.
        QCOMPARE(cleTriContact({"İNCE", "Œ́", "", "", ""}), QStringLiteral("ince œ"));
        // Greek accents and breathings go as Latin ones do. The stroke of ø stays, because Unicode
        // does not decompose that letter.
        QCOMPARE(cleTriContact({"Ἀθῆναι", "Ødegaard", "", "", ""}), QStringLiteral("αθηναι ødegaard"));
        QCOMPARE(cleTriContact({QStringLiteral("İ") + QChar(0xD800), "", "", "", ""}), QStringLiteral("i\uFFFD"));
    }

    void fiche() {
        // Empty fields are written "aucun" instead of being left out, so the card keeps its five
        // lines.
        QCOMPARE(ficheContact({"Durand", "", "", "", ""}),
                 QStringLiteral("Nom : Durand\nPrénom : aucun\nPortable : aucun\nFixe : aucun\nE-mail : aucun"));
        // The French number loses its dots for spaces, while the international one is shown as
        // typed.
        QCOMPARE(ficheContact({"Durand", "Luc", "06.12.34.56.78", "+33 1 23 45 67 89", "luc@d.fr"}),
                 QStringLiteral("Nom : Durand\nPrénom : Luc\nPortable : 06 12 34 56 78\nFixe : +33 1 23 45 67 89\n"
                                "E-mail : luc@d.fr"));
    }

    // One text goes through three functions: the digits kept for use, the form shown, and whether
    // it counts as a number.
    void telephone_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("chiffres");
        QTest::addColumn<QString>("lisible");
        QTest::addColumn<bool>("valide");
        // The "(0)" is left out after an international prefix: +33 (0)6 gives +336. The readable
        // form is the text untouched, outer spaces included.
        QTest::newRow("international") << " +33 (0)6 12 34 56 78 "
                                       << "+330612345678"
                                       << " +33 (0)6 12 34 56 78 " << true;
        // The parameters of a tel: number (a vCard 4 value) are not digits of it.
        QTest::newRow("poste") << "+1-514-555-0142;ext=31"
                               << "+15145550142"
                               << "+1-514-555-0142;ext=31" << true;
        QTest::newRow("autre paramètre") << "7042;phone-context=example.com"
                                         << "7042"
                                         << "7042;phone-context=example.com" << true;
        // Ten digits beginning with 0 are regrouped in pairs, whatever separators were typed.
        QTest::newRow("points") << "06.12.34.56.78"
                                << "0612345678"
                                << "06 12 34 56 78" << true;
        QTest::newRow("espace finale") << "0612345678 "
                                       << "0612345678"
                                       << "06 12 34 56 78" << true;
        // A + counts at the start only; in the middle it is dropped from the digits, and the shown
        // form stays as typed.
        QTest::newRow("plus au milieu") << "06+12"
                                        << "0612"
                                        << "06+12" << true;
        QTest::newRow("+33 6…") << "+33 6 12 34 56 78"
                                << "+33612345678"
                                << "+33 6 12 34 56 78" << true;
        QTest::newRow("deux chiffres") << "12"
                                       << "12"
                                       << "12" << false;
        // The + is not a digit, so this has two and falls short of the three that make 112 valid
        // below.
        QTest::newRow("+33") << "+33"
                             << "+33"
                             << "+33" << false;
        QTest::newRow("112") << "112"
                             << "112"
                             << "112" << true;
        // Only ASCII digits count. Full-width and Arabic digits are digits to Unicode, so a
        // general digit test would let these two rows through.
        QTest::newRow("chiffres pleine chasse") << "０６１２"
                                                << ""
                                                << "０６１２" << false;
        QTest::newRow("chiffres arabes") << "٠٦١٢٣"
                                         << ""
                                         << "٠٦١٢٣" << false;
        QTest::newRow("vide") << ""
                              << ""
                              << "" << false;
    }
    void telephone() {
        QFETCH(QString, texte);
        QFETCH(QString, chiffres);
        QFETCH(QString, lisible);
        QFETCH(bool, valide);
        QCOMPARE(chiffresTelephone(texte), chiffres);
        QCOMPARE(telephoneLisible(texte), lisible);
        QCOMPARE(telephoneValide(texte), valide);
    }

    // Dialled and copied: the extension kept apart, as a tel: address writes it.
    void numeroComplet_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("complet");
        QTest::newRow("poste") << "+1-514-555-0142;ext=31"
                               << "+15145550142;ext=31";
        // The parameter name is matched in any case, spaces around the semicolon go, and the
        // extension is reduced to its digits: "1-02" gives 102.
        QTest::newRow("poste en capitales et séparé") << "01 23 45 67 89 ; EXT=1-02"
                                                      << "0123456789;ext=102";
        // Parameters other than ext are dropped from the number to dial.
        QTest::newRow("autre paramètre") << "7042;phone-context=example.com"
                                         << "7042";
        QTest::newRow("sans poste") << "06 12 34 56 78"
                                    << "0612345678";
        QTest::newRow("adresse tel:") << "tel:+1-418-656-9254;ext=102"
                                      << "+14186569254;ext=102";
    }
    void numeroComplet() {
        QFETCH(QString, texte);
        QFETCH(QString, complet);
        QCOMPARE(::numeroComplet(texte), complet);
    }

    void portable_data() {
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QString>("numero");
        QTest::addColumn<bool>("portable");
        QTest::newRow("+33 6 sans type") << QStringList{} << "+33 6 12 34 56 78" << true;
        // The 0033 spelling is not taken for +33, so without a type this number counts as a
        // landline.
        QTest::newRow("0033 6 sans type") << QStringList{} << "0033 6 12 34 56 78" << false;
        // VOICE says nothing about the kind of line, so the 06 prefix decides.
        QTest::newRow("VOICE et 06") << QStringList{"VOICE"} << "0612345678" << true;
        QTest::newRow("07 sans type") << QStringList{} << "0712345678" << true;
        QTest::newRow("01 sans type") << QStringList{} << "0123456789" << false;
        // One mobile type is enough, even beside WORK and with a number that begins with 01.
        QTest::newRow("WORK,CELL") << QStringList{"WORK", "CELL"} << "0123456789" << true;
        // HOMEPAGE outweighs the 06 prefix, which VOICE above does not.
        QTest::newRow("HOMEPAGE") << QStringList{"HOMEPAGE"} << "0612345678" << false;
        // The type may still carry its "TYPE=" prefix, so an exact comparison with the bare word
        // would miss it.
        QTest::newRow("IPHONE") << QStringList{"TYPE=IPHONE"} << "0123456789" << true;
        QTest::newRow("FAX") << QStringList{"TYPE=FAX"} << "0612345678" << false;
        // Types are compared in capitals, so a caller has to raise their case first. Here "cell"
        // is not recognised and 01 decides.
        QTest::newRow("cell en minuscules") << QStringList{"cell"} << "0123456789" << false;
    }
    void portable() {
        QFETCH(QStringList, types);
        QFETCH(QString, numero);
        QFETCH(bool, portable);
        QCOMPARE(estPortable(types, numero), portable);
    }

    void email_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<bool>("valide");
        QTest::newRow("minimal") << "a@b.c" << true;
        QTest::newRow("courant") << "marie.dupont@exemple.fr" << true;
        // The part after @ needs a dot with something after it, which also refuses "a@b." below.
        QTest::newRow("sans point après @") << "a@bc" << false;
        QTest::newRow("espace") << "a b@c.d" << false;
        // No-break spaces count as spaces too; they are easily pasted in and look like ordinary
        // ones.
        QTest::newRow("espace insécable") << "a\u00A0b@c.d" << false;
        QTest::newRow("espace fine insécable") << "ab@c.d\u202F" << false;
        QTest::newRow("deux @") << "a@b@c.d" << false;
        QTest::newRow("rien avant @") << "@b.c" << false;
        QTest::newRow("point final") << "a@b." << false;
        QTest::newRow("vide") << "" << false;
    }
    void email() {
        QFETCH(QString, texte);
        QFETCH(bool, valide);
        QCOMPARE(emailValide(texte), valide);
    }

    void egaliteCanonique() {
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        QVERIFY((Contact{"E\u0301loi", "", "", "", ""} == Contact{"Éloi", "", "", "", ""}));
        QVERIFY(!(Contact{"Eloi", "", "", "", ""} == Contact{"Éloi", "", "", "", ""}));
        // The other fields count too: two namesakes with different mobiles are not equal.
        QVERIFY(!(Contact{"Éloi", "", "1", "", ""} == Contact{"Éloi", "", "2", "", ""}));
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestRegleContact)
#include "tst_regleContact.moc"
