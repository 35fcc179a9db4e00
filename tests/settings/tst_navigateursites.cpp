// The site browser under real keys: filtering, switching lists, opening, deleting, refusing suggested sites, entry
// checks and updates.
#include "app/widgets/DialoguesFenetres.h"
#include "app/widgets/KeyTableView.h"
#include "platform/Dialogues.h"
#include "settings/Reglages.h"
#include "settings/SitesProposes.h"
#include "settings/ui/ControleurSites.h"
#include "support/AuditAccessibilite.h"
#include "support/EnvironnementTest.h"
#include "support/FichiersTest.h"
#include "support/PiloteDialogues.h"
#include "support/ServeurHttpTest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>

namespace {
// Two names contain "Radio" and one has accents, which the filter tests rely on. Météo-France and
// Radio France also share the word "France", so a filter on that word would match two rows.
const QByteArray kProposes = "[{\"name\": \"Radio France\", \"url\": \"https://www.radiofrance.fr\"},"
                             " {\"name\": \"Météo-France\", \"url\": \"https://meteofrance.com\"},"
                             " {\"name\": \"Radio Canada\", \"url\": \"https://ici.radio-canada.ca\"}]";
// Begins with a space because it is appended to the sentences about the counts and the active
// list.
const QString kFin = QStringLiteral(" Entrée ouvre, Suppr retire un de vos sites, Commande virgule pour les Options, "
                                    "Commande 0 pour l’accueil.");
} // namespace

// Each test builds the whole chain in preparer(): settings saved to disk, a file of suggested
// sites, then the controller and its window. Keys go to the two tables as a user would type them,
// while the scripted dialogues answer the prompts and the environment records announcements and
// opened addresses. The outcome is read from several sides, namely the rows, the status line, the
// last announcement, the configuration in memory and sometimes the file. The window must be active
// before keys are sent, since several checks depend on the focus.
class TestNavigateurSites : public QObject {
    Q_OBJECT

    std::unique_ptr<Reglages> m_reglages;
    std::unique_ptr<SitesProposes> m_proposes;
    // Declared last, so it is destroyed first: it is built on the two objects above. preparer()
    // and cleanup() release them in the same order.
    std::unique_ptr<ControleurSites> m_controleur;

    AnnonceurEnregistreur& annonces() { return EnvironnementTest::courant().annonces(); }
    // Returns a copy, so a list held by a test does not grow with later questions; call it again
    // to see them.
    static QList<Dialogues::Question> questions() { return Dialogues::courant().questions(); }
    static Dialogues& dialogues() { return Dialogues::courant(); }

    // May be called several times in a test: everything is rebuilt from the arguments. Without a
    // server address the updates are not configured.
    void preparer(const QList<Site>& sites, const QByteArray& proposes, const QString& serveur = QString()) {
        m_controleur.reset();
        m_proposes.reset();
        m_reglages = std::make_unique<Reglages>();
        Configuration config;
        config.sans_mot_de_passe = true;
        config.sites = sites;
        QVERIFY(m_reglages->sauvegarderConfiguration(config));
        const QString dossier = EnvironnementTest::courant().racine() + QStringLiteral("/proposes");
        // The file has to be in place before SitesProposes is built on that folder, so that the
        // window opens with these suggestions.
        ecrireFichier(dossier + QStringLiteral("/sites-proposes.json"), proposes);
        m_proposes = std::make_unique<SitesProposes>(dossier, serveur);
        m_controleur = std::make_unique<ControleurSites>(*m_reglages, m_proposes.get());
        m_controleur->afficher();
        // Until the window is active, QApplication::focusWidget() can be null and the focus checks
        // would fail.
        QVERIFY(QTest::qWaitForWindowActive(m_controleur->fenetre()));
        // Drops what opening the window announced, so that tests count only the effects of their
        // own actions.
        annonces().vider();
        dialogues().oublierQuestions();
    }
    // Three own sites and three suggested ones. Row 0 is the school, row 1 the radio, row 2 the
    // bank; the tests below use these positions.
    void preparerNormal() {
        preparer({{"École du quartier", "https://ecole.fr"},
                  {"Radio locale", "https://radio-locale.fr"},
                  {"Banque", "https://banque.fr"}},
                 kProposes);
    }
    KeyTableView* perso() const { return m_controleur->tablePerso(); }
    KeyTableView* proposes() const { return m_controleur->tableProposes(); }
    QString statut() const { return m_controleur->texteStatut(); }

private slots:
    void init() { EnvironnementTest::courant().reinitialiser(); }
    void cleanup() {
        // Runs after a failed test as well. A test that installed the real dialogues and stopped
        // halfway would otherwise leave them in place, and the next script would never be used.
        Dialogues::installer(std::make_unique<Dialogues>());
        m_controleur.reset();
        m_proposes.reset();
        m_reglages.reset();
    }

