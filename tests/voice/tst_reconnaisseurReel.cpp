// The real recogniser with the US English model: espeak-ng saying "yes" and "no", after half a
// second of silence, fed as a microphone would, comes back as those words from one listen.
#include "app/Langue.h"
#include "support/EntreeAudioFichier.h"
#include "support/EnvironnementTest.h"
#include "voice/Dictation.h"

#include <QTemporaryDir>
#include <QTest>

class TestReconnaisseurReel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { EnvironnementTest::stockerLangue(QStringLiteral("en")); }

    void motsEntendus_data() {
        QTest::addColumn<QString>("mot");
        QTest::newRow("yes") << "yes";
        QTest::newRow("no") << "no";
    }
    void motsEntendus() {
        QFETCH(QString, mot);
        QTemporaryDir dossier;
        const std::vector<qint16> parole = EntreeAudioFichier::parole(mot, dossier.path());
        if (parole.empty())
            QSKIP("espeak-ng is not installed");
        EntreeAudio::installerFabrique([parole] { return std::make_unique<EntreeAudioFichier>(parole); });
        Dictation dictation;
        QVERIFY(dictation.disponible());
        const auto issue = dictation.ecouter(15, 1.8);
        const auto* entendu = std::get_if<Dictation::Heard>(&issue);
        QVERIFY2(entendu, qPrintable(dictation.lastNote));
        QCOMPARE(entendu->texte, mot);
        QVERIFY(dictation.lastPeak > 0.05f);
    }

    // Words with a pause between them, as a microphone gives them: a pause shorter than the
    // listen's own (1.8 s for a dictation, 1.2 s for a yes or no) keeps what follows it; a longer
    // one ends the listen with the first words.
    void pauseEntreLesMots_data() {
        QTest::addColumn<QString>("avant");
        QTest::addColumn<double>("pause");
        QTest::addColumn<QString>("apres");
        QTest::addColumn<double>("silence");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("short pause, dictation") << "one two" << 0.3 << "three four" << 1.8 << "one two three four";
        QTest::newRow("short pause, yes or no") << "yes" << 0.3 << "no" << 1.2 << "yes no";
        QTest::newRow("pause longer than the rule") << "yes" << 4.0 << "no" << 1.2 << "yes";
    }
    void pauseEntreLesMots() {
        QFETCH(QString, avant);
        QFETCH(double, pause);
        QFETCH(QString, apres);
        QFETCH(double, silence);
        QFETCH(QString, attendu);
        QTemporaryDir dossier;
        std::vector<qint16> audio = EntreeAudioFichier::parole(avant, dossier.path());
        const std::vector<qint16> suite = EntreeAudioFichier::parole(apres, dossier.path(), pause);
        if (audio.empty() || suite.empty())
            QSKIP("espeak-ng is not installed");
        // The second words follow the first after the pause, not after the second of silence
        // that ends each recording.
        audio.resize(audio.size() - EntreeAudio::kTaux);
        audio.insert(audio.end(), suite.begin(), suite.end());
        EntreeAudio::installerFabrique([audio] { return std::make_unique<EntreeAudioFichier>(audio, true); });
        Dictation dictation;
        const auto issue = dictation.ecouter(15, silence);
        const auto* entendu = std::get_if<Dictation::Heard>(&issue);
        QVERIFY2(entendu, qPrintable(dictation.lastNote));
        QCOMPARE(entendu->texte, attendu);
    }

    void autreLangue_sansReconnaisseur() {
        EnvironnementTest::stockerLangue(QStringLiteral("fr"));
        Dictation dictation;
        QVERIFY(!dictation.disponible());
        EnvironnementTest::stockerLangue(QStringLiteral("en"));
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestReconnaisseurReel)
#include "tst_reconnaisseurReel.moc"
