// The JSON text reader takes exactly the texts Qt's parser takes and gives the same keys and
// strings, for every syntax its callers (bookmarks, sealed lists, Google pages) may meet; the
// sorted reading of an object only accepts keys in the order a QJsonObject keeps them.
#include "platform/LecteurJson.h"
#include "support/TextesJson.h"

#include <QtTest>

#include <functional>

namespace {
using Genre = LecteurJson::Genre;

QByteArray imbrication(int niveaux) {
    return "{\"x\":" + QByteArray(niveaux, '[') + QByteArray(niveaux, ']') + "}";
}
} // namespace

class TestLecteurJson : public QObject {
    Q_OBJECT

private slots:
    void commeLeParseurDeQt_data() {
        QTest::addColumn<QByteArray>("texte");
        QTest::addColumn<bool>("lisible");
        // Strings: escapes, surrogates in pairs or alone, what Qt lets through, UTF-8 it refuses.
        QTest::newRow("échappements") << QByteArray("[\"\\u003Cb\\u003E \\\"cité\\\" \\\\ \\/ \\b\\f\\n\\r\\t\", "
                                                    "\"https:\\/\\/e.fr\"]")
                                      << true;
        QTest::newRow("paire de substituts, casse mêlée") << QByteArray("[\"\\u00c9t\\u00E9 \\ud83d\\ude00\"]") << true;
        QTest::newRow("substitut haut seul") << QByteArray("[\"\\ud83d seul\", \"\\ud800\"]") << true;
        QTest::newRow("substitut bas seul") << QByteArray("[\"\\ude00\"]") << true;
        QTest::newRow("nul échappé") << QByteArray("[\"a\\u0000b\"]") << true;
        QTest::newRow("échappement inconnu") << QByteArray("[\"a\\qb\"]") << true;
        QTest::newRow("échappement d’un octet, contrôle brut, substitut seul")
            << QByteArray("[\"\\q\\\xe9\x01\\ud800\"]") << true;
        QTest::newRow("échappement du début d’une suite utf-8") << QByteArray("[\"\\\xc3\xa9\"]") << false;
        QTest::newRow("échappement \\u incomplet") << QByteArray("[\"\\u12\"]") << false;
        QTest::newRow("échappement \\u non hexadécimal") << QByteArray("[\"\\u12g4\"]") << false;
        // Found by fuzzing: a byte-order mark inside a string with escapes is a character there.
        QTest::newRow("marque d’ordre dans un texte échappé")
            << QByteArray("[\"\xef\xbb\xbf\xef\xbb\xbf\\n\xef\xbb\xbf"
                          "b\", \"a\\t\xef\xbb\xbf\", \"\xef\xbb\xbf\"]")
            << true;
        QTest::newRow("caractères de contrôle bruts") << QByteArray("[\"a\tb\x01\"]") << true;
        QTest::newRow("utf-8 et non-caractère") << QByteArray("[\"Météo \xef\xbf\xbe \xf0\x9f\x98\x80\"]") << true;
        QTest::newRow("utf-8 invalide") << QByteArray("[\"M\xe9t\xe9o\"]") << false;
        QTest::newRow("utf-8 coupé") << QByteArray("{\"a\":\"\xc3\x28\"}") << false;
        QTest::newRow("utf-8 surlong") << QByteArray("{\"x\":\"\xc0\xaf\"}") << false;
        QTest::newRow("utf-8 d’un substitut") << QByteArray("{\"x\":\"\xed\xa0\x80\"}") << false;
        // Found by fuzzing: a key that is not UTF-8 in a file without any bookmark.
        QTest::newRow("clé en utf-8 invalide") << QByteArray("{\"a\xb9"
                                                             "b\": 2}")
                                               << false;
        QTest::newRow("texte tronqué") << QByteArray("[\"abc") << false;
        // Numbers as Qt scans them, then kept when they make a finite double.
        QTest::newRow("nombres") << QByteArray("[-0, 0.5, 123456789012345, -12.25, 1234567890123456789, 1.5E-3]")
                                 << true;
        QTest::newRow("nombres permis par Qt") << QByteArray("[.5, 1., -.5e1, -0.5e+3, 1e308, 4.9e-324, 1e+2]") << true;
        QTest::newRow("nombre infini") << QByteArray("[1e400]") << false;
        QTest::newRow("nombre trop petit") << QByteArray("[2e-324]") << false;
        QTest::newRow("zéro en tête") << QByteArray("[01]") << false;
        QTest::newRow("nombre sans chiffre") << QByteArray("[-]") << false;
        QTest::newRow("nombre en fin de texte") << QByteArray("[1") << false;
        // Literals, white space, structure.
        QTest::newRow("littéraux") << QByteArray("[true, false, null]") << true;
        QTest::newRow("littéral tronqué") << QByteArray("[tru, 1]") << false;
        QTest::newRow("littéral nul tronqué") << QByteArray("{\"a\":nul}") << false;
        QTest::newRow("espaces") << QByteArray(" \t\r\n[ \n{ \"a\" : \"b\" } , \"c\" \r\n] \n") << true;
        QTest::newRow("blanc hors JSON") << QByteArray("\v{}") << false;
        QTest::newRow("vides") << QByteArray("{\"a\": {}, \"b\": [], \"c\": [{}], \"d\": \"\"}") << true;
        QTest::newRow("reste après la fin") << QByteArray("[\"a\"] x") << false;
        QTest::newRow("deuxième objet après le premier") << QByteArray("{} {}") << false;
        QTest::newRow("virgule en trop dans un tableau") << QByteArray("[\"a\",]") << false;
        QTest::newRow("virgule en trop dans un objet") << QByteArray("{\"a\":[{}],}") << false;
        QTest::newRow("deux-points manquant") << QByteArray("{\"a\" \"b\"}") << false;
        QTest::newRow("marque d’ordre") << QByteArray("\xef\xbb\xbf[\"A\"] \r\n") << true;
        QTest::newRow("deux marques d’ordre") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF{}") << false;
        QTest::newRow("valeur seule") << QByteArray("\"https://a.fr\"") << false;
        QTest::newRow("vide") << QByteArray() << false;
        QTest::newRow("pas du JSON") << QByteArray("<html>") << false;
        QTest::newRow("tronqué") << QByteArray("[{\"name\": \"A\"") << false;
        // Nesting, counted from the outer object as Qt counts it.
        QTest::newRow("imbrication à la limite") << imbrication(1023) << true;
        QTest::newRow("imbrication au-delà de la limite") << imbrication(1024) << false;
        QTest::newRow("imbrication de 5000") << imbrication(5000) << false;
    }
    void commeLeParseurDeQt() {
        QFETCH(QByteArray, texte);
        QFETCH(bool, lisible);
        const auto attendus = textesDeQt(texte);
        QCOMPARE(bool(attendus), lisible);
        const auto lus = textesLusEnOrdre(texte);
        QCOMPARE(bool(lus), lisible);
        if (lus)
            QCOMPARE(*lus, *attendus);
    }

