// The real alerts, text questions, choice lists and file panels answer exactly as promised
// under real keys, speak their title and text once, and never show or speak a secret.
#include "app/Traduction.h"
#include "app/widgets/DialoguesFenetres.h"
#include "platform/LecteurEcran.h"
#include "support/AuditAccessibilite.h"
#include "support/EnregistreurAccessibilite.h"
#include "support/EnvironnementTest.h"
#include "support/PiloteDialogues.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>
#include <QWindow>

namespace {
// Rows are counted and read under the view's root index, because a view can show one branch of its
// model, as the file panel does with a folder; with a default index the top of the model would be
// listed instead. Only column 0 and its display text are read.
QStringList lignesDe(const QAbstractItemView* liste) {
    QStringList textes;
    for (int ligne = 0; ligne < liste->model()->rowCount(liste->rootIndex()); ++ligne)
        textes << liste->model()->index(ligne, 0, liste->rootIndex()).data().toString();
    return textes;
}

// findChildren searches the whole tree below the dialog, so a nested or hidden button is listed
// too. Texts come in object tree order, not screen order, and the tests compare the whole list: an
// added, missing or swapped button makes them fail.
QStringList boutons(QWidget* dialogue) {
    QStringList textes;
    for (auto* bouton : dialogue->findChildren<QAbstractButton*>())
        textes << bouton->text();
    return textes;
}
} // namespace

