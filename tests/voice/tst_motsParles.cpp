// The words of a voice conversation: yes, no and cancel found inside answers whatever their case
// and accents, dictated addresses turned into text and addresses read back, in the five languages.
#include "support/EnvironnementTest.h"
#include "voice/MotsParles.h"

#include <QTest>

// Checks three functions that turn speech into meaning and back, each with a table of rows and a
// slot that runs them: contientMot searches an answer for the words of a list, adresseDictee
// builds an address from dictated words, and adresseParlee spells an address out. The word lists
// come from MotsParles::pour for the row's language, and nothing is kept between rows. Declaring
// Langue as a metatype is what lets it be a column of these tables. Several rows fix exact results
// for repeated or overlapping phrases, so a change in the order of replacements shows up here.
Q_DECLARE_METATYPE(Langue)

class TestMotsParles : public QObject {
    Q_OBJECT

private slots:
    // The expected value names the matching list, not the word, so it is the same French key in
    // all five languages.
    void contientMot_data() {
        QTest::addColumn<Langue>("langue");
        QTest::addColumn<QString>("reponse");
        QTest::addColumn<QString>("attendu"); // the first list that matches, in the order cancel, no, yes
        QTest::newRow("accents and case") << Langue::francais << "Arrêtez"
                                          << "annuler";
        // The answer need not be the cancel word alone; it is found among others.
        QTest::newRow("inside a longer word") << Langue::francais << "ma boutique stop affaires"
                                              << "annuler";
        // Both words are present, and the one that refuses wins, so a hesitant answer is not taken
        // as consent.
        QTest::newRow("no and yes: no") << Langue::francais << "oui enfin non"
                                        << "non";
        QTest::newRow("cancel beats all") << Langue::francais << "oui non annule"
                                          << "annuler";
        QTest::newRow("cedilla folded") << Langue::francais << "C'est ça"
                                        << "oui";
        QTest::newRow("nothing") << Langue::francais << "bonjour"
                                 << "";
        QTest::newRow("en yes") << Langue::anglais << "Yeah sure"
                                << "oui";
        // An entry may be several words long, and capitals inside it do not matter either.
        QTest::newRow("en never mind") << Langue::anglais << "Never Mind"
                                       << "annuler";
        QTest::newRow("es accent") << Langue::espagnol << "Sí"
                                   << "oui";
        QTest::newRow("es olvidalo") << Langue::espagnol << "Olvídalo"
                                     << "annuler";
        QTest::newRow("de umlaut") << Langue::allemand << "Aufhören"
                                   << "annuler";
        QTest::newRow("de bestätigen") << Langue::allemand << "Bestätigen"
                                       << "oui";
        QTest::newRow("it va bene") << Langue::italien << "Va bene"
                                    << "oui";
        // "di nuovo", again, counts as a no: that list covers more than plain refusals.
        QTest::newRow("it di nuovo") << Langue::italien << "di nuovo"
                                     << "non";
    }
    void contientMot() {
        QFETCH(Langue, langue);
        QFETCH(QString, reponse);
        QFETCH(QString, attendu);
        const MotsParles& mots = MotsParles::pour(langue);
        QString trouve;
        // The order of these tests is the rule under test: "oui non annule" matches all three
        // lists and must come out as cancel. The leading :: is needed because the slot of the same
        // name hides the free function.
        if (::contientMot(reponse, mots.annuler))
            trouve = QStringLiteral("annuler");
        else if (::contientMot(reponse, mots.non))
            trouve = QStringLiteral("non");
        else if (::contientMot(reponse, mots.oui))
            trouve = QStringLiteral("oui");
        // The string stays empty when no list matches, which is what the "bonjour" row expects.
        QCOMPARE(trouve, attendu);
    }

