// The manual holds the chapters and lines it promises in every language, with and without the
// Contacts tool, and its window moves between chapters and lines with Return and Escape.
#include "app/ContenuGuide.h"
#include "app/Langue.h"
#include "app/Traduction.h"
#include "app/ui/Guide.h"
#include "app/widgets/KeyTableView.h"
#include "platform/Dossiers.h"
#include "support/AuditAccessibilite.h"
#include "support/EnvironnementTest.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>

namespace {
// One entry per chapter in zero-based order, so entry 1 (23) belongs to the second chapter and
// entry 16 (12) to Contacts. The 22 entries add up to the 292 lines that contenuComplet expects,
// so a line added to the manual changes both its entry here and that total.
const QList<int> kLignesParChapitre = {10, 23, 8, 6, 12, 6, 13, 8, 14, 10, 20, 15, 11, 13, 17, 12, 12, 17, 3, 7, 5, 50};

// chargerTraductions() takes no language argument, so the code has to be in the settings before
// the call.
void choisirLangue(const QString& code) {
    Dossiers::reglages()->setValue(QStringLiteral("corvelune.langue"), code);
    chargerTraductions();
}

// Reads one language's manual table straight from the source tree, without touching the
// translations installed for the application. A file that can't be opened gives an empty table,
// which then fails the contains() checks in traductionsCompletes.
QHash<QString, QString> table(const QString& langue) {
    QFile fichier(QStringLiteral(CORVELUNE_SOURCES "/resources/traductions/") + langue +
                  QStringLiteral("/manuel.json"));
    if (!fichier.open(QIODevice::ReadOnly))
        return {};
    QHash<QString, QString> resultat;
    lireTableTraductions(fichier.readAll(), resultat);
    return resultat;
}

// Lists count in qsizetype, so each size is cast to keep the total an int that QCOMPARE can match
// against a plain number.
int totalLignes(const QList<ChapitreGuide>& chapitres) {
    int total = 0;
    for (const auto& c : chapitres)
        total += int(c.lignes.size());
    return total;
}
} // namespace

// QtTest runs each private slot as a test, calls init() before each of them and before each data
// row, and feeds sansContacts from the slot with the same name plus _data. Most window tests pass
// their own chapter list to Guide, so their counts don't depend on the Contacts switch of the
// build.
class TestGuide : public QObject {
    Q_OBJECT

private slots:
    // Every test and every data row starts in French, whatever language the one before it loaded.
    void init() {
        EnvironnementTest::courant().reinitialiser();
        choisirLangue(QStringLiteral("fr"));
    }

    // Runs once after the last test, which had installed an empty table, and loads the French one
    // again.
    void cleanupTestCase() { choisirLangue(QStringLiteral("fr")); }

    // The table as written: 22 chapters, 292 lines, each chapter with its count.
    void contenuComplet() {
        // With an empty table the chapters come out as written in the source, which is why the
        // texts below still say "Commande 9".
        installerTraductions({});
        const auto chapitres = construireChapitresGuide();
        QCOMPARE(chapitres.size(), 22);
        QCOMPARE(totalLignes(chapitres), 292);
        for (int i = 0; i < chapitres.size(); ++i)
            QVERIFY2(chapitres.at(i).lignes.size() == kLignesParChapitre.at(i), qPrintable(chapitres.at(i).titre));
        // With Contacts kept, the filter drops no chapter.
        QCOMPARE(filtrerChapitres(chapitres, true).size(), 22);
        QCOMPARE(chapitres.at(1).lignes.at(13), QStringLiteral("Commande 9 ouvre les Contacts."));
        QCOMPARE(chapitres.at(21).lignes.at(9), QStringLiteral("Partout : Commande 9, Contacts."));
        QCOMPARE(chapitres.at(16).titre, QStringLiteral("Contacts"));
        // This build's manual follows its Contacts switch.
        QCOMPARE(chapitresVisibles().size(), guideAvecContacts() ? 22 : 21);
        Guide guide;
        // Built without a list, the window takes the visible chapters of this build, one row for
        // each.
        QCOMPARE(guide.table()->nombreLignes(), guideAvecContacts() ? 22 : 21);
    }

