// Every menu item has its title and key, works from the window in front, obeys its enabling
// rule at the moment of the key press, and routes the radio and podcast commands.
#include "app/Traduction.h"
#include "app/ui/Accueil.h"
#include "app/ui/Application.h"
#include "app/ui/BarreMenus.h"
#include "platform/Dialogues.h"
#include "platform/Dossiers.h"
#include "support/BancApplication.h"
#include "support/EnvironnementTest.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QSettings>

namespace {
// The recorder belongs to the shared test environment, not to a bench, so announcements made while
// a program launches are still in it. Tests that compare the whole list, or expect one text as the
// last, empty it just before pressing keys.
AnnonceurEnregistreur& annonces() {
    return EnvironnementTest::courant().annonces();
}

// A null window gives false without waiting. Otherwise the call waits up to 3000 ms for the window
// system to activate the window, because keys sent earlier could meet a menu state computed for
// another window in front.
bool active(QWidget* fenetre) {
    return fenetre && QTest::qWaitForWindowActive(fenetre, 3000);
}

// A window of some other part, with a widget that offers the edit operations.
class CibleEdition : public QWidget {
    Q_OBJECT
public:
    // QWidget's default policy takes no focus by click or Tab; StrongFocus accepts both. The
    // widget has to hold the focus in the "edition" scenario, because presser() sends its keys to
    // the focus widget.
    explicit CibleEdition(QStringList& journal) : m_journal(journal) {
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(QStringLiteral("Cible"));
    }
public slots:
    // These five names are those of the Édition items and of QLineEdit's own slots. Being slots,
    // they can be invoked by name through the meta-object. Each one writes "edition." plus its
    // name, the exact string expected by the rows of effets_data().
    void undo() { m_journal << QStringLiteral("edition.undo"); }
    void cut() { m_journal << QStringLiteral("edition.cut"); }
    void copy() { m_journal << QStringLiteral("edition.copy"); }
    void paste() { m_journal << QStringLiteral("edition.paste"); }
    void selectAll() { m_journal << QStringLiteral("edition.selectAll"); }

private:
    // A reference, so that entries land in the very list the tests read. The list must therefore
    // outlive this widget, which is why cleanup() destroys the edit window before the bench.
    QStringList& m_journal;
};

// A text field of a platform whose bindings claim Ctrl+letter keys (Ctrl+U erases the line there).
class ChampGourmand : public QObject {
protected:
    // Qt sends ShortcutOverride to the focus widget before it looks for a matching shortcut.
    // Accepting it claims the key as ordinary input, and returning true keeps the event from the
    // field itself. Only the Ctrl bit is tested, so Ctrl+Shift combinations are claimed too. The
    // type is checked first because the cast to QKeyEvent is valid only for key events.
    bool eventFilter(QObject* objet, QEvent* evenement) override {
        if (evenement->type() == QEvent::ShortcutOverride &&
            (static_cast<QKeyEvent*>(evenement)->modifiers() & Qt::ControlModifier)) {
            evenement->accept();
            return true;
        }
        return QObject::eventFilter(objet, evenement);
    }
};

// The values are the positions that choisirOutil() expects, and the names are those that the
// bench's fenetre() takes. "accueil" and "edition" are left out on purpose, since preparer() uses
// membership in this table to recognise a tool. Positions are not the digits of the menu keys:
// radio is 4 here but opens with Ctrl+6.
const QHash<QString, int> kIndexOutils{{"navigateur", 0},       {"calculatrice", 1}, {"telechargeur", 2},
                                       {"programmeTV", 3},      {"radio", 4},        {"podcasts", 5},
                                       {"lecteurDocuments", 6}, {"carnet", 7},       {"chat", 8}};
} // namespace

// Qt Test runs each private slot as a test, once for each row of the slot with the same name plus
// "_data", and wraps every row in init() and cleanup(). Nothing may therefore be carried from one
// row to the next. Tests either use the bench held in m_banc or build their own on the stack.
class TestMenus : public QObject {
    Q_OBJECT

    std::unique_ptr<BancApplication> m_banc;
    // Declared after m_banc so that it is destroyed before it: the CibleEdition inside writes to
    // the journal of that bench.
    std::unique_ptr<QWidget> m_fenetreEdition;

    // A launched program with `devant` the active window ("accueil", a tool, or "edition").
    QWidget* preparer(const QString& devant, bool contacts = true) {
        // cleanup() has already emptied m_banc, so two benches held by this class do not overlap.
        // The home window is the default target; "accueil" matches neither branch below and simply
        // keeps it.
        m_banc = std::make_unique<BancApplication>(contacts);
        m_banc->lancer();
        QWidget* fenetre = m_banc->app.accueil()->fenetre();
        if (devant == QLatin1String("edition")) {
            // The edit window is not one of the program's own windows, so the edit commands have
            // to find their target through the focus and not through a known tool.
            m_fenetreEdition = std::make_unique<QWidget>();
            auto* pile = new QVBoxLayout(m_fenetreEdition.get());
            auto* cible = new CibleEdition(m_banc->journal);
            // Adding the widget to the layout makes the window its parent, so m_fenetreEdition
            // owns it and no separate deletion is needed.
            pile->addWidget(cible);
            m_fenetreEdition->show();
            // The home window was shown first by the launch, so the new window has to ask for
            // activation; active() below then waits until it is granted.
            m_fenetreEdition->activateWindow();
            cible->setFocus();
            fenetre = m_fenetreEdition.get();
        } else if (kIndexOutils.contains(devant)) {
            m_banc->app.choisirOutil(kIndexOutils.value(devant));
            fenetre = m_banc->fenetre(devant);
        }
        // A null result makes the caller's QVERIFY fail at once, before any key goes to the wrong
        // window.
        if (!active(fenetre))
            return nullptr;
        // Cleared only once the window is active, so that whatever launching and opening the tool
        // wrote is gone. options() depends on this, since it compares the whole journal with a
        // single entry.
        m_banc->journal.clear();
        annonces().vider();
        return fenetre;
    }