// Every test follows one path. Steps are handed to the pilot with apres() before the dialog is
// asked for, since the call to Dialogues returns only once the dialog is answered. The steps are
// taken in the order they were added, one per window to answer. What a step sees is copied into
// locals of the test and mostly compared after the call, along with the answer and the
// announcements kept by the shared EnvironnementTest.
class TestDialoguesFenetres : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once, before the first test. The unique_ptr hands the real dialogs over to
    // Dialogues, and each later Dialogues::courant() call in this class relies on that.
    void initTestCase() { Dialogues::installer(std::make_unique<DialoguesFenetres>()); }
    // Runs before each test and each data row. The tests compare the complete list of
    // announcements, so what an earlier row said must not remain. The empty translation table
    // undoes the one boutonsTraduits installs; otherwise a later test expecting "Annuler" could
    // meet "Cancel".
    void init() {
        EnvironnementTest::courant().reinitialiser();
        installerTraductions({});
    }

    void informer_data() {
        QTest::addColumn<QString>("script");
        QTest::newRow("Entrée") << "Return";
        QTest::newRow("Échap") << "Esc";
        QTest::newRow("Espace") << "Space";
    }
    // The three rows share one expectation: any of these keys closes the message. The announcement
    // is compared as a whole, which fixes how it is joined: this title has no final punctuation,
    // so ". " comes between it and the message.
    void informer() {
        QFETCH(QString, script);
        PiloteDialogues pilote;
        QStringList textesBoutons;
        pilote.apres([&](QWidget* d) {
            // The buttons are read before the script is played, because the keys close the dialog.
            // They are compared in the test body: a failing QCOMPARE returns from the function it
            // stands in, which here would be the lambda and not the test.
            textesBoutons = boutons(d);
            PiloteDialogues::jouer(d, script);
        });
        Dialogues::courant().informer(QStringLiteral("Téléchargement terminé"), QStringLiteral("Le fichier est prêt."));
        VERIFIER_PILOTE(pilote);
        QCOMPARE(textesBoutons, QStringList{QStringLiteral("OK")});
        QCOMPARE(pilote.titres(), QStringList{QStringLiteral("Téléchargement terminé")});
        QCOMPARE(EnvironnementTest::courant().annonces().annonces(),
                 QStringList{QStringLiteral("Téléchargement terminé. Le fichier est prêt.")});
    }

    // The expected answers depend on the keyboard starting on "Annuler", so a hasty Return
    // refuses. One Tab reaches the action, where Return and Space both accept. In the last row Tab
    // goes to the action and Shift+Backtab comes back, so Return refuses again.
    void confirmer_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("attendu");
        QTest::newRow("Entrée n'confirme pas") << "Return" << false;
        QTest::newRow("Maj-Entrée non plus") << "Shift+Return" << false;
        QTest::newRow("Échap") << "Esc" << false;
        QTest::newRow("Tab puis Entrée sur l'action") << "Tab Return" << true;
        QTest::newRow("Tab puis Espace sur l'action") << "Tab Space" << true;
        QTest::newRow("aller-retour puis Entrée") << "Tab Shift+Backtab Return" << false;
    }
    void confirmer() {
        QFETCH(QString, script);
        QFETCH(bool, attendu);
        PiloteDialogues pilote;
        QStringList textesBoutons;
        pilote.apres([&](QWidget* d) {
            textesBoutons = boutons(d);
            PiloteDialogues::jouer(d, script);
        });
        const bool reponse =
            Dialogues::courant().confirmer(QStringLiteral("Supprimer ce signet ?"),
                                           QStringLiteral("Cette action est définitive."), QStringLiteral("Supprimer"));
        VERIFIER_PILOTE(pilote);
        QCOMPARE(reponse, attendu);
        QCOMPARE(textesBoutons, (QStringList{QStringLiteral("Annuler"), QStringLiteral("Supprimer")}));
        // The title already ends with a question mark, so a single space joins it to the message,
        // where informer expects ". " after a title without punctuation.
        QCOMPARE(EnvironnementTest::courant().annonces().annonces(),
                 QStringList{QStringLiteral("Supprimer ce signet ? Cette action est définitive.")});
    }

    // Closing the window without any key or button must count as a refusal. The message is empty
    // here, so the call also covers a question made of its title alone.
    void fermerUneConfirmation() {
        PiloteDialogues pilote;
        pilote.apres([](QWidget* d) { d->close(); });
        QVERIFY(!Dialogues::courant().confirmer(QStringLiteral("Quitter ?"), QString(), QStringLiteral("Quitter")));
        VERIFIER_PILOTE(pilote);
    }

    // The table is keyed by the French source texts. "Annuler" and "Valider" belong to the dialogs
    // and come out translated, while "Delete" is given by the caller, is not in the table and must
    // appear as it stands. The two steps match the two calls in order: confirmation first, then
    // text request.
    void boutonsTraduits() {
        installerTraductions({{QStringLiteral("Annuler"), QStringLiteral("Cancel")},
                              {QStringLiteral("Valider"), QStringLiteral("Confirm")}});
        PiloteDialogues pilote;
        QStringList confirmation, demande;
        pilote.apres([&](QWidget* d) {
            confirmation = boutons(d);
            PiloteDialogues::jouer(d, "Esc");
        });
        pilote.apres([&](QWidget* d) {
            demande = boutons(d);
            PiloteDialogues::jouer(d, "Esc");
        });
        Dialogues::courant().confirmer(QStringLiteral("Delete?"), QString(), QStringLiteral("Delete"));
        Dialogues::courant().demanderTexte(QStringLiteral("Name"), QString(), false);
        VERIFIER_PILOTE(pilote);
        QCOMPARE(confirmation, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Delete")}));
        QCOMPARE(demande, (QStringList{QStringLiteral("Confirm"), QStringLiteral("Cancel")}));
    }

    void demanderTexte_data() {
        QTest::addColumn<QString>("valeur");
        QTest::addColumn<QString>("script");
        // A null QVariant means that no answer is expected, which differs from an empty answer.
        // The "vide reste vide" row uses QString(""), which is empty but not null, so it expects
        // an optional holding an empty text.
        QTest::addColumn<QVariant>("attendu"); // null: nothing
        QTest::newRow("texte tapé") << ""
                                    << ":Radio Return" << QVariant(QStringLiteral("Radio"));
        // In a script a word starting with a colon is typed as text and the others name keys, so
        // spaces are written as Space. The answer " a " shows that neither end is trimmed.
        QTest::newRow("espaces gardés") << ""
                                        << "Space :a Space Return" << QVariant(QStringLiteral(" a "));
        QTest::newRow("vide reste vide") << ""
                                         << "Return" << QVariant(QString(""));
        // Enter is the keypad key, which Qt reports as a different key from Return; both must
        // validate.
        QTest::newRow("pavé numérique") << ""
                                        << ":x Enter" << QVariant(QStringLiteral("x"));
        QTest::newRow("valeur proposée") << "France Inter"
                                         << "Return" << QVariant(QStringLiteral("France Inter"));
        // This row fixes where the cursor starts. Backspace on "abc" leaves "ab" and typing d
        // gives "abd", so the cursor is at the end with nothing selected. Were the proposed text
        // selected, Backspace would clear it and the answer would be "d".
        QTest::newRow("valeur modifiée") << "abc"
                                         << "Backspace :d Return" << QVariant(QStringLiteral("abd"));
        QTest::newRow("Échap") << "abc"
                               << ":d Esc" << QVariant();
        // With the two rows below it makes up the Tab order: from the field, one Tab reaches
        // "Valider" and two reach "Annuler". Cancelling drops the typed z and gives no answer.
        QTest::newRow("bouton Valider") << ""
                                        << ":z Tab Return" << QVariant(QStringLiteral("z"));
        QTest::newRow("bouton Annuler") << ""
                                        << ":z Tab Tab Return" << QVariant();
    }
    void demanderTexte() {
        QFETCH(QString, valeur);
        QFETCH(QString, script);
        QFETCH(QVariant, attendu);
        PiloteDialogues pilote;
        bool focusDansLeChamp = false;
        pilote.apres([&](QWidget* d) {
            // The focus is noted before any key is played, since the scripts begin typing at once
            // and Tab moves the focus away. If the keyboard were elsewhere, the cast would give
            // null and the flag would stay false.
            focusDansLeChamp = qobject_cast<QLineEdit*>(PiloteDialogues::focus(d)) != nullptr;
            PiloteDialogues::jouer(d, script);
        });
        const auto reponse = Dialogues::courant().demanderTexte(QStringLiteral("Nom du signet"),
                                                                QStringLiteral("Tapez un nom."), false, valeur);
        VERIFIER_PILOTE(pilote);
        QVERIFY(focusDansLeChamp);
        // Presence is compared before content: an absent answer expects a null variant, and the
        // text is read only when there is one, as dereferencing an empty optional is undefined.
        QCOMPARE(reponse.has_value(), !attendu.isNull());
        if (reponse)
            QCOMPARE(*reponse, attendu.toString());
    }

    // A secret is typed behind bullets, returned in clear, and never spoken nor named.
    void demanderTexteSecret() {
        PiloteDialogues pilote;
        QLineEdit::EchoMode mode = QLineEdit::Normal;
        QStringList noms;
        pilote.apres([&](QWidget* d) {
            auto* champ = qobject_cast<QLineEdit*>(PiloteDialogues::focus(d));
            QVERIFY(champ);
            // The secret is typed before the echo mode and the names are read, so that a name
            // built from the field's content would show up. Return comes last because it ends the
            // dialog.
            PiloteDialogues::taper(d, QStringLiteral("s3cr3t!"));
            mode = champ->echoMode();
            for (QWidget* w : d->findChildren<QWidget*>())
                noms << w->accessibleName() << w->accessibleDescription();
            noms << AuditAccessibilite::nomAccessible(champ);
            PiloteDialogues::touche(d, Qt::Key_Return);
        });
        const auto reponse = Dialogues::courant().demanderTexte(QStringLiteral("Mot de passe"), QString(), true);
        VERIFIER_PILOTE(pilote);
        QCOMPARE(reponse, std::optional<QString>(QStringLiteral("s3cr3t!")));
        QCOMPARE(mode, QLineEdit::Password);
        // The search is for "s3cr3t" without the final "!", so a name holding only that part of
        // the secret fails as well.
        for (const QString& nom : noms)
            QVERIFY(!nom.contains(QStringLiteral("s3cr3t")));
        for (const QString& annonce : EnvironnementTest::courant().annonces().annonces())
            QVERIFY(!annonce.contains(QStringLiteral("s3cr3t")));
        QCOMPARE(EnvironnementTest::courant().annonces().annonces(), QStringList{QStringLiteral("Mot de passe")});
    }

    // The answer is the index of the chosen button among the three passed by alerte(). Return
    // gives 0 because the keyboard starts on the first button, and Esc gives the index passed as
    // last argument, 2. The last row also gives 2, by another way: Shift+Backtab from button 0
    // wraps round to the last one.
    void alerte_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("attendu");
        QTest::newRow("Entrée: premier bouton") << "Return" << 0;
        QTest::newRow("Échap: indexEchap") << "Esc" << 2;
        QTest::newRow("Tab puis Entrée") << "Tab Return" << 1;
        QTest::newRow("Maj-Tab puis Espace") << "Shift+Backtab Space" << 2;
    }
    void alerte() {
        QFETCH(QString, script);
        QFETCH(int, attendu);
        PiloteDialogues pilote;
        pilote.apres([&](QWidget* d) { PiloteDialogues::jouer(d, script); });
        const int reponse = Dialogues::courant().alerte(
            QStringLiteral("Enregistrer les modifications ?"), QString(),
            {QStringLiteral("Enregistrer"), QStringLiteral("Ne pas enregistrer"), QStringLiteral("Annuler")}, 2);
        VERIFIER_PILOTE(pilote);
        QCOMPARE(reponse, attendu);
    }

    // Three dialogs are audited into one list, so a single failure message shows the problems of
    // all of them. The steps must stay in the order of the calls: confirmation, plain text, secret
    // text. Each ends with Esc, without which its call would not return.
    void auditDesAlertes() {
        PiloteDialogues pilote;
        QStringList problemes;
        pilote.apres([&](QWidget* d) {
            problemes << AuditAccessibilite::auditer(d, PiloteDialogues::focus(d));
            PiloteDialogues::jouer(d, "Esc");
        });
        pilote.apres([&](QWidget* d) {
            problemes << AuditAccessibilite::auditer(d);
            // The field takes its accessible name from the dialog's title, "Nom", and not from the
            // message "Tapez.".
            QCOMPARE(PiloteDialogues::focus(d)->accessibleName(), QStringLiteral("Nom"));
            PiloteDialogues::jouer(d, "Esc");
        });
        pilote.apres([&](QWidget* d) {
            problemes << AuditAccessibilite::auditer(d);
            PiloteDialogues::jouer(d, "Esc");
        });
        Dialogues::courant().confirmer(QStringLiteral("Vider ?"), QStringLiteral("Tout part."),
                                       QStringLiteral("Vider"));
        Dialogues::courant().demanderTexte(QStringLiteral("Nom"), QStringLiteral("Tapez."), false);
        Dialogues::courant().demanderTexte(QStringLiteral("Mot de passe"), QString(), true);
        VERIFIER_PILOTE(pilote);
        QVERIFY2(problemes.isEmpty(), qPrintable(problemes.join(QLatin1Char('\n'))));
    }

    // With a screen reader running, a dialog is read by it and we say nothing of our own: its
    // message, however short, reaches the screen reader once, with the dialog; a list to choose
    // from and a text to read carry nothing more than what they show.
    void lecteurEcranLitLesDialogues_data() {
        QTest::addColumn<QString>("genre");
        QTest::addColumn<QString>("message");
        // Five kinds times three messages make fifteen rows, and the two added below bring the
        // total to seventeen. Those two carry an empty message, which lecteurEcranLitLesDialogues
        // takes to mean that the title alone is read.
        for (const char* genre : {"informer", "confirmer", "demanderTexte", "alerte", "alerteAvecChamp"}) {
            QTest::addRow("%s, court", genre) << genre << "Recommencez.";
            QTest::addRow("%s, deux mots", genre) << genre << "Aucun signalement.";
            QTest::addRow("%s, long", genre) << genre << "Le site est dans la liste.";
        }
        QTest::newRow("choisir") << "choisir"
                                 << "";
        QTest::newRow("lireTexte") << "lireTexte"
                                   << "";
    }
    void lecteurEcranLitLesDialogues() {
        QFETCH(QString, genre);
        QFETCH(QString, message);
        // The simulated reader is switched on before the dialog opens, because the choice between
        // speaking and staying silent is made for that dialog. The same calls without it are
        // expected to announce title and message.
        LecteurEcran::simuler(true);
        const QString titre = QStringLiteral("Les deux saisies diffèrent");
        PiloteDialogues pilote;
        QStringList lecture;
        pilote.apres([&](QWidget* d) {
            lecture = EnregistreurAccessibilite::lectureFenetre(d);
            PiloteDialogues::jouer(d, "Esc");
        });
        Dialogues& dialogues = Dialogues::courant();
        // Each kind name from the data leads to one call. The last branch takes whatever is left,
        // which is "lireTexte", so a new kind needs its own branch or it would be tested as a text
        // to read.
        if (genre == QLatin1String("informer"))
            dialogues.informer(titre, message);
        else if (genre == QLatin1String("confirmer"))
            dialogues.confirmer(titre, message, QStringLiteral("Supprimer"));
        else if (genre == QLatin1String("demanderTexte"))
            dialogues.demanderTexte(titre, message, true, QStringLiteral("secret"));
        else if (genre == QLatin1String("alerte"))
            dialogues.alerte(titre, message, {QStringLiteral("OK")}, 0);
        else if (genre == QLatin1String("alerteAvecChamp"))
            dialogues.alerteAvecChamp(titre, message,
                                      ChampPage{QStringLiteral("Clé"), QStringLiteral("ABCD EFGH IJKL")}, true,
                                      {QStringLiteral("OK")}, 0);
        else if (genre == QLatin1String("choisir"))
            dialogues.choisir(titre, {QStringLiteral("Un")});
        else
            dialogues.lireTexte(titre, QStringLiteral("Un long texte à lire ligne par ligne."), QStringLiteral("OK"));
        VERIFIER_PILOTE(pilote);
        QCOMPARE(EnvironnementTest::courant().annonces().annonces(), QStringList{});
        // The expected reading is the title, then the message if there is one, for instance "Les
        // deux saisies diffèrent" then "Recommencez.". As the lists must be equal, the proposed
        // "secret", the key "ABCD EFGH IJKL", the row "Un" and the long text may not appear in it.
        QStringList attendu{titre};
        if (!message.isEmpty())
            attendu << message;
        QCOMPARE(lecture, attendu);
    }

    // A text to read (a summary, a whole message) takes the keyboard as a read-only text the
    // arrows move through, line by line, as often as wanted; its button comes after it; Return
    // or Escape close it. Without a screen reader its title and text are said once.
    void texteALire_data() {
        QTest::addColumn<QString>("script");
        QTest::newRow("Entrée") << "Return";
        QTest::newRow("Échap") << "Esc";
        QTest::newRow("bouton") << "Tab Return";
    }
    void texteALire() {
        QFETCH(QString, script);
        PiloteDialogues pilote;
        QStringList problemes;
        QStringList lignesLues;
        pilote.apres([&](QWidget* d) {
            auto* texte = qobject_cast<QPlainTextEdit*>(QApplication::focusWidget());
            QVERIFY(texte && texte->isReadOnly());
            QCOMPARE(texte->accessibleName(), QStringLiteral("Le Journal, 20 h 00 à 20 h 40"));
            problemes << AuditAccessibilite::auditer(d, texte);
            // The line is noted before each Down, so three turns give lines one, two and three.
            // The third Down has no line to go to and the cursor stays on "Le sport."; the Up that
            // follows therefore gives "La météo.", the fourth entry.
            for (int i = 0; i < 3; ++i) {
                lignesLues << texte->textCursor().block().text();
                PiloteDialogues::jouer(d, "Down");
            }
            PiloteDialogues::jouer(d, "Up");
            lignesLues << texte->textCursor().block().text();
            QCOMPARE(boutons(d), QStringList{"Fermer (Échap)"});
            PiloteDialogues::jouer(d, script);
        });
        Dialogues::courant().lireTexte(QStringLiteral("Le Journal, 20 h 00 à 20 h 40"),
                                       QStringLiteral("Les titres.\nLa météo.\nLe sport."),
                                       QStringLiteral("Fermer (Échap)"));
        VERIFIER_PILOTE(pilote);
        QVERIFY2(problemes.isEmpty(), qPrintable(problemes.join(QLatin1Char('\n'))));
        QCOMPARE(lignesLues, (QStringList{"Les titres.", "La météo.", "Le sport.", "La météo."}));
        QCOMPARE(EnvironnementTest::courant().annonces().annonces(),
                 QStringList{"Le Journal, 20 h 00 à 20 h 40. Les titres.\nLa météo.\nLe sport."});
    }

    // The window a question came from may be closed and deleted while the question is open
    // (a tool closed by a timer, a download ending): the question goes on and answers.
    void fenetreDetruitePendantLaQuestion() {
        // The tool window has no parent, so the test owns it and deletes it itself, here from
        // within the first step while the confirmation is open. It must be active beforehand, so
        // that it is the window the question comes from.
        auto* outil = new QWidget;
        outil->setWindowTitle(QStringLiteral("Outil"));
        outil->show();
        outil->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(outil));
        PiloteDialogues pilote;
        pilote.apres([&](QWidget* d) {
            delete outil;
            PiloteDialogues::jouer(d, "Tab Return");
        });
        pilote.apres([](QWidget* d) { PiloteDialogues::jouer(d, "Down Return"); });
        QVERIFY(Dialogues::courant().confirmer(QStringLiteral("Fermer ?"), QString(), QStringLiteral("Fermer")));
        auto* autre = new QWidget;
        autre->show();
        autre->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(autre));
        // The timer can fire only when an event loop runs, which happens inside the choisir() call
        // below, so the window goes away during that call and not before it. Down moves from row 0
        // to row 1, hence the expected index 1.
        QTimer::singleShot(0, autre, [autre] { delete autre; });
        QCOMPARE(Dialogues::courant().choisir(QStringLiteral("Liste"), {QStringLiteral("a"), QStringLiteral("b")}),
                 std::optional<int>(1));
        VERIFIER_PILOTE(pilote);
    }

    // An alert opened right after another closed, before the window manager has given the window
    // below back (the updater's offer, then its failure): once it closes, that window is active
    // again with the keyboard on its control, and the screen reader is told so.
    void alertesEnchainees_data() {
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("script");
        QTest::newRow("alerte, Entrée") << "alerte"
                                        << "Return";
        QTest::newRow("alerte, Échap") << "alerte"
                                       << "Esc";
        QTest::newRow("liste, Échap") << "liste"
                                      << "Esc";
    }
    void alertesEnchainees() {
        QFETCH(QString, second);
        QFETCH(QString, script);
        // The window and its field stand for the application below the alerts. The field is given
        // the focus and checked first, since the end of the test asks for that same field to have
        // the keyboard again.
        QWidget outil;
        outil.setWindowTitle(QStringLiteral("Outil"));
        auto* champ = new QLineEdit(&outil);
        champ->setAccessibleName(QStringLiteral("Adresse"));
        outil.show();
        outil.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&outil));
        champ->setFocus();
        QCOMPARE(QApplication::focusWidget(), champ);

        PiloteDialogues pilote;
        QWidget* sousLaSeconde = nullptr;
        pilote.apres([](QWidget* d) { PiloteDialogues::jouer(d, "Tab Return"); });
        // The parent window is looked up while the second dialog is open. The pointer stays null
        // if there is no native window or if it is attached to something other than the tool
        // window, and the comparison after the call then fails.
        pilote.apres([&](QWidget* d) {
            if (QWindow* fenetre = d->windowHandle())
                sousLaSeconde = fenetre->transientParent() == outil.windowHandle() ? &outil : nullptr;
            PiloteDialogues::jouer(d, script);
        });
        Dialogues::courant().alerte(QStringLiteral("Mise à jour disponible"), QString(),
                                    {QStringLiteral("Installer"), QStringLiteral("Plus tard")}, 1);
        // The window manager has not given the keyboard back yet.
        QApplication::setActiveWindow(nullptr);
        // The mark is set after the first alert and before the second dialog. The focus events
        // caused by setFocus() and by the first alert lie before it, so they cannot pass for the
        // return of the focus that is looked for below.
        const qsizetype debut = EnregistreurAccessibilite::taille();
        if (second == QStringLiteral("liste"))
            Dialogues::courant().choisir(QStringLiteral("Version"), {QStringLiteral("1.2")});
        else
            Dialogues::courant().informer(QStringLiteral("Mise à jour non installée"), QString());
        VERIFIER_PILOTE(pilote);

        QCOMPARE(sousLaSeconde, &outil);
        // Activation comes through the window system and may arrive after the call has returned,
        // so it is waited for. The focus checks that follow rely on the window being active, as
        // hasFocus() is false in an inactive one.
        QTRY_COMPARE(QApplication::activeWindow(), &outil);
        QCOMPARE(QApplication::focusWidget(), champ);
        QVERIFY(champ->hasFocus());
        bool focusDit = false;
        for (const auto& e : EnregistreurAccessibilite::depuis(debut))
            focusDit = focusDit || (e.type == QAccessible::Focus && e.objet == champ && e.aLeClavier);
        QVERIFY2(focusDit, "no focus event for the field of the window below");
    }

    // The third argument is the row the list starts on: from row 1, Down reaches row 2, "Trois".
    // Esc must give no answer at all rather than the starting row. Each opening says the title
    // once, hence two identical announcements.
    void choisir() {
        PiloteDialogues pilote;
        pilote.apres([](QWidget* d) { PiloteDialogues::jouer(d, "Down Return"); });
        pilote.apres([](QWidget* d) { PiloteDialogues::jouer(d, "Esc"); });
        const QStringList lignes{QStringLiteral("Un"), QStringLiteral("Deux"), QStringLiteral("Trois")};
        QCOMPARE(Dialogues::courant().choisir(QStringLiteral("Nombre"), lignes, 1), std::optional<int>(2));
        QCOMPARE(Dialogues::courant().choisir(QStringLiteral("Nombre"), lignes, 1), std::nullopt);
        VERIFIER_PILOTE(pilote);
        QCOMPARE(EnvironnementTest::courant().annonces().annonces(),
                 (QStringList{QStringLiteral("Nombre"), QStringLiteral("Nombre")}));
    }

    void panneauxDeFichiers() {
        const QString dossier = EnvironnementTest::courant().racine() + QStringLiteral("/fichiers");
        QDir().mkpath(dossier);
        // An empty file is enough, but it has to exist, as it is the one chosen by name to open.
        // "export.json" is not created, so the save panel has nothing to replace and the three
        // steps match the three calls.
        QFile fichier(dossier + QStringLiteral("/signets.json"));
        QVERIFY(fichier.open(QIODevice::WriteOnly));
        fichier.close();

        PiloteDialogues pilote;
        pilote.apres([](QWidget* d) { PiloteDialogues::jouer(d, ":signets.json Return"); });
        pilote.apres([](QWidget* d) { PiloteDialogues::jouer(d, "Esc"); });
        pilote.apres([](QWidget* d) { PiloteDialogues::jouer(d, "Return"); });
        QCOMPARE(Dialogues::courant().choisirFichier(QStringLiteral("Importer des signets"),
                                                     {QStringLiteral("Signets (*.json)")}, dossier),
                 std::optional<QString>(dossier + QStringLiteral("/signets.json")));
        QCOMPARE(Dialogues::courant().choisirFichier(QStringLiteral("Importer"), {}, dossier), std::nullopt);
        QCOMPARE(Dialogues::courant().choisirEnregistrement(QStringLiteral("Exporter"), QStringLiteral("export.json"),
                                                            dossier),
                 std::optional<QString>(dossier + QStringLiteral("/export.json")));
        VERIFIER_PILOTE(pilote);
        QCOMPARE(pilote.titres().first(), QStringLiteral("Importer des signets"));
    }

    // The file panel under keys: its list has a current row the screen reader is told of, shows
    // folders and the files of the type asked for, Tab goes round every control (the list
    // included), Return opens a folder or chooses a file, Backspace goes up to the folder left,
    // and a save over an existing file asks first.
    void panneauAuClavier() {
        const QString dossier = EnvironnementTest::courant().racine() + QStringLiteral("/panneau");
        // mkpath creates both levels at once, and must come before the loop, which opens a file
        // inside "Contacts". The file "notes.txt" matches neither pattern of the filter and must
        // be missing from the rows compared later.
        QDir().mkpath(dossier + QStringLiteral("/Contacts"));
        for (const QString& nom :
             {QStringLiteral("/a.vcf"), QStringLiteral("/notes.txt"), QStringLiteral("/Contacts/amis.vcf")}) {
            QFile fichier(dossier + nom);
            QVERIFY(fichier.open(QIODevice::WriteOnly));
        }
        const QStringList filtres{QStringLiteral("Contacts vCard (*.vcf *.vcard)")};
        PiloteDialogues pilote;
        QStringList lignes, problemes, tour, ligneDite;
        // Gives the name of the last row announced since the mark, or an empty text if there was
        // none. Later events overwrite earlier ones, so a row merely passed over by Down does not
        // count. An event holds only a child index, which is resolved against the list as it is
        // now: call this before the list changes folder again.
        const auto ligneAnnoncee = [](qsizetype debut) {
            QString nom;
            for (const EvenementAccessible& e : EnregistreurAccessibilite::depuis(debut))
                if (e.type == QAccessible::Focus && e.enfant >= 0 && e.aLeClavier)
                    if (QAccessibleInterface* liste = QAccessible::queryAccessibleInterface(e.objet))
                        if (QAccessibleInterface* ligne = liste->child(e.enfant))
                            nom = ligne->text(QAccessible::Name);
            return nom;
        };
        // The mark is set before the panel opens, so that the event for the first current row is
        // counted. The step captures it by reference and moves it forward before entering the
        // folder.
        qsizetype debut = EnregistreurAccessibilite::taille();
        pilote.apres([&](QWidget* d) {
            // Opening starts on the list of the folder, with a current row.
            QTRY_VERIFY(qobject_cast<QAbstractItemView*>(PiloteDialogues::focus(d)));
            auto* liste = qobject_cast<QAbstractItemView*>(PiloteDialogues::focus(d));
            QTRY_VERIFY(liste->hasFocus());
            ligneDite << ligneAnnoncee(debut);
            lignes = lignesDe(liste);
            problemes << AuditAccessibilite::auditer(d, liste);
            // Four Tabs make a full round: name field, "Ouvrir", "Annuler", then the list, named
            // after its folder "panneau". The round has to end on the list, because the Down and
            // Return that follow are meant for it.
            for (int i = 0; i < 4; ++i) {
                PiloteDialogues::touche(d, Qt::Key_Tab);
                tour << QAccessible::queryAccessibleInterface(PiloteDialogues::focus(d))->text(QAccessible::Name);
            }
            debut = EnregistreurAccessibilite::taille();
            // Down goes from "Dossier parent" to "Contacts, dossier" and Return opens it. The same
            // list then shows the new folder, again on its first row, so the second Down and
            // Return choose "amis.vcf" and end the call.
            PiloteDialogues::jouer(d, "Down Return");
            ligneDite << ligneAnnoncee(debut);
            lignes << lignesDe(liste);
            PiloteDialogues::jouer(d, "Down Return");
        });
        QCOMPARE(Dialogues::courant().choisirFichier(QStringLiteral("Importer des contacts"), filtres, dossier),
                 std::optional<QString>(dossier + QStringLiteral("/Contacts/amis.vcf")));
        VERIFIER_PILOTE(pilote);
        QVERIFY2(problemes.isEmpty(), qPrintable(problemes.join(QLatin1Char('\n'))));
        QCOMPARE(lignes, (QStringList{"Dossier parent", "Contacts, dossier", "a.vcf", "Dossier parent", "amis.vcf"}));
        QCOMPARE(tour, (QStringList{"Nom du fichier", "Ouvrir", "Annuler", "panneau"}));
        QCOMPARE(ligneDite, (QStringList{"Dossier parent", "Dossier parent"}));
        QCOMPARE(EnvironnementTest::courant().annonces().annonces(),
                 (QStringList{"Importer des contacts", "Contacts. Dossier parent"}));

        QString courante;
        pilote.apres([&](QWidget* d) {
            // Enters "Contacts" and comes back up. The current row must be the folder just left,
            // not the first row. If the keyboard is no longer on the list, the text stays empty
            // and the comparison fails.
            PiloteDialogues::jouer(d, "Down Return Backspace");
            if (auto* liste = qobject_cast<QAbstractItemView*>(PiloteDialogues::focus(d)))
                courante = liste->currentIndex().data().toString();
            PiloteDialogues::jouer(d, "Esc");
        });
        QCOMPARE(Dialogues::courant().choisirFichier(QStringLiteral("Importer"), filtres, dossier), std::nullopt);
        VERIFIER_PILOTE(pilote);
        QCOMPARE(courante, QStringLiteral("Contacts, dossier"));

        // Saving over "a.vcf": refused once, then another name.
        QStringList questions;
        // Three steps serve a single call. Return accepts the proposed "a.vcf", which exists, so a
        // question opens and takes the second step; Esc refuses and the panel is back for the
        // third. The typed name replaces the proposed one, giving "b.vcf" and not a joined name,
        // and as that file does not exist no second question is asked.
        pilote.apres([](QWidget* d) { PiloteDialogues::jouer(d, "Return"); });
        pilote.apres([&](QWidget* d) {
            questions << d->windowTitle();
            PiloteDialogues::jouer(d, "Esc");
        });
        pilote.apres([](QWidget* d) { PiloteDialogues::jouer(d, ":b.vcf Return"); });
        QCOMPARE(
            Dialogues::courant().choisirEnregistrement(QStringLiteral("Exporter"), QStringLiteral("a.vcf"), dossier),
            std::optional<QString>(dossier + QStringLiteral("/b.vcf")));
        VERIFIER_PILOTE(pilote);
        QCOMPARE(questions, QStringList{"Remplacer « a.vcf » ?"});
    }
};

// Qt Test finds the test slots through the class's meta-object. As Q_OBJECT is used in a .cpp, the
// .moc include below has to stay after the class, or the meta-object would be missing at link
// time.
CORVELUNE_TEST_MAIN(TestDialoguesFenetres)
#include "tst_dialoguesFenetres.moc"
