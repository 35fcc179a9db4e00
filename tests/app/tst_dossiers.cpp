// The user defaults hold the chat e-mail, the followed podcasts and the radio favourites: after a
// first launch in a home other accounts may enter, and after an older version left them open,
// the file is 0600 in a 0700 folder and keeps what it held.
#include "platform/Dossiers.h"
#include "support/EnvironnementTest.h"
#include "support/FichiersTest.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>

class TestDossiers : public QObject {
    Q_OBJECT

private slots:
    void reglagesPrives_data() {
        QTest::addColumn<QByteArray>("avant");
        QTest::newRow("premier lancement") << QByteArray();
        QTest::newRow("laissés ouverts par une version plus ancienne") << QByteArray("[chat]\nemail=a@b.fr\n");
    }
    void reglagesPrives() {
        QFETCH(QByteArray, avant);
        const QString maison = EnvironnementTest::courant().racine() + QStringLiteral("/maison-") +
                               QString::fromLatin1(QTest::currentDataTag()).left(7);
        const QString config = maison + QStringLiteral("/.config");
        QVERIFY(QDir().mkpath(config));
        QFile::setPermissions(maison, QFile::Permissions(0x7755));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        const QString dossier = config + QStringLiteral("/corvelune");
        const QString fichier = dossier + QStringLiteral("/corvelune.conf");
        if (!avant.isEmpty()) {
            ecrireFichier(fichier, avant);
            QFile::setPermissions(dossier, QFile::Permissions(0x7755));
            QFile::setPermissions(fichier, QFile::Permissions(0x6644));
        }

        {
            const auto reglages = Dossiers::reglages();
            reglages->setValue(QStringLiteral("radio.volume"), 40);
            reglages->sync();
            QCOMPARE(reglages->status(), QSettings::NoError);
        }

        QCOMPARE(modeFichier(dossier), 0700);
        QCOMPARE(modeFichier(fichier), 0600);
        const auto relus = Dossiers::reglages();
        QCOMPARE(relus->value(QStringLiteral("radio.volume")).toInt(), 40);
        if (!avant.isEmpty())
            QCOMPARE(relus->value(QStringLiteral("chat/email")).toString(), QStringLiteral("a@b.fr"));
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestDossiers)
#include "tst_dossiers.moc"
