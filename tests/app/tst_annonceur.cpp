// Speech never holds the interface up, even with no speech daemon, every announcement also
// lands as one line in the file named by CORVELUNE_ANNONCES, and a key press stops our speech.
#include "app/InterruptionParole.h"
#include "platform/AnnonceurSpeechDispatcher.h"
#include "support/EnvironnementTest.h"

#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>

class TestAnnonceur : public QObject {
    Q_OBJECT

    QString m_fichier;

private slots:
    void initTestCase() {
        // The file is read once per process, at the first announcement: name it before any.
        m_fichier = EnvironnementTest::courant().racine() + QStringLiteral("/annonces.txt");
        qputenv("CORVELUNE_ANNONCES", m_fichier.toLocal8Bit());
        // No daemon can answer here, whatever runs on the machine.
        qputenv("SPEECHD_ADDRESS",
                "unix_socket:" + EnvironnementTest::courant().racine().toLocal8Bit() + "/aucun/speechd.sock");
    }

    void sansDemonRienNeBloque() {
        Annonceur::installer(std::make_unique<AnnonceurSpeechDispatcher>());
        Annonceur::courant()->definirLangue(QStringLiteral("en"));
        QElapsedTimer chrono;
        chrono.start();
        for (int i = 0; i < 50; ++i) {
            if (i % 10 == 0)
                Annonceur::interrompre();
            Annonceur::annoncer(QStringLiteral("Annonce %1").arg(i),
                                i % 2 ? Annonceur::Priorite::Progression : Annonceur::Priorite::Message);
        }
        Annonceur::annoncer(QStringLiteral("Deux\nlignes"));
        Annonceur::annoncer(QString());
        QVERIFY2(chrono.elapsed() < 2000, qPrintable(QString::number(chrono.elapsed())));
        // Gone with its thread, promptly, whatever the worker was doing.
        Annonceur::installer(nullptr);
        QVERIFY2(chrono.elapsed() < 5000, qPrintable(QString::number(chrono.elapsed())));

        QFile fichier(m_fichier);
        QVERIFY(fichier.open(QIODevice::ReadOnly));
        const QStringList lignes = QString::fromUtf8(fichier.readAll()).split(QLatin1Char('\n'));
        QCOMPARE(lignes.size(), 53); // 52 lines, each ended by a line break
        QCOMPARE(lignes.first(), QStringLiteral("Annonce 0"));
        QCOMPARE(lignes.at(49), QStringLiteral("Annonce 49"));
        QCOMPARE(lignes.at(50), QStringLiteral("Deux lignes"));
        QCOMPARE(lignes.at(51), QString());
        EnvironnementTest::courant().reinitialiser();
    }

    // The recording sink used by every other test keeps the exact texts, in order, twice included.
    void enregistreurGardeTout() {
        EnvironnementTest::courant().reinitialiser();
        Annonceur::annoncer(QStringLiteral("Ouverture."));
        Annonceur::annoncer(QStringLiteral("Ouverture."));
        QCOMPARE(EnvironnementTest::courant().annonces().annonces(),
                 (QStringList{QStringLiteral("Ouverture."), QStringLiteral("Ouverture.")}));
    }

    // One key press reaches the application's filter several times (shortcut check, the widget,
    // its parents): our speech is stopped once per key, Ctrl alone included.
    void toucheInterrompt() {
        EnvironnementTest::courant().reinitialiser();
        InterruptionParole::installer();
        InterruptionParole::installer();
        QObject cible;
        const auto envoyer = [&](QEvent::Type type, int touche, quint64 moment) {
            QKeyEvent evenement(type, touche, Qt::NoModifier);
            evenement.setTimestamp(moment);
            QCoreApplication::sendEvent(&cible, &evenement);
        };
        envoyer(QEvent::ShortcutOverride, Qt::Key_Control, 100);
        envoyer(QEvent::KeyPress, Qt::Key_Control, 100);
        envoyer(QEvent::KeyPress, Qt::Key_Control, 100);
        QCOMPARE(EnvironnementTest::courant().annonces().interruptions(), 1);
        envoyer(QEvent::KeyRelease, Qt::Key_Control, 150);
        envoyer(QEvent::KeyPress, Qt::Key_Up, 200);
        envoyer(QEvent::KeyPress, Qt::Key_Up, 260);
        QCOMPARE(EnvironnementTest::courant().annonces().interruptions(), 3);
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestAnnonceur)
#include "tst_annonceur.moc"
