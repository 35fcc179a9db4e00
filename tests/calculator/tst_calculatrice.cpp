// The calculator window under real keys: Return computes and speaks, errors keep the input, Up and Down recall, Escape
// clears, and every command says what it did.
#include "calculator/JournalCalculs.h"
#include "calculator/ReglagesCalculatrice.h"
#include "calculator/ui/Calculatrice.h"
#include "calculator/ui/CalculsEnregistres.h"
#include "calculator/ui/ChampCalcul.h"
#include "support/AuditAccessibilite.h"
#include "support/EnvironnementTest.h"
#include "support/FichiersTest.h"
#include "support/PiloteDialogues.h"

#include "app/Traduction.h"
#include "app/widgets/KeyTableView.h"
#include "platform/Dialogues.h"
#include "platform/Dossiers.h"
#include "platform/Horloge.h"
#include "platform/PressePapiers.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSettings>

namespace {
// Each test runs at this fixed instant, so the day file name, its French header and the 08:15
// stamp in front of each line are constant text that can be compared exactly.
const QDateTime kMaintenant(QDate(2026, 12, 16), QTime(8, 15));

// Gives back a reference to the recorder held by the shared test environment, so vider() called
// through it empties the same list that later checks read.
AnnonceurEnregistreur& annonces() {
    return EnvironnementTest::courant().annonces();
}

// The day comes from kMaintenant, the same value init() puts in the manual clock, so this path is
// the file the calculator writes during the test.
QString fichierDuJour() {
    return JournalCalculs::fichierDuJour(kMaintenant.date());
}

// Rows count from the newest calculation at 0. The default role gives the written form, such as
// "2+3 = 5", and Qt::AccessibleTextRole the spoken one, "2 plus 3 égale 5".
QString ligneTable(const Calculatrice& calc, int ligne, int role = Qt::DisplayRole) {
    return calc.table()->model()->index(ligne, 0).data(role).toString();
}
} // namespace

// Each test drives one Calculatrice through key events and its public commands, then compares the
// traces it leaves: display label, field, table, announcements, day file and stored settings. Qt
// Test calls init() before and cleanup() after each slot, and for each data row too, so no test
// sees the history or input of another. Answers to dialogs are queued before the command that asks
// the question, because the question is asked and answered inside that command.
class TestCalculatrice : public QObject {
    Q_OBJECT

private:
    // Owned here so that a test can call ouvrir() again halfway and get a second controller. In
    // that case the new one is constructed before the old one is destroyed.
    std::unique_ptr<Calculatrice> m_calc;

    // Types a line in the field and presses Return, as the user does.
    void taper(const QString& texte) {
        // Key events go to the widget named in the call whatever has the focus. This line makes
        // the real focus match, which matters after a test has moved to the table.
        m_calc->champ()->setFocus();
        QTest::keyClicks(m_calc->champ(), texte);
        QTest::keyClick(m_calc->champ(), Qt::Key_Return);
    }
    void ouvrir() {
        m_calc = std::make_unique<Calculatrice>();
        m_calc->afficher();
        QVERIFY(QTest::qWaitForWindowExposed(m_calc->fenetre()));
        // Anything said while the window opened is dropped, so a comparison with the whole list of
        // announcements holds only what the test itself caused.
        annonces().vider();
    }

private slots:
    // The order matters at the end: stored files and settings are cleared before ouvrir(), because
    // a new controller takes its mode and angle from the settings, as modeEtAngle() shows.
    void init() {
        EnvironnementTest::courant().reinitialiser();
        // With no translations installed the source texts are used as they stand, which is why the
        // expected strings are in French.
        installerTraductions({});
        Horloge::installer(std::make_unique<HorlogeManuelle>(kMaintenant));
        // Calculations are appended to an existing day file and all tests share one date. Without
        // this removal, the exact file comparisons would also find the lines of the test before.
        QDir(JournalCalculs::dossier()).removeRecursively();
        effacerReglagesCalculatrice();
        ouvrir();
    }
    void cleanup() { m_calc.reset(); }

