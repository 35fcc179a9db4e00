/*
 * Builds the program's menus once as a shared set of QAction objects and puts them on windows as
 * these appear. The constructor describes the menus as plain data, a title and a list of actions
 * where null means a separator, and creerBarre turns that data into a fresh menu bar for one
 * window. An application-wide event filter, set up by installerPartout, equips a window when it is
 * shown and gives enabled menu keys priority over text fields. Whether an action may act is asked
 * of Application again at each menu opening and key press, so the state in the shared actions is a
 * copy that actualiser renews.
 */
#include "app/ui/BarreMenus.h"

#include "app/Langue.h"
#include "app/Traduction.h"
#include "app/ui/Application.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {
// Set on a window once its menus are in place, so that showing it again does not add them twice.
constexpr const char* kProprieteInstallee = "corvelune.menus";
// A window on which this property is true gets neither a menu bar nor the quit key.
constexpr const char* kProprieteSansMenus = "corvelune.sansMenus";
// Marks the entries made by listerFenetres, so that the next opening removes those and leaves the
// shared actions alone.
constexpr const char* kProprieteFenetreListee = "corvelune.fenetreListee";

// Qt::CTRL is the Command key on macOS and Ctrl elsewhere, so one definition serves both:
// cmd(Qt::Key_O) is Command-O or Ctrl+O.
QKeySequence cmd(int touche) {
    return QKeySequence(Qt::CTRL | touche);
}
QKeySequence majCmd(int touche) {
    return QKeySequence(Qt::CTRL | Qt::SHIFT | touche);
}

// The edit items go to the widget that has the focus, as the platform's own text widgets
// expect; a widget without that operation ignores them.
void transmettre(const char* operation) {
    QWidget* cible = QApplication::focusWidget();
    if (!cible)
        return;
    // The meta-object lists methods by full signature, so "copy" has to become "copy()" before the
    // lookup.
    const QByteArray signature = QByteArray(operation) + "()";
    // Only slots, signals and invokable methods without parameters are found here. Checking first
    // avoids the warning that invokeMethod prints for an unknown name.
    if (cible->metaObject()->indexOfMethod(signature.constData()) >= 0)
        QMetaObject::invokeMethod(cible, operation);
}

// Replaces the list of open windows at the end of a window menu.
void listerFenetres(QMenu* menu) {
    // actions() returns a copy of the list, so deleting while looping is sound, and deleting a
    // QAction also takes it out of the menu.
    for (QAction* action : menu->actions())
        if (action->property(kProprieteFenetreListee).toBool())
            delete action;
    // Behind a modal window the others cannot be reached: only it is listed then.
    const QWidget* modal = QApplication::activeModalWidget();
    QList<QWidget*> fenetres;
    // The type test leaves out dialogs, popups and tool windows. A minimised window still counts
    // as visible, so it stays in the list and can be brought back from there.
    for (QWidget* fenetre : QApplication::topLevelWidgets())
        if (fenetre->isVisible() && fenetre->windowType() == Qt::Window && !fenetre->windowTitle().isEmpty() &&
            (!modal || fenetre == modal))
            fenetres << fenetre;
    // Leaving before the separator is added keeps the menu from ending with a lone line.
    if (fenetres.isEmpty())
        return;
    // The separator carries the mark too; otherwise one more would pile up at each opening.
    menu->addSeparator()->setProperty(kProprieteFenetreListee, true);
    for (QWidget* fenetre : std::as_const(fenetres)) {
        QAction* action = menu->addAction(fenetre->windowTitle());
        action->setProperty(kProprieteFenetreListee, true);
        // Choosing an entry toggles its tick, which does no harm because the list is rebuilt at
        // the next opening.
        action->setCheckable(true);
        action->setChecked(fenetre == QApplication::activeWindow());
        // The window may be destroyed while its entry still exists; the QPointer then becomes null
        // and the click does nothing.
        QPointer<QWidget> cible(fenetre);
        QObject::connect(action, &QAction::triggered, action, [cible] {
            if (!cible)
                return;
            // showNormal is needed for a minimised window, which raise and activateWindow alone
            // would not restore.
            cible->showNormal();
            cible->raise();
            cible->activateWindow();
        });
    }
}