    void adresseDictee_data() {
        QTest::addColumn<Langue>("langue");
        QTest::addColumn<QString>("dicte");
        QTest::addColumn<QString>("attendu");
        // Capitals are lowered, the comma is dropped, and words that name no sign are joined
        // without a space: "mon" and "site" become "monsite".
        QTest::newRow("comma, unknown words joined") << Langue::francais << "Mon Site, point exemple"
                                                     << "monsite.exemple";
        QTest::newRow("fr signs") << Langue::francais << "mon tiret site point exemple slash contact"
                                  << "mon-site.exemple/contact";
        // Speech recognisers and keyboards may give a curved apostrophe, which has to match like
        // the straight one.
        QTest::newRow("typographic apostrophe") << Langue::francais << "a trait d’union b"
                                                << "a-b";
        QTest::newRow("fr www") << Langue::francais << "trois double v point exemple point fr"
                                << "www.exemple.fr";
        // Right after a replaced "slash", a second one stays an ordinary word and is joined to
        // what follows, hence "slashb". The next row shows the same for "point".
        QTest::newRow("phrase twice: once") << Langue::francais << "a slash slash b"
                                            << "a/slashb";
        QTest::newRow("point twice: once") << Langue::francais << "a point point b"
                                           << "a.pointb";
        // Dots that end up side by side are reduced to one, and those at either end are removed.
        QTest::newRow("dots collapsed and trimmed") << Langue::francais << "point a . . b point"
                                                    << "a.b";
        QTest::newRow("semicolon and tabs") << Langue::francais << "a;b\tc"
                                            << "abc";
        // "deux points" is taken as one phrase and gives the colon. The second "slash" stays a
        // word, as in the repeated phrase row.
        QTest::newRow("fr scheme by words") << Langue::francais << "https deux points slash slash x point fr"
                                            << "https:/slashx.fr";
        // "forward slash" must be replaced as a whole; if "slash" went first, "forward" would
        // remain and the result would read "comforward/a-b".
        QTest::newRow("en") << Langue::anglais << "john at example dot com forward slash a hyphen b"
                            << "john@example.com/a-b";
        // "guion bajo" is an underscore although "guion" alone is a hyphen, so the longer phrase
        // has to win: "sitio_uno", not "sitio-bajouno". Italian has the same case with "trattino
        // basso".
        QTest::newRow("es") << Langue::espagnol << "triple uve doble punto sitio guion bajo uno punto es"
                            << "www.sitio_uno.es";
        QTest::newRow("de") << Langue::allemand << "drei w punkt seite schrägstrich a bindestrich b punkt de"
                            << "www.seite/a-b.de";
        QTest::newRow("it") << Langue::italien << "tripla vu punto sito trattino basso a barra b punto it"
                            << "www.sito_a/b.it";
        // The only dot is trimmed and the comma dropped, so nothing is left and the result is an
        // empty string.
        QTest::newRow("empty") << Langue::francais << " point , "
                               << "";
    }
    void adresseDictee() {
        QFETCH(Langue, langue);
        QFETCH(QString, dicte);
        QFETCH(QString, attendu);
        QCOMPARE(::adresseDictee(dicte, langue), attendu);
    }

    void adresseParlee_data() {
        QTest::addColumn<Langue>("langue");
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<QString>("attendu");
        // The exact reverse of the "fr signs" row of adresseDictee: dictating this sentence gives
        // the address back.
        QTest::newRow("fr") << Langue::francais << "mon-site.exemple/contact"
                            << "mon tiret site point exemple slash contact";
        // The usual scheme is not read out, while plain http, in the next row, is spelled letter
        // by letter so that the listener can tell them apart.
        QTest::newRow("https left out") << Langue::francais << "https://a.fr"
                                        << "a point fr";
        QTest::newRow("http spelled") << Langue::francais << "http://a.fr"
                                      << "h t t p, a point fr";
        QTest::newRow("en") << Langue::anglais << "me@a_b.com"
                            << "me at a underscore b dot com";
        QTest::newRow("es") << Langue::espagnol << "a/b-c"
                            << "a barra b guion c";
        // The sign names are spoken as German nouns with their capitals, although dictation
        // accepts them in lower case.
        QTest::newRow("de keeps capitals") << Langue::allemand << "a.b/c"
                                           << "a Punkt b Schrägstrich c";
        QTest::newRow("it") << Langue::italien << "a@b_c"
                            << "a chiocciola b trattino basso c";
    }
    void adresseParlee() {
        QFETCH(Langue, langue);
        QFETCH(QString, adresse);
        QFETCH(QString, attendu);
        QCOMPARE(::adresseParlee(adresse, langue), attendu);
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestMotsParles)
#include "tst_motsParles.moc"
