// Texts are filled and translated exactly as the shell promises, with French as the silent fallback.
#include "app/Langue.h"
#include "app/Traduction.h"
#include "platform/Dossiers.h"
#include "support/EnvironnementTest.h"

#include <QDir>
#include <QFile>
#include <QSettings>

class TestTraduction : public QObject {
    Q_OBJECT

private slots:
    // Two kinds of marker are covered: %@ takes the next value in order, and %1$@ takes a value by
    // its number, counted from 1.
    void remplirValeurs_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QStringList>("valeurs");
        QTest::addColumn<QString>("attendu");
        const QStringList ab{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("positionnels inversés") << "%2$@ puis %1$@" << ab << "b puis a";
        // A marker with no value left becomes empty, so the third %@ leaves only the space before
        // it.
        QTest::newRow("valeurs épuisées") << "%@ et %@ et %@" << ab << "a et b et ";
        // A doubled percent sign is no escape: the first % stays as text and the %@ after it takes
        // "a", which gives "%a".
        QTest::newRow("pour cent doublé") << "%%@" << QStringList{"a"} << "%a";
        QTest::newRow("pour cent seul") << "100 %" << ab << "100 %";
        // Only a single digit makes a numbered marker, so %10$@ stays in the text as it is.
        QTest::newRow("deux chiffres") << "%10$@" << QStringList{"a"} << "%10$@";
        // A one-digit number with no matching value, 0 or 5 when there are two, gives an empty
        // text instead of leaving the marker.
        QTest::newRow("zéro et hors limites") << "[%0$@][%5$@]" << ab << "[][]";
        // A numbered marker does not move the running order on, so the %@ after %1$@ still takes
        // the first value.
        QTest::newRow("positionnel ne compte pas") << "%1$@ %@" << ab << "a a";
        // An empty list means no filling at all: the markers stay, unlike the case above where the
        // values run out on the way.
        QTest::newRow("sans valeurs") << "%@ et %1$@" << QStringList{} << "%@ et %1$@";
        // A value that looks like a marker is put in as it is. If the result were scanned again,
        // the %2$@ brought in by the first value would turn into "x".
        QTest::newRow("valeur jamais relue") << "%@ puis %@" << QStringList{"%2$@", "x"} << "%2$@ puis x";
        QTest::newRow("valeurs en trop") << "seul %@" << QStringList{"a", "b", "c"} << "seul a";
        QTest::newRow("pour cent final") << "fin %" << QStringList{"a"} << "fin %";
    }
    void remplirValeurs() {
        QFETCH(QString, texte);
        QFETCH(QStringList, valeurs);
        QFETCH(QString, attendu);
        // The leading :: is needed because this slot has the same name as the free function and
        // hides it inside the class.
        QCOMPARE(::remplirValeurs(texte, valeurs), attendu);
    }

    // With an empty table the key itself is the French text, cut at "##": what follows is a note
    // for telling keys apart and is not shown. The cut trims nothing, so "Note ## vide" keeps its
    // space, and a call without values leaves the markers in place.
    void traduireEnFrancais() {
        installerTraductions({});
        QCOMPARE(traduire("Annuler##menu Édition : annuler la dernière action"), QStringLiteral("Annuler"));
        QCOMPARE(traduire("Note ## vide"), QStringLiteral("Note "));
        QCOMPARE(traduire("Ouverture de %@.", {QStringLiteral("Météo")}), QStringLiteral("Ouverture de Météo."));
        QCOMPARE(traduire("garde %@ et %1$@"), QStringLiteral("garde %@ et %1$@"));
    }

    // The lookup uses the whole key, note included, so the two "Annuler" entries can have
    // different translations. The cut at "##" belongs to the French fallback only: a translation
    // found in the table keeps its own "##". Values are numbered by their place in the call, so
    // %2$@ is "Paul" although it comes first in the English text.
    void traduireAvecTable() {
        installerTraductions({{QStringLiteral("Annuler##menu Édition : annuler la dernière action"),
                               QStringLiteral("Undo")},
                              {QStringLiteral("Annuler"), QStringLiteral("Cancel")},
                              {QStringLiteral("%@ de %@"), QStringLiteral("%2$@'s %1$@ ## kept")}});
        QCOMPARE(traduire("Annuler##menu Édition : annuler la dernière action"), QStringLiteral("Undo"));
        QCOMPARE(traduire("Annuler"), QStringLiteral("Cancel"));
        QCOMPARE(traduire("%@ de %@", {QStringLiteral("chat"), QStringLiteral("Paul")}),
                 QStringLiteral("Paul's chat ## kept"));
        QCOMPARE(traduire("Absent de la table"), QStringLiteral("Absent de la table"));
        installerTraductions({});
    }

