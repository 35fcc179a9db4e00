// Importing another settings file adds its valid new sites, or replaces everything after its own password, saving once
// or not at all.
#include "platform/Dialogues.h"
#include "platform/PressePapiers.h"
#include "settings/Coffre.h"
#include "settings/ImportConfiguration.h"
#include "settings/Reglages.h"
#include "support/BancReglages.h"
#include "support/EnvironnementTest.h"
#include "support/FichiersTest.h"

#include <QFile>

namespace {
// Builds the scripted answer to a password page: the number of the chosen button and the content
// of its single input field. page(0, "secret") submits that password, while page(2) cancels and
// leaves the field empty.
QVariant page(int choix, const QString& valeur = QString()) {
    return QVariant::fromValue(ResultatPage{choix, {valeur}, {}});
}
} // namespace

// Each test writes a file to import, queues the answers to the coming dialogues in the order they
// will be asked, runs the import, then checks the recorded questions, the configuration in memory
// and the bytes on disk. In the question list, index 0 is the choice of file, 1 the choice between
// adding and replacing, 2 the confirmation of a replacement and 3 the password.
class TestImportConfiguration : public QObject, protected BancReglages {
    Q_OBJECT

    QString m_importe;

    static QList<Dialogues::Question> questions() { return Dialogues::courant().questions(); }
    // Needs at least one recorded question, since last() on an empty list is invalid. Call it only
    // after an import or action that shows something.
    static Dialogues::Question derniere() { return Dialogues::courant().questions().last(); }

    // Truncating lets a test write a second file over the first. The QFile closes when it goes out
    // of scope, so the content is on disk before the import reads it. A failed QVERIFY here leaves
    // only this helper, not the calling test.
    void ecrireImporte(const QByteArray& contenu) {
        QFile fichier(m_importe);
        QVERIFY(fichier.open(QIODevice::WriteOnly | QIODevice::Truncate));
        fichier.write(contenu);
    }

    // A settings file of this program with a password "secret" and sealed lists.
    static Configuration configurationScellee(const QList<Site>& sites, CleCoffre& cle, bool avecRecuperation) {
        Configuration config;
        // QVERIFY expands to a plain "return;" on failure, which would not compile in a function
        // returning a Configuration. The void lambda gives it something to leave, and the
        // configuration filled so far is still returned.
        [&] {
            QVERIFY(hacherNouveauMotDePasse(config, QStringLiteral("secret")));
            const QString recuperation = nouvelleCleRecuperation();
            QVERIFY(protegerCleCoffre(config, cle, QStringLiteral("secret"), recuperation));
            // Without this block the file has no recovery hash, which is the case where the import
            // has to hand out a new recovery key.
            if (avecRecuperation) {
                config.recovery_salt = nouveauSel();
                // The salt comes first, then the normalised key, so the hash doesn't depend on how
                // the key was laid out for display.
                config.recovery_hash = sha256Hexa(config.recovery_salt + normaliserCle(recuperation));
            }
            // The sites go only into the sealed list and config.sites stays empty. That is why the
            // import counts 0 sites in such a file until its vault is opened.
            config.coffre = *scellerListe(sites, cle);
            config.coffre_contacts = *scellerListe(QList<Contact>{}, cle);
        }();
        return config;
    }

private slots:
    void initTestCase() { definirIterationsPbkdf2(1000); }

    // Runs before every test function and every data row. Each one starts with a saved
    // configuration that has no password and one site, "Chez moi", so there is always a file to
    // compare with.
    void init() {
        EnvironnementTest::courant().reinitialiser();
        repartirSansFichier();
        Configuration depart;
        depart.sans_mot_de_passe = true;
        depart.sites = {{"Chez moi", "https://chez-moi.fr"}};
        QVERIFY(m_reglages->sauvegarderConfiguration(depart));
        m_importe = EnvironnementTest::courant().racine() + QStringLiteral("/importe.json");
        // Forgetting earlier questions keeps the indexes used with questions().at() counted from
        // the import under test.
        Dialogues::courant().oublierQuestions();
    }