    // A launched program with every tool's window already made, so only the rules decide.
    void lancerAvecTousLesOutils() {
        // Unlike preparer(), this leaves the journal and the announcements as they are; a test
        // that reads them must clear them itself.
        m_banc = std::make_unique<BancApplication>(true);
        m_banc->lancer();
        // A QHash is walked in no defined order, so which tool ends in front is not known. Callers
        // have to follow with mettreDevant() before they rely on the active window.
        for (int index : kIndexOutils)
            m_banc->app.choisirOutil(index);
    }

    // Brings the home window or a tool to the front; its window once active, else nullptr.
    QWidget* mettreDevant(const QString& devant) {
        // Needs a bench that is already launched, and leaves the journal uncleared.
        QWidget* fenetre = nullptr;
        if (devant == QLatin1String("accueil")) {
            m_banc->app.ouvrirAccueil();
            fenetre = m_banc->app.accueil()->fenetre();
        } else {
            // Pass only "accueil" or a name from kIndexOutils: value() returns 0 for an unknown
            // name, which is the position of navigateur, so a typing mistake would open the wrong
            // tool.
            m_banc->app.choisirOutil(kIndexOutils.value(devant));
            fenetre = m_banc->fenetre(devant);
        }
        return active(fenetre) ? fenetre : nullptr;
    }

    // Plays key combinations separated by spaces, one after another: "Ctrl+P Ctrl+P" gives two
    // presses. An empty string presses nothing.
    static void presser(QWidget* fenetre, const QString& touches) {
        for (const QString& touche : touches.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // The focus is read again for each combination, because the command run by the
            // previous one may have moved it. The window itself receives the key when no widget
            // has the focus.
            QWidget* cible = QApplication::focusWidget() ? QApplication::focusWidget() : fenetre;
            QTest::keySequence(cible, QKeySequence::fromString(touche));
        }
    }

private slots:
    // The language is stored before any test launches a program, because the expected titles,
    // questions and announcements are all written in French.
    void init() {
        EnvironnementTest::courant().reinitialiser();
        installerTraductions({});
        auto reglages = Dossiers::reglages();
        reglages->setValue(QStringLiteral("corvelune.langue"), QStringLiteral("fr"));
    }
    // Runs after failed rows too. The edit window goes first, since its widget still refers to the
    // bench's journal; resetting a pointer that is already null does nothing.
    void cleanup() {
        m_fenetreEdition.reset();
        m_banc.reset();
    }