    // A table that is missing, not JSON, not an object or holds a non-text member: French, silently.
    void tablesInvalides_data() {
        QTest::addColumn<QByteArray>("contenu");
        QTest::newRow("pas du JSON") << QByteArray("{\"Annuler\": ");
        QTest::newRow("tableau") << QByteArray("[\"Annuler\"]");
        // One member that is not text is enough to refuse the file, even though "Annuler" beside
        // it is well formed.
        QTest::newRow("membre non texte") << QByteArray("{\"Annuler\": \"Cancel\", \"OK\": 3}");
        QTest::newRow("vide") << QByteArray();
    }
    // A good a.json sits beside the bad b.json, and one bad file must discard the whole set. That
    // is why "Valider" is looked up at the end: it would give "Confirm" if the entries of a.json
    // had been kept.
    void tablesInvalides() {
        QFETCH(QByteArray, contenu);
        QTemporaryDir ressources;
        QDir().mkpath(ressources.filePath(QStringLiteral("traductions/en")));
        QFile bonne(ressources.filePath(QStringLiteral("traductions/en/a.json")));
        QVERIFY(bonne.open(QIODevice::WriteOnly));
        bonne.write("{\"Valider\": \"Confirm\"}");
        bonne.close();
        QFile table(ressources.filePath(QStringLiteral("traductions/en/b.json")));
        QVERIFY(table.open(QIODevice::WriteOnly));
        table.write(contenu);
        table.close();
        // Both the resource folder and the language must be in place before the load, which is
        // what reads the tables. Both are taken away again below, so later cases load the shipped
        // tables.
        qputenv("CORVELUNE_RESSOURCES", ressources.path().toLocal8Bit());
        Dossiers::reglages()->setValue(QStringLiteral("corvelune.langue"), QStringLiteral("en"));
        chargerTraductions();
        QVERIFY(traductions().isEmpty());
        QCOMPARE(traduire("Valider"), QStringLiteral("Valider"));
        qunsetenv("CORVELUNE_RESSOURCES");
        Dossiers::reglages()->remove(QStringLiteral("corvelune.langue"));
    }

    // The shipped English table loads and translates a shell text.
    void tableAnglaiseLivree() {
        Dossiers::reglages()->setValue(QStringLiteral("corvelune.langue"), QStringLiteral("en"));
        chargerTraductions();
        QCOMPARE(traduire("Annuler"), QStringLiteral("Cancel"));
        Dossiers::reglages()->remove(QStringLiteral("corvelune.langue"));
        // Removing the setting does not replace the table already installed, so a second load
        // brings French back, for this check and for the cases that follow.
        chargerTraductions();
        QCOMPARE(traduire("Annuler"), QStringLiteral("Annuler"));
    }

    // The launch reads the tables again only when they are not those of the current language:
    // a language changed since, or a table put in place by hand, is never left in force.
    void rechargementAuLancement() {
        // Each step changes one thing before asking again: nothing, then the language, then the
        // table alone while the language stays "de". In that third step the language has not
        // changed, so comparing languages would not be enough: a table installed by hand must
        // itself count as not belonging to the current language.
        auto reglages = Dossiers::reglages();
        reglages->setValue(QStringLiteral("corvelune.langue"), QStringLiteral("en"));
        chargerTraductions();
        chargerTraductionsSiAutreLangue();
        QCOMPARE(traduire("Annuler"), QStringLiteral("Cancel"));
        reglages->setValue(QStringLiteral("corvelune.langue"), QStringLiteral("de"));
        chargerTraductionsSiAutreLangue();
        QCOMPARE(traduire("Annuler"), QStringLiteral("Abbrechen"));
        installerTraductions({{QStringLiteral("Annuler"), QStringLiteral("Posée à la main")}});
        chargerTraductionsSiAutreLangue();
        QCOMPARE(traduire("Annuler"), QStringLiteral("Abbrechen"));
        reglages->remove(QStringLiteral("corvelune.langue"));
        chargerTraductionsSiAutreLangue();
        QCOMPARE(traduire("Annuler"), QStringLiteral("Annuler"));
    }