// The window is looked up when the command runs, not when the menus are built, because the same
// action serves all the bars. With no active window nothing happens.
void avecFenetreActive(const std::function<void(QWidget*)>& faire) {
    if (QWidget* fenetre = QApplication::activeWindow())
        faire(fenetre);
}
} // namespace

// Creates the actions in menu order. Titles are translated here, once. The callbacks keep a plain
// pointer to the Application, which owns this object and therefore outlives it. The full-screen
// item has to come after the others, since its keys are compared with theirs.
BarreMenus::BarreMenus(Application& application) : m_application(application) {
    Application* app = &application;

    Menu principal{QStringLiteral("corvelune"), {}};
    // The name is more than a label: actualiser hands it to actionPermise and action() searches by
    // it, so a renamed command must be renamed in those rules as well.
    ajouter(principal, QStringLiteral("showAbout"), traduire("À propos de corvelune"), {}, [app] { app->showAbout(); });
    ajouter(principal, QStringLiteral("rechercherMisesAJour"), traduire("Rechercher les mises à jour…"), {},
            [app] { app->rechercherMisesAJour(); });
    // A null element becomes a separator in creerBarre.
    principal.elements << nullptr;
    ajouter(principal, QStringLiteral("showOptions"), traduire("Options…"), cmd(Qt::Key_Comma),
            [app] { app->showOptions(); });
    ajouter(principal, QStringLiteral("reinitialiserPreferences"), traduire("Réinitialiser les préférences…"), {},
            [app] {
                // The hook is read at the click, so it may be filled after the menus are built.
                // The test matters because calling an empty std::function throws.
                if (app->reinitialiserPreferences)
                    app->reinitialiserPreferences();
            });
    ajouter(principal, QStringLiteral("changerLangue"), traduire("Langue") + QStringLiteral(" — Language…"), {},
            [] { changerLangue(); });
    principal.elements << nullptr;
    ajouter(principal, QStringLiteral("hide"), traduire("Masquer corvelune"), cmd(Qt::Key_H),
            [app] { app->masquerApplication(); });
    // installer looks this action up by the name "terminate" to give dialogs their quit key, so
    // the two strings must match.
    ajouter(principal, QStringLiteral("terminate"), traduire("Quitter corvelune"), cmd(Qt::Key_Q),
            [app] { app->quitter(); });

    Menu outils{traduire("Outils"), {}};
    ajouter(outils, QStringLiteral("ouvrirAccueil"), traduire("Accueil"), cmd(Qt::Key_0),
            [app] { app->ouvrirAccueil(); });
    ajouter(outils, QStringLiteral("ouvrirNavigateur"), traduire("Navigateur de sites"), cmd(Qt::Key_1),
            [app] { app->ouvrirNavigateur(); });
    ajouter(outils, QStringLiteral("ouvrirCalculatrice"), traduire("Calculatrice"), cmd(Qt::Key_2),
            [app] { app->ouvrirCalculatrice(); });
    ajouter(outils, QStringLiteral("ouvrirTelechargeur"), traduire("Téléchargeur de vidéos"), cmd(Qt::Key_3),
            [app] { app->ouvrirTelechargeur(); });
    ajouter(outils, QStringLiteral("ouvrirProgrammeTV"), traduire("Programme TV"), cmd(Qt::Key_4),
            [app] { app->ouvrirProgrammeTV(); });
    ajouter(outils, QStringLiteral("ouvrirRadio"), traduire("Radio"), cmd(Qt::Key_6), [app] { app->ouvrirRadio(); });
    ajouter(outils, QStringLiteral("ouvrirPodcasts"), traduire("Podcasts"), cmd(Qt::Key_7),
            [app] { app->ouvrirPodcasts(); });
    ajouter(outils, QStringLiteral("ouvrirLecteurDocuments"), traduire("Lecteur de documents"), cmd(Qt::Key_8),
            [app] { app->ouvrirLecteurDocuments(); });
    // Read once, at construction. When contacts are off the action does not exist at all: Ctrl+9
    // stays unbound and action("ouvrirContacts") returns null.
    if (application.contactsActif())
        ajouter(outils, QStringLiteral("ouvrirContacts"), traduire("Contacts"), cmd(Qt::Key_9),
                [app] { app->ouvrirContacts(); });
    ajouter(outils, QStringLiteral("ouvrirChat"), traduire("Chat"), majCmd(Qt::Key_T), [app] { app->ouvrirChat(); });
    ajouter(outils, QStringLiteral("ouvrirGuide"), traduire("Liste des fonctions"), cmd(Qt::Key_5),
            [app] { app->ouvrirGuide(); });

    // The site browser's commands act on its controller, which exists whenever they are enabled.
    const auto site = [app](void (ContratNavigateurSites::*operation)()) {
        // The controller is fetched at each call, because it is created on first opening, after
        // this callback was made. get() is needed since unique_ptr has no operator for member
        // pointers.
        return [app, operation] {
            if (app->navigateur)
                (app->navigateur.get()->*operation)();
        };
    };
    Menu sites{traduire("Sites"), {}};
    ajouter(sites, QStringLiteral("openSelectedSite"), traduire("Ouvrir le site"), cmd(Qt::Key_O),
            site(&ContratNavigateurSites::openSelectedSite));
    ajouter(sites, QStringLiteral("addSite"), traduire("Ajouter un site…"), cmd(Qt::Key_N),
            site(&ContratNavigateurSites::addSite));
    ajouter(sites, QStringLiteral("addSiteByVoice"), traduire("Ajouter un site vocalement…"), majCmd(Qt::Key_N),
            site(&ContratNavigateurSites::addSiteByVoice));
    ajouter(sites, QStringLiteral("editSelectedSite"), traduire("Modifier le site…"), cmd(Qt::Key_E),
            site(&ContratNavigateurSites::editSelectedSite));
    ajouter(sites, QStringLiteral("deleteSelectedSite"), traduire("Supprimer le site"), cmd(Qt::Key_Backspace),
            site(&ContratNavigateurSites::deleteSelectedSite));
    sites.elements << nullptr;
    ajouter(sites, QStringLiteral("basculerListe"), traduire("Changer de liste (touche Tabulation)"), {},
            site(&ContratNavigateurSites::basculerListe));
    ajouter(sites, QStringLiteral("searchSites"), traduire("Rechercher un site…"), cmd(Qt::Key_F),
            site(&ContratNavigateurSites::searchSites));
    ajouter(sites, QStringLiteral("clearSearch"), traduire("Afficher tous les sites"), majCmd(Qt::Key_F),
            site(&ContratNavigateurSites::clearSearch));
    sites.elements << nullptr;
    ajouter(sites, QStringLiteral("importBookmarks"), traduire("Importer des favoris…"), cmd(Qt::Key_I),
            site(&ContratNavigateurSites::importBookmarks));

    Menu calc{traduire("Calculatrice"), {}};
    ajouter(calc, QStringLiteral("calcChangerMode"), traduire("Changer de mode (classique ou scientifique)"),
            cmd(Qt::Key_T), [app] { app->calcChangerMode(); });
    ajouter(calc, QStringLiteral("calcChangerAngle"), traduire("Angles en degrés ou en radians"), cmd(Qt::Key_D),
            [app] { app->calcChangerAngle(); });
    ajouter(calc, QStringLiteral("calcCopier"), traduire("Copier le dernier résultat"), majCmd(Qt::Key_C),
            [app] { app->calcCopier(); });
    ajouter(calc, QStringLiteral("calcFonctions"), traduire("Liste des signes et des fonctions"), cmd(Qt::Key_L),
            [app] { app->calcFonctions(); });
    calc.elements << nullptr;
    ajouter(calc, QStringLiteral("calcEnregistres"), traduire("Calculs enregistrés…"), cmd(Qt::Key_R),
            [app] { app->calcEnregistres(); });
    ajouter(calc, QStringLiteral("calcVider"), traduire("Vider la calculatrice (touche Échap)"), {},
            [app] { app->calcVider(); });
    ajouter(calc, QStringLiteral("calcDossier"), traduire("Ouvrir le dossier des calculs"), {},
            [app] { app->calcDossier(); });

    Menu tele{traduire("Télé"), {}};
    ajouter(tele, QStringLiteral("teleJourSuivant"), traduire("Jour suivant"), cmd(Qt::Key_J),
            [app] { app->teleJourSuivant(); });
    ajouter(tele, QStringLiteral("teleJourPrecedent"), traduire("Jour précédent"), majCmd(Qt::Key_J),
            [app] { app->teleJourPrecedent(); });
    ajouter(tele, QStringLiteral("teleMettreAJour"), traduire("Mettre à jour le programme"), cmd(Qt::Key_U),
            [app] { app->teleMettreAJour(); });

    Menu radio{traduire("Radio"), {}};
    ajouter(radio, QStringLiteral("radioArreter"), traduire("Arrêter la radio ou le podcast"), cmd(Qt::Key_P),
            [app] { app->radioArreter(); });
    ajouter(radio, QStringLiteral("radioPause"), traduire("Pause ou reprise"), majCmd(Qt::Key_P),
            [app] { app->radioPause(); });
    ajouter(radio, QStringLiteral("radioPlusFort"), traduire("Monter le volume"), {}, [app] { app->radioPlusFort(); });
    ajouter(radio, QStringLiteral("radioMoinsFort"), traduire("Baisser le volume"), {},
            [app] { app->radioMoinsFort(); });
    radio.elements << nullptr;
    ajouter(radio, QStringLiteral("radioFavori"), traduire("Favoris radio, ou suivre un podcast"), cmd(Qt::Key_B),
            [app] { app->radioFavori(); });
    ajouter(radio, QStringLiteral("reglerReveil"), traduire("Réveil…"), {}, [app] { app->reglerReveil(); });
    ajouter(radio, QStringLiteral("miseEnVeille"), traduire("Mise en veille…"), {}, [app] { app->miseEnVeille(); });

    Menu podcasts{traduire("Podcasts"), {}};
    ajouter(podcasts, QStringLiteral("podcastAvancer"), traduire("Avancer de 30 secondes"), {},
            [app] { app->podcastAvancer(); });
    ajouter(podcasts, QStringLiteral("podcastReculer"), traduire("Reculer de 15 secondes"), {},
            [app] { app->podcastReculer(); });
    ajouter(podcasts, QStringLiteral("podcastOuEnEst"), traduire("Où en est l’écoute"), {},
            [app] { app->podcastOuEnEst(); });
    ajouter(podcasts, QStringLiteral("podcastVitesse"), traduire("Vitesse de lecture…"), {},
            [app] { app->podcastVitesse(); });

    Menu edition{traduire("Édition"), {}};
    // The edit actions are also gathered in m_edition, which eventFilter uses to leave their keys
    // to the focused field.
    m_edition << ajouter(edition, QStringLiteral("undo"),
                         traduire("Annuler##menu Édition : annuler la dernière action"), cmd(Qt::Key_Z),
                         [] { transmettre("undo"); });
    m_edition << ajouter(edition, QStringLiteral("cut"), traduire("Couper"), cmd(Qt::Key_X),
                         [] { transmettre("cut"); });
    m_edition << ajouter(edition, QStringLiteral("copy"), traduire("Copier"), cmd(Qt::Key_C),
                         [] { transmettre("copy"); });
    m_edition << ajouter(edition, QStringLiteral("paste"), traduire("Coller"), cmd(Qt::Key_V),
                         [] { transmettre("paste"); });
    m_edition << ajouter(edition, QStringLiteral("selectAll"), traduire("Tout sélectionner"), cmd(Qt::Key_A),
                         [] { transmettre("selectAll"); });

    Menu fenetre{traduire("Fenêtre"), {}};
    ajouter(fenetre, QStringLiteral("performMiniaturize"), traduire("Réduire"), cmd(Qt::Key_M),
            [] { avecFenetreActive([](QWidget* f) { f->showMinimized(); }); });
    ajouter(fenetre, QStringLiteral("performZoom"), traduire("Zoom"), {},
            [] { avecFenetreActive([](QWidget* f) { f->isMaximized() ? f->showNormal() : f->showMaximized(); }); });
    // Control-Command-F there; here the platform's full-screen key (F11), without any binding
    // that another item already uses.
    if (QAction* propre = application.actionPleinEcran ? application.actionPleinEcran() : nullptr) {
        // An action supplied by the hook takes the same name as the fallback below, so
        // action("basculerPleinEcran") works in both cases.
        propre->setObjectName(QStringLiteral("basculerPleinEcran"));
        fenetre.elements << propre;
        // This action does not go through ajouter, so it is registered by hand. Its shortcuts,
        // effect and owner stay as its maker set them.
        m_actions.insert(propre->objectName(), propre);
        m_ordre << propre;
    } else {
        QAction* plein = ajouter(fenetre, QStringLiteral("basculerPleinEcran"), traduire("Plein écran"), {}, [app] {
            if (app->basculerPleinEcran)
                app->basculerPleinEcran();
        });
        QList<QKeySequence> touchesPlein;
        // Two actions sharing a key in one window make it ambiguous, and Qt then triggers neither.
        // If the platform offered F11 and Ctrl+Shift+F, the second would be dropped because
        // clearSearch holds it, leaving F11.
        for (const QKeySequence& touche : QKeySequence::keyBindings(QKeySequence::FullScreen)) {
            bool prise = false;
            // The new action is already in this list, but its shortcut is still empty and so
            // matches no real binding.
            for (const QAction* autre : std::as_const(m_ordre))
                prise = prise || autre->shortcut() == touche;
            if (!prise)
                touchesPlein << touche;
        }
        // Reached when the platform defines no full-screen key or when all of its keys are taken.
        if (touchesPlein.isEmpty())
            touchesPlein << QKeySequence(Qt::Key_F11);
        plein->setShortcuts(touchesPlein);
    }

    // The order is that of the bar and of the indexes taken by actionsDuMenu, from 0 for the
    // application menu to 8 for the window menu. The window menu must stay last, because
    // creerBarre adds the open windows to the last one.
    m_menus = {principal, outils, sites, calc, tele, radio, podcasts, edition, fenetre};
}