    // Follows one calculation to every place it must reach: display, emptied field, voice, table
    // and file.
    void retourCalculeEtParle() {
        QCOMPARE(m_calc->affichage()->text(), QStringLiteral("Aucun calcul pour l’instant."));
        taper("2+3");
        QCOMPARE(m_calc->affichage()->text(), QStringLiteral("= 5"));
        QCOMPARE(m_calc->champ()->text(), QString());
        // The whole list is compared, not just its last entry, so a second announcement for the
        // same calculation would fail here.
        QCOMPARE(annonces().annonces(), QStringList{"égale 5"});
        QCOMPARE(ligneTable(*m_calc, 0), QStringLiteral("2+3 = 5"));
        QCOMPARE(ligneTable(*m_calc, 0, Qt::AccessibleTextRole), QStringLiteral("2 plus 3 égale 5"));
        taper("1/3");
        // A result without an exact decimal form is cut to twelve decimals, with a comma, and
        // voice, table and file all give the same digits.
        QCOMPARE(annonces().derniere(), QStringLiteral("égale 0,333333333333"));
        QCOMPARE(ligneTable(*m_calc, 0), QStringLiteral("1/3 = 0,333333333333"));
        // The file runs oldest first, the reverse of the table. The literal is broken after \xa9
        // because the "ce" of "cembre" are hexadecimal digits and would otherwise be read as part
        // of the escape.
        QCOMPARE(lireFichier(fichierDuJour(), "<absent>"), QByteArray("Calculs corvelune du mercredi 16 d\xc3\xa9"
                                                                      "cembre 2026\n\n"
                                                                      "08:15  2+3 = 5\n08:15  1/3 = 0,333333333333\n"));
    }

    // The valid "4" comes first so that there is a last result and one record, and the test can
    // show that a failed line changes neither.
    void erreurGardeLaSaisie() {
        taper("4");
        taper("1/0");
        // The display and the voice word the same error differently: a colon on screen, a full
        // stop when spoken.
        QCOMPARE(m_calc->affichage()->text(), QStringLiteral("Erreur : Division par zéro."));
        QCOMPARE(annonces().derniere(), QStringLiteral("Erreur. Division par zéro."));
        QCOMPARE(m_calc->champ()->text(), QStringLiteral("1/0"));
        QCOMPARE(m_calc->historique().size(), 1);
        // The comparison with an engaged optional requires a result to be present as well as equal
        // to 4.
        QCOMPARE(m_calc->moteur().dernierResultat, std::optional<double>(4));
        // taper() only adds characters and the failed "1/0" is still in the field, so it has to go
        // or the next line would be typed onto it.
        m_calc->champ()->clear();
        // The window starts in classic mode, where the factorial is refused with a message that
        // names the command for changing mode.
        taper("5!");
        QCOMPARE(annonces().derniere(), QStringLiteral("Erreur. La factorielle n'existe qu'en mode scientifique. "
                                                       "Commande T pour changer de mode."));
    }

    // Return without a calculation has two answers: a hint while there is no result, and the last
    // result once there is one.
    void retourSurChampVide() {
        QTest::keyClick(m_calc->champ(), Qt::Key_Return);
        QCOMPARE(annonces().derniere(), QStringLiteral("Tapez un calcul, puis Entrée."));
        // -2-3 gives -5, which checks that the voice says "moins 5" and not a bare sign.
        taper("-2-3");
        // A field holding only spaces counts as empty; it is neither calculated nor reported as an
        // error.
        m_calc->champ()->setText("   ");
        QTest::keyClick(m_calc->champ(), Qt::Key_Return);
        QCOMPARE(annonces().derniere(), QStringLiteral("Dernier résultat : moins 5"));
    }