    // The language of a launch that may not read the user defaults: the system's, by the usual
    // precedence of the locale variables (LANGUAGE's first entry after LC_ALL), English for one
    // corvelune does not speak.
    void langueDuSysteme_data() {
        QTest::addColumn<QByteArray>("lcAll");
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QByteArray>("lcMessages");
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<Langue>("attendue");
        // An empty value stands for a variable that is not set; the test removes it from the
        // environment instead of setting it to nothing.
        const QByteArray rien;
        QTest::newRow("LANG seul") << rien << rien << rien << QByteArray("de_DE.UTF-8") << Langue::allemand;
        QTest::newRow("LC_MESSAGES avant LANG")
            << rien << rien << QByteArray("it_IT.UTF-8") << QByteArray("en_US.UTF-8") << Langue::italien;
        QTest::newRow("LC_ALL avant tout") << QByteArray("es_ES.UTF-8") << QByteArray("it") << QByteArray("it_IT.UTF-8")
                                           << QByteArray("de_DE") << Langue::espagnol;
        QTest::newRow("LANGUAGE avant LC_MESSAGES et LANG")
            << rien << QByteArray("it_IT:de") << QByteArray("es_ES.UTF-8") << QByteArray("en_US.UTF-8")
            << Langue::italien;
        // Only the first entry counts: "ja" is not spoken, so the answer is English at once, and
        // neither the "de" after it nor the Italian LANG is tried.
        QTest::newRow("LANGUAGE : sa première entrée seule")
            << rien << QByteArray("ja:de") << rien << QByteArray("it_IT.UTF-8") << Langue::anglais;
        QTest::newRow("LANGUAGE : entrées vides sautées")
            << rien << QByteArray("::de_AT") << rien << QByteArray("it_IT.UTF-8") << Langue::allemand;
        // A list made only of separators has no first entry, so the search moves on to LANG.
        QTest::newRow("LANGUAGE sans entrée")
            << rien << QByteArray(":") << rien << QByteArray("it_IT.UTF-8") << Langue::italien;
        // C or POSIX as the first entry of LANGUAGE hands over to the next variables, LC_MESSAGES
        // and then LANG. In the POSIX row the "it" that follows it is skipped too.
        QTest::newRow("LANGUAGE C laisse la main")
            << rien << QByteArray("C") << QByteArray("es_ES.UTF-8") << QByteArray("de_DE") << Langue::espagnol;
        QTest::newRow("LANGUAGE POSIX laisse la main")
            << rien << QByteArray("POSIX:it") << rien << QByteArray("de_DE.UTF-8") << Langue::allemand;
        QTest::newRow("modificateur") << rien << rien << rien << QByteArray("fr_BE@euro") << Langue::francais;
        QTest::newRow("langue sans région") << rien << rien << rien << QByteArray("it") << Langue::italien;
        QTest::newRow("langue que corvelune ne parle pas")
            << rien << rien << rien << QByteArray("ja_JP.UTF-8") << Langue::anglais;
        // Outside LANGUAGE, C is an answer in itself: it gives English and stops the search before
        // the French LANG.
        QTest::newRow("locale C avant LANG")
            << rien << rien << QByteArray("C") << QByteArray("fr_FR.UTF-8") << Langue::anglais;
        QTest::newRow("rien") << rien << rien << rien << rien << Langue::anglais;
    }
    void langueDuSysteme() {
        QFETCH(QByteArray, lcAll);
        QFETCH(QByteArray, language);
        QFETCH(QByteArray, lcMessages);
        QFETCH(QByteArray, lang);
        QFETCH(Langue, attendue);
        // The names and the values are paired by index, so both arrays must keep the same order.
        const char* noms[] = {"LC_ALL", "LANGUAGE", "LC_MESSAGES", "LANG"};
        const QByteArray valeurs[] = {lcAll, language, lcMessages, lang};
        QByteArray avant[4];
        for (int i = 0; i < 4; ++i) {
            avant[i] = qgetenv(noms[i]);
            if (valeurs[i].isEmpty())
                qunsetenv(noms[i]);
            else
                qputenv(noms[i], valeurs[i]);
        }
        const Langue langue = langueSysteme();
        // The environment is put back before the comparison, because QCOMPARE leaves the function
        // when it fails and the remaining rows would run with this row's variables.
        for (int i = 0; i < 4; ++i) {
            if (avant[i].isEmpty())
                qunsetenv(noms[i]);
            else
                qputenv(noms[i], avant[i]);
        }
        QCOMPARE(langue, attendue);
    }

    // Language codes are matched with their case, so "EN" is unknown and gives French. The
    // recognition list starts with the current language, followed by fr-FR and en-US. French is
    // not listed twice, while English adds en-GB and still keeps en-US.
    void languesEtTables() {
        auto reglages = Dossiers::reglages();
        reglages->setValue(QStringLiteral("corvelune.langue"), QStringLiteral("EN"));
        QCOMPARE(langueCourante(), Langue::francais);
        QCOMPARE(languesReconnaissance(), (QStringList{"fr-FR", "en-US"}));
        reglages->setValue(QStringLiteral("corvelune.langue"), QStringLiteral("de"));
        reglages->sync();
        QCOMPARE(langueCourante(), Langue::allemand);
        QCOMPARE(languesReconnaissance(), (QStringList{"de-DE", "fr-FR", "en-US"}));
        QCOMPARE(localeCourante().name(), QStringLiteral("de_DE"));
        QCOMPARE(etiquetteLangue(), QStringLiteral("de-DE"));
        QCOMPARE(regionLangue(), QStringLiteral("DE"));
        reglages->setValue(QStringLiteral("corvelune.langue"), QStringLiteral("en"));
        reglages->sync();
        QCOMPARE(languesReconnaissance(), (QStringList{"en-GB", "fr-FR", "en-US"}));
        reglages->remove(QStringLiteral("corvelune.langue"));
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestTraduction)
#include "tst_traduction.moc"