// qApp is null if the application object has already gone. The actions made by ajouter are
// children of this object and are deleted with it.
BarreMenus::~BarreMenus() {
    if (qApp)
        qApp->removeEventFilter(this);
}

// Creates an action and records it in three places: its menu, the lookup by name and the overall
// order. Names must be unique, since a repeated one would replace the earlier entry in the lookup.
// An empty key sequence gives an item without a shortcut; `effet` must not be empty, as it is
// called without a test.
QAction* BarreMenus::ajouter(Menu& menu, const QString& nom, const QString& titre, const QKeySequence& touche,
                             std::function<void()> effet) {
    // The parent does more than manage lifetime: actualiser recognises the actions it governs by
    // it.
    auto* action = new QAction(titre, this);
    action->setObjectName(nom);
    action->setShortcut(touche);
    // The key works only in a window that carries the action, which is why installer must reach
    // each window.
    action->setShortcutContext(Qt::WindowShortcut);
    // Without this, Qt on macOS may move items such as options or quit to the application menu,
    // judging by their text.
    action->setMenuRole(QAction::NoRole);
    connect(action, &QAction::triggered, this, [effet = std::move(effet)] { effet(); });
    menu.elements << action;
    m_actions.insert(nom, action);
    m_ordre << action;
    return action;
}