    // With no history, Up only says so. The two calculations that follow then give the recall two
    // steps to walk through, in both directions.
    void continuationEtRappel() {
        QTest::keyClick(m_calc->champ(), Qt::Key_Up);
        QCOMPARE(annonces().derniere(), QStringLiteral("Aucun calcul précédent."));
        taper("2+3");
        // A line that starts with × continues from the last result. The 5 is written in front, so
        // the record reads "5 ×2 = 10" and makes sense without the line before it.
        taper("×2");
        QCOMPARE(ligneTable(*m_calc, 0), QStringLiteral("5 ×2 = 10"));
        QCOMPARE(ligneTable(*m_calc, 1), QStringLiteral("2+3 = 5"));
        // \xc3\x97 is × in UTF-8. The literal is split there because the following "2" would be
        // taken as another hexadecimal digit.
        QVERIFY(lireFichier(fichierDuJour(), "<absent>")
                    .endsWith("08:15  5 \xc3\x97"
                              "2 = 10\n"));
        // The recall is heard once, in words: the screen reader is not told the raw text too.
        const qsizetype debut = EnregistreurAccessibilite::taille();
        // The first Up brings back the newest calculation, in its completed form "5 ×2" and not
        // the "×2" that was typed.
        QTest::keyClick(m_calc->champ(), Qt::Key_Up);
        QCOMPARE(m_calc->champ()->text(), QStringLiteral("5 ×2"));
        // "5 ×2" is four characters long, so position 4 is the end and further typing extends the
        // recalled line.
        QCOMPARE(m_calc->champ()->cursorPosition(), 4);
        QCOMPARE(annonces().derniere(), QStringLiteral("5 fois 2"));
        // Looks only at the accessibility events recorded since debut. One that carries × would
        // mean the raw text also went to the screen reader, beside the spoken "5 fois 2".
        for (const EvenementAccessible& e : EnregistreurAccessibilite::depuis(debut))
            QVERIFY2(!e.texte.contains(QStringLiteral("×")), qPrintable(EnregistreurAccessibilite::decrire(e)));
        QTest::keyClick(m_calc->champ(), Qt::Key_Up);
        QCOMPARE(m_calc->champ()->text(), QStringLiteral("2+3"));
        // At the oldest record Up stops instead of wrapping round: it says so and leaves the field
        // as it is.
        QTest::keyClick(m_calc->champ(), Qt::Key_Up);
        QCOMPARE(annonces().derniere(), QStringLiteral("C’est le plus ancien calcul."));
        QCOMPARE(m_calc->champ()->text(), QStringLiteral("2+3"));
        QTest::keyClick(m_calc->champ(), Qt::Key_Down);
        QCOMPARE(m_calc->champ()->text(), QStringLiteral("5 ×2"));
        // Down past the newest record ends the recall with an empty field, and that is announced
        // because nothing else would tell a blind user.
        QTest::keyClick(m_calc->champ(), Qt::Key_Down);
        QCOMPARE(m_calc->champ()->text(), QString());
        QCOMPARE(annonces().derniere(), QStringLiteral("Saisie vide."));
        // Down with no recall in progress discards what was typed.
        QTest::keyClicks(m_calc->champ(), "7+");
        QTest::keyClick(m_calc->champ(), Qt::Key_Down);
        QCOMPARE(m_calc->champ()->text(), QString());
    }

    // The day file holds one calculation per line, so a line feed kept inside the text would cut
    // the record in two. It becomes a space, and 2+ 3 still gives 5.
    void sautDeLigneColleDevientBlanc() {
        m_calc->champ()->setText(QStringLiteral("2+\n3"));
        QTest::keyClick(m_calc->champ(), Qt::Key_Return);
        QCOMPARE(m_calc->historique().first().calcul, QStringLiteral("2+ 3"));
        // The two line feeds before the time are the end of the header, which proves that this is
        // the first and only calculation line.
        QVERIFY(lireFichier(fichierDuJour(), "<absent>").endsWith("\n\n08:15  2+ 3 = 5\n"));
    }

