// Form pages shown inside the host window end on the action the keys choose, hand back the
// fields and checkboxes as left, keep their sizes, and give the host its content back.
#include "app/widgets/CaseACocher.h"
#include "app/widgets/DialoguesFenetres.h"
#include "app/widgets/KeyTableView.h"
#include "app/widgets/PageInterne.h"
#include "app/widgets/TexteALire.h"
#include "support/AuditAccessibilite.h"
#include "support/EnvironnementTest.h"
#include "support/PiloteDialogues.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The position in this list is the value returned in choix. "Annuler" is last, at 2, and that is
// the result the tests expect from Escape.
const QStringList kActions{QStringLiteral("Créer le compte"), QStringLiteral("J’ai déjà un compte"),
                           QStringLiteral("Annuler")};

// A sign-up page: two fields (the second secret), a long text, a checkbox, three actions.
DemandePage inscription() {
    // The address is filled in beforehand and the password is empty, so a test that leaves the
    // fields alone expects exactly these two values back.
    DemandePage page;
    page.titre = QStringLiteral("Créer un compte");
    page.consigne = QStringLiteral("Remplissez les champs.");
    page.champs = {{QStringLiteral("Adresse électronique"), QStringLiteral("moi@exemple.fr"), false},
                   {QStringLiteral("Mot de passe"), QString(), true}};
    page.texte = QStringLiteral("Conditions d’utilisation.\nDeuxième ligne.");
    page.cases = {{QStringLiteral("J’accepte les conditions"), false}};
    page.actions = kActions;
    return page;
}
} // namespace

// afficherPage() returns only once the page is answered, so each test prepares its keys or clicks
// beforehand and they run while the page waits. VERIFIER_PILOTE then checks the pilot, and the
// result is compared after the call.
class TestPageInterne : public QObject {
    Q_OBJECT

    QMainWindow* m_hote = nullptr;
    // Belongs to m_hote once set as its central widget, and is deleted with it. The tests watch it
    // to see whether the host has its own content back.
    QLineEdit* m_contenu = nullptr;

private slots:
    // Installed once for the whole class, so the questions it records can add up from one test to
    // the next.
    void initTestCase() { Dialogues::installer(std::make_unique<DialoguesFenetres>()); }

    // Builds a new host for each test, with a menu bar, a named field as content and a size of 640
    // by 450 that later tests expect to find again after a restore.
    void init() {
        EnvironnementTest::courant().reinitialiser();
        m_hote = new QMainWindow;
        m_hote->setWindowTitle(QStringLiteral("corvelune"));
        m_hote->menuBar()->addMenu(QStringLiteral("Fichier"));
        m_contenu = new QLineEdit;
        m_contenu->setAccessibleName(QStringLiteral("Recherche"));
        m_hote->setCentralWidget(m_contenu);
        m_hote->resize(640, 450);
        m_hote->show();
        m_hote->activateWindow();
        // The keys go to the active window, so no test may start before the host is active. A
        // failure here makes Qt Test skip the test function.
        QVERIFY(QTest::qWaitForWindowActive(m_hote));
        PageInterne::fenetreHote = m_hote;
    }

    // The order matters: the content is given back while the host still exists, then the host is
    // deleted. fenetreHote becomes null when its window is destroyed, so the last delete acts only
    // on a window that a page created for itself and otherwise does nothing.
    void cleanup() {
        PageInterne::restaurerFenetreHote();
        delete m_hote;
        delete PageInterne::fenetreHote.data();
    }

