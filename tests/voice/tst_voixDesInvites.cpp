// The voice of the prompts: the installed voices are listed away from the interface, once per run
// (thousands of voices take over a second), and the microphone test's first prompt waits for them
// with the event loop turning, then is said in the voice chosen for the interface language.
#include "app/Traduction.h"
#include "support/EnvironnementTest.h"
#include "support/VoixFactice.h"
#include "voice/VoiceSiteEntry.h"

#include <QTest>

class TestVoixDesInvites : public QObject {
    Q_OBJECT

    VoixFactice m_voix;

private slots:
    void init() {
        EnvironnementTest::courant().reinitialiser();
        EnvironnementTest::stockerLangue(QStringLiteral("fr"));
        chargerTraductions();
        m_voix = VoixFactice();
        m_voix.installer();
        m_voix.voixInstallees = {{QStringLiteral("Thomas"), QStringLiteral("fr-FR"), QStringLiteral("male1")},
                                 {QStringLiteral("Amelie"), QStringLiteral("fr-CA"), QStringLiteral("female1")}};
    }

    void premiereInviteDansLaVoixChoisie() {
        m_voix.listeApres = 1.4;
        int pas = 0;
        double premiereInvite = -1;
        m_voix.aChaquePas = [&] {
            ++pas;
            if (premiereInvite < 0 && !m_voix.dits.isEmpty())
                premiereInvite = m_voix.secondes();
        };
        m_voix.ecoutes = {VoixFactice::dit(QStringLiteral("bonjour ceci est un test"))};
        m_voix.remettreChrono();
        QString rapport;
        VoiceSiteEntry::testerMicro([&](const QString&, const QString& r) { rapport = r; });
        QCOMPARE(m_voix.dits.first(),
                 QStringLiteral("Test du micro. Après le bip, dites : bonjour, ceci est un test."));
        // Said once the list came, no later, every wait turning the event loop.
        QVERIFY2(premiereInvite >= 1.4 && premiereInvite <= 1.6, qPrintable(QString::number(premiereInvite)));
        QVERIFY(pas >= 28);
        QCOMPARE(m_voix.voixDesDits, QStringList({"Amelie", "Amelie"}));
        QVERIFY2(rapport.contains(QStringLiteral("\nVoix utilisée : Amelie\n")), qPrintable(rapport));

        // A second test in the same run waits for nothing: its prompt follows the panel at once.
        m_voix.dits.clear();
        m_voix.ecoutes = {VoixFactice::dit(QStringLiteral("bonjour"))};
        premiereInvite = -1;
        m_voix.remettreChrono();
        VoiceSiteEntry::testerMicro([](const QString&, const QString&) {});
        QVERIFY2(premiereInvite >= 0 && premiereInvite < 0.1, qPrintable(QString::number(premiereInvite)));
        QCOMPARE(m_voix.voixDesDits.last(), QStringLiteral("Amelie"));
    }
};

CORVELUNE_TEST_MAIN(TestVoixDesInvites)
#include "tst_voixDesInvites.moc"
