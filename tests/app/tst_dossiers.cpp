// The user defaults hold the chat e-mail, the followed podcasts and the radio favourites: after a
// first launch in a home other accounts may enter, and after an older version left them open,
// the file is 0600 in a 0700 folder and keeps what it held. A folder or settings file of another
// account is not trusted.
#include "platform/Dossiers.h"
#include "support/EnvironnementTest.h"
#include "support/FichiersTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

#include <cerrno>

#include <unistd.h>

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

    // At launch every folder and settings file of the program is made private, a settings file an
    // older copy left 0644 included; one that another account owns is not trusted (and not
    // changed), the first one found is named, and nothing is created in it afterwards.
    void confianceAuLancement_data() {
        QTest::addColumn<QString>("cas");
        QTest::addColumn<QString>("refuse"); // relative to the scratch home; empty: trusted
        QTest::addColumn<bool>("dossier");
        QTest::addColumn<bool>("reglages");
        QTest::newRow("laissés ouverts par une copie plus ancienne") << "ouverts"
                                                                     << "" << false << false;
        QTest::newRow("dossier du programme à un autre compte") << "programme"
                                                                << "/share/corvelune" << true << false;
        QTest::newRow("configuration.json à un autre compte")
            << "configuration"
            << "/share/corvelune/configuration.json" << false << false;
        QTest::newRow("configuration.json lien vers le fichier d’un autre compte")
            << "lien"
            << "/share/corvelune/configuration.json" << false << false;
        QTest::newRow("dossier des réglages à un autre compte") << "reglages"
                                                                << "/config/corvelune" << true << true;
        // Open to all whatever is done, the user's own is trusted there; another account's is not.
        QTest::newRow("configuration.json à un autre compte sur un disque sans droits")
            << "sansdroits"
            << "/share/corvelune/configuration.json" << false << false;
    }
    void confianceAuLancement() {
        QFETCH(QString, cas);
        QFETCH(QString, refuse);
        QFETCH(bool, dossier);
        QFETCH(bool, reglages);
        if (!refuse.isEmpty() && ::geteuid() != 0)
            QSKIP("only the administrator can give a folder to another account");
        constexpr uid_t kAutreCompte = 65534;
        const QString maison = EnvironnementTest::courant().racine() + QStringLiteral("/confiance-") + cas;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(maison + QStringLiteral("/config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(maison + QStringLiteral("/share")));
        const QString programme = maison + QStringLiteral("/share/corvelune");
        const QString configuration = programme + QStringLiteral("/configuration.json");
        const QString conf = maison + QStringLiteral("/config/corvelune/corvelune.conf");
        const QByteArray contenu =
            R"({"sans_mot_de_passe": true, "sites": [{"name": "Banque", "url": "https://banque.fr"}]})";
        ecrireFichier(configuration, contenu);
        ecrireFichier(conf, "[corvelune]\nlangue=fr\n");
        for (const QString& chemin : {programme, QFileInfo(conf).path()})
            QFile::setPermissions(chemin, QFile::Permissions(0x7777));
        for (const QString& chemin : {configuration, conf})
            QFile::setPermissions(chemin, QFile::Permissions(0x6644));
        const QString cible = maison + refuse;
        if (cas == QLatin1String("lien")) {
            const QString ailleurs = maison + QStringLiteral("/ailleurs.json");
            ecrireFichier(ailleurs, contenu);
            QVERIFY(::chown(QFile::encodeName(ailleurs).constData(), kAutreCompte, kAutreCompte) == 0);
            QFile::remove(configuration);
            QVERIFY(QFile::link(ailleurs, configuration));
        } else if (!refuse.isEmpty()) {
            QVERIFY(::chown(QFile::encodeName(cible).constData(), kAutreCompte, kAutreCompte) == 0);
        }
        const int modeAvant = modeFichier(cible);
        if (cas == QLatin1String("sansdroits"))
            Dossiers::simulerVolumeSansDroits(maison);

        const std::optional<Dossiers::Mefiance> mefiance = Dossiers::verifierConfiance();
        Dossiers::simulerVolumeSansDroits(QString());

        if (refuse.isEmpty()) {
            QVERIFY(!mefiance);
            QCOMPARE(modeFichier(programme), 0700);
            QCOMPARE(modeFichier(configuration), 0600);
            QCOMPARE(modeFichier(QFileInfo(conf).path()), 0700);
            QCOMPARE(modeFichier(conf), 0600);
            return;
        }
        QVERIFY(mefiance);
        QCOMPARE(mefiance->chemin, cible);
        QCOMPARE(mefiance->raison, Dossiers::Mefiance::Raison::AutreCompte);
        QCOMPARE(mefiance->dossier, dossier);
        QCOMPARE(mefiance->reglages, reglages);
        // Another account's file or folder keeps its mode and its content.
        QCOMPARE(modeFichier(cible), modeAvant);
        QCOMPARE(lireFichier(configuration), contenu);
        // Nothing of ours is put in another account's folder.
        if (dossier) {
            int erreur = 0;
            QVERIFY(!Dossiers::creerPrive(cible, &erreur));
            QCOMPARE(erreur, EPERM);
        }
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestDossiers)
#include "tst_dossiers.moc"
