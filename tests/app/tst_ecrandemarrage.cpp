// The start-up screen hands over to the launch exactly once after its fade-out, speaks its
// loading text once (twice only when the program was not active), and ignores the keyboard.
#include "app/Traduction.h"
#include "app/VersionProgramme.h"
#include "app/ui/EcranDemarrage.h"
#include "app/ui/PleinEcran.h"
#include "support/EnvironnementTest.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

class TestEcranDemarrage : public QObject {
    Q_OBJECT

private slots:
    void init() {
        EnvironnementTest::courant().reinitialiser();
        installerTraductions({});
        qunsetenv("CORVELUNE_SANS_ECRAN_DEMARRAGE");
        qunsetenv("CORVELUNE_ECHELLE_DEMARRAGE");
    }

    // At a twentieth of real time the launch goes on after (4.1 + 0.35) / 20 s, once.
    void finUneSeuleFoisALEchelle() {
        EcranDemarrage ecran;
        ecran.definirEchelle(0.05);
        int appels = 0;
        QElapsedTimer chrono;
        chrono.start();
        qint64 instant = -1;
        ecran.afficher([&] {
            ++appels;
            instant = chrono.elapsed();
        });
        QVERIFY(ecran.fenetre());
        QVERIFY(ecran.fenetre()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(appels, 1, 5000);
        QVERIFY2(instant >= 215, qPrintable(QString::number(instant)));
        QVERIFY2(instant < 2000, qPrintable(QString::number(instant)));
        QCOMPARE(ecran.fenetre(), nullptr);
        QTest::qWait(400);
        QCOMPARE(appels, 1);
    }

    // Active at the first attempt: spoken once. Never active: spoken at both attempts, no third.
    // Inactive at the first, active at the second: twice, and then counted as done.
    void regleDesAnnonces_data() {
        QTest::addColumn<QList<bool>>("reponses");
        QTest::addColumn<int>("annonces");
        QTest::addColumn<bool>("faite");
        QTest::newRow("active") << QList<bool>{true, true} << 1 << true;
        QTest::newRow("jamais active") << QList<bool>{false, false, false, false} << 2 << false;
        QTest::newRow("active ensuite") << QList<bool>{false, false, true, true} << 2 << true;
    }
    void regleDesAnnonces() {
        QFETCH(QList<bool>, reponses);
        QFETCH(int, annonces);
        QFETCH(bool, faite);
        EcranDemarrage ecran;
        ecran.definirEchelle(0.05);
        ecran.definirVersion(QStringLiteral("2.3"));
        int question = 0;
        ecran.definirApplicationActive([&] { return reponses.value(question++, reponses.last()); });
        bool fini = false;
        ecran.afficher([&] { fini = true; });
        QTRY_VERIFY_WITH_TIMEOUT(fini, 5000);
        const QStringList dites = EnvironnementTest::courant().annonces().annonces();
        QCOMPARE(dites.size(), annonces);
        for (const QString& texte : dites)
            QCOMPARE(texte, QStringLiteral("Chargement de corvelune, version 2.3."));
        QCOMPARE(ecran.annonceFaite(), faite);
    }

    // Without a version the screen says "0.0"; the build's own version is the project's.
    void versionAbsente() {
        QCOMPARE(texteVersion(QString()), QStringLiteral("0.0"));
        QCOMPARE(texteVersion(QStringLiteral("  ")), QStringLiteral("0.0"));
        QCOMPARE(versionProgramme(), QStringLiteral(CORVELUNE_VERSION_PROJET));
        EcranDemarrage ecran;
        QCOMPARE(ecran.version(), QStringLiteral(CORVELUNE_VERSION_PROJET));
        ecran.definirVersion(QString());
        ecran.definirEchelle(0.05);
        ecran.definirApplicationActive([] { return true; });
        bool fini = false;
        ecran.afficher([&] { fini = true; });
        QTRY_VERIFY_WITH_TIMEOUT(fini, 5000);
        QCOMPARE(EnvironnementTest::courant().annonces().annonces(),
                 QStringList{QStringLiteral("Chargement de corvelune, version 0.0.")});
    }

    // Keys and close requests neither close nor shorten the screen; it stays out of full screen
    // and carries the product name for the screen reader.
    void aucuneEntree() {
        EcranDemarrage ecran;
        ecran.definirEchelle(0.1);
        bool fini = false;
        ecran.afficher([&] { fini = true; });
        QWidget* fenetre = ecran.fenetre();
        QCOMPARE(fenetre->accessibleName(), QStringLiteral("corvelune"));
        QVERIFY(!PleinEcran::concerne(fenetre));
        for (int touche : {int(Qt::Key_Escape), int(Qt::Key_Return), int(Qt::Key_Space), int(Qt::Key_Q)})
            QTest::keyClick(fenetre, Qt::Key(touche));
        QTest::keyClick(fenetre, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!fenetre->close());
        QTest::qWait(200);
        QVERIFY(!fini);
        QVERIFY(ecran.fenetre() && ecran.fenetre()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(fini, 5000);
    }

    // What the screen shows 1.6 s in: the night sky darker at the top than at the bottom, the
    // logo, the bar filled on its left only, and the three labels in white.
    void capture() {
        EcranDemarrage ecran;
        ecran.definirApplicationActive([] { return true; });
        bool fini = false;
        ecran.afficher([&] { fini = true; });
        QTest::qWait(1600);
        QVERIFY(ecran.fenetre() && !fini);
        const QImage image = ecran.fenetre()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(480, 480));
        const auto compter = [&image](QRect zone, int seuil) {
            int clairs = 0;
            for (int y = zone.top(); y <= zone.bottom(); ++y)
                for (int x = zone.left(); x <= zone.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    clairs += c.red() > seuil && c.green() > seuil && c.blue() > seuil;
                }
            return clairs;
        };
        const QColor haut = image.pixelColor(240, 8);
        const QColor bas = image.pixelColor(20, 470);
        QVERIFY2(haut.blue() < 90 && haut.red() < 40, qPrintable(haut.name()));
        QVERIFY2(bas.blue() > haut.blue() + 60, qPrintable(bas.name()));
        // The logo (200 × 200 around its centre) holds a bright picture, far more than stars.
        QVERIFY(compter(QRect(140, 68, 200, 200), 200) > 800);
        // The bar: lit at its left end, still empty at its right end.
        const QColor debutBarre = image.pixelColor(120, 419);
        const QColor finBarre = image.pixelColor(360, 419);
        QVERIFY2(debutBarre.green() > 170, qPrintable(debutBarre.name()));
        QVERIFY2(finBarre.green() < 150, qPrintable(finBarre.name()));
        // Title, version and loading line.
        QVERIFY(compter(QRect(0, 276, 480, 54), 230) > 100);
        QVERIFY(compter(QRect(0, 334, 480, 22), 170) > 30);
        QVERIFY(compter(QRect(0, 386, 480, 20), 200) > 50);
        QTRY_VERIFY_WITH_TIMEOUT(fini, 5000);
    }

    // Skipped for scripted runs; gone early, the launch still goes on.
    void sautEtDisparition() {
        qputenv("CORVELUNE_SANS_ECRAN_DEMARRAGE", "1");
        {
            EcranDemarrage ecran;
            int appels = 0;
            ecran.afficher([&] { ++appels; });
            QCOMPARE(ecran.fenetre(), nullptr);
            QTRY_COMPARE_WITH_TIMEOUT(appels, 1, 1000);
            QVERIFY(EnvironnementTest::courant().annonces().annonces().isEmpty());
        }
        qunsetenv("CORVELUNE_SANS_ECRAN_DEMARRAGE");
        int appels = 0;
        {
            auto ecran = std::make_unique<EcranDemarrage>();
            ecran->definirEchelle(0.05);
            ecran->afficher([&] { ++appels; });
        }
        QTRY_COMPARE_WITH_TIMEOUT(appels, 1, 3000);
        QTest::qWait(300);
        QCOMPARE(appels, 1);
        QVERIFY(EnvironnementTest::courant().annonces().annonces().isEmpty());
    }

    // The scale can come from the environment (tests and benchmarks of the launch); without it
    // the screen runs in real time, so the scaled timing above is the real one divided by 20.
    void echelleParEnvironnement() {
        QCOMPARE(EcranDemarrage().echelle(), 1.0);
        qputenv("CORVELUNE_ECHELLE_DEMARRAGE", "0.25");
        EcranDemarrage ecran;
        QCOMPARE(ecran.echelle(), 0.25);
        qputenv("CORVELUNE_ECHELLE_DEMARRAGE", "abc");
        EcranDemarrage ordinaire;
        QCOMPARE(ordinaire.echelle(), 1.0);
    }
};

CORVELUNE_TEST_MAIN(TestEcranDemarrage)
#include "tst_ecrandemarrage.moc"