    void fichierIllisible_data() {
        QTest::addColumn<QByteArray>("contenu");
        // Valid JSON, but its top level is an array and not an object, so it must be refused like
        // plain text.
        QTest::newRow("tableau") << QByteArray("[{\"url\": \"a.fr\"}]");
        QTest::newRow("texte") << QByteArray("bonjour");
        // The explicit length of 11 keeps the three trailing zero bytes. Without it the array
        // would stop at the first one, after 8 bytes.
        QTest::newRow("image") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11);
    }
    void fichierIllisible() {
        QFETCH(QByteArray, contenu);
        ecrireImporte(contenu);
        // Only the file choice is answered: an unreadable file is refused before the question of
        // adding or replacing.
        Dialogues::courant().repondre({m_importe});
        ImportConfiguration::importerConfiguration(contexte());
        QCOMPARE(derniere().titre, QStringLiteral("Import impossible"));
        QCOMPARE(derniere().texte,
                 QStringLiteral("Ce fichier n'est pas un fichier de configuration lisible.\n") + m_importe);
    }

    void fichierVide() {
        ecrireImporte("{}");
        // An empty object is readable, so the import gets as far as the choice, and each of the
        // two choices must then refuse it with its own message.
        Dialogues::courant().repondre({m_importe, 0});
        ImportConfiguration::importerConfiguration(contexte());
        QCOMPARE(questions().at(1).choix.first(), QStringLiteral("Ajouter seulement les sites à ma liste (0 site(s))"));
        QCOMPARE(derniere().texte, QStringLiteral("Ce fichier ne contient aucune adresse exploitable."));
        Dialogues::courant().repondre({m_importe, 1});
        ImportConfiguration::importerConfiguration(contexte());
        QCOMPARE(derniere().titre, QStringLiteral("Remplacement impossible"));
    }

    void ajoutSeulement() {
        ecrireImporte(
            "{\"sites\": [{\"name\": \"Un\", \"url\": \"un.fr\"}, {\"name\": \"Un bis\", \"url\": \"https://un.fr\"}, "
            "{\"name\": \"Mauvais\", \"url\": \"ftp://x.fr\"}, {\"name\": \"Moi\", \"url\": \"chez-moi.fr\"}, "
            "{\"name\": \"Deux\", \"url\": \"http://deux.fr\"}], \"salt\": \"00\", \"password\": \"11\"}");
        Dialogues::courant().repondre({m_importe, 0});
        ImportConfiguration::importerConfiguration(contexte());
        QCOMPARE(questions().at(1).choix.first(), QStringLiteral("Ajouter seulement les sites à ma liste (3 site(s))"));
        const QList<Site> attendus{
            {"Chez moi", "https://chez-moi.fr"}, {"Un", "https://un.fr"}, {"Deux", "http://deux.fr"}};
        QCOMPARE(m_reglages->config.sites, attendus);
        QVERIFY(m_reglages->config.password.isEmpty()); // only the sites came
        QCOMPARE(lireConfiguration(m_reglages->cheminFichier())->sites, attendus);
        QCOMPARE(m_statuts, QStringList{"2 site(s) importé(s)."});
        QCOMPARE(derniere().texte, QStringLiteral("2 site(s) ajouté(s).\nTon mot de passe et ta clé de récupération "
                                                  "n'ont pas changé."));

        // Importing the same file again finds nothing new, and the saved file must stay identical
        // byte for byte.
        const QByteArray avant = lireFichier(m_reglages->cheminFichier());
        Dialogues::courant().repondre({m_importe, 0});
        ImportConfiguration::importerConfiguration(contexte());
        QCOMPARE(derniere().texte, QStringLiteral("Tous ces sites sont déjà dans votre liste."));
        QCOMPARE(lireFichier(m_reglages->cheminFichier()), avant);
    }

    void remplacementSansMotDePasse() {
        ecrireImporte("{\"sans_mot_de_passe\": true, \"sites\": [{\"name\": \"Neuf\", \"url\": \"neuf.fr\"}]}");
        Dialogues::courant().repondre({m_importe, 1, true});
        ImportConfiguration::importerConfiguration(contexte());
        QCOMPARE(questions().at(2).titre, QStringLiteral("Tout remplacer ?"));
        // The count is that of the current list, here "Chez moi" alone, not that of the imported
        // file.
        QCOMPARE(
            questions().at(2).texte,
            QStringLiteral("Tes 1 site(s), ton mot de passe et ta clé de récupération actuels seront remplacés par "
                           "ceux du fichier importé. C'est sans retour."));
        QCOMPARE(m_reglages->config.sites, (QList<Site>{{"Neuf", "https://neuf.fr"}}));
        QCOMPARE(m_statuts, QStringList{"Configuration importée."});
        QCOMPARE(derniere().titre, QStringLiteral("Import terminé"));

        // "Annuler" at the confirmation changes nothing.
        const QByteArray avant = lireFichier(m_reglages->cheminFichier());
        ecrireImporte("{\"sans_mot_de_passe\": true, \"sites\": []}");
        Dialogues::courant().repondre({m_importe, 1, false});
        ImportConfiguration::importerConfiguration(contexte());
        QCOMPARE(lireFichier(m_reglages->cheminFichier()), avant);
    }

    // A sealed file without recovery hash: its vault opens with its password, and the new
    // recovery key it gets really opens that vault.
    void remplacementScelle() {
        auto cle = CleCoffre::nouvelle();
        QVERIFY(cle);
        const QList<Site> sites{{"Scellé", "https://scelle.fr"}};
        const Configuration importee = configurationScellee(sites, *cle, false);
        ecrireImporte(importee.versTexteJson());

        // At the new recovery key: "Copier la clé", then "J’ai noté la clé".
        Dialogues::courant().repondre(
            {m_importe, 1, true, page(0, QStringLiteral("faux")), page(0, QStringLiteral("secret")), 1, 0});
        // The answers play out as file, replace, confirm, a wrong password, the right one, copy
        // the recovery key, then confirm it was noted.
        ImportConfiguration::importerConfiguration(contexte());
        QCOMPARE(questions().at(1).choix.first(), QStringLiteral("Ajouter seulement les sites à ma liste (0 site(s))"));
        QCOMPARE(questions().at(3).titre, QStringLiteral("Mot de passe de la configuration importée"));
        QCOMPARE(questions().at(4).titre, QStringLiteral("Mot de passe incorrect"));
        QCOMPARE(m_reglages->config.sites, sites);
        // The hash is taken over as it stands in the file. A password hashed again with a new salt
        // would fail here.
        QCOMPARE(m_reglages->config.password, importee.password);
        QVERIFY(m_reglages->cleCoffre && *m_reglages->cleCoffre == *cle);

        // The recovery key was shown (and copied from its alert), and it opens the vault.
        const QString recuperation = PressePapiers::courant().texte();
        QVERIFY(!recuperation.isEmpty());
        const auto surDisque = lireConfiguration(m_reglages->cheminFichier());
        QVERIFY(surDisque && !surDisque->recovery_hash.isEmpty());
        QVERIFY(verifierCleRecuperation(recuperation, *surDisque));
        // Starts from the saved file and the copied key alone, as a user who lost the password
        // would. Equality with the first key shows that the vault key was wrapped again, not
        // replaced.
        const auto rouverte =
            ouvrirCle(surDisque->coffre_recup, normaliserCle(recuperation), surDisque->coffre_sel_recup);
        QVERIFY(rouverte && *rouverte == *cle);
        QCOMPARE(*ouvrirListeSites(surDisque->coffre, *rouverte), sites);
        // The count is now 1, because it is taken after the vault was opened, unlike the 0 offered
        // at the start.
        QCOMPARE(derniere().texte, QStringLiteral("1 site(s) importé(s).\nTon mot de passe est maintenant celui de la "
                                                  "configuration importée."));
    }

    // Cancelling the password puts everything back, in memory and on disk.
    void remplacementAnnule() {
        auto cle = CleCoffre::nouvelle();
        ecrireImporte(configurationScellee({{"Scellé", "https://scelle.fr"}}, *cle, true).versTexteJson());
        const QByteArray avant = lireFichier(m_reglages->cheminFichier());
        const Configuration configAvant = m_reglages->config;
        // The cancel comes after the replacement was confirmed, at the last point where the import
        // can still be given up.
        Dialogues::courant().repondre({m_importe, 1, true, page(2)});
        ImportConfiguration::importerConfiguration(contexte());
        QCOMPARE(derniere().titre, QStringLiteral("Import annulé"));
        QCOMPARE(derniere().texte, QStringLiteral("Rien n'a été modifié."));
        QCOMPARE(m_reglages->config, configAvant);
        QVERIFY(!m_reglages->cleCoffre);
        QCOMPARE(lireFichier(m_reglages->cheminFichier()), avant);
    }

    // Sealed lists that no password can open are refused, never adopted without them.
    void fichierAltere() {
        auto cle = CleCoffre::nouvelle();
        Configuration alteree = configurationScellee({{"Perdu", "https://perdu.fr"}}, *cle, true);
        // With no salt or password hash and the no-password mark set, the file claims to be open
        // while its lists are still sealed.
        alteree.salt.clear();
        alteree.password.clear();
        alteree.sans_mot_de_passe = true;
        ecrireImporte(alteree.versTexteJson());
        const QByteArray avant = lireFichier(m_reglages->cheminFichier());
        Dialogues::courant().repondre({m_importe, 1, true});
        ImportConfiguration::importerConfiguration(contexte());
        QCOMPARE(derniere().titre, QStringLiteral("Import impossible"));
        QCOMPARE(m_reglages->config.sites.first().name, QStringLiteral("Chez moi"));
        QCOMPARE(lireFichier(m_reglages->cheminFichier()), avant);
    }

    // A file still marked to ask the password question again: once its password is given and
    // its lists sealed, the saved file must not look changed outside the program at next launch.
    void remplacementQuestionReposee() {
        // The sites are in clear here and there is no vault yet, only a password hash. The import
        // has to create the vault key itself.
        Configuration importee;
        QVERIFY(hacherNouveauMotDePasse(importee, QStringLiteral("secret")));
        importee.reposer_question = true;
        importee.sites = {{"Clair", "https://clair.fr"}};
        ecrireImporte(importee.versTexteJson());
        Dialogues::courant().repondre({m_importe, 1, true, page(0, QStringLiteral("secret")), 0});
        ImportConfiguration::importerConfiguration(contexte());
        QCOMPARE(derniere().titre, QStringLiteral("Import terminé"));
        const auto surDisque = lireConfiguration(m_reglages->cheminFichier());
        QVERIFY(surDisque && surDisque->coffrePresent());
        QVERIFY(!surDisque->reposer_question);
        QVERIFY(!surDisque->configurationAlteree());
        // Opening the saved list with the key held in memory shows that both belong to the same
        // vault.
        QCOMPARE(*ouvrirListeSites(surDisque->coffre, *m_reglages->cleCoffre), importee.sites);
    }

    void actionsSurLeFichier() {
        // Taken by reference so that m_reussite, set below, reaches the shared environment that
        // the actions use.
        auto& espace = EnvironnementTest::courant().espace();
        ImportConfiguration::afficherFichierConfiguration(contexte());
        ImportConfiguration::ouvrirFichierConfiguration(contexte());
        QCOMPARE(espace.m_reveles, QStringList{m_reglages->cheminFichier()});
        QCOMPARE(espace.m_fichiers, QStringList{m_reglages->cheminFichier()});
        // Makes the simulated opening fail although the file exists, which must give a different
        // alert from a missing file.
        espace.m_reussite = false;
        ImportConfiguration::ouvrirFichierConfiguration(contexte());
        QCOMPARE(derniere().titre, QStringLiteral("Ouverture impossible"));

        QFile::remove(m_reglages->cheminFichier());
        ImportConfiguration::afficherFichierConfiguration(contexte());
        QCOMPARE(derniere().titre, QStringLiteral("Fichier introuvable"));
        QCOMPARE(derniere().texte,
                 QStringLiteral("Le fichier de configuration n'existe pas encore.\n") + m_reglages->cheminFichier());
        ImportConfiguration::ouvrirFichierConfiguration(contexte());
        QCOMPARE(derniere().titre, QStringLiteral("Fichier introuvable"));
        // Still the one entry from the first call: with the file gone, nothing more was sent to be
        // revealed.
        QCOMPARE(espace.m_reveles.size(), 1);
    }
};

// The moc include has to come after the class, because the class with Q_OBJECT is defined in this
// .cpp and the generated code needs its full definition.
CORVELUNE_TEST_GUILESS_MAIN(TestImportConfiguration)
#include "tst_importconfiguration.moc"