    void historiqueRepris() {
        taper("2+3");
        taper("7*6");
        // The unfinished "10+" must survive the trip to the table, because the result taken there
        // is added to it.
        QTest::keyClicks(m_calc->champ(), "10+");
        QTest::keyClick(m_calc->champ(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), m_calc->table());
        // The table is entered with row 0, "7*6 = 42", selected. Down therefore reaches row 1,
        // "2+3 = 5".
        QTest::keyClick(m_calc->table(), Qt::Key_Down);
        QCOMPARE(m_calc->table()->ligneSelectionnee(), 1);
        QTest::keyClick(m_calc->table(), Qt::Key_Return);
        // Only the result is taken, not the calculation: "10+" and 5 give "10+5", ready to be
        // computed, and the focus is back in the field.
        QCOMPARE(m_calc->champ()->text(), QStringLiteral("10+5"));
        QCOMPARE(QApplication::focusWidget(), m_calc->champ());
        QCOMPARE(annonces().derniere(), QStringLiteral("5 repris dans le calcul."));
        // Tab in the list comes back to the field.
        QTest::keyClick(m_calc->champ(), Qt::Key_Tab);
        QTest::keyClick(m_calc->table(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), m_calc->champ());
    }

    // Escape is tried in three states: nothing to clear, typed text only, and a history cleared
    // from the table.
    void echapVide() {
        QTest::keyClick(m_calc->champ(), Qt::Key_Escape);
        QCOMPARE(annonces().derniere(), QStringLiteral("La calculatrice est déjà vide."));
        QTest::keyClicks(m_calc->champ(), "12");
        QTest::keyClick(m_calc->champ(), Qt::Key_Escape);
        QCOMPARE(annonces().derniere(),
                 QStringLiteral("Calculatrice vidée. Les calculs restent enregistrés dans Documents."));
        QCOMPARE(m_calc->champ()->text(), QString());
        taper("2+2");
        QTest::keyClick(m_calc->champ(), Qt::Key_Tab);
        // Escape pressed in the table clears everything too. The list is then empty, so the focus
        // has to return to the field.
        QTest::keyClick(m_calc->table(), Qt::Key_Escape);
        QCOMPARE(m_calc->historique().size(), 0);
        QCOMPARE(m_calc->table()->nombreLignes(), 0);
        QCOMPARE(QApplication::focusWidget(), m_calc->champ());
        QCOMPARE(m_calc->affichage()->text(), QStringLiteral("Aucun calcul pour l’instant."));
        // Clearing also forgets the last result, so "ans" has nothing to refer to and gives an
        // error.
        taper("ans + 1");
        QCOMPARE(annonces().derniere(), QStringLiteral("Erreur. Aucun résultat précédent."));
        // The day file keeps what was computed.
        QVERIFY(lireFichier(fichierDuJour(), "<absent>").endsWith("08:15  2+2 = 4\n"));
    }