    void ouvertureEtAudit() {
        preparerNormal();
        // The user's own list has the focus on opening, not the suggested one.
        QCOMPARE(QApplication::focusWidget(), perso());
        QCOMPARE(m_controleur->fenetre()->windowTitle(), QStringLiteral("Navigateur de sites"));
        QCOMPARE(perso()->lignes().first(), QStringLiteral("École du quartier — https://ecole.fr"));
        QCOMPARE(statut(), "3 site(s) proposé(s), 3 site(s) à vous. Liste active : Mes sites. Tabulation pour changer "
                           "de liste." +
                               kFin);
        // The audit returns one line per problem; joined together, they become the failure
        // message.
        const QStringList problemes = AuditAccessibilite::auditer(m_controleur->fenetre(), perso());
        QVERIFY2(problemes.isEmpty(), qPrintable(problemes.join('\n')));
    }

    void filtreTabEtOuverture() {
        preparerNormal();
        // The spaces around the word are ignored: "radio" matches two suggested sites and one own
        // site, so 2 + 1 = 3 is announced.
        dialogues().repondre({QStringLiteral("  radio ")});
        m_controleur->searchSites();
        QCOMPARE(proposes()->nombreLignes(), 2);
        QCOMPARE(perso()->lignes(), QStringList{"Radio locale — https://radio-locale.fr"});
        QCOMPARE(annonces().derniere(), QStringLiteral("3 site(s) trouvé(s)."));
        QVERIFY(m_controleur->filtreActif());

        // Tab goes to the suggested list; the status line follows the selection.
        QTest::keyClick(perso(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), proposes());
        QCOMPARE(statut(), "2 site(s) proposé(s), 1 site(s) à vous correspondant à « radio ». Liste active : Sites "
                           "proposés. Tabulation pour changer de liste." +
                               kFin);
        // The selection starts on Radio France; one step down reaches Radio Canada, whose address
        // is then recorded by the environment instead of opening a browser.
        QTest::keyClick(proposes(), Qt::Key_Down);
        QTest::keyClick(proposes(), Qt::Key_Return);
        QCOMPARE(EnvironnementTest::courant().espace().m_adresses, QStringList{"https://ici.radio-canada.ca"});
        QCOMPARE(annonces().derniere(), QStringLiteral("Ouverture de Radio Canada."));
        QCOMPARE(statut(), QStringLiteral("Ouverture de Radio Canada."));

        QTest::keyClick(proposes(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), perso());
        // Key_Enter is the key of the numeric keypad; it must open a site just as Key_Return does.
        QTest::keyClick(perso(), Qt::Key_Enter);
        QCOMPARE(EnvironnementTest::courant().espace().m_adresses.last(), QStringLiteral("https://radio-locale.fr"));

        // Accents and case do not matter, and the address counts too.
        dialogues().repondre({QStringLiteral("ECOLE")});
        m_controleur->searchSites();
        QCOMPARE(perso()->lignes(), QStringList{"École du quartier — https://ecole.fr"});
        // This text occurs in the address and not in the name "Météo-France", so only a search in
        // both fields can find it.
        dialogues().repondre({QStringLiteral("meteofrance.COM")});
        m_controleur->searchSites();
        QCOMPARE(proposes()->lignes(), QStringList{"Météo-France — https://meteofrance.com"});

        dialogues().repondre({QStringLiteral("introuvable")});
        m_controleur->searchSites();
        QCOMPARE(annonces().derniere(), QStringLiteral("Aucun site trouvé."));
        QVERIFY(proposes()->isVisibleTo(m_controleur->fenetre())); // empty, still shown
        // The search leaves the lists and the filter in place. Reloading computes the status
        // sentence again, which gives the one for a filter without results.
        m_controleur->rechargerListes();
        QCOMPARE(statut(), QStringLiteral("Aucun site correspondant à « introuvable ». Commande Majuscule F pour tout "
                                          "réafficher."));

        // Clearing also puts the selection back on the first row, so a key pressed next has a site
        // to act on.
        m_controleur->clearSearch();
        QCOMPARE(annonces().derniere(), QStringLiteral("Tous les sites sont affichés."));
        QCOMPARE(perso()->nombreLignes(), 3);
        QCOMPARE(perso()->ligneSelectionnee(), 0);
        QVERIFY(!m_controleur->filtreActif());

        // A filter of spaces shows everything, yet stays a filter.
        dialogues().repondre({QStringLiteral("   ")});
        m_controleur->searchSites();
        QCOMPARE(perso()->nombreLignes(), 3);
        // Trimmed, the filter is empty and matches every row, and the status line doesn't quote
        // it. filtreActif() still answers true until clearSearch() is called.
        QVERIFY(m_controleur->filtreActif());
        QVERIFY(!statut().contains(QStringLiteral("correspondant")));
    }