// Returns null for an unknown name.
QAction* BarreMenus::action(const QString& nom) const {
    return m_actions.value(nom);
}

QList<QAction*> BarreMenus::actions() const {
    return m_ordre;
}

QStringList BarreMenus::titresMenus() const {
    QStringList titres;
    for (const Menu& menu : m_menus)
        titres << menu.titre;
    return titres;
}

// Separators appear as null entries, so callers must test each element. An index out of range
// gives an empty list.
QList<QAction*> BarreMenus::actionsDuMenu(int menu) const {
    return menu >= 0 && menu < m_menus.size() ? m_menus.at(menu).elements : QList<QAction*>{};
}

// Each window gets its own bar and menus, but the actions inside are shared. One setEnabled
// therefore shows in all the bars, and destroying a window's bar leaves the actions alive, since
// addAction takes no ownership.
QMenuBar* BarreMenus::creerBarre(QWidget* parent) const {
    auto* barre = new QMenuBar(parent);
    for (const Menu& menu : m_menus) {
        QMenu* sousMenu = barre->addMenu(menu.titre);
        for (QAction* action : menu.elements) {
            if (action)
                sousMenu->addAction(action);
            else
                sousMenu->addSeparator();
        }
        // Permissions depend on the state of the tools, so they are asked again just before a menu
        // becomes visible.
        connect(sousMenu, &QMenu::aboutToShow, this, &BarreMenus::actualiser);
    }
    // The window menu ends with the open windows, as desktops that have one list them there.
    QMenu* menuFenetre = barre->actions().last()->menu();
    // With the menu itself as context, the connection ends when its window is destroyed.
    connect(menuFenetre, &QMenu::aboutToShow, menuFenetre, [menuFenetre] { listerFenetres(menuFenetre); });
    return barre;
}