    // Four calculations put "4+4" at row 0 and "1+1" at row 3. The deletions then cover a middle
    // row, the last row, a refusal, the newest row and finally the only row left.
    void supprimerDepuisLaTable() {
        for (const char* calcul : {"1+1", "2+2", "3+3", "4+4"})
            taper(calcul);
        QTest::keyClick(m_calc->champ(), Qt::Key_Tab);
        m_calc->table()->selectionnerLigne(2);
        // Answers are positions in the list of choices, here "Annuler" and "Supprimer", so 1
        // confirms and 0 refuses.
        Dialogues::courant().repondre({1});
        QTest::keyClick(m_calc->table(), Qt::Key_Delete);
        QCOMPARE(Dialogues::courant().questions().last().titre, QStringLiteral("Supprimer ce calcul ?"));
        QCOMPARE(Dialogues::courant().questions().last().texte, QStringLiteral("2+2 = 4"));
        QCOMPARE(Dialogues::courant().questions().last().choix, QStringList({"Annuler", "Supprimer"}));
        QCOMPARE(annonces().derniere(), QStringLiteral("Calcul supprimé : 2 plus 2 égale 4."));
        // The selection keeps its position and so lands on the next older calculation, which has
        // moved up from row 3 to row 2.
        QCOMPARE(m_calc->table()->ligneSelectionnee(), 2);
        QCOMPARE(ligneTable(*m_calc, 2), QStringLiteral("1+1 = 2"));
        QVERIFY(!lireFichier(fichierDuJour(), "<absent>").contains("2+2"));
        // Deleting the last row selects the new last row.
        Dialogues::courant().repondre({1});
        QTest::keyClick(m_calc->table(), Qt::Key_Delete);
        // Row 2 was the last one. With "4+4" and "3+3" left, the selection has to step back to row
        // 1.
        QCOMPARE(m_calc->table()->ligneSelectionnee(), 1);
        // Refused: nothing changes, the list keeps the focus.
        Dialogues::courant().repondre({0});
        QTest::keyClick(m_calc->table(), Qt::Key_Delete);
        QCOMPARE(annonces().derniere(), QStringLiteral("Suppression annulée."));
        QCOMPARE(m_calc->historique().size(), 2);
        QCOMPARE(QApplication::focusWidget(), m_calc->table());
        // The last result stays while records remain, even when its own record went.
        m_calc->table()->selectionnerLigne(0);
        // Row 0 is "4+4 = 8". Its record goes while "3+3 = 6" remains, and the last result must
        // stay 8, not fall back to 6.
        Dialogues::courant().repondre({1});
        QTest::keyClick(m_calc->table(), Qt::Key_Delete);
        QCOMPARE(m_calc->moteur().dernierResultat, std::optional<double>(8));
        Dialogues::courant().repondre({1});
        QTest::keyClick(m_calc->table(), Qt::Key_Delete);
        QCOMPARE(m_calc->historique().size(), 0);
        // Once the last record goes, the calculator is back in its opening state: no last result,
        // the initial display text and the focus in the field.
        QVERIFY(!m_calc->moteur().dernierResultat);
        QCOMPARE(m_calc->affichage()->text(), QStringLiteral("Aucun calcul pour l’instant."));
        QCOMPARE(QApplication::focusWidget(), m_calc->champ());
        // The day file is kept with its header alone. Deleting the last line in the
        // saved-calculations browser removes the file instead.
        QCOMPARE(lireFichier(fichierDuJour(), "<absent>"), QByteArray("Calculs corvelune du mercredi 16 d\xc3\xa9"
                                                                      "cembre 2026\n\n"));
        // No answer is queued this time: with an empty table Delete only speaks and asks nothing.
        QTest::keyClick(m_calc->table(), Qt::Key_Delete);
        QCOMPARE(annonces().derniere(), QStringLiteral("Aucun calcul à supprimer."));
    }

    void optionSupprimerLeDernier() {
        taper("1+1");
        taper("2+2");
        // Row 1, "1+1", is selected on purpose, to show that the menu entry removes the newest
        // calculation and not the selected one.
        m_calc->table()->selectionnerLigne(1);
        m_calc->champ()->setFocus();
        // Two questions follow each other: 4 picks "Supprimer le dernier calcul", the fifth
        // option, and 1 confirms the deletion.
        Dialogues::courant().repondre({4, 1});
        m_calc->afficherOptions();
        const auto& questions = Dialogues::courant().questions();
        QCOMPARE(questions[0].titre, QStringLiteral("Options de la calculatrice"));
        QCOMPARE(questions[0].choix,
                 QStringList({"Passer en mode scientifique", "Angles : passer en radians", "Copier le dernier résultat",
                              "Calculs enregistrés", "Supprimer le dernier calcul", "Vider la calculatrice",
                              "Ouvrir le dossier des calculs", "Liste des signes et des fonctions"}));
        QCOMPARE(questions[1].texte, QStringLiteral("2+2 = 4"));
        QCOMPARE(ligneTable(*m_calc, 0), QStringLiteral("1+1 = 2"));
        QCOMPARE(QApplication::focusWidget(), m_calc->champ());
    }

