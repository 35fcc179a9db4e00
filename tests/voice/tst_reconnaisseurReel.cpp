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

    void autreLangue_sansReconnaisseur() {
        EnvironnementTest::stockerLangue(QStringLiteral("fr"));
        Dictation dictation;
        QVERIFY(!dictation.disponible());
        EnvironnementTest::stockerLangue(QStringLiteral("en"));
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestReconnaisseurReel)
#include "tst_reconnaisseurReel.moc"