    // Without the Contacts tool, in every language: 21 chapters, the variant lines, no "9" lines.
    void sansContacts_data() {
        QTest::addColumn<QString>("langue");
        // French is included because the filter has to work on its table too. Each row is named
        // after its language code.
        for (const char* code : {"fr", "en", "es", "de", "it"})
            QTest::newRow(code) << QString::fromLatin1(code);
    }
    void sansContacts() {
        QFETCH(QString, langue);
        choisirLangue(langue);
        // The full list is kept beside the filtered one, to compare titles and lines at their old
        // and new positions.
        const auto complets = construireChapitresGuide();
        const auto chapitres = filtrerChapitres(complets, false);
        QCOMPARE(chapitres.size(), 21);
        // 278 lines remain: the Contacts chapter takes its 12 away, and the second and last
        // chapters lose one each (23 to 22 and 50 to 49).
        QCOMPARE(totalLignes(chapitres), 292 - 12 - 2);
        QCOMPARE(chapitres.at(1).lignes.size(), 22);
        // This is the shortcuts chapter, at index 21 in the full list. Removing index 16 moves
        // each later chapter up by one.
        QCOMPARE(chapitres.at(20).lignes.size(), 49);
        QCOMPARE(chapitres.at(16).titre, complets.at(17).titre); // "Chat" moved up
        // The expected text goes through traduire() with the French sentence as key, so a single
        // check serves all five languages.
        QCOMPARE(chapitres.at(0).lignes.at(0), traduire("corvelune réunit huit outils : un Navigateur de sites, une "
                                                        "Calculatrice, un Téléchargeur de vidéos, le Programme TV, la "
                                                        "Radio, les Podcasts, un Lecteur de documents et le Chat."));
        QCOMPARE(chapitres.at(1).lignes.at(2),
                 traduire("Il propose : Navigateur de sites, Calculatrice, Téléchargeur de vidéos, Programme TV, "
                          "Radio, Podcasts, Lecteur de documents, Chat, cette liste des fonctions, Options, et À "
                          "propos."));
        // The variant must really differ from the full list's line, which also proves that
        // filtering left the original list unchanged.
        QVERIFY(chapitres.at(1).lignes.at(2) != complets.at(1).lignes.at(2));
    }

    // Every text of the manual is translated in each language, and no translation (nor the
    // French wording shown) speaks of keys, places or programs of another system.
    void traductionsCompletes() {
        // The keys of the tables are the French texts as written. With the French table still
        // installed, some texts would come out already replaced and would no longer match a key.
        installerTraductions({});
        // Collects each title followed by its lines: 22 titles and 292 lines, so 314 keys.
        QStringList cles;
        for (const auto& c : construireChapitresGuide())
            cles << c.titre << c.lignes;
        // The word boundaries and the case-sensitive match keep ordinary words out: "Option" is
        // caught, but the "Options" entry of the menu is not.
        const QRegularExpression mac(
            QStringLiteral("\\b(Commande|Command|Befehlstaste|Tecla Comando|Cmd|VoiceOver|Finder|"
                           "iPhone|Mac|Option)\\b"));
        for (const char* code : {"en", "es", "de", "it"}) {
            const auto t = table(QString::fromLatin1(code));
            for (const QString& cle : cles) {
                // Presence is checked first because value() gives an empty string for a missing
                // key, and an empty string would pass the next check.
                QVERIFY2(t.contains(cle), qPrintable(QString::fromLatin1(code) + QStringLiteral(": ") + cle));
                QVERIFY2(!mac.match(t.value(cle)).hasMatch(), qPrintable(t.value(cle)));
            }
        }
        const auto francais = table(QStringLiteral("fr"));
        for (const QString& cle : cles) {
            // French needs an entry only where the source wording names such a key or place; any
            // other text may be shown as written.
            if (mac.match(cle).hasMatch()) {
                QVERIFY2(francais.contains(cle), qPrintable(cle));
                QVERIFY2(!mac.match(francais.value(cle)).hasMatch(), qPrintable(francais.value(cle)));
            }
        }
    }