    // Each row gives the position chosen in the options menu and the single announcement expected
    // from a fresh calculator. An empty text means that nothing may be said.
    void lignesDesOptions_data() {
        QTest::addColumn<QVariant>("ligne");
        QTest::addColumn<QString>("annonce");
        QTest::newRow("mode") << QVariant(0) << "Mode scientifique. Angles en degrés.";
        QTest::newRow("angle") << QVariant(1) << "Angles en radians.";
        QTest::newRow("copier") << QVariant(2) << "Aucun résultat à copier.";
        QTest::newRow("calculs enregistrés") << QVariant(3) << "Aucun calcul enregistré pour l’instant.";
        QTest::newRow("supprimer") << QVariant(4) << "Aucun calcul à supprimer.";
        QTest::newRow("vider") << QVariant(5) << "La calculatrice est déjà vide.";
        QTest::newRow("dossier") << QVariant(6) << "Dossier corvelune calculs ouvert dans le Finder.";
        QTest::newRow("signes") << QVariant(7) << "";
        // An invalid QVariant is the answer of a user who closes the menu without choosing.
        QTest::newRow("annulé") << QVariant() << "";
    }
    void lignesDesOptions() {
        QFETCH(QVariant, ligne);
        QFETCH(QString, annonce);
        // The 0 serves the row that opens the list of signs, where it presses the only button. In
        // the other rows no second question is asked.
        Dialogues::courant().repondre({ligne, 0});
        m_calc->afficherOptions();
        QCOMPARE(annonces().annonces(), annonce.isEmpty() ? QStringList() : QStringList{annonce});
        const auto& questions = Dialogues::courant().questions();
        QCOMPARE(questions.last().titre, ligne == QVariant(7) ? QStringLiteral("Signes et fonctions")
                                                              : QStringLiteral("Options de la calculatrice"));
        // Asks the window for its focus widget, not the application, so the check does not depend
        // on which window is active.
        QCOMPARE(m_calc->fenetre()->focusWidget(), m_calc->champ());
    }

    void modeEtAngle() {
        QCOMPARE(m_calc->titre()->text(), QStringLiteral("Mode classique"));
        QCOMPARE(m_calc->fenetre()->windowTitle(), QStringLiteral("Calculatrice — mode classique"));
        QCOMPARE(m_calc->aide()->text(),
                 QStringLiteral("Entrée calcule. Flèche haut rappelle un ancien calcul. Échap vide toute la "
                                "calculatrice. Commande R : calculs enregistrés. Tabulation va à l’historique. "
                                "Commande T : mode scientifique. Commande L : liste des signes et des fonctions. "
                                "Commande virgule : options. Commande 0 : accueil."));
        // The angle can be changed in classic mode: it is announced and kept, but the title shows
        // it only in scientific mode.
        m_calc->changerAngle();
        QCOMPARE(annonces().derniere(), QStringLiteral("Angles en radians."));
        QCOMPARE(m_calc->titre()->text(), QStringLiteral("Mode classique"));
        m_calc->changerMode();
        QCOMPARE(annonces().derniere(), QStringLiteral("Mode scientifique. Angles en radians."));
        QCOMPARE(m_calc->titre()->text(), QStringLiteral("Mode scientifique, angles en radians"));
        QCOMPARE(m_calc->fenetre()->windowTitle(), QStringLiteral("Calculatrice — mode scientifique"));
        // The help text follows the mode: Commande T now leads back to classic, and Commande D
        // appears.
        QVERIFY(m_calc->aide()->text().contains("Commande T : mode classique. Commande D : degrés ou radians. "));
        // The help is the window's status line, read on demand, not at every focus of the field.
        QCOMPARE(m_calc->champ()->accessibleDescription(), QString());
        QCOMPARE(QAccessible::queryAccessibleInterface(m_calc->aide())->role(), QAccessible::StatusBar);
        // A change is stored at once, as a word, without waiting for the window to close.
        QCOMPARE(Dossiers::reglages()->value("calculatrice.mode").toString(), QStringLiteral("scientifique"));
        QCOMPARE(Dossiers::reglages()->value("calculatrice.angle").toString(), QStringLiteral("radians"));
        // Tells radians from degrees, since pi taken as degrees would give about 0,0548. In
        // floating point the sine of pi is not quite zero, so the plain 0 also depends on
        // rounding.
        taper("sin pi");
        QCOMPARE(annonces().derniere(), QStringLiteral("égale 0"));
        m_calc->changerMode();
        QCOMPARE(annonces().derniere(), QStringLiteral("Mode classique."));
        QCOMPARE(Dossiers::reglages()->value("calculatrice.mode").toString(), QStringLiteral("classique"));
        // A new controller reads the stored settings; the reset removes them.
        m_calc->changerMode();
        // The mode was switched back to scientific just before, so the stored values differ from
        // the defaults and can only have come from the settings.
        ouvrir();
        QCOMPARE(m_calc->moteur().mode, ModeCalcul::scientifique);
        QCOMPARE(m_calc->moteur().angle, UniteAngle::radians);
        effacerReglagesCalculatrice();
        ouvrir();
        QCOMPARE(m_calc->moteur().mode, ModeCalcul::classique);
        QCOMPARE(m_calc->moteur().angle, UniteAngle::degres);
        // The history is not restored: "sin pi" was calculated earlier in this test, yet a new
        // controller starts with no records.
        QCOMPARE(m_calc->historique().size(), 0);
    }

