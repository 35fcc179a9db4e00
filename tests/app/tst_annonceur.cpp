// Speech never holds the interface up, even with no speech daemon, every announcement also
// lands as one line in the file named by CORVELUNE_ANNONCES, and a key press stops our speech.
#include "app/InterruptionParole.h"
#include "platform/AnnonceurSpeechDispatcher.h"
#include "platform/Horloge.h"
#include "support/ClavierLecteurEcran.h"
#include "support/DemonParoleFactice.h"
#include "support/EnvironnementTest.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QWidget>

namespace {
// A window whose shortcut (Ctrl+P) and arrow key speak, as the tools' do.
class FenetreParlante : public QWidget {
public:
    FenetreParlante() {
        auto* action = new QAction(this);
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
        addAction(action);
        connect(action, &QAction::triggered, this,
                [] { Annonceur::annoncer(QStringLiteral("Radio arrêtée : Essai.")); });
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void keyPressEvent(QKeyEvent* evenement) override {
        if (evenement->key() == Qt::Key_Down)
            Annonceur::annoncer(QStringLiteral("Ligne %1.").arg(++m_ligne));
    }

private:
    int m_ligne = 0;
};
} // namespace

class TestAnnonceur : public QObject {
    Q_OBJECT

    QString m_fichier;
    // A short sentence's end deadline once begun (five seconds) and a margin.
    static constexpr int kApresEcheanceMs = 6500;

    QStringList m_fins; // how each sentence ended: "A+" heard whole, "A-" not