    // The filter typed in the real search prompt, then the deletion asked in the real confirmation.
    void filtreEtSuppressionAuClavier() {
        preparerNormal();
        Dialogues::installer(std::make_unique<DialoguesFenetres>());
        PiloteDialogues pilote;
        // The action is registered before the call that opens the dialog, because that call
        // returns only once the dialog is closed.
        pilote.apres([](QWidget* d) {
            PiloteDialogues::taper(d, QStringLiteral("Radio"));
            PiloteDialogues::touche(d, Qt::Key_Return);
        });
        m_controleur->searchSites();
        VERIFIER_PILOTE(pilote);
        QCOMPARE(proposes()->nombreLignes(), 2);
        QCOMPARE(perso()->lignes(), QStringList{"Radio locale — https://radio-locale.fr"});

        // "Annuler" (the default button) keeps the site; the action button removes it.
        pilote.apres([](QWidget* d) { PiloteDialogues::touche(d, Qt::Key_Return); });
        QTest::keyClick(perso(), Qt::Key_Delete);
        VERIFIER_PILOTE(pilote);
        QCOMPARE(m_reglages->config.sites.size(), 3);
        // Tab moves from the default button to the action button, and Return then confirms.
        pilote.apres([](QWidget* d) {
            PiloteDialogues::touche(d, Qt::Key_Tab);
            PiloteDialogues::touche(d, Qt::Key_Return);
        });
        QTest::keyClick(perso(), Qt::Key_Delete);
        VERIFIER_PILOTE(pilote);
        Dialogues::installer(std::make_unique<Dialogues>());
        QCOMPARE(m_reglages->config.sites.size(), 2);
        QCOMPARE(annonces().derniere(), QStringLiteral("Site supprimé : Radio locale."));
        // The filter "Radio" is still on. Two sites remain in the settings but neither matches,
        // hence an empty table.
        QVERIFY(perso()->lignes().isEmpty());
        QCOMPARE(statut(), QStringLiteral("Site supprimé : Radio locale."));
    }