// Can be called repeatedly on the same window. Null, child widgets, frameless windows and those
// marked to have no menus are left untouched.
void BarreMenus::installer(QWidget* fenetre) {
    if (!fenetre || !fenetre->isWindow() || fenetre->property(kProprieteInstallee).toBool() ||
        fenetre->property(kProprieteSansMenus).toBool() || (fenetre->windowFlags() & Qt::FramelessWindowHint))
        return;
    const Qt::WindowType genre = fenetre->windowType();
    if (genre == Qt::Dialog) {
        // A dialog keeps its own keys; only quitting must always be possible.
        fenetre->addAction(action(QStringLiteral("terminate")));
    } else if (genre == Qt::Window) {
        // menuWidget() is used for the test because menuBar() would create an empty bar when there
        // is none.
        auto* principale = qobject_cast<QMainWindow*>(fenetre);
        if (principale && !principale->menuWidget())
            principale->setMenuBar(creerBarre(principale));
        else if (!principale && fenetre->layout() && !fenetre->layout()->menuBar())
            fenetre->layout()->setMenuBar(creerBarre(fenetre));
        else
            fenetre->addActions(m_ordre); // no room for a bar: the keys still work
    } else {
        // Popups, tool windows and other types leave without the mark, so they are simply examined
        // again when next shown.
        return;
    }
    fenetre->setProperty(kProprieteInstallee, true);
}

