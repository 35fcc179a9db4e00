// The settings file: what lands on disk (keys, order, permissions, sealing), how any file is
// read back, what the launch does with each kind of file found (current, older folders,
// altered, unreadable), and that a save killed at any moment leaves a whole file.

#include "platform/Dialogues.h"
#include "platform/Dossiers.h"
#include "platform/Horloge.h"
#include "settings/Coffre.h"
#include "settings/Reglages.h"
#include "support/EnvironnementTest.h"
#include "support/FichiersTest.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <optional>

#include <unistd.h>

namespace {

const QStringList kClesTriees = {
    "coffre",         "coffre_contacts",   "coffre_mdp",       "coffre_recup",
    "coffre_sel_mdp", "coffre_sel_recup",  "contacts",         "password",
    "recovery_hash",  "recovery_salt",     "reposer_question", "require_password_on_startup",
    "salt",           "sans_mot_de_passe", "scheme",           "sites"};

// The top-level keys in the order they appear in the file's text.
QStringList clesDansLOrdre(const QByteArray& texte) {
    QStringList cles;
    const QRegularExpression cle(QStringLiteral("^    \"([a-z_]+)\": "), QRegularExpression::MultilineOption);
    auto it = cle.globalMatch(QString::fromUtf8(texte));
    while (it.hasNext())
        cles << it.next().captured(1);
    return cles;
}

QList<Site> sitesExemple(int n) {
    QList<Site> sites;
    for (int i = 0; i < n; ++i)
        sites.append({QStringLiteral("Site %1").arg(i), QStringLiteral("https://site%1.exemple.fr/").arg(i)});
    return sites;
}

Contact contactExemple() {
    return {QStringLiteral("Durand"), QStringLiteral("Anne"), QStringLiteral("0601020304"), QString(),
            QStringLiteral("anne@exemple.fr")};
}

// A configuration with a password, its vault key wrapped and its lists sealed, as a real file
// written by the program holds it.
Configuration configurationScellee(const QString& motDePasse, const CleCoffre& cle, QString* recuperation = nullptr) {
    Configuration c;
    hacherNouveauMotDePasse(c, motDePasse);
    const QString cleRecup = nouvelleCleRecuperation();
    c.recovery_salt = nouveauSel();
    c.recovery_hash = sha256Hexa(c.recovery_salt + normaliserCle(cleRecup));
    protegerCleCoffre(c, cle, motDePasse, cleRecup);
    c.coffre = *scellerListe(sitesExemple(3), cle);
    c.coffre_contacts = *scellerListe(QList<Contact>{contactExemple()}, cle);
    if (recuperation)
        *recuperation = cleRecup;
    return c;
}

ResultatPage pageValidee(const QString& motDePasse) {
    ResultatPage r;
    r.choix = 0;
    r.valeurs = {motDePasse};
    return r;
}

} // namespace

class TestFichierReglages : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_racine;
    Reglages::Emplacements m_emplacements;

    QString fichier() const { return m_emplacements.dossier + QStringLiteral("/configuration.json"); }