    void suppression() {
        preparerNormal();
        perso()->selectionnerLigne(2);
        // The refused confirmation must leave all three sites; it also shows that the site is
        // named in full, with its address, before anything is removed.
        dialogues().repondre({false});
        QTest::keyClick(perso(), Qt::Key_Delete);
        QCOMPARE(questions().last().genre, QStringLiteral("confirmer"));
        QCOMPARE(questions().last().titre, QStringLiteral("Supprimer ce site ?"));
        QCOMPARE(questions().last().texte, QStringLiteral("Banque — https://banque.fr"));
        QCOMPARE(m_reglages->config.sites.size(), 3);

        // The last row goes: the new last row is selected.
        dialogues().repondre({true});
        QTest::keyClick(perso(), Qt::Key_Delete);
        QCOMPARE(m_reglages->config.sites.size(), 2);
        // Read back from the file: the deletion is saved at once and not when the window closes.
        QCOMPARE(lireConfiguration(m_reglages->cheminFichier())->sites.size(), 2);
        QCOMPARE(annonces().derniere(), QStringLiteral("Site supprimé : Banque."));
        // Row 2 no longer exists, so the selection falls back to row 1. Without this the next key
        // would act on no site.
        QCOMPARE(perso()->ligneSelectionnee(), 1);

        // The first row goes: the next one takes its place.
        perso()->selectionnerLigne(0);
        dialogues().repondre({true});
        // Backspace deletes like Delete; on Mac keyboards it is the main erase key.
        QTest::keyClick(perso(), Qt::Key_Backspace);
        QCOMPARE(perso()->lignes(), QStringList{"Radio locale — https://radio-locale.fr"});
        QCOMPARE(perso()->ligneSelectionnee(), 0);
    }

    void sitesProposesIntouchables() {
        preparerNormal();
        QTest::keyClick(perso(), Qt::Key_Tab);
        QTest::keyClick(proposes(), Qt::Key_Delete);
        QCOMPARE(annonces().derniere(),
                 QStringLiteral("Radio France est un site proposé, il ne peut pas être supprimé."));
        QCOMPARE(questions().last().titre, QStringLiteral("Site proposé"));
        QVERIFY(questions().last().texte.startsWith(QStringLiteral("« Radio France » fait partie des sites proposés")));
        // Editing is refused in the same way as deleting, with its own sentence, and before any
        // prompt opens.
        m_controleur->editSelectedSite();
        QCOMPARE(annonces().derniere(),
                 QStringLiteral("Radio France est un site proposé, il ne peut pas être modifié."));
        QCOMPARE(m_proposes->sites().size(), 3);
        // Exactly the two alerts, one for the deletion and one for the edit.
        QCOMPARE(questions().size(), 2); // no prompt, no confirmation
        // Escape in a table must not close the window.
        QTest::keyClick(proposes(), Qt::Key_Escape);
        QVERIFY(m_controleur->fenetre()->isVisible());
    }

    void sansSiteProposeNiPerso() {
        preparer({}, "[]");
        // An empty source hides the suggested table. This differs from a filter without results,
        // which leaves the table visible.
        QVERIFY(!proposes()->isVisibleTo(m_controleur->fenetre()));
        QCOMPARE(statut(), QStringLiteral("Aucun site. Commande N pour en ajouter un, Commande virgule pour les "
                                          "Options."));
        // With the other table hidden, Tab has nowhere to go and the focus stays where it is.
        QTest::keyClick(perso(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), perso());
        QVERIFY(!m_controleur->siteSelectionne());
        // Return and Delete on an empty table do nothing at all: no alert, no confirmation.
        QTest::keyClick(perso(), Qt::Key_Return);
        QTest::keyClick(perso(), Qt::Key_Delete);
        QVERIFY(questions().isEmpty());

        preparer({{"Seul", "https://seul.fr"}}, "[]");
        // With only own sites, the sentence omits the suggested count and the advice to press Tab,
        // which would lead nowhere.
        QCOMPARE(statut(), "1 site(s) à vous. Liste active : Mes sites." + kFin);
    }

