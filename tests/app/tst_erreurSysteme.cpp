// The system's reason for a failed write reaches the user as a sentence in the interface
// language: the causes a user can act on are translated, any other is the system's own text.
#include "app/ErreurSysteme.h"
#include "app/Traduction.h"
#include "platform/Dossiers.h"
#include "support/EnvironnementTest.h"

#include <QSettings>
#include <QtTest>

#include <cerrno>
#include <cstring>

class TestErreurSysteme : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        Dossiers::reglages()->remove(QStringLiteral("corvelune.langue"));
        chargerTraductions();
    }

    void phrases_data() {
        QTest::addColumn<QString>("langue");
        QTest::addColumn<int>("numero");
        QTest::addColumn<QString>("phrase");
        QTest::newRow("disque plein") << "fr" << ENOSPC << "Le disque est plein.";
        QTest::newRow("quota") << "fr" << EDQUOT << "Votre quota d’espace disque est atteint.";
        QTest::newRow("lecture seule") << "fr" << EROFS << "Le disque est en lecture seule.";
        QTest::newRow("droits") << "fr" << EACCES << "Vous n’avez pas le droit d’écrire à cet endroit.";
        QTest::newRow("disque plein, en anglais") << "en" << ENOSPC << "The disk is full.";
        QTest::newRow("lecture seule, en allemand") << "de" << EROFS << "Der Datenträger ist schreibgeschützt.";
        QTest::newRow("autre cause") << "fr" << ENOTDIR << QString::fromLocal8Bit(std::strerror(ENOTDIR)) + ".";
    }
    void phrases() {
        QFETCH(QString, langue);
        QFETCH(int, numero);
        QFETCH(QString, phrase);
        Dossiers::reglages()->setValue(QStringLiteral("corvelune.langue"), langue);
        chargerTraductions();
        QCOMPARE(phraseErreurSysteme(numero), phrase);
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestErreurSysteme)
#include "tst_erreurSysteme.moc"