    Annonceur::Fin noterFin(const QString& nom) {
        return [this, nom](bool entendue) { m_fins << nom + (entendue ? "+" : "-"); };
    }
    // The real speaker, on a daemon of the test's own.
    std::unique_ptr<DemonParoleFactice> parlerParUnDemon() {
        const QString dossier = EnvironnementTest::courant().racine() + QStringLiteral("/demon");
        QDir().mkpath(dossier);
        auto demon = std::make_unique<DemonParoleFactice>(dossier + QStringLiteral("/speechd.sock"));
        qputenv("SPEECHD_ADDRESS", demon->adresse());
        m_fins.clear();
        Annonceur::installer(std::make_unique<AnnonceurSpeechDispatcher>());
        return demon;
    }
    // Says a sentence and waits until the daemon holds it; answers its number there.
    int direAuDemon(const DemonParoleFactice& demon, const QString& texte, Annonceur::Priorite priorite,
                    const QString& nom) {
        const qsizetype avant = demon.phrases().size();
        Annonceur::annoncer(texte, priorite, noterFin(nom));
        if (!QTest::qWaitFor([&] { return demon.phrases().size() > avant; }))
            return 0;
        // The speaker reads the number from the daemon's answer on its own thread, just after the
        // daemon recorded it: a notice sent before that would not yet be its own.
        QTest::qWait(300);
        return demon.phrases().last().numero;
    }

private slots:
    void initTestCase() {
        // The file is read once per process, at the first announcement: name it before any.
        m_fichier = EnvironnementTest::courant().racine() + QStringLiteral("/annonces.txt");
        qputenv("CORVELUNE_ANNONCES", m_fichier.toLocal8Bit());
        // No daemon can answer here, whatever runs on the machine, nor be started.
        qputenv("SPEECHD_ADDRESS",
                "unix_socket:" + EnvironnementTest::courant().racine().toLocal8Bit() + "/aucun/speechd.sock");
        qputenv("SPEECHD_CMD", EnvironnementTest::courant().racine().toLocal8Bit() + "/aucun/speech-dispatcher");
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

    // Through a daemon: once a sentence's end is told with nothing waiting, the speaker waits for
    // the next one, past the deadline the sentence had, and sends that one whole, heard.
    void finSansRienQuiAttende() {
        const auto demon = parlerParUnDemon();
        const int fichier = direAuDemon(*demon, QStringLiteral("Fichier."), Annonceur::Priorite::Message, "A");
        demon->commencer(fichier);
        demon->finir(fichier);
        QTRY_COMPARE(m_fins, QStringList{"A+"});
        // Past the deadline the sentence had once begun (its end notice came long before).
        QTest::qWait(kApresEcheanceMs);

        const int edition = direAuDemon(*demon, QStringLiteral("Édition, menu."), Annonceur::Priorite::Message, "B");
        QCOMPARE(demon->textes(), (QList<QByteArray>{"Fichier.", "Édition, menu."}));
        demon->commencer(edition);
        demon->finir(edition);
        QTRY_COMPARE(m_fins, (QStringList{"A+", "B+"}));
        Annonceur::installer(nullptr);
        QCOMPARE(demon->textes().size(), 2);
        EnvironnementTest::courant().reinitialiser();
    }

    // A daemon that tells a sentence began and never that it ended holds what waits no longer
    // than the sentence's end deadline, well short of the wait for a beginning.
    void debutSansFin() {
        const auto demon = parlerParUnDemon();
        const int salut = direAuDemon(*demon, QStringLiteral("Bob : Salut"), Annonceur::Priorite::Evenement, "E1");
        QCOMPARE(demon->textes(), QList<QByteArray>{"Bob : Salut"});
        QElapsedTimer chrono;
        chrono.start();
        demon->commencer(salut);
        Annonceur::annoncer(QStringLiteral("Cleo arrive."), Annonceur::Priorite::Evenement, noterFin("E2"));
        QTRY_COMPARE_WITH_TIMEOUT(demon->textes().size(), 2, kApresEcheanceMs + 2000);
        QVERIFY2(chrono.elapsed() >= kApresEcheanceMs - 1500, qPrintable(QString::number(chrono.elapsed())));
        QCOMPARE(demon->textes().at(1), "Cleo arrive.");
        // No notice came: taken as said.
        QTRY_COMPARE(m_fins, QStringList{"E1+"});
        Annonceur::installer(nullptr);
        EnvironnementTest::courant().reinitialiser();
    }

    // A job's progress never outlives its outcome: once the outcome is said, the daemon has
    // nothing of that progress left to say, though it keeps a PROGRESS sentence through a cancel.
    void progressionPerimeeApresLeResultat() {
        const auto demon = parlerParUnDemon();
        direAuDemon(*demon, QStringLiteral("25 pour cent"), Annonceur::Priorite::Progression, "P");
        Annonceur::annoncer(QStringLiteral("Échec du téléchargement."), Annonceur::Priorite::Message, noterFin("R"));
        QTRY_COMPARE(demon->textes().size(), 2);
        QCOMPARE(demon->aDire(), QList<QByteArray>{"Échec du téléchargement."});
        QTRY_COMPARE(m_fins, QStringList{"P-"});
        Annonceur::installer(nullptr);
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

    // What a user hears of our speech: a sentence takes time, a state cuts our unfinished state,
    // events wait their turn and are heard whole, progress is dropped while we speak, a key cuts
    // what plays and drops what waits; the end of each sentence is told.
    void enregistreurEntendCommeUnUtilisateur() {
        EnvironnementTest::courant().reinitialiser();
        auto* horloge = new HorlogeManuelle(QDateTime(QDate(2026, 1, 5), QTime(10, 0), Qt::UTC));
        Horloge::installer(std::unique_ptr<Horloge>(horloge));
        AnnonceurEnregistreur& parole = EnvironnementTest::courant().annonces();
        QStringList fins;
        const auto noter = [&fins](const QString& nom) {
            return
                [&fins, nom](bool entendue) { fins << nom + (entendue ? QStringLiteral("+") : QStringLiteral("-")); };
        };
        using P = Annonceur::Priorite;
        const auto avancer = [&](double secondes) {
            horloge->regler(horloge->maintenant().addMSecs(qint64(secondes * 1000)));
            parole.avancer();
        };

        Annonceur::annoncer(QStringLiteral("Ouverture de la radio."), P::Message, noter("A"));
        Annonceur::annoncer(QStringLiteral("Radio arrêtée."), P::Message, noter("B"));
        QCOMPARE(fins, QStringList{"A-"});
        avancer(AnnonceurEnregistreur::duree(QStringLiteral("Radio arrêtée.")));
        QCOMPARE(fins, (QStringList{"A-", "B+"}));
        QVERIFY(!parole.parle());

        Annonceur::annoncer(QStringLiteral("Bob : Salut"), P::Evenement, noter("E1"));
        Annonceur::annoncer(QStringLiteral("Cleo arrive dans le salon."), P::Evenement, noter("E2"));
        Annonceur::annoncer(QStringLiteral("40 %"), P::Progression, noter("P"));
        Annonceur::annoncer(QStringLiteral("Envoyé."), P::Message, noter("S1"));
        Annonceur::annoncer(QStringLiteral("Message trop long."), P::Message, noter("S2"));
        QCOMPARE(parole.entendues(),
                 (QStringList{"Radio arrêtée.", "Bob : Salut", "Cleo arrive dans le salon.", "Message trop long."}));
        QCOMPARE(fins, (QStringList{"A-", "B+", "P-", "S1-"}));
        avancer(AnnonceurEnregistreur::duree(QStringLiteral("Bob : Salut")));
        QCOMPARE(fins.last(), QStringLiteral("E1+"));
        Annonceur::interrompre();
        QCOMPARE(fins.mid(fins.size() - 2), (QStringList{"E2-", "S2-"}));
        QCOMPARE(parole.entendues(), (QStringList{"Radio arrêtée.", "Bob : Salut"}));
        QCOMPARE(parole.coupees(), (QStringList{"Ouverture de la radio.", "40 %", "Envoyé.",
                                                "Cleo arrive dans le salon.", "Message trop long."}));
        // Alone, progress is said.
        Annonceur::annoncer(QStringLiteral("60 %"), P::Progression);
        QCOMPARE(parole.entendues().last(), QStringLiteral("60 %"));
        // Everything sent stays listed, cut or not.
        QCOMPARE(parole.annonces().size(), 8);
        Horloge::installer(std::make_unique<HorlogeSysteme>());
    }

    // With a screen reader, the bridge hands each key back as a copy with timestamp 0 after the
    // reader's answer, after a shortcut of that key has spoken: the copies cut nothing, while a
    // new key still cuts what began before it, and keys sent with no time at all still count.
    void copiesDuPontNeCoupentRien() {
        EnvironnementTest::courant().reinitialiser();
        auto* horloge = new HorlogeManuelle(QDateTime(QDate(2026, 1, 5), QTime(10, 0), Qt::UTC));
        Horloge::installer(std::unique_ptr<Horloge>(horloge));
        AnnonceurEnregistreur& parole = EnvironnementTest::courant().annonces();
        FenetreParlante fenetre;
        fenetre.show();
        fenetre.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&fenetre));
        fenetre.setFocus();

        ClavierLecteurEcran::taper(Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(parole.annonces(), QStringList{"Radio arrêtée : Essai."});
        QCOMPARE(parole.entendues(), QStringList{"Radio arrêtée : Essai."});
        ClavierLecteurEcran::taper(Qt::Key_Down);
        QCOMPARE(parole.entendues(), QStringList{"Ligne 1."});
        QCOMPARE(parole.coupees(), QStringList{"Radio arrêtée : Essai."});
        ClavierLecteurEcran::taper(Qt::Key_Down);
        QCOMPARE(parole.entendues(), QStringList{"Ligne 2."});
        // The copies came well after the key: still nothing cut.
        ClavierLecteurEcran::taper(Qt::Key_P, Qt::ControlModifier, 400);
        QCOMPARE(parole.entendues(), QStringList{"Radio arrêtée : Essai."});
        // A test's own key events carry no time: each is a new key.
        QTest::keyClick(&fenetre, Qt::Key_Down);
        QCOMPARE(parole.entendues(), QStringList{"Ligne 3."});
        QTest::keyClick(&fenetre, Qt::Key_Down);
        QCOMPARE(parole.entendues(), QStringList{"Ligne 4."});
        Horloge::installer(std::make_unique<HorlogeSysteme>());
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

CORVELUNE_TEST_MAIN(TestAnnonceur)
#include "tst_annonceur.moc"