    // A stored address the rule refuses (a file edited by hand) is "Adresse invalide" with the
    // rule's sentence; "Vérifiez votre navigateur" is kept for a browser that fails to start.
    void ouvertureRefusee() {
        // Saved directly through the settings, which don't clean addresses, so the two bad ones
        // reach the window as a hand-edited file would bring them.
        preparer({{"Cassé", "ftp://vieux.fr"}, {"Virgule", "https://www.exemple,fr"}, {"Bon", "https://bon.fr"}}, "[]");
        for (int ligne : {0, 1}) {
            perso()->selectionnerLigne(ligne);
            QTest::keyClick(perso(), Qt::Key_Return);
            QCOMPARE(questions().last().titre, QStringLiteral("Adresse invalide"));
            QCOMPARE(questions().last().texte,
                     QStringLiteral("Saisissez une adresse HTTP ou HTTPS valide, par exemple www.wikipedia.org."));
        }
        QVERIFY(EnvironnementTest::courant().espace().m_adresses.isEmpty());
        // The address is now valid and the opening itself fails, which must give the other alert.
        EnvironnementTest::courant().espace().m_reussite = false;
        perso()->selectionnerLigne(2);
        QTest::keyClick(perso(), Qt::Key_Return);
        QCOMPARE(questions().last().titre, QStringLiteral("Ouverture impossible"));
        QCOMPARE(questions().last().texte, QStringLiteral("Vérifiez votre navigateur par défaut."));
        // The success sentence must not be spoken when the opening failed.
        QVERIFY(!annonces().derniere().startsWith(QStringLiteral("Ouverture de")));
    }

    void fermetureEtRetour() {
        preparerNormal();
        int fermetures = 0;
        // The callback takes the counter by reference; it must run exactly once for one closing.
        m_controleur->surFermeture = [&fermetures] { ++fermetures; };
        perso()->selectionnerLigne(1);
        // Closing hides the window and keeps it alive, which is why the focus and the selected row
        // are found again after afficher().
        m_controleur->fenetre()->close();
        QVERIFY(!m_controleur->fenetre()->isVisible());
        QCOMPARE(fermetures, 1);
        m_controleur->afficher();
        // The offscreen platform does not activate a window shown again: check the window's own focus.
        QVERIFY(m_controleur->fenetre()->isVisible());
        QCOMPARE(m_controleur->fenetre()->focusWidget(), perso());
        QCOMPARE(perso()->ligneSelectionnee(), 1);
    }

    void statutAvantFenetre() {
        m_reglages = std::make_unique<Reglages>();
        // No suggested sites and no window shown yet: the controller has to accept a null source
        // and keep its status text by itself.
        ControleurSites controleur(*m_reglages, nullptr);
        controleur.annoncerStatut(QStringLiteral("Bonjour."));
        QCOMPARE(controleur.texteStatut(), QStringLiteral("Bonjour."));
        QCOMPARE(annonces().derniere(), QStringLiteral("Bonjour."));
        // definirStatut() changes the text without speaking, whereas annoncerStatut() does both;
        // hence a single announcement at the end.
        controleur.definirStatut(QStringLiteral("Silence."));
        QCOMPARE(controleur.texteStatut(), QStringLiteral("Silence."));
        QCOMPARE(annonces().annonces().size(), 1);
        // Reloading the lists must not bring up a window that was never shown.
        controleur.rechargerListes();
        QVERIFY(!controleur.fenetre()->isVisible());
    }