private slots:
    void initTestCase() { definirIterationsPbkdf2(1000); }

    void init() {
        EnvironnementTest::courant().reinitialiser();
        Dialogues::courant().oublierQuestions();
        m_racine = std::make_unique<QTemporaryDir>();
        m_emplacements.dossier = m_racine->filePath(QStringLiteral("donnees/corvelune"));
        m_emplacements.ancienDossier = m_racine->filePath(QStringLiteral("donnees/Navigateur de sites"));
        m_emplacements.ancienDossierBis = m_racine->filePath(QStringLiteral("donnees/Ancien bis"));
    }

    // The first write creates the folder 0700 and the file 0600, with the 16 keys sorted.
    void fichierDUneConfigurationTravaillee() {
        Reglages reglages(m_emplacements);
        QVERIFY(!QFile::exists(m_emplacements.dossier));
        Configuration c;
        c.sites = {{QStringLiteral("Le Monde"), QStringLiteral("https://www.lemonde.fr")}};
        c.contacts = {contactExemple()};
        c.sans_mot_de_passe = true;
        c.require_password_on_startup = false;
        c.scheme = QStringLiteral("pbkdf2");
        QVERIFY(reglages.sauvegarderConfiguration(c));

        QCOMPARE(modeFichier(m_emplacements.dossier), 0700);
        QCOMPARE(modeFichier(fichier()), 0600);
        const QByteArray texte = lireFichier(fichier());
        QCOMPARE(clesDansLOrdre(texte), kClesTriees);
        const QJsonObject objet = QJsonDocument::fromJson(texte).object();
        QCOMPARE(objet.keys(), kClesTriees);
        QCOMPARE(objet.value("sites").toArray().at(0).toObject(),
                 QJsonObject({{"name", "Le Monde"}, {"url", "https://www.lemonde.fr"}}));
        QCOMPARE(objet.value("contacts").toArray().at(0).toObject().keys(),
                 QStringList({"email", "fixe", "nom", "portable", "prenom"}));
        QCOMPARE(objet.value("sans_mot_de_passe"), QJsonValue(true));
        QCOMPARE(objet.value("require_password_on_startup"), QJsonValue(false));
        QCOMPARE(objet.value("scheme"), QJsonValue("pbkdf2"));
        QCOMPARE(reglages.config, c);

        // Without a scheme the key is left out; an existing file stays 0600 when replaced.
        QFile::setPermissions(fichier(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        c.scheme.reset();
        QVERIFY(reglages.sauvegarderConfiguration(c));
        QCOMPARE(modeFichier(fichier()), 0600);
        QStringList sansSchema = kClesTriees;
        sansSchema.removeAll("scheme");
        QCOMPARE(clesDansLOrdre(lireFichier(fichier())), sansSchema);
    }

    // The file's text is byte for byte what Qt's own writer gives for the same settings: sites
    // with texts that need escaping, characters beyond ASCII, no site at all, no scheme.
    void texteIdentiqueAuRedacteurDeQt_data() {
        QTest::addColumn<QList<Site>>("sites");
        QTest::addColumn<bool>("schema");
        QTest::addColumn<bool>("scellees");
        // Each kind of character in a text of its own, so that none hides another.
        const QString controles = QStringLiteral("tab\tligne\nretour\r fin");
        const QString surrogats = QStringLiteral("émoji 😀 seul ") + QChar(0xD800) + QChar(0xDC00) + QChar(0xDFFF);
        QTest::newRow("aucun site") << QList<Site>{} << true << false;
        QTest::newRow("un site, sans schéma") << QList<Site>{{"Le Monde", "https://www.lemonde.fr"}} << false << false;
        QTest::newRow("textes variés") << QList<Site>{{"", ""},
                                                      {"Guillemets \" et \\ barre", "https://exemple.fr/?q=\"a\"&b=\\"},
                                                      {controles, "https://exemple.fr/a\u2028b"},
                                                      {"\x01\x1f", "https://exemple.fr/\x7f"},
                                                      {"Météo à Besançon — été", "https://météo.exemple.fr/été?x=ü€"},
                                                      {surrogats, QStringLiteral("https://exemple.fr/") +
                                                                      QChar(0xFFFE) + QChar(0xFEFF)},
                                                      {"/<script>\u00a0", "https://exemple.fr/%20#frag"}}
                                       << true << false;
        QTest::newRow("mille sites") << sitesExemple(1000) << true << false;
        // Sealed lists beside the sites: their texts are laid around Qt's text for the other keys.
        QTest::newRow("listes scellées") << sitesExemple(3) << true << true;
    }
    void texteIdentiqueAuRedacteurDeQt() {
        QFETCH(QList<Site>, sites);
        QFETCH(bool, schema);
        QFETCH(bool, scellees);
        Configuration c;
        c.sites = sites;
        c.contacts = {contactExemple()};
        c.salt = QStringLiteral("sel\"");
        c.sans_mot_de_passe = true;
        if (schema)
            c.scheme = QStringLiteral("pbkdf2");
        if (scellees) {
            c.coffre = QString::fromLatin1(QByteArray(3000, '\x7f').toBase64());
            c.coffre_contacts = QStringLiteral("« \"é\" »\n");
        }
        const QByteArray attendu = QJsonDocument(c.versJson()).toJson(QJsonDocument::Indented);
        QCOMPARE(c.versTexteJson(), attendu);
        Reglages reglages(m_emplacements);
        QVERIFY(reglages.sauvegarderConfiguration(c));
        QCOMPARE(lireFichier(fichier()), attendu);
        QCOMPARE(lireConfiguration(fichier())->sites.size(), sites.size());
    }

    void sauvegardeAvecEtSansScellement_data() {
        QTest::addColumn<bool>("motDePasse");
        QTest::addColumn<bool>("demande");
        QTest::addColumn<bool>("scelle");
        QTest::newRow("mot de passe demandé") << true << true << true;
        QTest::newRow("mot de passe non demandé") << true << false << false;
        QTest::newRow("sans mot de passe") << false << false << false;
    }

    void sauvegardeAvecEtSansScellement() {
        QFETCH(bool, motDePasse);
        QFETCH(bool, demande);
        QFETCH(bool, scelle);
        Reglages reglages(m_emplacements);
        const auto cle = CleCoffre::nouvelle();
        Configuration c = configurationScellee(QStringLiteral("motdepasse1"), *cle);
        c.coffre.clear();
        c.coffre_contacts.clear();
        c.sites = sitesExemple(2);
        c.contacts = {contactExemple()};
        c.require_password_on_startup = demande;
        if (!motDePasse) {
            c.salt.clear();
            c.password.clear();
        }
        reglages.cleCoffre = cle;
        QVERIFY(reglages.sauvegarderConfiguration(c));

        const auto disque = *lireConfiguration(fichier());
        QCOMPARE(disque.sites.isEmpty(), scelle);
        QCOMPARE(disque.contacts.isEmpty(), scelle);
        QCOMPARE(!disque.coffre.isEmpty(), scelle);
        QCOMPARE(!disque.coffre_contacts.isEmpty(), scelle);
        // The wrapped vault key stays exactly when a password exists.
        QCOMPARE(!disque.coffre_mdp.isEmpty(), motDePasse);
        QCOMPARE(!disque.coffre_recup.isEmpty(), motDePasse);
        QCOMPARE(!disque.coffre_sel_mdp.isEmpty(), motDePasse);
        QCOMPARE(!disque.coffre_sel_recup.isEmpty(), motDePasse);
        if (scelle) {
            QCOMPARE(*ouvrirListeSites(disque.coffre, *cle), sitesExemple(2));
            QCOMPARE(ouvrirListeContacts(disque.coffre_contacts, *cle)->value(0), contactExemple());
        }
        // Memory always holds the lists in clear and no sealed list.
        QCOMPARE(reglages.config.sites, sitesExemple(2));
        QVERIFY(reglages.config.coffre.isEmpty() && reglages.config.coffre_contacts.isEmpty());
        QCOMPARE(bool(reglages.cleCoffre), motDePasse);
    }

    void echecDeSauvegarde_data() {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("raison"); // the system's reason, at the end of the alert
        QTest::newRow("dossier impossible") << "dossier" << QString::fromLocal8Bit(std::strerror(ENOTDIR));
        QTest::newRow("fichier impossible") << "fichier" << QString::fromLocal8Bit(std::strerror(EISDIR));
        QTest::newRow("disque plein") << "disque" << QString::fromLocal8Bit(std::strerror(EFBIG));
    }

    // A failed write says "Sauvegarde impossible" with the system's reason, changes nothing in
    // memory, keeps the old file whole and leaves no stray file beside it.
    void echecDeSauvegarde() {
        QFETCH(QString, obstacle);
        QFETCH(QString, raison);
        Reglages reglages(m_emplacements);
        Configuration ancienne;
        ancienne.sans_mot_de_passe = true;
        QVERIFY(reglages.sauvegarderConfiguration(ancienne));
        if (obstacle == "dossier") {
            // The folder's place is taken by a plain file.
            QVERIFY(QDir(m_emplacements.dossier).removeRecursively());
            ecrireFichier(m_emplacements.dossier, "pas un dossier");
        } else if (obstacle == "fichier") {
            QVERIFY(QFile::remove(fichier()));
            QVERIFY(QDir().mkpath(fichier()));
        }
        const QByteArray avant = lireFichier(fichier());
        Dialogues::courant().oublierQuestions();
        Configuration nouvelle = ancienne;
        nouvelle.sites = sitesExemple(40);
        {
            std::optional<DisquePresquePlein> disque;
            if (obstacle == "disque")
                disque.emplace(fichier(), 0);
            QVERIFY(!reglages.sauvegarderConfiguration(nouvelle));
        }
        QCOMPARE(EnvironnementTest::questionsPosees(), QStringList{"informer:Sauvegarde impossible"});
        const QString texte = Dialogues::courant().questions().first().texte;
        QVERIFY2(texte.endsWith(". " + raison + "."), qPrintable(texte));
        QCOMPARE(reglages.config, ancienne);
        if (obstacle == "dossier") {
            QCOMPARE(lireFichier(m_emplacements.dossier), QByteArray("pas un dossier"));
        } else {
            QCOMPARE(lireFichier(fichier()), avant);
            QStringList restes = QDir(m_emplacements.dossier).entryList(QDir::Files | QDir::Hidden);
            restes.removeAll(QStringLiteral("configuration.json"));
            QCOMPARE(restes, QStringList{});
        }
    }

    void lectureTolerante() {
        const QByteArray texte =
            "{\n"
            "            \"sites\": [{\"url\": \"https://a.fr\"}, {\"name\": \"  \\n \", \"url\": \"https://b.fr\"}, "
            "{\"name\": \"Sans adresse\"},\n"
            "                      {\"name\": 3, \"url\": \"https://c.fr\"}, {\"name\": \" Nommé \", \"url\": "
            "\"https://d.fr\"}, \"n'importe quoi\"],\n"
            "            \"contacts\": [{\"nom\": \"Durand\", \"email\": 12}],\n"
            "            \"salt\": 5, \"password\": null, \"require_password_on_startup\": \"oui\", \"scheme\": true,\n"
            "            \"sans_mot_de_passe\": true, \"reposer_question\": 1, \"inconnue\": {\"x\": [1, 2]}\n"
            "        }\n";
        const auto c = Configuration::depuisTexteJson(texte);
        QVERIFY(c);
        QCOMPARE(c->sites.size(), 4);
        QCOMPARE(c->sites.at(0), (Site{"https://a.fr", "https://a.fr"}));
        QCOMPARE(c->sites.at(1).name, QStringLiteral("https://b.fr"));
        QCOMPARE(c->sites.at(2).name, QStringLiteral("https://c.fr"));
        QCOMPARE(c->sites.at(3).name, QStringLiteral("Nommé"));
        QCOMPARE(c->contacts.size(), 1);
        QCOMPARE(c->contacts.at(0).nom, QStringLiteral("Durand"));
        QVERIFY(c->contacts.at(0).email.isEmpty());
        QVERIFY(c->salt.isEmpty() && c->password.isEmpty());
        QVERIFY(c->require_password_on_startup);
        QVERIFY(!c->scheme);
        QVERIFY(c->sans_mot_de_passe);
        QVERIFY(!c->reposer_question);

        QCOMPARE(*Configuration::depuisTexteJson("{}"), Configuration());
        QVERIFY(!Configuration::depuisTexteJson("[]"));
        QVERIFY(!Configuration::depuisTexteJson("\"texte\""));
        QVERIFY(!Configuration::depuisTexteJson("{\"sites\": [}"));
        QVERIFY(!Configuration::depuisTexteJson(QByteArray("\x89PNG\r\n\x1a\n", 8)));
        QVERIFY(!lireConfiguration(m_racine->filePath("absent.json")));
    }

    // ----- the launch -----

    void premierLancement() {
        Reglages reglages(m_emplacements);
        Dialogues::courant().repondre({QVariant()});
        QVERIFY(!reglages.chargerConfiguration());
        QCOMPARE(EnvironnementTest::questionsPosees(),
                 QStringList{"choisir:Bienvenue dans corvelune. Voulez-vous un mot de passe au démarrage ?"});
        QCOMPARE(Dialogues::courant().questions().first().choix.size(), 4);
        QCOMPARE(reglages.config, Configuration());
        QVERIFY(!QFile::exists(fichier()));
    }

    void fichierAltere_data() {
        QTest::addColumn<QString>("cas");
        QTest::newRow("coffre sans sel") << "sansSel";
        QTest::newRow("coffre et question reposée") << "reposer";
    }

    // An altered file is never loaded; refusing quits; starting afresh moves it aside (0600,
    // dated) only when the first save comes.
    void fichierAltere() {
        QFETCH(QString, cas);
        const auto cle = CleCoffre::nouvelle();
        Configuration alteree = configurationScellee(QStringLiteral("motdepasse1"), *cle);
        if (cas == "sansSel")
            alteree.salt.clear();
        else
            alteree.reposer_question = true;
        ecrireFichier(fichier(), alteree.versTexteJson());
        const QByteArray original = lireFichier(fichier());

        {
            Reglages reglages(m_emplacements);
            Dialogues::courant().repondre({false});
            QVERIFY(!reglages.chargerConfiguration());
            QCOMPARE(EnvironnementTest::questionsPosees(), QStringList{"confirmer:Fichier de configuration modifié"});
            QCOMPARE(lireFichier(fichier()), original);
        }
        {
            // Afresh, then "Quitter corvelune": nothing saved, nothing moved.
            Dialogues::courant().oublierQuestions();
            Reglages reglages(m_emplacements);
            Dialogues::courant().repondre({true, 3});
            QVERIFY(!reglages.chargerConfiguration());
            QCOMPARE(lireFichier(fichier()), original);
        }
        Horloge::installer(std::make_unique<HorlogeManuelle>(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))));
        Dialogues::courant().oublierQuestions();
        Reglages reglages(m_emplacements);
        Dialogues::courant().repondre({true, 1});
        QVERIFY(reglages.chargerConfiguration());
        QCOMPARE(EnvironnementTest::questionsPosees(),
                 QStringList({"confirmer:Fichier de configuration modifié",
                              "choisir:Bienvenue dans corvelune. Voulez-vous un mot de passe au démarrage ?",
                              "informer:Sans mot de passe"}));
        const QString deCote = m_emplacements.dossier + QStringLiteral("/configuration-refusee-2026-03-04-050607.json");
        QCOMPARE(lireFichier(deCote), original);
        QCOMPARE(modeFichier(deCote), 0600);
        const auto nouvelle = *lireConfiguration(fichier());
        QVERIFY(nouvelle.sans_mot_de_passe);
        QVERIFY(nouvelle.sites.isEmpty() && !nouvelle.coffrePresent());
        Horloge::installer(std::make_unique<HorlogeSysteme>());
    }

    void questionReposee() {
        Configuration c;
        c.reposer_question = true;
        c.sites = sitesExemple(2);
        ecrireFichier(fichier(), c.versTexteJson());
        Reglages reglages(m_emplacements);
        Dialogues::courant().repondre({QVariant()});
        QVERIFY(!reglages.chargerConfiguration());
        QCOMPARE(EnvironnementTest::questionsPosees(),
                 QStringList{"choisir:corvelune : voulez-vous un mot de passe au démarrage ?"});
        QCOMPARE(Dialogues::courant().questions().first().choix.size(), 3);
        QCOMPARE(reglages.config.sites, sitesExemple(2));
    }

    void fichierIllisible_data() {
        QTest::addColumn<QByteArray>("contenu");
        QTest::newRow("pas du JSON") << QByteArray("{pas du json");
        QTest::newRow("objet vide") << QByteArray("{}");
        QTest::newRow("tableau") << QByteArray("[]");
    }

    void fichierIllisible() {
        QFETCH(QByteArray, contenu);
        ecrireFichier(fichier(), contenu);
        Reglages reglages(m_emplacements);
        Dialogues::courant().repondre({false});
        QVERIFY(!reglages.chargerConfiguration());
        QCOMPARE(EnvironnementTest::questionsPosees(), QStringList{"confirmer:Fichier de configuration illisible"});
        QVERIFY(Dialogues::courant().questions().first().texte.contains(fichier()));
        QCOMPARE(lireFichier(fichier()), contenu);
    }

    void fichierCourantSansMotDePasse() {
        Configuration c;
        c.sans_mot_de_passe = true;
        c.require_password_on_startup = false;
        c.sites = sitesExemple(4);
        ecrireFichier(fichier(), c.versTexteJson());
        Reglages reglages(m_emplacements);
        QVERIFY(reglages.chargerConfiguration());
        QVERIFY(Dialogues::courant().questions().isEmpty());
        QCOMPARE(reglages.config.sites, sitesExemple(4));
    }

    // A password not asked at start-up, but sealed lists all the same: the prompt is shown.
    void listesScelleesSansDemandeAuDemarrage() {
        const auto cle = CleCoffre::nouvelle();
        Configuration c = configurationScellee(QStringLiteral("motdepasse1"), *cle);
        c.require_password_on_startup = false;
        ecrireFichier(fichier(), c.versTexteJson());
        Reglages reglages(m_emplacements);
        Dialogues::courant().repondre({QVariant::fromValue(pageValidee("motdepasse1"))});
        QVERIFY(reglages.chargerConfiguration());
        QCOMPARE(EnvironnementTest::questionsPosees(), QStringList{"alerteAvecChamp:Déverrouiller corvelune"});
        QCOMPARE(reglages.config.sites, sitesExemple(3));
        QVERIFY(reglages.cleCoffre && *reglages.cleCoffre == *cle);
        QVERIFY(!reglages.lastPassword);
    }

    // An older file with sealed lists is carried over whole, then opened by the unlock.
    void migrationDeListesScellees() {
        const auto cle = CleCoffre::nouvelle();
        const Configuration ancienne = configurationScellee(QStringLiteral("motdepasse1"), *cle);
        const QString ancienFichier = m_emplacements.ancienDossier + QStringLiteral("/configuration.json");
        ecrireFichier(ancienFichier, ancienne.versTexteJson());
        ecrireFichier(m_emplacements.ancienDossier + QStringLiteral("/sites-proposes.json"), "[\"proposés\"]");
        const QByteArray ancienContenu = lireFichier(ancienFichier);

        Reglages reglages(m_emplacements);
        Dialogues::courant().repondre({QVariant()}); // the unlock is cancelled: quit
        QVERIFY(!reglages.chargerConfiguration());
        // The new file holds the sealed lists exactly as the older one did.
        const auto copie = *lireConfiguration(fichier());
        QCOMPARE(copie, ancienne);
        QCOMPARE(modeFichier(fichier()), 0600);
        QCOMPARE(lireFichier(m_emplacements.dossier + QStringLiteral("/sites-proposes.json")),
                 QByteArray("[\"proposés\"]"));
        QCOMPARE(lireFichier(ancienFichier), ancienContenu);

        // Next launch reads the new file and opens it.
        Dialogues::courant().oublierQuestions();
        Reglages suivant(m_emplacements);
        Dialogues::courant().repondre({QVariant::fromValue(pageValidee("motdepasse1"))});
        QVERIFY(suivant.chargerConfiguration());
        QCOMPARE(suivant.config.sites, sitesExemple(3));
        QCOMPARE(suivant.config.contacts, QList<Contact>{contactExemple()});
    }

    // An unusable current file is set aside, not overwritten, when an older folder is adopted.
    void migrationGardeLeFichierInutilisable() {
        ecrireFichier(fichier(), "{pas du json");
        Configuration ancienne;
        ancienne.sans_mot_de_passe = true;
        ancienne.sites = sitesExemple(1);
        ecrireFichier(m_emplacements.ancienDossier + QStringLiteral("/configuration.json"), ancienne.versTexteJson());
        Horloge::installer(std::make_unique<HorlogeManuelle>(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))));
        Reglages reglages(m_emplacements);
        QVERIFY(reglages.chargerConfiguration());
        Horloge::installer(std::make_unique<HorlogeSysteme>());
        QCOMPARE(lireConfiguration(fichier())->sites, sitesExemple(1));
        const QString deCote = m_emplacements.dossier + QStringLiteral("/configuration-refusee-2026-01-02-030405.json");
        QCOMPARE(lireFichier(deCote), QByteArray("{pas du json"));
        QCOMPARE(modeFichier(deCote), 0600);
    }

    void migrationSitesProposesDejaPresents() {
        Configuration ancienne;
        ancienne.sans_mot_de_passe = true;
        ancienne.sites = sitesExemple(1);
        ecrireFichier(m_emplacements.ancienDossier + QStringLiteral("/configuration.json"), ancienne.versTexteJson());
        ecrireFichier(m_emplacements.ancienDossier + QStringLiteral("/sites-proposes.json"), "ancien");
        ecrireFichier(m_emplacements.dossier + QStringLiteral("/sites-proposes.json"), "nouveau");
        Reglages reglages(m_emplacements);
        QVERIFY(reglages.chargerConfiguration());
        QCOMPARE(reglages.config.sites, sitesExemple(1));
        QCOMPARE(lireConfiguration(fichier())->sites, sitesExemple(1));
        QCOMPARE(lireFichier(m_emplacements.dossier + QStringLiteral("/sites-proposes.json")), QByteArray("nouveau"));
    }

    void migrationDuSecondDossier() {
        Configuration ancienne;
        ancienne.sans_mot_de_passe = true;
        ancienne.sites = sitesExemple(2);
        ecrireFichier(m_emplacements.ancienDossierBis + QStringLiteral("/configuration.json"),
                      ancienne.versTexteJson());
        ecrireFichier(m_emplacements.ancienDossierBis + QStringLiteral("/sites-proposes.json"), "bis");
        // The first older folder holds an unsettled file: skipped.
        ecrireFichier(m_emplacements.ancienDossier + QStringLiteral("/configuration.json"), "{}");
        Reglages reglages(m_emplacements);
        QVERIFY(reglages.chargerConfiguration());
        QCOMPARE(lireConfiguration(fichier())->sites, sitesExemple(2));
        QVERIFY(!QFile::exists(m_emplacements.dossier + QStringLiteral("/sites-proposes.json")));

        // An empty build setting skips that folder.
        QVERIFY(QFile::remove(fichier()));
        Reglages::Emplacements sansBis = m_emplacements;
        sansBis.ancienDossierBis.clear();
        Reglages autre(sansBis);
        Dialogues::courant().repondre({QVariant()});
        QVERIFY(!autre.chargerConfiguration());
    }

    // An older folder is held to the rule of ours: one that another account owns or may write to
    // (it could have planted sites or removed the password) is skipped and the launch starts
    // afresh, the refused folder or file kept with its reason for the user to be told (not when
    // it holds no older settings); it is only read, so its mode is left as it was. One of the
    // user's on a disk that keeps no permissions is read, as our own folder there is.
    void ancienDossierDeConfiance_data() {
        QTest::addColumn<bool>("bis");
        QTest::addColumn<QString>("cas");
        QTest::addColumn<bool>("adopte");
        for (const bool bis : {false, true}) {
            const char* dossier = bis ? "second dossier" : "Navigateur de sites";
            const auto ligne = [&](const char* cas, bool adopte) {
                QTest::addRow("%s, %s", dossier, cas) << bis << QString::fromLatin1(cas) << adopte;
            };
            ligne("dossier d'un autre compte ouvert a tous", false);
            ligne("dossier a moi ouvert a tous", false);
            ligne("dossier a moi ouvert a tous, sans configuration", false);
            ligne("fichier d'un autre compte", false);
            ligne("fichier a moi ouvert a tous", false);
            ligne("disque sans droits", true);
            ligne("a moi et prive", true);
        }
    }
    void ancienDossierDeConfiance() {
        QFETCH(bool, bis);
        QFETCH(QString, cas);
        QFETCH(bool, adopte);
        const bool autreCompte = cas.contains(QLatin1String("autre compte"));
        if (autreCompte && ::geteuid() != 0)
            QSKIP("only the administrator can give a folder to another account");
        const QString dossier = bis ? m_emplacements.ancienDossierBis : m_emplacements.ancienDossier;
        const QString ancienFichier = dossier + QStringLiteral("/configuration.json");
        Configuration plantee;
        plantee.sans_mot_de_passe = true;
        plantee.sites = sitesExemple(1);
        const bool sansConfiguration = cas.endsWith(QLatin1String("sans configuration"));
        QVERIFY(QDir().mkpath(dossier));
        if (!sansConfiguration)
            ecrireFichier(ancienFichier, plantee.versTexteJson());
        const bool surLeFichier = cas.startsWith(QLatin1String("fichier"));
        const QString cible = surLeFichier ? ancienFichier : dossier;
        if (cas.contains(QLatin1String("ouvert a tous")))
            QFile::setPermissions(cible, QFile::Permissions(surLeFichier ? 0x6666 : 0x7777));
        if (autreCompte)
            QVERIFY(::chown(QFile::encodeName(cible).constData(), 65534, 65534) == 0);
        if (cas == QLatin1String("disque sans droits"))
            Dossiers::simulerVolumeSansDroits(m_racine->path());
        const int modeAvant = modeFichier(cible);

        Reglages reglages(m_emplacements);
        Dialogues::courant().repondre({1}); // the first-launch question: without a password
        QVERIFY(reglages.chargerConfiguration());
        Dossiers::simulerVolumeSansDroits(QString());

        QCOMPARE(reglages.config.sites, adopte ? sitesExemple(1) : QList<Site>());
        QCOMPARE(lireConfiguration(fichier())->sites, reglages.config.sites);
        QCOMPARE(EnvironnementTest::questionsPosees().isEmpty(), adopte);
        QCOMPARE(modeFichier(cible), modeAvant);
        if (sansConfiguration) {
            QVERIFY(reglages.anciensRefuses().isEmpty());
            return;
        }
        QCOMPARE(lireFichier(ancienFichier), plantee.versTexteJson());
        QCOMPARE(reglages.anciensRefuses().size(), adopte ? 0 : 1);
        if (adopte)
            return;
        const Dossiers::Mefiance refus = reglages.anciensRefuses().first();
        QCOMPARE(refus.chemin, cible);
        QCOMPARE(refus.dossier, !surLeFichier);
        QCOMPARE(refus.raison,
                 autreCompte ? Dossiers::Mefiance::Raison::AutreCompte : Dossiers::Mefiance::Raison::NonPrive);
    }

    void fermeturesDesContacts() {
        auto reglages = std::make_unique<Reglages>(m_emplacements);
        Configuration c;
        c.sans_mot_de_passe = true;
        QVERIFY(reglages->sauvegarderConfiguration(c));
        auto lireContacts = reglages->fonctionLireContacts();
        auto enregistrerContacts = reglages->fonctionEnregistrerContacts();
        QVERIFY(enregistrerContacts({contactExemple()}));
        QCOMPARE(lireContacts(), QList<Contact>{contactExemple()});
        QCOMPARE(lireConfiguration(fichier())->contacts, QList<Contact>{contactExemple()});
        reglages.reset();
        QVERIFY(lireContacts().isEmpty());
        QVERIFY(!enregistrerContacts({}));
    }

    // ----- a save killed at any moment -----

    // Run as a child process: saves two different configurations in turn, for ever.
    void enfantEcrivain() {
        const QByteArray dossier = qgetenv("CORVELUNE_ENFANT_ECRITURE");
        if (dossier.isEmpty())
            QSKIP("only run as the child of saveInterrompue");
        Reglages::Emplacements e;
        e.dossier = QString::fromLocal8Bit(dossier);
        Reglages reglages(e);
        Configuration a;
        a.sans_mot_de_passe = true;
        a.sites = sitesExemple(3000);
        Configuration b = a;
        b.sites = sitesExemple(7000);
        for (int i = 0;; ++i)
            reglages.sauvegarderConfiguration(i % 2 ? b : a);
    }

    void saveInterrompue() {
        const QString dossier = m_racine->filePath(QStringLiteral("tue"));
        for (int tour = 0; tour < 60; ++tour) {
            QProcess enfant;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("CORVELUNE_ENFANT_ECRITURE"), dossier);
            enfant.setProcessEnvironment(env);
            enfant.start(QCoreApplication::applicationFilePath(), {QStringLiteral("enfantEcrivain")});
            QVERIFY(enfant.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dossier + QStringLiteral("/configuration.json")), 20000);
            QTest::qWait(int(QRandomGenerator::global()->bounded(1, 30)));
            enfant.kill();
            QVERIFY(enfant.waitForFinished());

            const auto lue = lireConfiguration(dossier + QStringLiteral("/configuration.json"));
            QVERIFY2(lue, "file cut by the kill");
            QVERIFY(lue->sites == sitesExemple(3000) || lue->sites == sitesExemple(7000));
            QCOMPARE(modeFichier(dossier + QStringLiteral("/configuration.json")), 0600);
        }
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestFichierReglages)
#include "tst_fichierreglages.moc"