    // In a script, words are separated by spaces: a word starting with a colon is typed as text,
    // the others are key names. The columns after it give the action, the field values and the
    // checkbox state expected at the end.
    void choixAuClavier_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("choix");
        QTest::addColumn<QStringList>("valeurs");
        QTest::addColumn<bool>("coche");
        const QString adresse = QStringLiteral("moi@exemple.fr");
        // The focus starts in the first field; Tab order: fields, text, checkbox, list.
        QTest::newRow("Entrée de champ en champ puis la première action")
            << "Return :pa55 Return" << 0 << QStringList{adresse, "pa55"} << false;
        // Enter is the keypad key, which Qt reports apart from Return; both must validate.
        QTest::newRow("Entrée du pavé dans le dernier champ")
            << "Tab :x Enter" << 0 << QStringList{adresse, "x"} << false;
        // The z lands after the existing address, so entering the field neither selects nor clears
        // its text. In the second field the two spaces are ordinary characters and come back
        // untrimmed.
        QTest::newRow("Échap dans un champ, textes gardés")
            << ":z Tab Space Space Esc" << 2 << QStringList{adresse + "z", "  "} << false;
        // Two Tabs pass the fields and reach the long text, where Down only moves within it and
        // Shift+Return still takes the first action.
        QTest::newRow("Entrée dans le texte long")
            << "Tab Tab Down Shift+Return" << 0 << QStringList{adresse, ""} << false;
        QTest::newRow("Échap dans le texte long") << "Tab Tab Esc" << 2 << QStringList{adresse, ""} << false;
        QTest::newRow("Espace coche, Entrée sur la case")
            << "Tab Tab Tab Space Return" << 0 << QStringList{adresse, ""} << true;
        // Escape cancels the page but not the tick: the checkbox comes back as it was left, like
        // the fields.
        QTest::newRow("Échap sur la case") << "Tab Tab Tab Space Esc" << 2 << QStringList{adresse, ""} << true;
        // Going backwards from the first field wraps round to the list, the last stop. Down then
        // moves from row 0 to row 1.
        QTest::newRow("action choisie dans la liste")
            << "Shift+Backtab Down Return" << 1 << QStringList{adresse, ""} << false;
        // The 2 comes from End, which goes to the last of the three rows, and not from a cancel.
        QTest::newRow("Alt-Entrée dans la liste")
            << "Shift+Backtab End Alt+Return" << 2 << QStringList{adresse, ""} << false;
        // Typing J selects the only action that starts with that letter, at row 1.
        QTest::newRow("premières lettres dans la liste")
            << "Shift+Backtab :J Return" << 1 << QStringList{adresse, ""} << false;
        QTest::newRow("Échap dans la liste") << "Shift+Backtab Esc" << 2 << QStringList{adresse, ""} << false;
    }
    void choixAuClavier() {
        QFETCH(QString, script);
        QFETCH(int, choix);
        QFETCH(QStringList, valeurs);
        QFETCH(bool, coche);
        PiloteDialogues pilote;
        // The lambda runs inside afficherPage(), so script and the other locals it refers to are
        // still alive.
        pilote.surFenetreActive([&](QWidget* f) { PiloteDialogues::jouer(f, script); });
        const ResultatPage resultat = PageInterne::afficherPage(inscription());
        VERIFIER_PILOTE(pilote);
        QCOMPARE(resultat.choix, choix);
        QCOMPARE(resultat.valeurs, valeurs);
        QCOMPARE(resultat.cases, QList<bool>{coche});
    }

    // Return in the last field takes the first action even when the list shows another one.
    void entreeDansLeDernierChampIgnoreLaListe() {
        PiloteDialogues pilote;
        pilote.surFenetreActive([](QWidget* f) {
            // Row 2 is selected in the list first. Had Return in the field followed the selection,
            // the result would be 2 instead of 0.
            f->findChild<KeyTableView*>()->selectionnerLigne(2);
            PiloteDialogues::jouer(f, "Tab Return");
        });
        QCOMPARE(PageInterne::afficherPage(inscription()).choix, 0);
        VERIFIER_PILOTE(pilote);
    }

    // The click is sent to the viewport because an item view receives its mouse events there, and
    // visualRect() gives its rectangle in viewport coordinates.
    void doubleClicSurUneAction() {
        PiloteDialogues pilote;
        pilote.surFenetreActive([](QWidget* f) {
            auto* liste = f->findChild<KeyTableView*>();
            PiloteDialogues::doubleClic(liste->viewport(), liste->visualRect(liste->model()->index(1, 0)).center());
        });
        QCOMPARE(PageInterne::afficherPage(inscription()).choix, 1);
        VERIFIER_PILOTE(pilote);
    }

    // The announcement is the title, a full stop, a space, then the instruction. With no
    // instruction the trailing space remains, hence "Titre. " in two of the rows.
    void focusEtAnnonce_data() {
        QTest::addColumn<int>("champInitial"); // -1: none
        QTest::addColumn<int>("champs");
        QTest::addColumn<QString>("consigne");
        QTest::addColumn<QString>("focusAttendu");
        QTest::addColumn<QString>("annonce");
        QTest::newRow("premier champ") << -1 << 2 << "Tapez."
                                       << "Champ 0"
                                       << "Titre. Tapez.";
        QTest::newRow("champ demandé") << 1 << 2 << "Tapez."
                                       << "Champ 1"
                                       << "Titre. Tapez.";
        // There are only fields 0 and 1, so a request for 5 falls back to the first.
        QTest::newRow("champ hors limites") << 5 << 2 << ""
                                            << "Champ 0"
                                            << "Titre. ";
        // Field 0 is asked for but there is none, so the list takes the focus; its accessible name
        // is the page title.
        QTest::newRow("sans champ: la liste") << 0 << 0 << ""
                                              << "Titre"
                                              << "Titre. ";
    }
    void focusEtAnnonce() {
        QFETCH(int, champInitial);
        QFETCH(int, champs);
        QFETCH(QString, consigne);
        QFETCH(QString, focusAttendu);
        QFETCH(QString, annonce);
        DemandePage page;
        page.titre = QStringLiteral("Titre");
        page.consigne = consigne;
        for (int i = 0; i < champs; ++i)
            page.champs << ChampPage{QStringLiteral("Champ %1").arg(i), QString(), false};
        page.actions = {QStringLiteral("OK"), QStringLiteral("Retour")};
        // For -1 the member is left untouched, which tests the default of the page and not an
        // explicit value.
        if (champInitial >= 0)
            page.champInitial = champInitial;
        PiloteDialogues pilote;
        QString focus;
        QStringList libelles;
        QStringList problemes;
        pilote.surFenetreActive([&](QWidget* f) {
            // Focus, labels and audit are read before Escape ends the page, and kept as plain
            // strings so they can be compared after it is gone.
            focus = PiloteDialogues::focus(f)->accessibleName();
            for (QLabel* l : f->findChildren<QLabel*>())
                libelles << l->text();
            problemes = AuditAccessibilite::auditer(f);
            PiloteDialogues::jouer(f, "Esc");
        });
        QCOMPARE(PageInterne::afficherPage(page).choix, 1);
        VERIFIER_PILOTE(pilote);
        QCOMPARE(focus, focusAttendu);
        // The whole list is compared: one announcement for the page, and no second one for the
        // focus or for the closing.
        QCOMPARE(EnvironnementTest::courant().annonces().annonces(), QStringList{annonce});
        // Works both ways: an instruction must appear in a label, and an empty one must not leave
        // an empty label behind.
        QCOMPARE(libelles.contains(consigne), !consigne.isEmpty());
        QVERIFY(libelles.contains(QStringLiteral("Flèches pour choisir, Entrée pour valider.")));
        QVERIFY2(problemes.isEmpty(), qPrintable(problemes.join(QLatin1Char('\n'))));
    }

    void secretRenduEnClair() {
        PiloteDialogues pilote;
        // Starts as Normal so that the comparison with Password fails if the pilot never ran.
        QLineEdit::EchoMode mode = QLineEdit::Normal;
        pilote.surFenetreActive([&](QWidget* f) {
            PiloteDialogues::jouer(f, "Tab :m0t Return");
            // Return has already answered the page, but afficherPage() cannot return before this
            // lambda does, so the fields can still be found. The last one is the secret field.
            mode = f->findChildren<QLineEdit*>().last()->echoMode();
        });
        const ResultatPage resultat = PageInterne::afficherPage(inscription());
        VERIFIER_PILOTE(pilote);
        QCOMPARE(mode, QLineEdit::Password);
        QCOMPARE(resultat.valeurs.value(1), QStringLiteral("m0t"));
        // The secret is handed back in clear to the caller but must not be read aloud, so each
        // announcement is searched for it.
        for (const QString& annonce : EnvironnementTest::courant().annonces().annonces())
            QVERIFY(!annonce.contains(QStringLiteral("m0t")));
    }

    // The figures fit 30 pixels a row plus 6: 36 for one action, 186 for six. Seven would need
    // 216, but the height stops at six rows and the list scrolls.
    void hauteurDeLaListe_data() {
        QTest::addColumn<int>("actions");
        QTest::addColumn<int>("hauteur");
        QTest::newRow("une action") << 1 << 36;
        QTest::newRow("six actions") << 6 << 186;
        QTest::newRow("sept actions défilent") << 7 << 186;
    }
    void hauteurDeLaListe() {
        QFETCH(int, actions);
        QFETCH(int, hauteur);
        DemandePage page;
        page.titre = QStringLiteral("Actions");
        for (int i = 0; i < actions; ++i)
            page.actions << QStringLiteral("Action %1").arg(i);
        PiloteDialogues pilote;
        int mesure = 0;
        pilote.surFenetreActive([&](QWidget* f) {
            mesure = f->findChild<KeyTableView*>()->height();
            // Without fields the list has the focus from the start. End must reach the last action
            // even when it lies below the visible rows, as with seven.
            PiloteDialogues::jouer(f, "End Return");
        });
        QCOMPARE(PageInterne::afficherPage(page).choix, actions - 1);
        VERIFIER_PILOTE(pilote);
        QCOMPARE(mesure, hauteur);
    }

    // Equal minimum and maximum pin the height exactly; the middle case only has to stay between
    // the two bounds. A width of 400 is raised to 520, while 640 and 900 are already wide enough
    // and are kept.
    void tailleDeLaFenetre_data() {
        QTest::addColumn<int>("champs");
        QTest::addColumn<int>("largeurAvant");
        QTest::addColumn<int>("hauteurMin");
        QTest::addColumn<int>("hauteurMax");
        QTest::addColumn<int>("largeurAttendue");
        QTest::newRow("page courte: 380 au moins") << 0 << 400 << 380 << 380 << 520;
        QTest::newRow("page longue: 700 au plus") << 30 << 640 << 700 << 700 << 640;
        QTest::newRow("page moyenne") << 4 << 900 << 380 << 700 << 900;
    }
    void tailleDeLaFenetre() {
        QFETCH(int, champs);
        QFETCH(int, largeurAvant);
        QFETCH(int, hauteurMin);
        QFETCH(int, hauteurMax);
        QFETCH(int, largeurAttendue);
        // A plain host window, so its whole content area is the page.
        QWidget hote;
        // Stands for the content the host had before the page; its visibility shows when it is set
        // aside and when it returns.
        auto* ancien = new QLabel(QStringLiteral("Accueil"), &hote);
        hote.resize(largeurAvant, 300);
        // Only this host may be active: the keys of the page must not reach the usual one.
        m_hote->hide();
        hote.show();
        hote.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&hote));
        PageInterne::fenetreHote = &hote;
        DemandePage page;
        page.titre = QStringLiteral("Formulaire");
        for (int i = 0; i < champs; ++i)
            page.champs << ChampPage{QStringLiteral("Champ %1").arg(i), QString(), false};
        page.actions = {QStringLiteral("OK")};
        PiloteDialogues pilote;
        QSize taille;
        pilote.surFenetreActive([&](QWidget* f) {
            // Measured while the page is shown, since restoring puts the former size back.
            taille = f->size();
            PiloteDialogues::jouer(f, "Esc");
        });
        PageInterne::afficherPage(page);
        VERIFIER_PILOTE(pilote);
        QVERIFY2(taille.height() >= hauteurMin && taille.height() <= hauteurMax,
                 qPrintable(QString::number(taille.height())));
        QCOMPARE(taille.width(), largeurAttendue);
        // The page has been answered, yet the old content is still hidden: ending a page does not
        // restore the host, only restaurerFenetreHote() does.
        QVERIFY(!ancien->isVisible());
        QCOMPARE(PageInterne::restaurerFenetreHote(), &hote);
        QVERIFY(ancien->isVisible());
        // The height goes back to 300, below the 380 that the page had imposed.
        QCOMPARE(hote.size(), QSize(largeurAvant, 300));
        QVERIFY(hote.findChildren<KeyTableView*>().isEmpty());
    }

    // Two pages in a row, then one restore: the content and size from before the first page.
    void deuxPagesPuisRestauration() {
        PiloteDialogues pilote;
        QString titreSecondePage;
        // The pilot uses its steps in the order they were added, one for each page here.
        pilote.surFenetreActive([](QWidget* f) { PiloteDialogues::jouer(f, ":a Return"); });
        pilote.surFenetreActive([&](QWidget* f) {
            // The first label found is the title. Reading "Étape 2" here shows that the labels of
            // the first page no longer come before it.
            titreSecondePage = f->findChild<QLabel*>()->text();
            PiloteDialogues::jouer(f, "Return");
        });
        DemandePage premiere;
        premiere.titre = QStringLiteral("Étape 1");
        premiere.champs = {{QStringLiteral("Nom"), QString(), false}};
        premiere.actions = {QStringLiteral("Suivant")};
        DemandePage seconde;
        seconde.titre = QStringLiteral("Étape 2");
        seconde.texte = QString(); // an empty long text is still shown
        seconde.actions = {QStringLiteral("Terminer"), QStringLiteral("Retour")};
        QCOMPARE(PageInterne::afficherPage(premiere).valeurs, QStringList{QStringLiteral("a")});
        // Between the two pages the host does not flash back to its own content.
        QVERIFY(!m_contenu->isVisible());
        QCOMPARE(PageInterne::afficherPage(seconde).choix, 0);
        VERIFIER_PILOTE(pilote);
        QCOMPARE(titreSecondePage, QStringLiteral("Étape 2"));
        // The text was set to an empty string, which differs from leaving it unset: the reading
        // widget is created all the same.
        QVERIFY(m_hote->findChild<TexteALire*>());
        QCOMPARE(PageInterne::restaurerFenetreHote(), m_hote);
        QCOMPARE(m_hote->centralWidget(), m_contenu);
        QVERIFY(m_contenu->isVisible());
        QCOMPARE(m_hote->size(), QSize(640, 450));
        QVERIFY(m_hote->findChildren<KeyTableView*>().isEmpty());
        QCOMPARE(m_hote->windowTitle(), QStringLiteral("corvelune"));
        // The focus is given back too, so the keyboard user is in the search field again and not
        // nowhere.
        QCOMPARE(QApplication::focusWidget(), m_contenu);
        // Nothing saved any more: a second restore changes nothing.
        m_hote->resize(700, 500);
        PageInterne::restaurerFenetreHote();
        QCOMPARE(m_hote->size(), QSize(700, 500));
        QCOMPARE(m_hote->centralWidget(), m_contenu);
    }

    // A tool opened from the home hides it, then asks for its first page there (the chat's
    // account): the host comes back while the window system still gives it the keyboard. It must
    // be the active window again for the screen reader, which otherwise finds no active window and
    // says nothing at all in the page.
    void hoteCacheRedevientActif() {
        m_hote->hide();
        QWidget* actif = nullptr;
        // A plain timer, because the test has to read for itself which window is active. With
        // m_hote as its context, it is dropped if the host is destroyed first.
        QTimer::singleShot(100, m_hote, [&] {
            // Read before Escape is sent, while the page is still up.
            actif = QApplication::activeWindow();
            PiloteDialogues::jouer(m_hote, "Esc");
        });
        QCOMPARE(PageInterne::afficherPage(inscription()).choix, 2);
        // The screen reader hears of the activation (AT-SPI "window:activate") from this.
        QCOMPARE(actif, m_hote);
    }

    // The home window hands its focus to its list (a focus proxy); that list is hidden under a
    // page. Tab and Shift-Tab in the page stay on what is shown, and the proxy comes back after.
    void mandataireDeLHoteHorsDeLaPage() {
        // As the home: a list in a container, the window's focus proxy.
        auto* contenu = new QWidget;
        auto* liste = new KeyTableView(contenu);
        liste->definirLignes({QStringLiteral("Navigateur de sites"), QStringLiteral("Calculatrice")});
        (new QVBoxLayout(contenu))->addWidget(liste);
        // takeCentralWidget() hands ownership to the caller, so the old field is deleted here.
        // From this line m_contenu points to a destroyed widget and must not be used in this test;
        // init() sets it again for the next one.
        delete m_hote->takeCentralWidget();
        m_hote->setCentralWidget(contenu);
        // Focus given to the window now goes to this list, which is what could draw the keyboard
        // to a hidden widget once a page covers it.
        m_hote->setFocusProxy(liste);
        liste->setFocus();
        DemandePage demande;
        demande.titre = QStringLiteral("Compte");
        demande.actions = kActions;
        // Collects each stray focus with the key that caused it, so a failure shows them together
        // instead of stopping at the first.
        QStringList egares;
        QTimer::singleShot(100, m_hote, [&] {
            // The page has no fields, so its list is the place to stay. Two steps each way are
            // enough to leave it if a hidden widget were reachable.
            for (const char* touche : {"Tab", "Tab", "Shift+Tab", "Shift+Tab"}) {
                PiloteDialogues::jouer(m_hote, QString::fromLatin1(touche));
                QWidget* focus = QApplication::focusWidget();
                // No focus at all counts as lost, as does focus on a widget that is not shown.
                if (!focus || !focus->isVisible())
                    egares << QString::fromLatin1(touche) + QStringLiteral(": ") +
                                  (focus ? AuditAccessibilite::decrire(focus) : QStringLiteral("none"));
            }
            PiloteDialogues::jouer(m_hote, "Esc");
        });
        QCOMPARE(PageInterne::afficherPage(demande).choix, 2);
        QVERIFY2(egares.isEmpty(), qPrintable(egares.join('\n')));
        PageInterne::restaurerFenetreHote();
        QCOMPARE(m_hote->focusProxy(), liste);
    }

    // With no host set, the page makes its own window, 520 wide and titled like the application,
    // and leaves it in fenetreHote after the answer. It is a different window from m_hote, so
    // cleanup() deletes both.
    void sansHoteUneFenetreEstCreee() {
        PageInterne::fenetreHote = nullptr;
        PiloteDialogues pilote;
        QString titre;
        pilote.surFenetreActive([&](QWidget* f) {
            titre = f->windowTitle();
            PiloteDialogues::jouer(f, "Return");
        });
        DemandePage page;
        page.titre = QStringLiteral("Bienvenue");
        page.actions = {QStringLiteral("Continuer")};
        QCOMPARE(PageInterne::afficherPage(page).choix, 0);
        VERIFIER_PILOTE(pilote);
        QVERIFY(PageInterne::fenetreHote);
        QCOMPARE(titre, QStringLiteral("corvelune"));
        QCOMPARE(PageInterne::fenetreHote->width(), 520);
        // Centred across the screen, where a magnified view finds it.
        const int ecart = PageInterne::fenetreHote->frameGeometry().center().x() -
                          QGuiApplication::primaryScreen()->availableGeometry().center().x();
        QVERIFY2(qAbs(ecart) <= 4, qPrintable(QString::number(ecart)));
    }

    // Closing the host while a page waits answers as Escape; the host stays.
    void fermerLHote() {
        PiloteDialogues pilote;
        // Here the window itself is closed instead of a key being sent. The result must be 2, the
        // last action, and the close must not hide the host.
        pilote.surFenetreActive([](QWidget* f) { f->close(); });
        const ResultatPage resultat = PageInterne::afficherPage(inscription());
        VERIFIER_PILOTE(pilote);
        QCOMPARE(resultat.choix, 2);
        QVERIFY(m_hote->isVisible());
    }

    // The host may go (the application quits) between two pages: nothing is left behind and the
    // next sequence starts afresh in a new window.
    void hoteDetruitEnCoursDeSequence() {
        // A guarded pointer becomes null when the field is destroyed, which the raw m_contenu
        // cannot show.
        QPointer<QLineEdit> contenu = m_contenu;
        PiloteDialogues pilote;
        pilote.surFenetreActive([](QWidget* f) { PiloteDialogues::jouer(f, "Return"); });
        pilote.surFenetreActive([](QWidget* f) { PiloteDialogues::jouer(f, "Return"); });
        DemandePage page;
        page.titre = QStringLiteral("Étape");
        page.actions = {QStringLiteral("Suivant")};
        PageInterne::afficherPage(page);
        delete m_hote;
        // Keeps cleanup() from deleting the host a second time; deleting null does nothing.
        m_hote = nullptr;
        QVERIFY(!contenu); // went with its window
        QVERIFY(!PageInterne::fenetreHote);
        // The second page finds no host and creates one, so its saved size must come from that new
        // window.
        PageInterne::afficherPage(page);
        VERIFIER_PILOTE(pilote);
        QVERIFY(PageInterne::fenetreHote);
        // Moves the window away from 520 by 380, so that finding this size again proves the
        // restore did it.
        PageInterne::fenetreHote->resize(600, 500);
        QCOMPARE(PageInterne::restaurerFenetreHote(), PageInterne::fenetreHote.data());
        // Its own size from before its first page, not the old host's.
        QCOMPARE(PageInterne::fenetreHote->size(), QSize(520, 380));
    }

    // A page shown while another waits (a menu command) replaces it; the hidden one ends as
    // Escape once the new one is done, instead of waiting for ever.
    void pageImbriquee() {
        DemandePage exterieure;
        exterieure.titre = QStringLiteral("Connexion");
        exterieure.actions = {QStringLiteral("Se connecter"), QStringLiteral("Annuler")};
        DemandePage interieure;
        interieure.titre = QStringLiteral("Erreur");
        interieure.actions = {QStringLiteral("OK")};
        // Starts at a value no page returns, so the 0 compared below can only come from the inner
        // page.
        int choixInterieur = -1;
        PiloteDialogues pilote;
        // This step runs while the outer page waits and blocks in its turn on the inner one. The
        // next step answers the inner page with Return, which gives 0; the outer one then ends on
        // its last action, 1.
        pilote.surFenetreActive([&](QWidget*) { choixInterieur = PageInterne::afficherPage(interieure).choix; });
        pilote.surFenetreActive([](QWidget* f) { PiloteDialogues::jouer(f, "Return"); });
        QCOMPARE(PageInterne::afficherPage(exterieure).choix, 1);
        VERIFIER_PILOTE(pilote);
        QCOMPARE(choixInterieur, 0);
        // A single restore is enough for the two nested pages and brings back the content from
        // before the outer one.
        PageInterne::restaurerFenetreHote();
        QCOMPARE(m_hote->centralWidget(), m_contenu);
    }

    // A queued answer is used instead of showing the page: the values are the ones the fields
    // started with, and the host keeps its content visible.
    void reponseScriptee() {
        Dialogues::courant().repondre({1});
        // The overload taking separate arguments: nullopt means no long text and the empty braces
        // mean no checkbox.
        const ResultatPage resultat = PageInterne::afficherPage(QStringLiteral("Créer un compte"), QString(),
                                                                {{QStringLiteral("Nom"), QStringLiteral("x"), false}},
                                                                std::nullopt, {}, kActions);
        QCOMPARE(resultat.choix, 1);
        QCOMPARE(resultat.valeurs, QStringList{QStringLiteral("x")});
        // Only the last question is looked at, because the record may still hold those of earlier
        // tests.
        QCOMPARE(Dialogues::courant().questions().last().genre, QStringLiteral("page"));
        QVERIFY(m_contenu->isVisible());
    }
};

CORVELUNE_TEST_MAIN(TestPageInterne)
#include "tst_pageInterne.moc"