    // Adding and editing refuse, with the right message, what must not be saved.
    void saisie_data() {
        QTest::addColumn<int>("index"); // -1: a new site
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<QString>("titre");
        QTest::addColumn<QString>("message");
        const QString invalide =
            QStringLiteral("Saisissez une adresse HTTP ou HTTPS valide, par exemple www.wikipedia.org.");
        QTest::newRow("nom vide") << -1 << "   "
                                  << ""
                                  << "Nom vide"
                                  << "Donnez un nom au site.";
        QTest::newRow("adresse vide") << -1 << "Nouveau"
                                      << "  "
                                      << "Ajout impossible"
                                      << "L'adresse est vide.";
        QTest::newRow("adresse invalide") << -1 << "Nouveau"
                                          << "ftp://x.fr"
                                          << "Ajout impossible" << invalide;
        QTest::newRow("virgule pour le point") << -1 << "Nouveau"
                                               << "www.exemple,fr"
                                               << "Ajout impossible" << invalide;
        QTest::newRow("déjà à moi") << -1 << "Nouveau"
                                    << " banque.fr "
                                    << "Ajout impossible"
                                    << "Ce site est déjà enregistré.";
        QTest::newRow("déjà proposé") << -1 << "Nouveau"
                                      << "https://meteofrance.com"
                                      << "Ajout impossible"
                                      << "Ce site fait déjà partie des sites proposés.";
        // Index 0 is the school, and the new address belongs to row 2. An edit ignores its own row
        // in the search for duplicates but not the others.
        QTest::newRow("modifié vers un autre") << 0 << "École"
                                               << "https://banque.fr"
                                               << "Modification impossible"
                                               << "Ce site est déjà enregistré.";
        QTest::newRow("modifié vers proposé") << 0 << "École"
                                              << "meteofrance.com"
                                              << "Modification impossible"
                                              << "Ce site fait déjà partie des sites proposés.";
    }
    void saisie() {
        QFETCH(int, index);
        QFETCH(QString, nom);
        QFETCH(QString, adresse);
        QFETCH(QString, titre);
        QFETCH(QString, message);
        preparerNormal();
        // Kept as raw bytes: a refused entry must not even cause the file to be rewritten.
        const QByteArray avant = lireFichier(m_reglages->cheminFichier());
        dialogues().repondre({nom, adresse});
        // A negative index in the table becomes an empty optional, which means a new site.
        m_controleur->saisirSite(index < 0 ? std::nullopt : std::optional<int>(index));
        QCOMPARE(questions().last().genre, QStringLiteral("informer"));
        QCOMPARE(questions().last().titre, titre);
        QCOMPARE(questions().last().texte, message);
        // The name prompt and the alert make two questions; the other rows reach three, with the
        // address prompt in between.
        if (titre == QLatin1String("Nom vide"))
            QCOMPARE(questions().size(), 2); // the address was never asked
        QCOMPARE(m_reglages->config.sites.size(), 3);
        QFile f(m_reglages->cheminFichier());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), avant);
    }

    void ajoutEtModification() {
        preparerNormal();
        perso()->selectionnerLigne(1);
        dialogues().repondre({QStringLiteral("  Journal  "), QStringLiteral("journal.fr")});
        m_controleur->addSite();
        QCOMPARE(questions().at(0).titre, QStringLiteral("Nom du nouveau site"));
        QCOMPARE(questions().at(1).titre, QStringLiteral("Adresse du nouveau site"));
        QCOMPARE(questions().at(1).texte, QStringLiteral("Exemple : www.wikipedia.org"));
        // The name is trimmed and the address completed, so what is stored is the cleaned form. A
        // new site goes to the end of the list.
        QCOMPARE(m_reglages->config.sites.last(), (Site{"Journal", "https://journal.fr"}));
        QCOMPARE(annonces().derniere(), QStringLiteral("Site ajouté : Journal."));
        QCOMPARE(perso()->nombreLignes(), 4);
        // Adding doesn't move the selection. The edit below relies on it: row 1 is still the local
        // radio.
        QCOMPARE(perso()->ligneSelectionnee(), 1);

        // Editing keeps the place and may keep the address.
        dialogues().oublierQuestions();
        // The address is the one the site already has. It must not be reported as a duplicate of
        // itself.
        dialogues().repondre({QStringLiteral("Radio du coin"), QStringLiteral("https://radio-locale.fr")});
        m_controleur->editSelectedSite();
        QCOMPARE(questions().at(0).titre, QStringLiteral("Nom du site"));
        QCOMPARE(m_reglages->config.sites.at(1), (Site{"Radio du coin", "https://radio-locale.fr"}));
        QCOMPARE(lireConfiguration(m_reglages->cheminFichier())->sites.at(1).name, QStringLiteral("Radio du coin"));
        QCOMPARE(annonces().derniere(), QStringLiteral("Site modifié : Radio du coin."));

        // Cancelling either prompt changes nothing.
        dialogues().repondre({QVariant()});
        m_controleur->addSite();
        dialogues().repondre({QStringLiteral("X"), QVariant()});
        m_controleur->addSite();
        QCOMPARE(m_reglages->config.sites.size(), 4);
    }

    void miseAJour() {
        ServeurHttpTest serveur;
        const QString chemin = QStringLiteral("/api/contenu/sites");
        serveur.repondre(chemin, {200, {}, "[{\"name\": \"Seul\", \"url\": \"seul.fr\"}]"});
        preparer({{"A", "https://a.fr"}}, kProposes, serveur.adresse(QString()).toString());

        m_controleur->mettreAJourSitesProposes();
        QCOMPARE(annonces().derniere(), QStringLiteral("Mise à jour en cours…"));
        // The request is asynchronous; QTRY_COMPARE runs the event loop until the dialog that ends
        // the update has been recorded.
        QTRY_COMPARE(questions().size(), 1);
        QCOMPARE(questions().last().titre, QStringLiteral("Sites proposés"));
        QCOMPARE(questions().last().texte, QStringLiteral("Liste mise à jour. 1 site(s) proposé(s)."));
        QCOMPARE(annonces().derniere(), QStringLiteral("Liste mise à jour."));
        QCOMPARE(proposes()->lignes(), QStringList{"Seul — https://seul.fr"});

        // The same answer again: the content is compared with the list held, and the sentence says
        // that nothing changed.
        m_controleur->mettreAJourSitesProposes();
        QTRY_COMPARE(questions().size(), 2);
        QCOMPARE(questions().last().texte, QStringLiteral("La liste était déjà à jour. 1 site(s) proposé(s)."));

        serveur.repondre(chemin, {500, {}, "[]"});
        m_controleur->mettreAJourSitesProposes();
        QTRY_COMPARE(questions().size(), 3);
        QCOMPARE(questions().last().titre, QStringLiteral("Mise à jour impossible"));
        QCOMPARE(questions().last().texte, QStringLiteral("le serveur a répondu 500.\n\nLes 1 site(s) déjà en mémoire "
                                                          "restent disponibles."));
        // The last announcement is still the one made at the start: a failure is told by the
        // dialog alone, and the list already held stays in use.
        QCOMPARE(annonces().derniere(), QStringLiteral("Mise à jour en cours…"));

        // An empty list hides the suggested section.
        serveur.repondre(chemin, {200, {}, "[]"});
        // An empty array is a valid answer, unlike the error above: it replaces the list, and the
        // table disappears.
        m_controleur->mettreAJourSitesProposes();
        QTRY_COMPARE(questions().size(), 4);
        QVERIFY(!proposes()->isVisibleTo(m_controleur->fenetre()));
    }

    void miseAJourNonConfigureeOuInvalide() {
        preparer({}, kProposes);
        m_controleur->mettreAJourSitesProposes();
        QCOMPARE(questions().last().texte,
                 QStringLiteral("Aucune liste proposée n'est configurée dans cette version."));
        // Without a configured server the refusal comes before the "in progress" announcement, so
        // nothing is spoken.
        QVERIFY(annonces().annonces().isEmpty());

        // Plain http to a named host is refused as an invalid address. The alert is there as soon
        // as the call returns, with no wait, and the three suggestions are kept.
        preparer({}, kProposes, QStringLiteral("http://serveur.exemple.fr"));
        m_controleur->mettreAJourSitesProposes();
        QCOMPARE(questions().last().titre, QStringLiteral("Mise à jour impossible"));
        QCOMPARE(questions().last().texte, QStringLiteral("l'adresse configurée est invalide.\n\nLes 3 site(s) déjà en "
                                                          "mémoire restent disponibles."));
    }

    // The launch refresh is silent unless the list changed and the window shows it.
    void rafraichissementAuLancement() {
        ServeurHttpTest serveur;
        ServeurHttpTest::Reponse lente{200, {}, "[{\"url\": \"nouveau.fr\"}]"};
        // The delay leaves time for the second half of the test to destroy the controller while
        // the request is still pending.
        lente.delaiMs = 200;
        serveur.repondre(QStringLiteral("/api/contenu/sites"), lente);
        preparer({}, kProposes, serveur.adresse(QString()).toString());
        // A QPointer becomes null when its object is destroyed. The answer may come after the
        // window is gone, so the callback tests it before each use.
        QPointer<ControleurSites> garde(m_controleur.get());
        bool fini = false;
        // fini is captured by reference, so the test must wait for the callback before it returns.
        m_proposes->rafraichirSitesProposes([garde, &fini](bool change) {
            fini = true;
            if (garde)
                garde->sitesProposesRafraichis(change);
        });
        QTRY_VERIFY(fini);
        QCOMPARE(annonces().derniere(), QStringLiteral("Liste des sites proposés mise à jour."));
        QCOMPARE(proposes()->nombreLignes(), 1);

        // The controller gone before the answer: the answer is used, nothing else happens.
        fini = false;
        serveur.repondre(QStringLiteral("/api/contenu/sites"), lente);
        annonces().vider();
        QPointer<ControleurSites> garde2(m_controleur.get());
        m_proposes->rafraichirSitesProposes([garde2, &fini](bool change) {
            fini = true;
            if (garde2)
                garde2->sitesProposesRafraichis(change);
        });
        // Destroyed before the delayed answer. SitesProposes stays alive and still calls back,
        // which QTRY_VERIFY confirms.
        m_controleur.reset();
        QTRY_VERIFY(fini);
        QVERIFY(annonces().annonces().isEmpty());
        QVERIFY(questions().isEmpty());
    }

    // A replacement given up at the file's password shows the user's own sites again.
    void remplacementAbandonne() {
        preparerNormal();
        const QString importe = EnvironnementTest::courant().racine() + QStringLiteral("/autre.json");
        // The file has a password, so replacing the current settings leads to a prompt for it
        // before the import can finish.
        ecrireFichier(importe, "{\"salt\": \"00\", \"password\": \"11\", \"sites\": [{\"url\": \"autre.fr\"}]}");
        const QStringList avant = perso()->lignes();
        // In turn: the chosen file, the second choice, a yes to the confirmation, then button 2 of
        // the password page with an empty field, which gives the import up.
        dialogues().repondre({importe, 1, true, QVariant::fromValue(ResultatPage{2, {QString()}, {}})});
        m_controleur->importerConfiguration();
        QCOMPARE(questions().last().titre, QStringLiteral("Import annulé"));
        // The rows on screen must match the restored settings; a window still showing the imported
        // list would act on sites that are not there.
        QCOMPARE(perso()->lignes(), avant);
        QCOMPARE(m_reglages->config.sites.size(), 3);
    }

    void options() {
        preparerNormal();
        // Choices count from zero, so 4 is "Rechercher un site", and the text after it answers the
        // search prompt which that entry opens.
        dialogues().repondre({4, QStringLiteral("banque")});
        m_controleur->afficherOptions();
        QCOMPARE(questions().first().titre, QStringLiteral("Options"));
        const QStringList lignes = questions().first().choix;
        // The order is part of the check, since the answer above picks an entry by its position.
        QCOMPARE(lignes.mid(0, 9),
                 (QStringList{"Ajouter un site", "Ajouter un site vocalement", "Modifier le site sélectionné",
                              "Supprimer le site sélectionné", "Rechercher un site", "Afficher tous les sites",
                              "Importer les favoris d’un navigateur", "Mettre à jour les sites proposés",
                              "Tester le micro et la dictée"}));
        QCOMPARE(lignes.last(), QStringLiteral("Réinitialiser les préférences"));
        QCOMPARE(perso()->lignes(), QStringList{"Banque — https://banque.fr"});
    }
};

CORVELUNE_TEST_MAIN(TestNavigateurSites)
#include "tst_navigateursites.moc"
