// The saved-calculations browser lists the days newest first, opens a day, takes a result back and deletes lines from
// the files, under real keys.
#include "calculator/JournalCalculs.h"
#include "calculator/ui/CalculsEnregistres.h"
#include "support/AuditAccessibilite.h"
#include "support/EnvironnementTest.h"
#include "support/FichiersTest.h"
#include "support/PiloteDialogues.h"

#include "app/Traduction.h"
#include "app/widgets/KeyTableView.h"
#include "platform/Dialogues.h"
#include "platform/Horloge.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>

namespace {
// The recorder belongs to the shared environment, so the lambdas that run inside the modal browser
// and the checks made after it closes read the same list.
AnnonceurEnregistreur& annonces() {
    return EnvironnementTest::courant().annonces();
}

QString dossier() {
    return JournalCalculs::dossier();
}

// Builds the name by hand from a day written as dd-MM-yyyy. The tests thereby fix the naming
// scheme instead of trusting the code that produces it.
QString chemin(const char* jour) {
    return dossier() + "/Calculs du " + jour + ".txt";
}

QString ligne(KeyTableView* table, int rang, int role = Qt::DisplayRole) {
    return table->model()->index(rang, 0).data(role).toString();
}

// Keys go to the table in both views; the browser shows the list of days and the lines of one day
// in the same widget.
void touche(CalculsEnregistres* navigateur, Qt::Key cle) {
    QTest::keyClick(navigateur->table(), cle);
}
} // namespace

// Each test opens a browser on the day files written by init() and hands parcourir() a function
// that plays the user. Checks made inside that function see the open window. Those after it look
// at what remains: the result taken back, the files and the deletions reported through
// surSuppression.
class TestCalculsEnregistres : public QObject {
    Q_OBJECT

private:
    // Runs the browser modally; `pas` drives it while it is open.
    void parcourir(CalculsEnregistres& navigateur, const std::function<void(CalculsEnregistres*)>& pas) {
        PiloteDialogues pilote;
        // Registered before afficherModal(), which blocks until the browser closes. `pas` must
        // therefore end with a key that closes it, such as Escape in the list of days or Return on
        // a calculation.
        pilote.apres([&](QWidget* fenetre) {
            QCOMPARE(fenetre, &navigateur);
            pas(&navigateur);
        });
        navigateur.afficherModal();
        VERIFIER_PILOTE(pilote);
        QVERIFY(!navigateur.isVisible());
    }

private slots:
    void init() {
        EnvironnementTest::courant().reinitialiser();
        installerTraductions({});
        Horloge::installer(std::make_unique<HorlogeManuelle>(QDateTime(QDate(2026, 12, 16), QTime(15, 0))));
        QDir(dossier()).removeRecursively();
        // The files are written out of date order, so the order of the list has to come from
        // sorting. The one for the 13th has a header and no calculation, and must not appear as a
        // day.
        ecrireFichier(chemin("14-12-2026"), "Calculs corvelune du lundi 14 décembre 2026\n\n10:00  4+4 = 8\n");
        // This day holds the same line twice, to tell which copy a deletion removes, and a line
        // with two equals signs, to test where the result begins.
        ecrireFichier(chemin("16-12-2026"), "Calculs corvelune du mercredi 16 décembre 2026\n\n"
                                            "14:05  2+2 = 4\n14:06  9 = = 9\n14:05  2+2 = 4\n");
        ecrireFichier(chemin("15-12-2026"), "Calculs corvelune du mardi 15 décembre 2026\n\n08:00  1+1 = 2\n");
        ecrireFichier(chemin("13-12-2026"), "Calculs corvelune du dimanche 13 décembre 2026\n\n");
    }

