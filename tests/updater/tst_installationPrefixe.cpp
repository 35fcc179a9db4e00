// The real CMake install into a prefix that already holds other programs' files: the freedesktop
// layout, nothing written at the prefix root; then an accepted update there is refused with the
// "Installation impossible" alert before anything is downloaded, and every file stays as it was.
#include "OutilsMiseAJour.h"
#include "app/Traduction.h"
#include "app/widgets/DialoguesFenetres.h"
#include "support/EnvironnementTest.h"
#include "support/PiloteDialogues.h"
#include "support/ServeurHttpTest.h"
#include "updater/ui/MiseAJour.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>

namespace {
// What others put in the prefix before corvelune came: the user's sites among them.
const QMap<QString, QByteArray> kAutres{
    {QStringLiteral("bin/autre-programme"), "#!/bin/sh\n"},
    {QStringLiteral("lib/libautre.so.1"), "bibliothèque"},
    {QStringLiteral("share/applications/autre.desktop"), "[Desktop Entry]\nName=Autre\n"},
    {QStringLiteral("share/keyrings/login.keyring"), "trousseau"},
    {QStringLiteral("share/corvelune/configuration.json"), "{\"sites\": []}"},
};

// Every file under `dossier` with its bytes (links as their target).
QMap<QString, QByteArray> contenus(const QString& dossier) {
    // Entries that are neither links nor readable files, folders included, keep an empty value:
    // their path still counts when two maps are compared, so an added or removed folder shows up
    // too.
    QMap<QString, QByteArray> fichiers;
    for (const QString& chemin : arborescence(dossier)) {
        const QFileInfo info(dossier + QLatin1Char('/') + chemin);
        QFile fichier(info.filePath());
        // Links are tested first because isFile() follows them: the other order would record the
        // target's bytes and miss a link replaced by a copy of its target.
        if (info.isSymLink())
            fichiers.insert(chemin, "-> " + QFile::encodeName(info.symLinkTarget()));
        else if (info.isFile() && fichier.open(QIODevice::ReadOnly))
            fichiers.insert(chemin, fichier.readAll());
        else
            fichiers.insert(chemin, {});
    }
    return fichiers;
}
} // namespace

class TestInstallationPrefixe : public QObject {
    Q_OBJECT

    CleTest m_cle;
    // Created in initTestCase() and shared by both rows, so its request list can already hold the
    // first row's requests when the second one starts.
    std::unique_ptr<ServeurHttpTest> m_serveur;

private slots:
    void initTestCase() {
        m_serveur = std::make_unique<ServeurHttpTest>();
        chargerTraductions();
        Dialogues::installer(std::make_unique<DialoguesFenetres>());
    }

    // The column changes only what lies at the prefix root before the update, and with it the
    // folder the alert must name.
    void installerPuisRefuser_data() {
        QTest::addColumn<bool>("manifesteAncien");
        QTest::newRow("préfixe") << false;
        // An earlier install wrote its manifest at the prefix root: still not the program's folder.
        QTest::newRow("manifeste d’une ancienne installation") << true;
    }
    void installerPuisRefuser() {
        QFETCH(bool, manifesteAncien);
        EnvironnementTest::courant().reinitialiser();
        // Static, so each row gets its own folder, "préfixe 1" then "préfixe 2". The space and the
        // accent also go through CMake's arguments and the updater's paths.
        static int numero = 0;
        const QString prefixe = EnvironnementTest::courant().racine() + QStringLiteral("/préfixe %1").arg(++numero);
        for (auto it = kAutres.cbegin(); it != kAutres.cend(); ++it) {
            // QFile does not create missing parent folders, so they have to exist before the open
            // below.
            QDir().mkpath(QFileInfo(prefixe + QLatin1Char('/') + it.key()).absolutePath());
            QFile fichier(prefixe + QLatin1Char('/') + it.key());
            QVERIFY(fichier.open(QIODevice::WriteOnly));
            fichier.write(it.value());
        }
        const QStringList racineAvant = QDir(prefixe).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        QProcess cmake;
        QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
        // CMake puts DESTDIR in front of the prefix. If it were inherited from the caller's
        // environment, the files would land elsewhere and the checks below would look at an
        // untouched prefix.
        environnement.remove(QStringLiteral("DESTDIR"));
        cmake.setProcessEnvironment(environnement);
        // Errors join the normal output, so the failure message of the exit code check below shows
        // both.
        cmake.setProcessChannelMode(QProcess::MergedChannels);
        cmake.start(
            QStringLiteral(CORVELUNE_CMAKE),
            {QStringLiteral("--install"), QStringLiteral(CORVELUNE_CONSTRUCTION), QStringLiteral("--prefix"), prefixe});
        QVERIFY(cmake.waitForFinished(120000));
        QVERIFY2(cmake.exitCode() == 0, cmake.readAll().constData());

        // The freedesktop layout, and nothing new at the root.
        QCOMPARE(QDir(prefixe).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), racineAvant);
        QVERIFY(QFileInfo(prefixe + QStringLiteral("/bin/corvelune")).isExecutable());
        // A missing folder also gives an empty list, so this checks the folder and its libraries
        // at once.
        QVERIFY(!QDir(prefixe + QStringLiteral("/lib/corvelune")).entryList({QStringLiteral("*.so")}).isEmpty());
        QVERIFY(QFileInfo::exists(prefixe + QStringLiteral("/share/icons/hicolor/scalable/apps/corvelune.svg")));
        QFile entree(prefixe + QStringLiteral("/share/applications/corvelune.desktop"));
        QVERIFY(entree.open(QIODevice::ReadOnly));
        const QByteArray texteEntree = entree.readAll();
        // The newlines on both sides demand the whole line: "Exec=/usr/bin/corvelune" or an added
        // argument would fail.
        QVERIFY(texteEntree.contains("\nExec=corvelune\n"));
        QVERIFY(texteEntree.contains("\nIcon=corvelune\n"));
        QVERIFY(!QFileInfo::exists(prefixe + QStringLiteral("/manifest.json")));
        // value() returns an empty array for an absent path, and no entry of kAutres is empty, so
        // a deleted file fails the comparison just as an altered one does.
        const QMap<QString, QByteArray> installe = contenus(prefixe);
        for (auto it = kAutres.cbegin(); it != kAutres.cend(); ++it)
            QCOMPARE(installe.value(it.key()), it.value());
        // Written only after the check that the install left no manifest at the root, and before
        // the `avant` snapshot, so the refused update must leave it intact too.
        if (manifesteAncien) {
            QFile manifeste(prefixe + QStringLiteral("/manifest.json"));
            QVERIFY(manifeste.open(QIODevice::WriteOnly));
            manifeste.write("{\"identifiant\": \"" CORVELUNE_IDENTIFIANT "\", \"version\": \"1.0.0\"}\n");
        }
        const QMap<QString, QByteArray> avant = contenus(prefixe);