    // Opening, Return on a chapter, Return on a line, Escape back to the same chapter, Escape out.
    void deuxNiveaux() {
        installerTraductions({});
        // Held by reference, so derniere() reflects each announcement made while the window is
        // open.
        auto& annonces = EnvironnementTest::courant().annonces();
        Guide guide(construireChapitresGuide());
        // A failed check inside the lambda returns from the lambda only. This flag, set on its
        // last line, lets the test body see that the whole scenario ran.
        bool fini = false;
        // afficher() doesn't return until the window is gone, so the scenario is queued beforehand
        // and runs inside its event loop. With the guide as context, the timer can't fire after
        // the guide is destroyed.
        QTimer::singleShot(0, &guide, [&] {
            // Focus is only meaningful once the window is active, so this wait comes before the
            // focus check.
            QVERIFY(QTest::qWaitForWindowActive(&guide));
            QCOMPARE(QApplication::focusWidget(), guide.table());
            QCOMPARE(annonces.derniere(),
                     QStringLiteral("Liste des fonctions — 22 chapitres. Flèches pour choisir un chapitre, Entrée "
                                    "pour l'ouvrir. Échap ferme la liste des fonctions."));
            QCOMPARE(guide.table()->ligneSelectionnee(), 0);
            QCOMPARE(guide.texteLigne(0), QStringLiteral("1. Pour bien commencer"));

            // The same table serves both levels: Return replaces the 22 chapter rows with the 10
            // lines of the first chapter.
            QTest::keyClick(guide.table(), Qt::Key_Return);
            QCOMPARE(annonces.derniere(),
                     QStringLiteral("Pour bien commencer — chapitre 1 sur 22. 10 lignes. Flèches pour lire, ligne "
                                    "par ligne. Échap revient à la liste des chapitres."));
            QCOMPARE(guide.table()->nombreLignes(), 10);
            // The list's name is its title; the keys are in the status line, read on demand.
            QCOMPARE(guide.table()->accessibleName(), guide.titre());
            // Inside a chapter, moving down and pressing Enter must add no announcement. Enter on
            // a line has nothing to open, so chapter 0 stays open and the selection stays on row
            // 1.
            const int avant = int(annonces.annonces().size());
            QTest::keyClick(guide.table(), Qt::Key_Down);
            QTest::keyClick(guide.table(), Qt::Key_Enter);
            QCOMPARE(int(annonces.annonces().size()), avant);
            QCOMPARE(guide.chapitreOuvert(), std::optional<int>(0));
            QCOMPARE(guide.table()->ligneSelectionnee(), 1);

            QTest::keyClick(guide.table(), Qt::Key_Escape);
            QCOMPARE(annonces.derniere(), QStringLiteral("Liste des chapitres."));
            // The selection goes back to the chapter that was open, row 0, and not to row 1 where
            // the reader stood among the lines.
            QCOMPARE(guide.table()->ligneSelectionnee(), 0);

            // Repeats the round trip from the last chapter, because row 0 would also be selected
            // by a window that simply went back to the top. Here Escape has to restore row 21.
            QTest::keyClick(guide.table(), Qt::Key_End);
            QTest::keyClick(guide.table(), Qt::Key_Return);
            QCOMPARE(guide.titre(), QStringLiteral("Tous les raccourcis clavier — chapitre 22 sur 22"));
            QCOMPARE(guide.table()->nombreLignes(), 50);
            QTest::keyClick(guide.table(), Qt::Key_Escape);
            QCOMPARE(guide.table()->ligneSelectionnee(), 21);
            QCOMPARE(guide.titre(), QStringLiteral("Liste des fonctions — 22 chapitres"));
            // At the chapter level Escape closes the window, which lets afficher() return.
            QTest::keyClick(guide.table(), Qt::Key_Escape);
            fini = true;
        });
        // If a check fails midway, nothing else closes the window. This timer ends afficher()
        // after 20 seconds so that the test reports a failure instead of hanging.
        QTimer::singleShot(20000, &guide, [&] { guide.close(); });
        guide.afficher();
        QVERIFY(fini);
        QVERIFY(!guide.isVisible());
    }

    // The close button ends the manual from a chapter, and the next opening starts at the chapters.
    void boutonFermer() {
        installerTraductions({});
        // The filtered list is used whatever the build, hence 22 lines in the second chapter and
        // 21 chapters in the announcement below.
        Guide guide(filtrerChapitres(construireChapitresGuide(), false));
        QTimer::singleShot(0, &guide, [&] {
            QTest::keyClick(guide.table(), Qt::Key_Down);
            QTest::keyClick(guide.table(), Qt::Key_Return);
            QCOMPARE(guide.chapitreOuvert(), std::optional<int>(1));
            QCOMPARE(guide.table()->nombreLignes(), 22);
            // close() answers false because the window turns the close event down, yet it hides
            // itself and afficher() returns.
            QVERIFY(!guide.close()); // hidden, not destroyed
        });
        // Same time limit as in deuxNiveaux, in case a check fails before the window is closed.
        QTimer::singleShot(20000, &guide, [&] { guide.hide(); });
        guide.afficher();
        QVERIFY(!guide.isVisible());
        // montrer() shows the window without waiting for it to close, so the checks can follow
        // directly.
        guide.montrer();
        // No open chapter means the chapter list is showing. Both the chapter and the selected row
        // 1 left by the previous opening are forgotten.
        QCOMPARE(guide.chapitreOuvert(), std::nullopt);
        QCOMPARE(guide.table()->ligneSelectionnee(), 0);
        QCOMPARE(EnvironnementTest::courant().annonces().derniere(),
                 QStringLiteral("Liste des fonctions — 21 chapitres. Flèches pour choisir un chapitre, Entrée pour "
                                "l'ouvrir. Échap ferme la liste des fonctions."));
        guide.hide();
    }