    void copierEtSignes() {
        m_calc->copierResultat();
        QCOMPARE(annonces().derniere(), QStringLiteral("Aucun résultat à copier."));
        taper("7/2");
        m_calc->copierResultat();
        // The clipboard gets the bare number with its decimal comma, without the "= " of the
        // display.
        QCOMPARE(PressePapiers::courant().texte(), QStringLiteral("3,5"));
        QCOMPARE(annonces().derniere(), QStringLiteral("Résultat copié : 3,5."));
        Dialogues::courant().repondre({0});
        m_calc->afficherSignes();
        auto question = Dialogues::courant().questions().last();
        QCOMPARE(question.titre, QStringLiteral("Signes et fonctions"));
        QCOMPARE(question.choix, QStringList{"Fermer"});
        QVERIFY(question.texte.startsWith("Mode classique\n"));
        // In classic mode the list ends by pointing to the functions of the other mode; in
        // scientific mode their own section takes the place of that sentence.
        QVERIFY(question.texte.endsWith("rés - 5.\n\nLes fonctions sont dans le mode scientifique : Commande T."));
        m_calc->changerMode();
        Dialogues::courant().repondre({0});
        m_calc->afficherSignes();
        question = Dialogues::courant().questions().last();
        QVERIFY(question.texte.contains("rés - 5.\n\nMode scientifique, en plus du mode classique\n"));
        // Eight lines joined by 7 line feeds, 2 between the blocks and twelve lines joined by 11
        // make 20. Adding or removing a line in either list changes this count.
        QCOMPARE(question.texte.count('\n'), 8 - 1 + 2 + 12 - 1);
        QCOMPARE(QApplication::focusWidget(), m_calc->champ());
    }

    void ouvrirLeDossier() {
        m_calc->ouvrirDossier();
        // init() removed the folder, so the command has to create it before asking for it to be
        // opened.
        QVERIFY(QFileInfo(JournalCalculs::dossier()).isDir());
        QCOMPARE(EnvironnementTest::courant().espace().m_fichiers, QStringList{JournalCalculs::dossier()});
        QCOMPARE(annonces().derniere(), QStringLiteral("Dossier corvelune calculs ouvert dans le Finder."));
    }

    // Closing only hides the window. The controller lives on, so history, display and even an
    // unfinished input must be there on reopening.
    void fermerPuisRouvrir() {
        int fermetures = 0;
        m_calc->surFermeture = [&] { ++fermetures; };
        taper("2+3");
        QTest::keyClicks(m_calc->champ(), "9*");
        m_calc->fenetre()->close();
        QVERIFY(!m_calc->fenetre()->isVisible());
        QCOMPARE(fermetures, 1);
        m_calc->afficher();
        QVERIFY(m_calc->fenetre()->isVisible());
        QCOMPARE(m_calc->champ()->text(), QStringLiteral("9*"));
        // The cursor is at the end of "9*", so the user can go on typing where they stopped.
        QCOMPARE(m_calc->champ()->cursorPosition(), 2);
        QCOMPARE(m_calc->historique().size(), 1);
        QCOMPARE(m_calc->affichage()->text(), QStringLiteral("= 5"));
    }