    // Titles, keys and menus, item by item.
    void elements_data() {
        // "menu" is the position in the menu bar, in the order checked by nombreEtOrdre(): 0 is
        // corvelune, 4 is Télé, 8 is Fenêtre. An empty "touche" means that the item must have no
        // shortcut.
        QTest::addColumn<QString>("nom");
        QTest::addColumn<int>("menu");
        QTest::addColumn<QString>("titre");
        QTest::addColumn<QString>("touche");
        // The item's internal name also serves as the row name, so a failure points straight to
        // the item. Titles hold accents and typographic signs, hence the explicit conversion from
        // UTF-8.
        const auto ligne = [](const char* nom, int menu, const char* titre, const char* touche) {
            QTest::newRow(nom) << QString::fromUtf8(nom) << menu << QString::fromUtf8(titre)
                               << QString::fromUtf8(touche);
        };
        ligne("showAbout", 0, "À propos de corvelune", "");
        ligne("rechercherMisesAJour", 0, "Rechercher les mises à jour…", "");
        ligne("showOptions", 0, "Options…", "Ctrl+,");
        ligne("reinitialiserPreferences", 0, "Réinitialiser les préférences…", "");
        ligne("changerLangue", 0, "Langue — Language…", "");
        ligne("hide", 0, "Masquer corvelune", "Ctrl+H");
        ligne("terminate", 0, "Quitter corvelune", "Ctrl+Q");
        // Ctrl+5 goes to the list of functions, which shifts the tools after it. Positions 0 to 3
        // of kIndexOutils use Ctrl+1 to Ctrl+4, positions 4 to 7 use Ctrl+6 to Ctrl+9, and chat,
        // at 8, has Ctrl+Shift+T.
        ligne("ouvrirAccueil", 1, "Accueil", "Ctrl+0");
        ligne("ouvrirNavigateur", 1, "Navigateur de sites", "Ctrl+1");
        ligne("ouvrirCalculatrice", 1, "Calculatrice", "Ctrl+2");
        ligne("ouvrirTelechargeur", 1, "Téléchargeur de vidéos", "Ctrl+3");
        ligne("ouvrirProgrammeTV", 1, "Programme TV", "Ctrl+4");
        ligne("ouvrirRadio", 1, "Radio", "Ctrl+6");
        ligne("ouvrirPodcasts", 1, "Podcasts", "Ctrl+7");
        ligne("ouvrirLecteurDocuments", 1, "Lecteur de documents", "Ctrl+8");
        ligne("ouvrirContacts", 1, "Contacts", "Ctrl+9");
        ligne("ouvrirChat", 1, "Chat", "Ctrl+Shift+T");
        ligne("ouvrirGuide", 1, "Liste des fonctions", "Ctrl+5");
        ligne("openSelectedSite", 2, "Ouvrir le site", "Ctrl+O");
        ligne("addSite", 2, "Ajouter un site…", "Ctrl+N");
        ligne("addSiteByVoice", 2, "Ajouter un site vocalement…", "Ctrl+Shift+N");
        ligne("editSelectedSite", 2, "Modifier le site…", "Ctrl+E");
        ligne("deleteSelectedSite", 2, "Supprimer le site", "Ctrl+Backspace");
        ligne("basculerListe", 2, "Changer de liste (touche Tabulation)", "");
        ligne("searchSites", 2, "Rechercher un site…", "Ctrl+F");
        ligne("clearSearch", 2, "Afficher tous les sites", "Ctrl+Shift+F");
        ligne("importBookmarks", 2, "Importer des favoris…", "Ctrl+I");
        ligne("calcChangerMode", 3, "Changer de mode (classique ou scientifique)", "Ctrl+T");
        ligne("calcChangerAngle", 3, "Angles en degrés ou en radians", "Ctrl+D");
        ligne("calcCopier", 3, "Copier le dernier résultat", "Ctrl+Shift+C");
        ligne("calcFonctions", 3, "Liste des signes et des fonctions", "Ctrl+L");
        ligne("calcEnregistres", 3, "Calculs enregistrés…", "Ctrl+R");
        ligne("calcVider", 3, "Vider la calculatrice (touche Échap)", "");
        ligne("calcDossier", 3, "Ouvrir le dossier des calculs", "");
        ligne("teleJourSuivant", 4, "Jour suivant", "Ctrl+J");
        ligne("teleJourPrecedent", 4, "Jour précédent", "Ctrl+Shift+J");
        ligne("teleMettreAJour", 4, "Mettre à jour le programme", "Ctrl+U");
        ligne("radioArreter", 5, "Arrêter la radio ou le podcast", "Ctrl+P");
        ligne("radioPause", 5, "Pause ou reprise", "Ctrl+Shift+P");
        ligne("radioPlusFort", 5, "Monter le volume", "");
        ligne("radioMoinsFort", 5, "Baisser le volume", "");
        ligne("radioFavori", 5, "Favoris radio, ou suivre un podcast", "Ctrl+B");
        ligne("reglerReveil", 5, "Réveil…", "");
        ligne("miseEnVeille", 5, "Mise en veille…", "");
        ligne("podcastAvancer", 6, "Avancer de 30 secondes", "");
        ligne("podcastReculer", 6, "Reculer de 15 secondes", "");
        ligne("podcastOuEnEst", 6, "Où en est l’écoute", "");
        ligne("podcastVitesse", 6, "Vitesse de lecture…", "");
        ligne("undo", 7, "Annuler", "Ctrl+Z");
        ligne("cut", 7, "Couper", "Ctrl+X");
        ligne("copy", 7, "Copier", "Ctrl+C");
        ligne("paste", 7, "Coller", "Ctrl+V");
        ligne("selectAll", 7, "Tout sélectionner", "Ctrl+A");
        ligne("performMiniaturize", 8, "Réduire", "Ctrl+M");
        ligne("performZoom", 8, "Zoom", "");
        ligne("basculerPleinEcran", 8, "Plein écran", "F11");
    }
    void elements() {
        QFETCH(QString, nom);
        QFETCH(int, menu);
        QFETCH(QString, titre);
        QFETCH(QString, touche);
        // The bench is built with contacts because "ouvrirContacts" exists only then. As a local
        // object it is destroyed even when a check returns early.
        BancApplication banc(true);
        banc.lancer();
        BarreMenus* menus = banc.app.menus();
        QAction* action = menus->action(nom);
        QVERIFY(action);
        QCOMPARE(action->text(), titre);
        // Comparing key sequences rather than texts also covers items without a key: an empty
        // string parses to an empty sequence, which equals the shortcut of an action that has
        // none.
        QCOMPARE(action->shortcut(), QKeySequence::fromString(touche));
        QVERIFY(menus->actionsDuMenu(menu).contains(action));
    }