    // Typing the first letters of a title jumps to that chapter; the number is not part of it.
    // A double-click opens a chapter.
    void selectionParFrappe() {
        installerTraductions({});
        Guide guide(construireChapitresGuide());
        guide.montrer();
        QTest::keyClicks(guide.table(), QStringLiteral("Prog"));
        // Index 11 is the twelfth chapter, whose row text begins with its number and not with
        // "Prog".
        QCOMPARE(guide.table()->ligneSelectionnee(), 11);
        // Letters typed within the input interval add up to one search. Waiting past it makes the
        // "1" start a new search instead of extending "Prog" to "Prog1".
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        QTest::keyClicks(guide.table(), QStringLiteral("1"));
        // Rows display a number, as in "1. Pour bien commencer", but the digit finds no title and
        // the selection stays put.
        QCOMPARE(guide.table()->ligneSelectionnee(), 11);
        // A double-click opens the chapter under the pointer, like Return.
        const QRect ligne = guide.table()->visualRect(guide.table()->model()->index(2, 0));
        // visualRect() gives viewport coordinates, so the clicks are sent to the viewport and not
        // to the table itself.
        QTest::mouseClick(guide.table()->viewport(), Qt::LeftButton, {}, ligne.center());
        QTest::mouseDClick(guide.table()->viewport(), Qt::LeftButton, {}, ligne.center());
        QCOMPARE(guide.chapitreOuvert(), std::optional<int>(2));
        // chapitreOuvert() counts from zero while the title counts from one, so index 2 reads as
        // "chapitre 3".
        QCOMPARE(guide.titre(), QStringLiteral("Navigateur de sites : ouvrir un site — chapitre 3 sur 22"));
        guide.hide();
    }

    // The window is keyboard complete at both levels: focus in the list, every row named.
    void accessibilite() {
        // The French table loaded by init() stays installed here, so the audit sees the wording a
        // French user gets.
        Guide guide(construireChapitresGuide());
        guide.montrer();
        QVERIFY(QTest::qWaitForWindowActive(&guide));
        QStringList problemes = AuditAccessibilite::auditer(&guide, guide.table());
        QVERIFY2(problemes.isEmpty(), qPrintable(problemes.join(QLatin1Char('\n'))));
        // Opening a chapter changes both the rows and the name of the list, so the audit runs
        // again at this level.
        QTest::keyClick(guide.table(), Qt::Key_Return);
        problemes = AuditAccessibilite::auditer(&guide, guide.table());
        QVERIFY2(problemes.isEmpty(), qPrintable(problemes.join(QLatin1Char('\n'))));
        QCOMPARE(AuditAccessibilite::nomAccessible(guide.table()), guide.table()->accessibleName());
        guide.hide();
    }

    // A line wider than the list wraps: its row is taller than a one-line row.
    void lignesLonguesRepliees() {
        installerTraductions({});
        // One chapter with two lines: a short one as the reference height, and a 32-character
        // sentence repeated 12 times, 384 characters in all.
        Guide guide(
            {{QStringLiteral("Essai"),
              {QStringLiteral("Court."), QString(QStringLiteral("Une ligne vraiment très longue. ")).repeated(12)}}});
        // A fixed width before showing makes sure the long line can't fit on one row.
        guide.resize(400, 400);
        guide.montrer();
        QTest::keyClick(guide.table(), Qt::Key_Return);
        // Lets pending layout events run, so the heights are measured after the chapter's rows are
        // in place.
        QTest::qWait(50);
        const auto modele = guide.table()->model();
        const int courte = guide.table()->visualRect(modele->index(0, 0)).height();
        const QRect longue = guide.table()->visualRect(modele->index(1, 0));
        QVERIFY2(longue.height() > 3 * courte, qPrintable(QString::number(longue.height())));
        // The row grows in height only; a wider row would push text out of sight to the right.
        QVERIFY(longue.width() <= guide.table()->viewport()->width());
        guide.hide();
    }
};

// The moc file is included after this line because the Q_OBJECT class is declared in a .cpp file
// and not in a header.
CORVELUNE_TEST_MAIN(TestGuide)
#include "tst_guide.moc"