    void listeDesJoursPuisUnJour() {
        CalculsEnregistres navigateur(dossier());
        // Four files but three days, since the 13th has no calculation.
        QCOMPARE(navigateur.jours().size(), 3);
        parcourir(navigateur, [](CalculsEnregistres* n) {
            QCOMPARE(annonces().derniere(), QStringLiteral("Calculs enregistrés. 3 jours de calculs. Entrée ouvre les "
                                                           "calculs du jour. Échap ferme."));
            QCOMPARE(n->windowTitle(), QStringLiteral("Calculs enregistrés"));
            QCOMPARE(n->table()->lignes(),
                     QStringList({"Aujourd’hui, mercredi 16 décembre 2026, 3 calculs",
                                  "Hier, mardi 15 décembre 2026, 1 calcul", "Lundi 14 décembre 2026, 1 calcul"}));
            QCOMPARE(n->focusWidget(), n->table());
            QCOMPARE(n->table()->ligneSelectionnee(), 0);
            QCOMPARE(n->table()->accessibleName(), QStringLiteral("3 jours de calculs"));
            const QStringList problemes = AuditAccessibilite::auditer(n, n->table());
            QVERIFY2(problemes.isEmpty(), qPrintable(problemes.join('\n')));
            // In the list of days Delete removes nothing and asks nothing; it only tells the user
            // to open a day first.
            touche(n, Qt::Key_Delete);
            QCOMPARE(annonces().derniere(), QStringLiteral("Ouvrez d’abord un jour avec Entrée."));
            QCOMPARE(Dialogues::courant().questions().size(), 0);
            touche(n, Qt::Key_Down);
            touche(n, Qt::Key_Return);
            // The title gives the day and its count. The announcement adds the keys that work in
            // this view, so it is the longer of the two.
            QCOMPARE(n->titre()->text(), QStringLiteral("Hier, mardi 15 décembre 2026 — 1 calcul"));
            QCOMPARE(annonces().derniere(), QStringLiteral("Hier, mardi 15 décembre 2026 — 1 calcul. Entrée reprend le "
                                                           "résultat dans la calculatrice. Suppr supprime le calcul. "
                                                           "Échap revient à la liste des jours."));
            QCOMPARE(n->table()->lignes(), QStringList{"08:00  1+1 = 2"});
            QCOMPARE(ligne(n->table(), 0, Qt::AccessibleTextRole), QStringLiteral("08 h 00, 1 plus 1 égale 2"));
            touche(n, Qt::Key_Escape);
            QCOMPARE(annonces().derniere(), QStringLiteral("Liste des jours."));
            // Going back selects the day that was just left, row 1, instead of starting again at
            // the top.
            QCOMPARE(n->table()->ligneSelectionnee(), 1);
            touche(n, Qt::Key_Up);
            touche(n, Qt::Key_Return);
            // Lines are listed newest first, the reverse of the file. This day reads the same in
            // both directions.
            QCOMPARE(n->table()->lignes(), QStringList({"14:05  2+2 = 4", "14:06  9 = = 9", "14:05  2+2 = 4"}));
            touche(n, Qt::Key_Down);
            touche(n, Qt::Key_Return);
        });
        // The result is what follows the last " = ".
        QCOMPARE(navigateur.repris(), std::optional<QString>("9"));
    }

    void echapFermeSansRien() {
        CalculsEnregistres navigateur(dossier());
        parcourir(navigateur, [](CalculsEnregistres* n) { touche(n, Qt::Key_Escape); });
        // Leaving with Escape yields no value at all, which a caller can tell apart from an empty
        // text.
        QCOMPARE(navigateur.repris(), std::nullopt);
    }

    void supprimerLaDerniereOccurrence() {
        CalculsEnregistres navigateur(dossier());
        QList<QPair<QDate, QString>> supprimees;
        // Records each deletion the browser reports, which is how its owner learns that a line has
        // gone.
        navigateur.surSuppression = [&](const QDate& jour, const QString& texte) { supprimees.append({jour, texte}); };
        parcourir(navigateur, [](CalculsEnregistres* n) {
            touche(n, Qt::Key_Return);
            // Refused: the file stays as it was.
            Dialogues::courant().repondre({0});
            touche(n, Qt::Key_Delete);
            QCOMPARE(annonces().derniere(), QStringLiteral("Suppression annulée."));
            QCOMPARE(Dialogues::courant().questions().last().texte, QStringLiteral("14:05  2+2 = 4"));
            Dialogues::courant().repondre({1});
            // The selected row 0 is the newest entry and so the last line of the file. The equal
            // line at the top of the file is the one that must stay.
            touche(n, Qt::Key_Delete);
            QCOMPARE(annonces().derniere(), QStringLiteral("Calcul supprimé : 14 h 05, 2 plus 2 égale 4."));
            QCOMPARE(n->titre()->text(), QStringLiteral("Aujourd’hui, mercredi 16 décembre 2026 — 2 calculs"));
            QCOMPARE(n->table()->ligneSelectionnee(), 0);
            // The first Escape returns to the list of days, the second closes the browser.
            touche(n, Qt::Key_Escape);
            touche(n, Qt::Key_Escape);
        });
        // The earlier of the two equal lines stays, in the file and in the list.
        QCOMPARE(lireFichier(chemin("16-12-2026"), "<absent>"), QByteArray("Calculs corvelune du mercredi 16 d\xc3\xa9"
                                                                           "cembre 2026\n\n"
                                                                           "14:05  2+2 = 4\n14:06  9 = = 9\n"));
        // The refused attempt is not reported; only the confirmed one is.
        QCOMPARE(supprimees.size(), 1);
        QCOMPARE(supprimees[0].first, QDate(2026, 12, 16));
        // The raw line is passed on, time included, and not the spoken form.
        QCOMPARE(supprimees[0].second, QStringLiteral("14:05  2+2 = 4"));
    }