    void nombreEtOrdre() {
        BancApplication banc(true);
        banc.lancer();
        // 56 is the number of rows in elements_data(), and effets_data() has as many. Adding an
        // item means changing this figure and adding a row to both tables.
        QCOMPARE(banc.app.menus()->actions().size(), 56);
        QCOMPARE(banc.app.menus()->titresMenus(), QStringList({"corvelune", "Outils", "Sites", "Calculatrice", "Télé",
                                                               "Radio", "Podcasts", "Édition", "Fenêtre"}));
        // The first bench is still alive here with its own home window, so the test waits for the
        // second one's window to be active before pressing a key.
        BancApplication sansContacts(false);
        sansContacts.lancer();
        QVERIFY(!sansContacts.app.menus()->action(QStringLiteral("ouvrirContacts")));
        // Without the tool, Ctrl+9 does nothing, and the opener neither.
        QWidget* accueil = sansContacts.app.accueil()->fenetre();
        QVERIFY(active(accueil));
        sansContacts.journal.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_9, Qt::ControlModifier);
        // Called directly as well, because a missing item only proves that the menu offers no way
        // in; the opener itself must also do nothing.
        sansContacts.app.ouvrirContacts();
        QVERIFY(accueil->isVisible());
        QCOMPARE(sansContacts.journal, QStringList());
        // value() gives 0 for a name never recorded, so this holds only if the tool was not even
        // built behind the scenes.
        QCOMPARE(sansContacts.creations.value(QStringLiteral("carnet")), 0);
    }

    // The full-screen mode may bring its own item: the window menu carries it and its key works.
    void pleinEcranFourni() {
        BancApplication banc;
        QAction propre(QStringLiteral("Plein écran"));
        propre.setShortcut(QKeySequence(Qt::Key_F11));
        // Checkable so that a trigger leaves a trace: one press of F11 turns the unchecked action
        // into a checked one, which is tested below.
        propre.setCheckable(true);
        // Handed over before the launch. The menu must then hold this very object and not a copy
        // of its title and key, which is why the pointers are compared.
        banc.app.actionPleinEcran = [&] { return &propre; };
        banc.lancer();
        QCOMPARE(banc.app.menus()->action(QStringLiteral("basculerPleinEcran")), &propre);
        QVERIFY(banc.app.menus()->actionsDuMenu(8).contains(&propre));
        QVERIFY(active(banc.app.accueil()->fenetre()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F11);
        QVERIFY(propre.isChecked());
        // "pleinEcran" is what the ordinary item writes, as the last row of effets_data() shows.
        // Its absence means that F11 ran the supplied action alone.
        QVERIFY(!banc.journal.contains(QStringLiteral("pleinEcran")));
    }

    // Every item does its work from the window where it is meant to be used: by its key when
    // it has one, else chosen in the menu.
    void effets_data() {
        // "attendu" takes several forms, told apart in effets(): "réduite" or "agrandie" for a
        // window state, "annonce:" for the last announcement, "question:" for the title of the
        // last dialog, and otherwise an entry of the journal.
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("devant");
        QTest::addColumn<bool>("episode");
        QTest::addColumn<QString>("attendu");
        // "episode" comes last here so that it can be left out, although its column is the third;
        // the body puts the values back in column order.
        const auto ligne = [](const char* nom, const char* devant, const char* attendu, bool episode = false) {
            QTest::newRow(nom) << QString::fromUtf8(nom) << QString::fromUtf8(devant) << episode
                               << QString::fromUtf8(attendu);
        };
        ligne("showAbout", "accueil", "aPropos");
        ligne("rechercherMisesAJour", "radio", "miseAJour.rechercher");
        ligne("showOptions", "accueil", "optionsGenerales");
        ligne("reinitialiserPreferences", "accueil", "reinitialiserPreferences");
        ligne("changerLangue", "accueil", "question:Langue de corvelune");
        ligne("hide", "calculatrice", "réduite");
        ligne("terminate", "radio", "terminer");
        // Commands that work everywhere are tried from a window other than their target, here the
        // calculator. The rows for sites, calculator and TV start from their own tool, because
        // those items are disabled elsewhere.
        ligne("ouvrirAccueil", "calculatrice", "annonce:Accueil de corvelune. Navigateur de sites");
        ligne("ouvrirNavigateur", "accueil", "navigateur.afficher");
        ligne("ouvrirCalculatrice", "radio", "calculatrice.afficher");
        ligne("ouvrirTelechargeur", "accueil", "telechargeur.afficher");
        ligne("ouvrirProgrammeTV", "chat", "programmeTV.afficher");
        ligne("ouvrirRadio", "accueil", "radio.afficher");
        ligne("ouvrirPodcasts", "lecteurDocuments", "podcasts.afficher");
        ligne("ouvrirLecteurDocuments", "accueil", "lecteurDocuments.afficher");
        ligne("ouvrirContacts", "accueil", "carnet.afficher");
        ligne("ouvrirChat", "telechargeur", "chat.afficher");
        ligne("ouvrirGuide", "calculatrice", "guide");
        ligne("openSelectedSite", "navigateur", "navigateur.openSelectedSite");
        ligne("addSite", "navigateur", "navigateur.addSite");
        ligne("addSiteByVoice", "navigateur", "navigateur.addSiteByVoice");
        ligne("editSelectedSite", "navigateur", "navigateur.editSelectedSite");
        ligne("deleteSelectedSite", "navigateur", "navigateur.deleteSelectedSite");
        ligne("basculerListe", "navigateur", "navigateur.basculerListe");
        ligne("searchSites", "navigateur", "navigateur.searchSites");
        ligne("clearSearch", "navigateur", "navigateur.clearSearch");
        ligne("importBookmarks", "navigateur", "navigateur.importBookmarks");
        ligne("calcChangerMode", "calculatrice", "calculatrice.changerMode");
        ligne("calcChangerAngle", "calculatrice", "calculatrice.changerAngle");
        ligne("calcCopier", "calculatrice", "calculatrice.copierResultat");
        ligne("calcFonctions", "calculatrice", "calculatrice.afficherSignes");
        ligne("calcEnregistres", "calculatrice", "calculatrice.ouvrirCalculsEnregistres");
        ligne("calcVider", "calculatrice", "calculatrice.vider");
        ligne("calcDossier", "calculatrice", "calculatrice.ouvrirDossier");
        ligne("teleJourSuivant", "programmeTV", "programmeTV.jourSuivant");
        ligne("teleJourPrecedent", "programmeTV", "programmeTV.jourPrecedent");
        ligne("teleMettreAJour", "programmeTV", "programmeTV.mettreAJour");
        ligne("radioArreter", "calculatrice", "lecteurRadio.arreter");
        ligne("radioPause", "chat", "lecteurRadio.basculerPause");
        // The volume goes to lecteurPodcast even with no episode loaded, in steps of 0.1 up or
        // down.
        ligne("radioPlusFort", "accueil", "lecteurPodcast.ajusterVolume 0.1");
        ligne("radioMoinsFort", "accueil", "lecteurPodcast.ajusterVolume -0.1");
        ligne("radioFavori", "podcasts", "podcasts.basculerSuivi");
        ligne("reglerReveil", "accueil", "reveil.menuReveil");
        ligne("miseEnVeille", "accueil", "veille.menuVeille");
        // An episode is loaded for this row and the next because both seek commands are disabled
        // without one, as regles_data() checks. Neither needs the podcasts window in front.
        ligne("podcastAvancer", "calculatrice", "lecteurPodcast.deplacerLecture 30", true);
        ligne("podcastReculer", "accueil", "lecteurPodcast.deplacerLecture -15", true);
        ligne("podcastOuEnEst", "accueil", "annonce:Épisode 3, 2 minutes sur 40.", true);
        ligne("podcastVitesse", "accueil", "podcasts.menuVitesse");
        ligne("undo", "edition", "edition.undo");
        ligne("cut", "edition", "edition.cut");
        ligne("copy", "edition", "edition.copy");
        ligne("paste", "edition", "edition.paste");
        ligne("selectAll", "edition", "edition.selectAll");
        ligne("performMiniaturize", "radio", "réduite");
        ligne("performZoom", "radio", "agrandie");
        ligne("basculerPleinEcran", "accueil", "pleinEcran");
    }
    void effets() {
        QFETCH(QString, nom);
        QFETCH(QString, devant);
        QFETCH(bool, episode);
        QFETCH(QString, attendu);
        QWidget* fenetre = preparer(devant);
        QVERIFY(fenetre);
        // Set after preparer(), which creates the bench, and before the command, so that the
        // refresh of the items sees the episode.
        if (episode)
            m_banc->lecteurPodcastCree().episode = true;
        QAction* action = m_banc->app.menus()->action(nom);
        QVERIFY(action);
        if (action->shortcut().isEmpty()) {
            // Chosen in the menu: opening it brings the items up to date first.
            m_banc->app.menus()->actualiser();
            action->trigger();
        } else
            presser(fenetre, action->shortcut().toString());

        // The prefixes are cut by length, 8 characters for "annonce:" and 9 for "question:". The
        // journal is only searched for the entry, not compared whole, since opening a tool may
        // write other lines; on failure the message shows the full journal.
        if (attendu == QStringLiteral("réduite"))
            QVERIFY(fenetre->isMinimized());
        else if (attendu == QLatin1String("agrandie"))
            QVERIFY(fenetre->isMaximized());
        else if (attendu.startsWith(QLatin1String("annonce:")))
            QCOMPARE(annonces().derniere(), attendu.mid(8));
        else if (attendu.startsWith(QLatin1String("question:")))
            QCOMPARE(Dialogues::courant().questions().last().titre, attendu.mid(9));
        else
            QVERIFY2(m_banc->journal.contains(attendu), qPrintable(m_banc->journal.join(QLatin1String(" | "))));
    }

    // A tool item is disabled away from its window, so the same key reaches the window in front;
    // in its own window it acts and the window never sees the key.
    void touchesPartagees_data() {
        // "commande" has three special values. Empty means that the window in front receives the
        // key and no command runs, "champ" that no command runs while a field has the focus, and
        // "favori" that an announcement is expected. Any other text is the one journal entry
        // allowed.
        QTest::addColumn<QString>("devant");
        QTest::addColumn<bool>("dansChamp");
        QTest::addColumn<QString>("touche");
        QTest::addColumn<QString>("commande");
        // In the four rows with an empty command, the key belongs to an item of another tool.
        // Ctrl+D, for example, changes the calculator's angle unit, but here the TV window is in
        // front.
        QTest::newRow("Ctrl+D dans la télé") << "programmeTV" << false << "Ctrl+D"
                                             << "";
        QTest::newRow("Ctrl+L dans le lecteur") << "lecteurDocuments" << false << "Ctrl+L"
                                                << "";
        QTest::newRow("Ctrl+J dans la calculatrice") << "calculatrice" << false << "Ctrl+J"
                                                     << "";
        QTest::newRow("Ctrl+O hors du navigateur") << "radio" << false << "Ctrl+O"
                                                   << "";
        QTest::newRow("Ctrl+D dans la calculatrice") << "calculatrice" << false << "Ctrl+D"
                                                     << "calculatrice.changerAngle";
        QTest::newRow("Ctrl+L dans la calculatrice") << "calculatrice" << false << "Ctrl+L"
                                                     << "calculatrice.afficherSignes";
        // Text fields keep no menu key for themselves.
        QTest::newRow("Ctrl+U dans un champ de la télé") << "programmeTV" << true << "Ctrl+U"
                                                         << "programmeTV.mettreAJour";
        // Ctrl+B is enabled in every tool, and with no station chosen its only result is a spoken
        // hint, hence the special value.
        QTest::newRow("Ctrl+B dans un champ") << "lecteurDocuments" << true << "Ctrl+B"
                                              << "favori";
        // A text field commonly uses Ctrl+Backspace to erase a word, so this row also proves that
        // "abc" survives while the site command runs.
        QTest::newRow("Ctrl+Backspace dans un champ du navigateur") << "navigateur" << true << "Ctrl+Backspace"
                                                                    << "navigateur.deleteSelectedSite";
        // A disabled item leaves the key to the field.
        QTest::newRow("Ctrl+J dans un champ de la calculatrice") << "calculatrice" << true << "Ctrl+J"
                                                                 << "champ";
        QTest::newRow("Ctrl+D dans un champ de la calculatrice") << "calculatrice" << true << "Ctrl+D"
                                                                 << "calculatrice.changerAngle";
    }
    void touchesPartagees() {
        QFETCH(QString, devant);
        QFETCH(bool, dansChamp);
        QFETCH(QString, touche);
        QFETCH(QString, commande);
        lancerAvecTousLesOutils();
        // The cast requires a tool window of the bench, so "accueil" must not be used in these
        // rows. A null result stays null through the cast and is caught on the next line.
        auto* fenetre = static_cast<FenetreFactice*>(mettreDevant(devant));
        QVERIFY(fenetre);
        ChampGourmand gourmand;
        if (dansChamp) {
            // The filter claims every Ctrl key for the field. Rows that expect a command therefore
            // show that an enabled item wins even over a field that claims its key.
            fenetre->champ->installEventFilter(&gourmand);
            fenetre->champ->setFocus();
            fenetre->champ->setText(QStringLiteral("abc"));
        }
        m_banc->journal.clear();
        annonces().vider();
        presser(fenetre, touche);
        if (commande == QLatin1String("champ")) {
            QCOMPARE(m_banc->journal, QStringList());
        } else if (commande.isEmpty()) {
            // Exactly one entry: the window must receive the key once, not twice and not in
            // another form.
            QCOMPARE(fenetre->touchesRecues, QStringList{touche});
            QCOMPARE(m_banc->journal, QStringList());
        } else if (commande == QLatin1String("favori")) {
            QCOMPARE(annonces().derniere(), QStringLiteral("Choisissez d’abord une radio dans une liste de la Radio."));
        } else {
            // The whole journal is compared, so a command that ran twice or brought a second one
            // along would fail.
            QCOMPARE(m_banc->journal, QStringList{commande});
            QVERIFY(fenetre->touchesRecues.isEmpty());
        }
        // Whoever took the key, it must neither have erased nor typed anything in the field.
        if (dansChamp)
            QCOMPARE(fenetre->champ->text(), QStringLiteral("abc"));
        // Does nothing when no filter was installed. If a check returns earlier, the destructor of
        // the filter object detaches it.
        fenetre->champ->removeEventFilter(&gourmand);
    }

    // The rules, read at the moment they are asked.
    void regles_data() {
        // "actives" and "inactives" need not cover all the items; a name found in neither list is
        // not checked in that row.
        QTest::addColumn<QString>("devant");
        QTest::addColumn<bool>("episode");
        QTest::addColumn<bool>("selection");
        QTest::addColumn<bool>("filtre");
        QTest::addColumn<QStringList>("actives");
        QTest::addColumn<QStringList>("inactives");
        const QStringList sites{"addSite", "addSiteByVoice", "searchSites", "importBookmarks", "basculerListe"};
        const QStringList calc{"calcChangerMode", "calcChangerAngle", "calcCopier", "calcFonctions",
                               "calcEnregistres", "calcVider",        "calcDossier"};
        const QStringList tele{"teleJourSuivant", "teleJourPrecedent", "teleMettreAJour"};
        const QStringList seek{"podcastAvancer", "podcastReculer"};
        const QStringList toujours{"podcastOuEnEst", "podcastVitesse", "radioArreter", "ouvrirAccueil",
                                   "copy",           "showOptions",    "terminate",    "basculerPleinEcran"};
        // These need both the browser in front and a selected site, while clearSearch needs the
        // browser and a filter.
        const QStringList choisi{"openSelectedSite", "editSelectedSite", "deleteSelectedSite"};
        // Selection and filter are both set here, to show that they are not enough: away from the
        // browser its items stay off.
        QTest::newRow("accueil") << "accueil" << false << true << true << toujours
                                 << sites + calc + tele + seek + choisi + QStringList{"clearSearch"};
        // Even with the podcasts window in front, seeking is off until an episode is loaded. The
        // next row loads one and finds seeking enabled from the home window, so the episode
        // decides and not the window.
        QTest::newRow("podcasts sans épisode") << "podcasts" << false << true << true << toujours << seek;
        QTest::newRow("épisode chargé") << "accueil" << true << true << true << seek << calc;
        QTest::newRow("calculatrice") << "calculatrice" << false << true << true << calc << tele + sites;
        QTest::newRow("télé") << "programmeTV" << false << true << true << tele << calc;
        QTest::newRow("navigateur") << "navigateur" << false << true << true
                                    << sites + choisi + QStringList{"clearSearch"} << calc + tele;
        QTest::newRow("navigateur sans choix ni filtre")
            << "navigateur" << false << false << false << sites << choisi + QStringList{"clearSearch"};
    }
    void regles() {
        QFETCH(QString, devant);
        QFETCH(bool, episode);
        QFETCH(bool, selection);
        QFETCH(bool, filtre);
        QFETCH(QStringList, actives);
        QFETCH(QStringList, inactives);
        lancerAvecTousLesOutils();
        // The states are changed directly on the bench's browser, which exists because every tool
        // was opened beforehand. They must be set before the key press below, which refreshes the
        // items.
        m_banc->navigateur->selection = selection;
        m_banc->navigateur->filtre = filtre;
        if (episode)
            m_banc->lecteurPodcastCree().episode = true;
        QVERIFY(mettreDevant(devant));
        // A key press (here one no item uses) brings every item up to date.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        for (const QString& nom : actives)
            QVERIFY2(m_banc->app.menus()->action(nom)->isEnabled(), qPrintable(nom));
        for (const QString& nom : inactives)
            QVERIFY2(!m_banc->app.menus()->action(nom)->isEnabled(), qPrintable(nom));
    }

    // Under a modal window only what acts in place stays: every command that would show another
    // tool or window, keyed or not, is off until it closes.
    void reglesSousUneFenetreModale() {
        lancerAvecTousLesOutils();
        QVERIFY(mettreDevant("accueil"));
        QDialog modal;
        // Set before show(), because Qt does not apply a change of modality to a window that is
        // already visible.
        modal.setWindowModality(Qt::ApplicationModal);
        auto* pile = new QVBoxLayout(&modal);
        // Gives the dialog a field that can take the focus and offers the edit operations, so that
        // copy and paste have a place to act.
        pile->addWidget(new QLineEdit);
        modal.show();
        QVERIFY(active(&modal));
        const QStringList actives{"terminate",  "copy",          "paste",          "radioArreter",
                                  "radioPause", "radioPlusFort", "podcastAvancer", "basculerPleinEcran"};
        const QStringList inactives{"ouvrirAccueil",
                                    "ouvrirNavigateur",
                                    "ouvrirCalculatrice",
                                    "ouvrirTelechargeur",
                                    "ouvrirProgrammeTV",
                                    "ouvrirRadio",
                                    "ouvrirPodcasts",
                                    "ouvrirLecteurDocuments",
                                    "ouvrirContacts",
                                    "ouvrirChat",
                                    "ouvrirGuide",
                                    "showOptions",
                                    "showAbout",
                                    "rechercherMisesAJour",
                                    "reinitialiserPreferences",
                                    "changerLangue",
                                    "radioFavori",
                                    "reglerReveil",
                                    "miseEnVeille",
                                    "podcastVitesse",
                                    "podcastOuEnEst"};
        // Without an episode podcastAvancer would be off for its own reason, and the check that it
        // stays enabled under the dialog would fail.
        m_banc->lecteurPodcastCree().episode = true;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        for (const QString& nom : actives)
            QVERIFY2(m_banc->app.menus()->action(nom)->isEnabled(), qPrintable(nom));
        for (const QString& nom : inactives)
            QVERIFY2(!m_banc->app.menus()->action(nom)->isEnabled(), qPrintable(nom));
        // The same items must come back once the dialog is gone. This proves that the dialog alone
        // had disabled them, not some other rule that applies at the home window.
        modal.hide();
        QVERIFY(mettreDevant("accueil"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        for (const QString& nom : inactives)
            QVERIFY2(m_banc->app.menus()->action(nom)->isEnabled(), qPrintable(nom));
    }

    // Ctrl-, opens the options of the tool in front, the general list elsewhere.
    void options_data() {
        // Seven tools have options of their own. Chat and contacts fall back to the general list,
        // as the home window does.
        QTest::addColumn<QString>("devant");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("calculatrice") << "calculatrice"
                                      << "calculatrice.options";
        QTest::newRow("téléchargeur") << "telechargeur"
                                      << "telechargeur.options";
        QTest::newRow("télé") << "programmeTV"
                              << "programmeTV.options";
        QTest::newRow("radio") << "radio"
                               << "radio.options";
        QTest::newRow("podcasts") << "podcasts"
                                  << "podcasts.options";
        QTest::newRow("documents") << "lecteurDocuments"
                                   << "lecteurDocuments.options";
        QTest::newRow("navigateur") << "navigateur"
                                    << "navigateur.options";
        QTest::newRow("chat") << "chat"
                              << "optionsGenerales";
        QTest::newRow("contacts") << "carnet"
                                  << "optionsGenerales";
        QTest::newRow("accueil") << "accueil"
                                 << "optionsGenerales";
    }
    void options() {
        QFETCH(QString, devant);
        QFETCH(QString, attendu);
        QWidget* fenetre = preparer(devant);
        QVERIFY(fenetre);
        presser(fenetre, QStringLiteral("Ctrl+,"));
        // Equality with a single entry also rules out the general list opening on top of the
        // tool's options.
        QCOMPARE(m_banc->journal, QStringList{attendu});
    }

    // Stop, pause and favourite go to the alarm, the episode or the radio depending on what is
    // going on.
    void routageRadio_data() {
        // "station" left empty means that no station is set, and "radioOuverte" tells whether the
        // radio tool was opened before the keys. "touches" may hold several presses, so a row can
        // check how the first changes the route of the second.
        QTest::addColumn<QString>("devant");
        QTest::addColumn<bool>("sonne");
        QTest::addColumn<bool>("episode");
        QTest::addColumn<QString>("station");
        QTest::addColumn<bool>("radioOuverte");
        QTest::addColumn<QString>("touches");
        QTest::addColumn<QStringList>("journal");
        QTest::addColumn<QStringList>("annoncesAttendues");
        // Ctrl+P stops one thing at a time, in the order alarm, episode, radio. The first press
        // silences the alarm and leaves the episode alone; the second then reaches the episode.
        QTest::newRow("sonnerie d'abord")
            << "accueil" << true << true << "" << false << "Ctrl+P Ctrl+P"
            << QStringList{"reveil.arreterSonnerie", "lecteurPodcast.arreterPodcast"} << QStringList{};
        QTest::newRow("sonnerie sans rien d'autre")
            << "calculatrice" << true << false << "FIP" << false << "Ctrl+P Ctrl+P"
            << QStringList{"reveil.arreterSonnerie", "lecteurRadio.arreter"} << QStringList{};
        // Stopping the episode must also make it count as gone, otherwise the pause that follows
        // would go to the episode instead of the radio.
        QTest::newRow("épisode arrêté puis radio en pause")
            << "accueil" << false << true << "FIP" << false << "Ctrl+P Ctrl+Shift+P"
            << QStringList{"lecteurPodcast.arreterPodcast", "lecteurRadio.basculerPause"} << QStringList{};
        // The episode takes the pause even though the radio window is in front: what is loaded
        // counts, not the window.
        QTest::newRow("pause de l'épisode") << "radio" << false << true << "" << false << "Ctrl+Shift+P"
                                            << QStringList{"lecteurPodcast.pauseOuReprise"} << QStringList{};
        QTest::newRow("radio seule") << "accueil" << false << false << "" << false << "Ctrl+P Ctrl+Shift+P"
                                     << QStringList{"lecteurRadio.arreter", "lecteurRadio.basculerPause"}
                                     << QStringList{};
        // For the favourite the window comes first: with podcasts in front the podcast is
        // followed, even though a station is set and the radio is open.
        QTest::newRow("favori: podcasts devant") << "podcasts" << false << false << "FIP" << true << "Ctrl+B"
                                                 << QStringList{"podcasts.basculerSuivi"} << QStringList{};
        QTest::newRow("favori: radio visible") << "radio" << false << false << "" << true << "Ctrl+B"
                                               << QStringList{"radio.basculerFavoriChoisi"} << QStringList{};
        // Not in front, the radio still handles its own favourite as long as it was opened and a
        // station is set.
        QTest::newRow("favori: radio cachée qui joue") << "accueil" << false << false << "FIP" << true << "Ctrl+B"
                                                       << QStringList{"radio.basculerFavoriChoisi"} << QStringList{};
        // With a station but no radio tool, the favourites are changed directly. Pressing twice
        // shows both directions: added, then removed, each with its announcement.
        QTest::newRow("favori: station du réveil, radio jamais ouverte")
            << "accueil" << false << false << "FIP" << false << "Ctrl+B Ctrl+B"
            << QStringList{"favoris.basculer FIP", "favoris.basculer FIP"}
            << QStringList{"FIP ajoutée aux favoris.", "FIP retirée des favoris."};
        QTest::newRow("favori: rien en cours")
            << "accueil" << false << false << "" << true << "Ctrl+B" << QStringList{}
            << QStringList{"Choisissez d’abord une radio dans une liste de la Radio."};
    }
    void routageRadio() {
        QFETCH(QString, devant);
        QFETCH(bool, sonne);
        QFETCH(bool, episode);
        QFETCH(QString, station);
        QFETCH(bool, radioOuverte);
        QFETCH(QString, touches);
        QFETCH(QStringList, journal);
        QFETCH(QStringList, annoncesAttendues);
        // Neither preparer() nor lancerAvecTousLesOutils() fits here: the latter opens the radio,
        // and whether it was ever opened is one of the conditions under test.
        m_banc = std::make_unique<BancApplication>(true);
        m_banc->lancer();
        // Opened before mettreDevant(), so that the window under test comes to the front
        // afterwards and the radio stays behind it.
        if (radioOuverte || devant == QLatin1String("radio"))
            m_banc->app.ouvrirRadio();
        QWidget* fenetre = mettreDevant(devant);
        QVERIFY(fenetre);
        m_banc->reveilCree().sonne = sonne;
        if (episode)
            m_banc->lecteurPodcastCree().episode = true;
        if (!station.isEmpty())
            m_banc->lecteurRadioCree().station = station;
        // Cleared after the last change of state, so that only the effects of the keys remain to
        // be compared.
        m_banc->journal.clear();
        annonces().vider();
        presser(fenetre, touches);
        // The order of the entries counts as much as their content, since several rows check what
        // the second press does after the first.
        QCOMPARE(m_banc->journal, journal);
        QCOMPARE(annonces().annonces(), annoncesAttendues);
    }
};

// The moc include that follows is needed because classes using Q_OBJECT are defined in this .cpp;
// without it their meta-object code would be missing at link time.
CORVELUNE_TEST_MAIN(TestMenus)
#include "tst_menus.moc"
