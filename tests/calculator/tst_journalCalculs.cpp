// Calculations land in one text file per day, exactly in the documented format, and the saved days read back as the
// browser lists them.
#include "calculator/JournalCalculs.h"
#include "calculator/JoursEnregistres.h"
#include "calculator/ReglagesCalculatrice.h"
#include "support/EnvironnementTest.h"
#include "support/FichiersTest.h"

#include "app/Traduction.h"
#include "platform/Dossiers.h"
#include "platform/Horloge.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <cstring>

namespace {
const QDate kJour(2026, 12, 16); // a Wednesday

// Builds a record with its own date and time. The journal takes both the file and the stamp from
// it, so these tests can cross midnight without touching the clock.
LigneCalcul ligne(const QString& calcul, const QString& resultat, const QDate& jour, int heure, int minute) {
    return {calcul, resultat, QDateTime(jour, QTime(heure, minute))};
}

// Returns the list by value, so a check made after another calculation has to call it again.
QStringList annonces() {
    return EnvironnementTest::courant().annonces().annonces();
}

} // namespace

// The first tests write through JournalCalculs and compare the day file byte for byte, the failure
// cases included. Later ones write files by hand and read them with JoursEnregistres, and the last
// covers the stored mode and angle. No window is created, so what is announced here comes from the
// journal alone.
class TestJournalCalculs : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // Both removals are needed: a test leaves either a folder or, in
        // dossierImpossibleSignaleUneFois(), a plain file at this path, and removeRecursively()
        // does not delete a file.
        QDir(JournalCalculs::dossier()).removeRecursively();
        QFile::remove(JournalCalculs::dossier());
        installerTraductions({});
        // enteteDansLaLangueDeCreation() stores "en" under this key; left in place, it would
        // change the language of the headers that follow.
        Dossiers::reglages()->remove(QStringLiteral("corvelune.langue"));
        EnvironnementTest::courant().reinitialiser();
    }

    void troisCalculs() {
        JournalCalculs journal;
        // The first record of a day creates the folder and the file with its header and empty
        // line; the next ones only append.
        journal.enregistrerLigne(ligne("2+3", "5", kJour, 8, 15));
        journal.enregistrerLigne(ligne("5 ×2", "10", kJour, 8, 16));
        journal.enregistrerLigne(ligne("1/3", "0,333333333333", kJour, 9, 5));
        const QString chemin = JournalCalculs::dossier() + "/Calculs du 16-12-2026.txt";
        QCOMPARE(JournalCalculs::fichierDuJour(kJour), chemin);
        QCOMPARE(QString::fromUtf8(lireFichier(chemin, "<absent>")),
                 QStringLiteral("Calculs corvelune du mercredi 16 décembre 2026\n\n"
                                "08:15  2+3 = 5\n"
                                "08:16  5 ×2 = 10\n"
                                "09:05  1/3 = 0,333333333333\n"));
        // A successful save is silent. Speaking the result is the calculator's business, not the
        // journal's.
        QVERIFY(annonces().isEmpty());
    }

    // One minute apart, 23:59 and 00:00 go to two files, because the day is that of the record and
    // not of the moment the journal was created.
    void minuitChangeDeFichier() {
        JournalCalculs journal;
        journal.enregistrerLigne(ligne("1+1", "2", kJour, 23, 59));
        journal.enregistrerLigne(ligne("2+2", "4", kJour.addDays(1), 0, 0));
        QCOMPARE(lireFichier(JournalCalculs::fichierDuJour(kJour), "<absent>"),
                 QByteArray("Calculs corvelune du mercredi 16 d\xc3\xa9"
                            "cembre 2026\n\n23:59  1+1 = 2\n"));
        QCOMPARE(lireFichier(JournalCalculs::fichierDuJour(kJour.addDays(1)), "<absent>"),
                 QByteArray("Calculs corvelune du jeudi 17 d\xc3\xa9"
                            "cembre 2026\n\n00:00  2+2 = 4\n"));
    }

    void enteteDansLaLangueDeCreation() {
        JournalCalculs journal;
        journal.enregistrerLigne(ligne("1+1", "2", kJour, 10, 0));
        Dossiers::reglages()->setValue(QStringLiteral("corvelune.langue"), QStringLiteral("en"));
        // The French text is the key of the translation and %@ marks the place of the date, so the
        // expected string has to match the journal's source text exactly, line feeds included.
        installerTraductions(
            {{QStringLiteral("Calculs corvelune du %@\n\n"), QStringLiteral("corvelune calculations of %@\n\n")}});
        journal.enregistrerLigne(ligne("2+2", "4", kJour, 10, 1));
        // Another day is needed to see the new language, since a header is written only when its
        // file is created.
        journal.enregistrerLigne(ligne("3+3", "6", kJour.addDays(-2), 10, 2));
        // The existing file keeps its French header; the new one is in English, British dates.
        QVERIFY(
            lireFichier(JournalCalculs::fichierDuJour(kJour), "<absent>").startsWith("Calculs corvelune du mercredi"));
        QCOMPARE(QString::fromUtf8(lireFichier(JournalCalculs::fichierDuJour(kJour.addDays(-2)), "<absent>")),
                 QStringLiteral("corvelune calculations of Monday, 14 December 2026\n\n10:02  3+3 = 6\n"));
    }

    void retirerLaDerniereOccurrence() {
        JournalCalculs journal;
        // The same record is saved twice around a different one, which gives two equal lines and
        // shows which of them is removed.
        const LigneCalcul double1 = ligne("2+2", "4", kJour, 8, 0);
        journal.enregistrerLigne(double1);
        journal.enregistrerLigne(ligne("9+1", "10", kJour, 8, 0));
        journal.enregistrerLigne(double1);
        journal.retirerDuFichier(double1);
        const QString chemin = JournalCalculs::fichierDuJour(kJour);
        // The second "2+2" went and the first kept its place before "9+1". Removing the first one
        // instead would have reversed the two remaining lines.
        QCOMPARE(lireFichier(chemin, "<absent>"), QByteArray("Calculs corvelune du mercredi 16 d\xc3\xa9"
                                                             "cembre 2026\n\n"
                                                             "08:00  2+2 = 4\n08:00  9+1 = 10\n"));
        journal.retirerDuFichier(ligne("9+1", "10", kJour, 8, 0));
        journal.retirerDuFichier(double1);
        // The header and its empty line stay when the last calculation goes.
        QCOMPARE(lireFichier(chemin, "<absent>"), QByteArray("Calculs corvelune du mercredi 16 d\xc3\xa9"
                                                             "cembre 2026\n\n"));
        // A line that is not there, or a file that is gone: nothing changes, nothing is said.
        journal.retirerDuFichier(double1);
        QFile::remove(chemin);
        journal.retirerDuFichier(double1);
        QVERIFY(!QFile::exists(chemin));
        QVERIFY(annonces().isEmpty());
    }

    void dossierImpossibleSignaleUneFois() {
        // With a plain file at the folder's path, neither the folder nor a day file can be
        // created.
        ecrireFichier(JournalCalculs::dossier(), "un fichier à la place du dossier");
        JournalCalculs journal;
        journal.enregistrerLigne(ligne("1+1", "2", kJour, 8, 0));
        journal.enregistrerLigne(ligne("2+2", "4", kJour, 8, 1));
        // Two failed saves give one warning, so a user with an unusable folder does not hear it
        // after each calculation.
        QCOMPARE(annonces().size(), 1);
        // The fixed sentence is 72 characters long with its final space. A length above 75 shows
        // that a reason from the system follows it.
        QVERIFY2(
            annonces().first().startsWith("Attention : les calculs ne peuvent pas être enregistrés dans Documents. ") &&
                annonces().first().size() > 75,
            qPrintable(annonces().first()));
        QVERIFY(journal.erreurFichierSignalee());
    }

    // A calculation cut short by a full disk leaves no half line: the file is as before, the
    // user hears why, and the next calculation lands on its own line.
    void disquePleinNeCoupeAucuneLigne() {
        JournalCalculs journal;
        journal.enregistrerLigne(ligne("2+3", "5", kJour, 8, 15));
        const QString chemin = JournalCalculs::fichierDuJour(kJour);
        // Kept as a reference: after the failed save the file must be identical to this, byte for
        // byte.
        const QByteArray avant = lireFichier(chemin, "<absent>");
        {
            // The limit lasts as long as this object, so the long line fails inside the block and
            // the save made after it works again.
            const DisquePresquePlein disque(chemin, 6);
            journal.enregistrerLigne(ligne("123456789+1", "123456790", kJour, 8, 16));
        }
        QCOMPARE(lireFichier(chemin, "<absent>"), avant);
        // The warning ends with the system's own words for the error; here that is EFBIG, the code
        // for a file that would grow too large.
        QCOMPARE(annonces(), QStringList{"Attention : les calculs ne peuvent pas être enregistrés dans Documents. " +
                                         QString::fromLocal8Bit(std::strerror(EFBIG)) + "."});
        journal.enregistrerLigne(ligne("1+1", "2", kJour, 8, 17));
        // The new line follows the old content directly, with no remainder of the failed one and
        // no blank line.
        QCOMPARE(lireFichier(chemin, "<absent>"), avant + "08:17  1+1 = 2\n");
    }

    // A day file whose last line lost its line feed (cut by another program): the next
    // calculation starts a line of its own.
    void fichierSansFinDeLigne() {
        const QString chemin = JournalCalculs::fichierDuJour(kJour);
        // The text stops right after "= 2". Appending without a check would give "1+1 = 208:01
        // 2+2 = 4" on a single line.
        ecrireFichier(chemin, "Calculs corvelune du mercredi 16 d\xc3\xa9"
                              "cembre 2026\n\n08:00  1+1 = 2");
        JournalCalculs journal;
        journal.enregistrerLigne(ligne("2+2", "4", kJour, 8, 1));
        // The missing line feed is added before the new record, and the old line is otherwise
        // unchanged.
        QCOMPARE(lireFichier(chemin, "<absent>"), QByteArray("Calculs corvelune du mercredi 16 d\xc3\xa9"
                                                             "cembre 2026\n\n08:00  1+1 = 2\n08:01  2+2 = 4\n"));
        QVERIFY(annonces().isEmpty());
    }

    void estLigneCalcul_data() {
        QTest::addColumn<QString>("ligne");
        QTest::addColumn<bool>("attendu");
        QTest::newRow("calcul") << "14:05  2+2 = 4" << true;
        // The shortest line accepted: five characters of time, two spaces and one more character.
        // The next row lacks that last one and is refused.
        QTest::newRow("huit caractères") << "14:05  x" << true;
        QTest::newRow("sept caractères") << "14:05  " << false;
        QTest::newRow("entête") << "Calculs corvelune du mercredi 16 décembre 2026" << false;
        QTest::newRow("vide") << "" << false;
        // Both characters after the time must be blank; an "x" in the first of these places is
        // enough to refuse the line.
        QTest::newRow("sans blanc") << "14:05x 2+2 = 4" << false;
        QTest::newRow("lettre") << "1a:05  2+2 = 4" << false;
        // These are Arabic-Indic digits for 14:05. Any decimal digit of Unicode is accepted in the
        // time, not just 0 to 9.
        QTest::newRow("chiffres arabes") << QStringLiteral("\u0661\u0664:\u0660\u0665  2+2 = 4") << true;
    }
    void estLigneCalcul() {
        QFETCH(QString, ligne);
        QFETCH(bool, attendu);
        QCOMPARE(JoursEnregistres::estLigneCalcul(ligne), attendu);
    }

    void joursDuPlusRecentAuPlusAncien() {
        // The labels "Aujourd’hui" and "Hier" depend on the current date, so the clock has to
        // stand on the 16th.
        Horloge::installer(std::make_unique<HorlogeManuelle>(QDateTime(kJour, QTime(15, 0))));
        const QString dossier = JournalCalculs::dossier();
        ecrireFichier(dossier + "/Calculs du 15-12-2026.txt", "Entête\n\n08:00  1+1 = 2\n08:01  2+2 = 4\n");
        ecrireFichier(dossier + "/Calculs du 16-12-2026.txt", "Entête\n\n09:00  3+3 = 6\n");
        ecrireFichier(dossier + "/Calculs du 14-12-2026.txt", "Entête\n\n10:00  4+4 = 8\n");
        // This file and the three after it must be ignored, each for one reason: no calculation, a
        // day 32 that does not exist, another extension, and a name that does not begin with
        // "Calculs du ".
        ecrireFichier(dossier + "/Calculs du 13-12-2026.txt", "Entête seulement\n\n");
        ecrireFichier(dossier + "/Calculs du 32-12-2026.txt", "Entête\n\n10:00  4+4 = 8\n");
        ecrireFichier(dossier + "/Calculs du 12-12-2026.md", "Entête\n\n10:00  4+4 = 8\n");
        ecrireFichier(dossier + "/Notes 11-12-2026.txt", "Entête\n\n10:00  4+4 = 8\n");
        const QList<JourEnregistre> jours = JoursEnregistres::chargerJours(dossier);
        QCOMPARE(jours.size(), 3);
        QCOMPARE(jours[0].date, kJour);
        // Within a day the lines are reversed as well: 08:01 comes before 08:00 although the file
        // has them the other way round.
        QCOMPARE(jours[1].lignes, QStringList({"08:01  2+2 = 4", "08:00  1+1 = 2"}));
        QCOMPARE(JoursEnregistres::libelleJour(jours[0].date),
                 QStringLiteral("Aujourd’hui, mercredi 16 décembre 2026"));
        QCOMPARE(JoursEnregistres::libelleJour(jours[1].date), QStringLiteral("Hier, mardi 15 décembre 2026"));
        // Beyond yesterday there is no leading word, so the name of the day takes the capital
        // letter.
        QCOMPARE(JoursEnregistres::libelleJour(jours[2].date), QStringLiteral("Lundi 14 décembre 2026"));
        QCOMPARE(JoursEnregistres::libelleNombre(1), QStringLiteral("1 calcul"));
        QCOMPARE(JoursEnregistres::libelleNombre(3), QStringLiteral("3 calculs"));
        // The spoken form reads the time as "14 h 05" and turns the signs into words.
        QCOMPARE(JoursEnregistres::ligneParlee("14:05  2+2 = 4"), QStringLiteral("14 h 05, 2 plus 2 égale 4"));
        QVERIFY(JoursEnregistres::chargerJours(dossier + "/absent").isEmpty());
        // init() in this class does not set a clock, so the system one is put back here for the
        // tests that follow.
        Horloge::installer(std::make_unique<HorlogeSysteme>());
    }

    void supprimerUneLigne() {
        const QString chemin = JournalCalculs::dossier() + "/Calculs du 16-12-2026.txt";
        ecrireFichier(chemin, "Entête\n\n08:00  2+2 = 4\n08:01  1+1 = 2\n08:00  2+2 = 4\n");
        // An empty optional means success; a failure returns a value instead. As in the journal,
        // the last of several equal lines is the one removed.
        QCOMPARE(JoursEnregistres::supprimerLigne(chemin, "08:00  2+2 = 4"), std::nullopt);
        QCOMPARE(lireFichier(chemin, "<absent>"), QByteArray("Entête\n\n08:00  2+2 = 4\n08:01  1+1 = 2\n"));
        QCOMPARE(JoursEnregistres::supprimerLigne(chemin, "08:00  2+2 = 4"), std::nullopt);
        QCOMPARE(JoursEnregistres::supprimerLigne(chemin, "08:01  1+1 = 2"), std::nullopt);
        // The last calculation takes the file with it.
        QVERIFY(!QFile::exists(chemin));
        // The file has just been deleted, and here that is an error.
        // JournalCalculs::retirerDuFichier() stays silent in the same case.
        QVERIFY(JoursEnregistres::supprimerLigne(chemin, "08:01  1+1 = 2").has_value());
        // The bytes ff and fe never occur in valid UTF-8. The call must report an error and leave
        // the file in place, because rewriting text that could not be decoded would damage it.
        ecrireFichier(chemin, "08:00  \xff\xfe = 4\n");
        QVERIFY(JoursEnregistres::supprimerLigne(chemin, "08:00  2+2 = 4").has_value());
        QVERIFY(QFile::exists(chemin));
    }

    void effacerLesReglages() {
        ReglagesCalculatrice::enregistrerMode(ModeCalcul::scientifique);
        ReglagesCalculatrice::enregistrerAngle(UniteAngle::radians);
        QCOMPARE(ReglagesCalculatrice::lireMode(), ModeCalcul::scientifique);
        QCOMPARE(ReglagesCalculatrice::lireAngle(), UniteAngle::radians);
        // The keys are removed rather than set to default values; the reading functions supply
        // classic mode and degrees when a key is absent.
        effacerReglagesCalculatrice();
        const auto reglages = Dossiers::reglages();
        QVERIFY(!reglages->contains("calculatrice.mode"));
        QVERIFY(!reglages->contains("calculatrice.angle"));
        QCOMPARE(ReglagesCalculatrice::lireMode(), ModeCalcul::classique);
        QCOMPARE(ReglagesCalculatrice::lireAngle(), UniteAngle::degres);
        // Stored texts are compared exactly: a capital letter is not a known value.
        reglages->setValue("calculatrice.mode", "Scientifique");
        // Writes the value out before lireMode() reads the settings again. The unknown word is
        // then treated like a missing one and gives classic mode.
        reglages->sync();
        QCOMPARE(ReglagesCalculatrice::lireMode(), ModeCalcul::classique);
    }
};

// These tests need no widgets, hence the main function without a graphical application.
CORVELUNE_TEST_GUILESS_MAIN(TestJournalCalculs)
#include "tst_journalCalculs.moc"