    void dernierCalculDuJourPuisPlusRien() {
        QFile::remove(chemin("16-12-2026"));
        QFile::remove(chemin("14-12-2026"));
        // With the 16th and 14th gone, the days are the 15th and this one. The header is just
        // "Entête", as its wording plays no part in reading a day.
        ecrireFichier(chemin("12-12-2026"), "Entête\n\n07:00  3*3 = 9\n");
        CalculsEnregistres navigateur(dossier());
        parcourir(navigateur, [](CalculsEnregistres* n) {
            touche(n, Qt::Key_Return);
            // Both answers are queued at once, one for each of the two deletions below.
            Dialogues::courant().repondre({1, 1});
            touche(n, Qt::Key_Delete);
            QCOMPARE(annonces().derniere(), QStringLiteral("Calcul supprimé. Plus aucun calcul ce jour-là, retour à la "
                                                           "liste des jours."));
            // A day that has lost its last calculation cannot stay open, so the browser falls back
            // to the list of days.
            QCOMPARE(n->jourOuvert(), std::nullopt);
            QCOMPARE(n->table()->lignes(), QStringList{"Samedi 12 décembre 2026, 1 calcul"});
            QCOMPARE(n->titre()->text(), QStringLiteral("1 jour de calculs"));
            touche(n, Qt::Key_Return);
            // This removes the last calculation of all. The browser closes by itself, since no
            // Escape is sent and parcourir() checks that it is hidden.
            touche(n, Qt::Key_Delete);
        });
        QCOMPARE(annonces().derniere(), QStringLiteral("Calcul supprimé. Plus aucun calcul enregistré."));
        // A file without calculations goes with its last line.
        QVERIFY(!QFile::exists(chemin("15-12-2026")));
        QVERIFY(!QFile::exists(chemin("12-12-2026")));
        // The file that never held a calculation is left alone: only deleting a last line removes
        // a file.
        QVERIFY(QFile::exists(chemin("13-12-2026")));
    }

    void suppressionImpossible() {
        CalculsEnregistres navigateur(dossier());
        bool prevenu = false;
        navigateur.surSuppression = [&](const QDate&, const QString&) { prevenu = true; };
        parcourir(navigateur, [](CalculsEnregistres* n) {
            touche(n, Qt::Key_Down);
            touche(n, Qt::Key_Return);
            // The file has become a folder behind the browser's back.
            QFile::remove(chemin("15-12-2026"));
            // A folder with the file's name makes the deletion fail after the day has already been
            // read and shown.
            QDir().mkpath(chemin("15-12-2026"));
            // Emptied here so that the check below covers only the failed deletion, which must not
            // be announced as done.
            annonces().vider();
            // 1 confirms the deletion and 0 presses the only button of the alert that follows.
            Dialogues::courant().repondre({1, 0});
            touche(n, Qt::Key_Delete);
            const auto alerte = Dialogues::courant().questions().last();
            QCOMPARE(alerte.titre, QStringLiteral("Suppression impossible"));
            QCOMPARE(alerte.choix, QStringList{"OK"});
            QVERIFY(!alerte.texte.isEmpty());
            QVERIFY(annonces().annonces().isEmpty());
            // The line stays in the list because it was not removed, and for the same reason
            // surSuppression is not called.
            QCOMPARE(n->table()->lignes(), QStringList{"08:00  1+1 = 2"});
            touche(n, Qt::Key_Escape);
            touche(n, Qt::Key_Escape);
        });
        QVERIFY(!prevenu);
    }

    // A missing folder is no error: the browser is simply empty, and the caller can ask vide()
    // before showing it.
    void dossierAbsent() {
        QDir(dossier()).removeRecursively();
        CalculsEnregistres navigateur(dossier());
        QVERIFY(navigateur.vide());
    }
};

CORVELUNE_TEST_MAIN(TestCalculsEnregistres)
#include "tst_calculsEnregistres.moc"