        // The offer, accepted with Return, then the alert closed with Return.
        ParametresMiseAJour p = ParametresMiseAJour::pourServeur(m_serveur->adresse(QString()).toString());
        // The announcement below is signed with m_cle, so the updater has to be given the matching
        // public key.
        p.cleAnnonce = m_cle.publiqueBase64();
        p.identifiant = QStringLiteral(CORVELUNE_IDENTIFIANT);
        p.executable = prefixe + QStringLiteral("/bin/corvelune");
        // The archive is really served, with its true hash and size in the announcement, so a
        // download attempt would get an answer and appear among the requests.
        const QByteArray archive = archiveZip(entreesProgramme(QStringLiteral("99.0"), p.identifiant));
        m_serveur->repondre(QStringLiteral("/telechargement/corvelune-99.0.zip"), {200, {}, archive});
        m_serveur->repondre(
            QStringLiteral("/api/mise-a-jour-2"),
            {200,
             {},
             annonceSignee(m_cle, {QStringLiteral("version 99.0"),
                                   QStringLiteral("adresse ") + p.prefixeTelechargement + "corvelune-99.0.zip",
                                   QStringLiteral("sha256 ") + sha256Hexa(archive),
                                   QStringLiteral("taille %1").arg(archive.size())})
                 .toUtf8()});
        // Only requests from this index on belong to this row.
        const qsizetype requetesAvant = m_serveur->requetes().size();
        MiseAJour maj(p);
        // Stands in for the launch of the script: it runs nothing and returns false.
        maj.lancerScript = [](const QString&) { return false; };
        PiloteDialogues pilote;
        // Both answers are queued before the search starts, in the order the dialogs are expected.
        pilote.apres([](QWidget* d) { PiloteDialogues::jouer(d, "Return"); });
        pilote.apres([](QWidget* d) { PiloteDialogues::jouer(d, "Return"); });
        maj.rechercher(false);
        // Waits for both conditions: the last dialog being answered does not by itself mean that
        // the updater has finished.
        QTRY_VERIFY_WITH_TIMEOUT(pilote.termine() && !maj.enCours(), 20000);
        VERIFIER_PILOTE(pilote);

        QCOMPARE(pilote.titres(), (QStringList{"corvelune 99.0 est disponible", "Installation impossible"}));
        // Without a manifest the alert names the executable's folder, ".../préfixe 1/bin"; with
        // one at the root it names the prefix itself, ".../préfixe 2".
        const QString endroit = manifesteAncien ? prefixe : prefixe + QStringLiteral("/bin");
        QCOMPARE(EnvironnementTest::courant().annonces().annonces().last(),
                 QStringLiteral("Installation impossible. corvelune ne peut pas se remplacer à cet endroit : %1. "
                                "Installez-le avec son script d’installation, puis réessayez ; s’il vient d’un paquet "
                                "de votre distribution, mettez-le à jour avec le gestionnaire de paquets.")
                     .arg(endroit));
        QStringList demandes;
        for (qsizetype i = requetesAvant; i < m_serveur->requetes().size(); ++i)
            demandes << m_serveur->requetes().at(i).chemin;
        // A single request, for the announcement: a download would add
        // "/telechargement/corvelune-99.0.zip" to the list.
        QCOMPARE(demandes, QStringList{"/api/mise-a-jour-2"});
        // Comparing whole maps catches added, removed and altered files as well as retargeted
        // links; permissions and dates are not compared.
        QCOMPARE(contenus(prefixe), avant);
    }
};

CORVELUNE_TEST_MAIN(TestInstallationPrefixe)
#include "tst_installationPrefixe.moc"