// Installed on the application object, the filter sees events before the widgets they are meant
// for. It covers windows shown from now on, and the loop covers those already visible.
void BarreMenus::installerPartout() {
    qApp->installEventFilter(this);
    // A window not shown yet gets its bar when it is (see eventFilter): none is built at launch
    // for a window the user may never open.
    for (QWidget* fenetre : QApplication::topLevelWidgets())
        if (fenetre->isVisible())
            installer(fenetre);
    // Gives the actions a correct state from the start, before a menu is opened or a key pressed.
    actualiser();
}

// Runs on key presses as well as on menu openings, so actionPermise has to stay quick and free of
// side effects.
void BarreMenus::actualiser() {
    // An action brought by another part (full screen) keeps its own rule.
    for (QAction* action : std::as_const(m_ordre))
        if (action->parent() == this)
            action->setEnabled(m_application.actionPermise(action->objectName()));
}

bool BarreMenus::eventFilter(QObject* objet, QEvent* evenement) {
    switch (evenement->type()) {
    case QEvent::Show:
        // Show events also reach child widgets; only top-level windows are passed on.
        if (objet->isWidgetType() && static_cast<QWidget*>(objet)->isWindow())
            installer(static_cast<QWidget*>(objet));
        break;
    // Qt sends this event to the focused widget before it looks for a shortcut. A widget that
    // accepts it receives the key as ordinary typing and the shortcut does not fire.
    case QEvent::ShortcutOverride: {
        // Rules decided at the moment of the key press.
        actualiser();
        // A text field would keep Ctrl+U or Ctrl+B for itself: an enabled menu item wins,
        // except the edit items, which the field does better itself.
        auto* touche = static_cast<QKeyEvent*>(evenement);
        // Keys on the numeric pad carry an extra modifier that no shortcut here has. With it
        // removed, Ctrl+1 typed on the pad equals cmd(Qt::Key_1) and opens the site browser.
        const QKeySequence sequence(touche->keyCombination().key() | (touche->modifiers() & ~Qt::KeypadModifier));
        for (QAction* action : std::as_const(m_ordre)) {
            // A disabled action does not claim its key: when teleMettreAJour is not permitted,
            // Ctrl+U goes to the text field as usual.
            if (!action->isEnabled() || m_edition.contains(action) || !action->shortcuts().contains(sequence))
                continue;
            // Both steps are needed: returning true keeps the field from seeing the event and
            // accepting it, while ignoring it tells Qt that nobody claimed the key, so the
            // shortcut search goes on and triggers the action.
            evenement->ignore();
            return true;
        }
        break;
    }
    default:
        break;
    }
    // The base class returns false, so shown windows and unclaimed keys continue on their normal
    // path.
    return QObject::eventFilter(objet, evenement);
}