    // A key is compared once its escapes are undone.
    void cleEchappee() {
        LecteurJson json("{\"n\\u0061me\\/\": 1, \"url\": 2}");
        QStringList vues;
        QVERIFY(json.lireDocument([&](const CleJson& cle) {
            vues << QString::number(cle == QLatin1StringView("name/")) +
                        QString::number(cle == QLatin1StringView("url"));
            return json.sauter();
        }));
        QCOMPARE(vues, QStringList({"10", "01"}));
    }

    // The sorted reading takes the keys as Qt orders them, each once and without escapes; any
    // other object stops it.
    void lectureTriee_data() {
        QTest::addColumn<QByteArray>("texte");
        QTest::addColumn<bool>("lu");
        QTest::newRow("clés triées") << QByteArray("{\"a\": 1, \"b\": {\"c\": 2, \"d\": 3}, \"e\": []}") << true;
        QTest::newRow("vide") << QByteArray("{}") << true;
        QTest::newRow("clés non ascii, triées par octets") << QByteArray("{\"z\": 1, \"é\": 2}") << true;
        QTest::newRow("clés dans le désordre") << QByteArray("{\"url\": 1, \"name\": 2}") << false;
        QTest::newRow("désordre dans un membre") << QByteArray("{\"a\": {\"d\": 1, \"c\": 2}}") << false;
        QTest::newRow("clé répétée") << QByteArray("{\"name\": 1, \"name\": 2}") << false;
        QTest::newRow("clé échappée") << QByteArray("{\"n\\u0061me\": 1}") << false;
    }
    void lectureTriee() {
        QFETCH(QByteArray, texte);
        QFETCH(bool, lu);
        LecteurJson json(texte);
        std::function<bool()> lireValeur = [&] {
            if (json.genre() != Genre::objet)
                return json.sauter();
            return json.lireObjetTrie([&](const CleJson&) { return lireValeur(); });
        };
        QCOMPARE(json.lireRacine(lireValeur), lu);
    }
};

QTEST_GUILESS_MAIN(TestLecteurJson)
#include "tst_lecteurJson.moc"
