// Recognised lines come out in reading order: rows by height band, left to right, one blank line
// only where the gap is larger than 1.2 times the row's tallest line.
#include "documents/ReconnaissanceTexte.h"
#include "support/EnvironnementTest.h"

using ReconnaissanceTexte::Ligne;

Q_DECLARE_METATYPE(QList<ReconnaissanceTexte::Ligne>)

class TestMiseEnPage : public QObject {
    Q_OBJECT

private slots:
    void mettreEnPage_data() {
        QTest::addColumn<QList<Ligne>>("lignes");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("aucune ligne") << QList<Ligne>{} << QString();
        QTest::newRow("lignes blanches retirées, espaces de tête gardés")
            << QList<Ligne>{{" \t ", 0, 0.1, 0.05}, {"  retrait", 0.1, 0.2, 0.05}, {"", 0, 0.3, 0.05}}
            << QStringLiteral("  retrait");
        QTest::newRow("même y : le plus petit x d'abord")
            << QList<Ligne>{{"droite", 0.6, 0.3, 0.05}, {"gauche", 0.1, 0.3, 0.05}} << QStringLiteral("gauche droite");
        QTest::newRow("ordre de lecture depuis le désordre")
            << QList<Ligne>{{"trois", 0.1, 0.30, 0.05}, {"un", 0.1, 0.10, 0.05}, {"deux", 0.1, 0.16, 0.05}}
            << QStringLiteral("un\ndeux\n\ntrois");
        QTest::newRow("0,0625 sous la demi-hauteur : même rangée")
            << QList<Ligne>{{"b", 0.5, 0.5625, 0.25}, {"a", 0.1, 0.5, 0.25}} << QStringLiteral("a b");
        QTest::newRow("0,125 n'est pas sous 0,125 : deux rangées")
            << QList<Ligne>{{"b", 0.5, 0.625, 0.25}, {"a", 0.1, 0.5, 0.25}} << QStringLiteral("a\nb");
        // The third line is within half a height of the second but not of the first.
        QTest::newRow("appartenance jugée sur la première ligne")
            << QList<Ligne>{{"a", 0.1, 0.50, 0.1}, {"b", 0.2, 0.54, 0.1}, {"c", 0.3, 0.58, 0.1}}
            << QStringLiteral("a b\nc");
        // Bottom of the first row 0.1 + 0.1 = 0.2; gap to 0.32 is 0.12 = 1.2 × 0.1, not larger.
        QTest::newRow("écart égal à 1,2 × : pas de ligne vide")
            << QList<Ligne>{{"a", 0, 0.1, 0.1}, {"b", 0, 0.32, 0.1}} << QStringLiteral("a\nb");
        QTest::newRow("écart plus grand : exactement une ligne vide")
            << QList<Ligne>{{"a", 0, 0.1, 0.1}, {"b", 0, 0.9, 0.1}} << QStringLiteral("a\n\nb");
        QTest::newRow("mots d'une ligne vus séparément")
            << QList<Ligne>{{"monde", 0.4, 0.201, 0.05}, {"Bonjour", 0.1, 0.2, 0.05}, {"!", 0.7, 0.199, 0.04}}
            << QStringLiteral("Bonjour monde !");
        QTest::newRow("tri stable à égalité") << QList<Ligne>{{"premier", 0.1, 0.2, 0.05}, {"second", 0.1, 0.2, 0.05}}
                                              << QStringLiteral("premier second");
    }

    void mettreEnPage() {
        QFETCH(QList<Ligne>, lignes);
        QFETCH(QString, attendu);
        const QString texte = ReconnaissanceTexte::mettreEnPage(lignes);
        QCOMPARE(texte, attendu);
        QVERIFY(!texte.startsWith(u'\n'));
        QVERIFY(!texte.endsWith(u'\n'));
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestMiseEnPage)
#include "tst_miseEnPage.moc"