    void fichierImpossibleSignaleUneFois() {
        QDir(JournalCalculs::dossier()).removeRecursively();
        QDir().mkpath(Dossiers::documents());
        // A plain file takes the place of the folder, so the folder cannot be created and each
        // attempt to save fails.
        QFile bouchon(JournalCalculs::dossier());
        QVERIFY(bouchon.open(QIODevice::WriteOnly));
        bouchon.close();
        taper("1+1");
        taper("2+2");
        const QStringList dites = annonces().annonces();
        // Two calculations give three announcements: the warning comes once, before the first
        // result, and the second failure is silent. Both results are still spoken and kept in the
        // history.
        QCOMPARE(dites.size(), 3);
        QVERIFY(dites[0].startsWith("Attention : les calculs ne peuvent pas être enregistrés dans Documents. "));
        QCOMPARE(dites[1], QStringLiteral("égale 2"));
        QCOMPARE(dites[2], QStringLiteral("égale 4"));
        QCOMPARE(m_calc->historique().size(), 2);
        // removeRecursively() in init() works on folders and would leave this plain file in the
        // way of the next test.
        QFile::remove(JournalCalculs::dossier());
    }

    void calculsEnregistresDepuisLaCalculatrice() {
        // With nothing saved no browser opens. The call returns after one announcement, so no
        // pilot is needed yet.
        m_calc->ouvrirCalculsEnregistres();
        QCOMPARE(annonces().derniere(), QStringLiteral("Aucun calcul enregistré pour l’instant."));
        taper("2+3");
        taper("6*7");
        QTest::keyClicks(m_calc->champ(), "1+");
        // The pilot gets its steps before the browser is opened, because the modal call returns
        // only once the browser is closed.
        PiloteDialogues pilote;
        // Open today, then delete the newest line, then take the remaining one back.
        pilote.apres([](QWidget* fenetre) {
            auto* navigateur = qobject_cast<CalculsEnregistres*>(fenetre);
            QVERIFY(navigateur);
            // Today is the only day listed. Return opens it with "6*7 = 42" on top, Delete removes
            // that line after the confirmation, and the last Return takes the 5 of "2+3 = 5" and
            // closes the browser.
            QTest::keyClick(navigateur->table(), Qt::Key_Return);
            Dialogues::courant().repondre({1});
            QTest::keyClick(navigateur->table(), Qt::Key_Delete);
            QTest::keyClick(navigateur->table(), Qt::Key_Return);
        });
        m_calc->ouvrirCalculsEnregistres();
        VERIFIER_PILOTE(pilote);
        // The line deleted in the browser left the history too.
        QCOMPARE(m_calc->historique().size(), 1);
        QCOMPARE(ligneTable(*m_calc, 0), QStringLiteral("2+3 = 5"));
        // The "1+" typed before the browser opened is still there and receives the result.
        QCOMPARE(m_calc->champ()->text(), QStringLiteral("1+5"));
        QCOMPARE(annonces().derniere(), QStringLiteral("5 repris dans le calcul."));
        QCOMPARE(m_calc->fenetre()->focusWidget(), m_calc->champ());
    }

    // The shell's menu keys reach their menu from the field instead of editing the text.
    void touchesDeMenuDepuisLeChamp() {
        // This action takes the part of a menu entry; adding it to the window is what makes its
        // shortcut active there.
        QAction angle(m_calc->fenetre());
        angle.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
        m_calc->fenetre()->addAction(&angle);
        connect(&angle, &QAction::triggered, m_calc.get(), &Calculatrice::changerAngle);
        QTest::keyClicks(m_calc->champ(), "12");
        // With the cursor in front of "12", a key taken as a forward delete would have something
        // to remove and the final comparison would show it.
        m_calc->champ()->setCursorPosition(0);
        QTest::keyClick(m_calc->champ(), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(annonces().derniere(), QStringLiteral("Angles en radians."));
        QCOMPARE(m_calc->champ()->text(), QStringLiteral("12"));
    }

    void audit() {
        // One calculation first, so that the audit meets a filled table and display.
        taper("2+3");
        const QStringList problemes = AuditAccessibilite::auditer(m_calc->fenetre(), m_calc->champ());
        QVERIFY2(problemes.isEmpty(), qPrintable(problemes.join('\n')));
    }
};

// The class is declared in a source file, so the moc output included below is what supplies the
// code behind Q_OBJECT.
CORVELUNE_TEST_MAIN(TestCalculatrice)
#include "tst_calculatrice.moc"
