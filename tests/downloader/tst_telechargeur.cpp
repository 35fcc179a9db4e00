// The downloader window with a fake yt-dlp (a shell script whose behaviour follows the link's
// path): the exact command line, what the markers show and say, the end of a job (done, failed,
// stopped), the link field's questions and the list of downloaded files, all under real keys.
#include "support/AuditAccessibilite.h"
#include "support/EnvironnementTest.h"
#include "support/FichiersTest.h"
#include "support/PiloteDialogues.h"

#include "app/Traduction.h"
#include "app/widgets/BoutonClavier.h"
#include "app/widgets/DialoguesFenetres.h"
#include "app/widgets/KeyTableView.h"
#include "downloader/FichiersVideos.h"
#include "downloader/OutilsVideo.h"
#include "downloader/ui/Telechargeur.h"
#include "platform/Dialogues.h"
#include "platform/Dossiers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSettings>

#include <csignal>

namespace {
// What the fake does for each link path; it writes its arguments to "arguments.txt" next to it.
const char* const kFauxYtDlp = R"SH(#!/bin/sh
ici="$(dirname "$0")"
: > "$ici/arguments.txt"
P=
precedent=
for a in "$@"; do
  printf '%s\n' "$a" >> "$ici/arguments.txt"
  [ "$precedent" = "-P" ] && P="$a"
  precedent="$a"
  lien="$a"
done
case "$lien" in
*/succes)
  printf 'CRVTITRE Essai\n'
  sleep 0.3
  printf 'CRVPROGRES  10.0%%\nCRVPROGRES  80.0%%\nCRVPROGRES 100%%\n'
  : > "$P/Essai.mp4"
  printf 'CRVFICHIER %s' "$P/Essai.mp4"
  exit 0 ;;
*/long)
  printf 'CRVTITRE Long\nCRVPROGRES 10%%\nCRVPROGRES 60%%\nCRVPROGRES 100%%\nCRVPROGRES 3%%\n'
  : > "$P/Long.f137.mp4.part"
  : > "$P/Long.f137.mp4.part-Frag3"
  (trap '' TERM; exec sleep 300) &
  echo $! > "$ici/enfant.pid"
  sleep 300 ;;
*/echec)
  printf 'CRVPROGRES 30%%\nCRVPROGRES 60%%\n'
  printf 'WARNING: slow\nERROR: \377 Video unav' >&2
  sleep 0.3
  printf 'ailable\n' >&2
  exit 1 ;;
esac
exit 0
)SH";

// Gives the recorder itself and not a copy, so that emptying it through this function also affects
// the checks that come later in the same test.
AnnonceurEnregistreur& annonces() {
    return EnvironnementTest::courant().annonces();
}

// Removes the old file first, so that the new one starts without the content or permissions of the
// tool it replaces. The execute bit comes last because it needs the file to exist.
void installerExecutable(const QString& chemin, const QByteArray& contenu) {
    QFile::remove(chemin);
    ecrireFichier(chemin, contenu);
    QFile::setPermissions(chemin, QFile::permissions(chemin) | QFileDevice::ExeOwner);
}

// Reads what the fake yt-dlp received, one argument per line. The script empties its file at each
// start, so this describes the last run only.
QStringList argumentsRecus() {
    const QByteArray contenu = lireFichier(dossierOutils() + QStringLiteral("/arguments.txt"));
    QStringList lignes = QString::fromUtf8(contenu).split(QLatin1Char('\n'));
    // Each argument is written with a line feed after it, so "a\nb\n" splits into "a", "b" and an
    // empty piece that was never an argument.
    if (!lignes.isEmpty() && lignes.last().isEmpty())
        lignes.removeLast();
    return lignes;
}

// The lists are compared whole, so order counts as much as content. The link comes last, after
// "--", which keeps it from being read as an option. The fake relies on this too: it takes its
// last argument as the link and the one after "-P" as the target folder.
QStringList argumentsAttendus(const QString& lien, const QStringList& format) {
    return QStringList{"--ignore-config",
                       "--newline",
                       "--progress",
                       "--no-playlist",
                       "--no-mtime",
                       "--embed-metadata",
                       "--ffmpeg-location",
                       dossierOutils(),
                       "-P",
                       dossierVideos(),
                       "-o",
                       "%(title).150B.%(ext)s",
                       "--progress-template",
                       "download:CRVPROGRES %(progress._percent_str)s",
                       "--print",
                       "before_dl:CRVTITRE %(title)s",
                       "--print",
                       "after_move:CRVFICHIER %(filepath)s",
                       "--no-simulate"} +
           format + QStringList{"--", lien};
}

// Choices are numbered from 0, so -1 can stand for "nothing stored".
int formatStocke() {
    return Dossiers::reglages()->value(QStringLiteral("video.format"), -1).toInt();
}

// Opening for reading and writing keeps the content while giving the open handle that a change of
// date needs. A QVERIFY that fails here leaves only this helper, and the calling test goes on.
void dater(const QString& chemin, const QDateTime& date) {
    QFile fichier(chemin);
    QVERIFY(fichier.open(QIODevice::ReadWrite));
    QVERIFY(fichier.setFileTime(date, QFileDevice::FileModificationTime));
}

// Alive and not a zombie (whoever adopted the orphan reaps it in its own time).
bool processusVivant(const QString& fichierPid) {
    const qint64 pid = lireFichier(fichierPid).trimmed().toLongLong();
    // Signal 0 sends nothing and only asks whether the process exists. The test on pid comes first
    // because an unreadable number gives 0, and kill(0, …) would address the test's own process
    // group.
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    const QByteArray etat = lireFichier(QStringLiteral("/proc/%1/stat").arg(pid));
    // The program name stands in parentheses and may itself hold spaces or parentheses, so the
    // last ")" is the one to trust. In "123 (sleep) S 1" the state letter is two characters after
    // it.
    const qsizetype fin = etat.lastIndexOf(')');
    // Without a readable /proc entry, the answer of kill stands and the process counts as alive.
    return fin < 0 || etat.mid(fin + 2, 1) != "Z";
}
} // namespace

class TestTelechargeur : public QObject {
    Q_OBJECT

private:
    // Created afresh by init() for each test and destroyed by cleanup(), so no job or window
    // passes from one test to the next.
    std::unique_ptr<Telechargeur> m_outil;
    int m_fermetures = 0;

    // The ffmpeg candidates are replaced before the window is shown, so that the fake tools are
    // found and not those installed on the machine. The close callback only counts, which lets a
    // test see that closing was reported once.
    void ouvrir() {
        m_outil = std::make_unique<Telechargeur>();
        m_outil->candidatsFfmpeg = {dossierOutils()};
        m_outil->surFermeture = [this] { ++m_fermetures; };
        m_outil->afficher();
        QVERIFY(QTest::qWaitForWindowExposed(m_outil->fenetre()));
    }
    // Types into the link field and presses Return, as the user does.
    void valider(const QString& texte) {
        m_outil->champ()->setFocus();
        m_outil->champ()->setText(texte);
        // The key press is handled before this call returns, including any question it raises. A
        // test that expects a question must therefore prepare its answers before calling valider.
        QTest::keyClick(m_outil->champ(), Qt::Key_Return);
    }
    // Runs the event loop until the job ends, for ten seconds at most. On a timeout only this
    // helper returns, so the checks after it still run and may fail in turn.
    void attendreFin() { QTRY_VERIFY_WITH_TIMEOUT(!m_outil->telechargementEnCours(), 10000); }

private slots:
    void initTestCase() { Dialogues::installer(std::make_unique<DialoguesFenetres>()); }

    // The order matters: the environment is reset and both folders emptied, then the fake tools
    // are installed, and the window opens last so that it starts with them in place.
    void init() {
        EnvironnementTest::courant().reinitialiser();
        installerTraductions({});
        QDir(dossierVideos()).removeRecursively();
        QDir(dossierOutils()).removeRecursively();
        Dossiers::reglages()->remove(QStringLiteral("video.format"));
        installerExecutable(dossierOutils() + "/yt-dlp", kFauxYtDlp);
        // ffmpeg and ffprobe only have to exist and be executable for the tools to count as ready.
        // The fake yt-dlp does not call them, so empty scripts are enough.
        installerExecutable(dossierOutils() + "/ffmpeg", "#!/bin/sh\n");
        installerExecutable(dossierOutils() + "/ffprobe", "#!/bin/sh\n");
        m_fermetures = 0;
        ouvrir();
    }
    void cleanup() { m_outil.reset(); }

    void fenetreSilencieuseEtAuditee() {
        QVERIFY(annonces().annonces().isEmpty());
        QCOMPARE(m_outil->fenetre()->windowTitle(), QStringLiteral("Téléchargeur de vidéos"));
        QCOMPARE(m_outil->etat()->text(), QStringLiteral("Prêt. Collez un lien avec Commande V, puis Entrée."));
        QCOMPARE(m_outil->titreFichiers()->text(), QStringLiteral("Fichiers téléchargés : aucun pour l’instant"));
        QCOMPARE(m_outil->champ()->placeholderText(),
                 QStringLiteral("Collez ou tapez le lien de la vidéo, puis Entrée"));
        const QStringList problemes = AuditAccessibilite::auditer(m_outil->fenetre(), m_outil->champ());
        QVERIFY2(problemes.isEmpty(), qPrintable(problemes.join('\n')));
        // Tab goes round in a circle: link field, table, folder button and back to the field. The
        // table takes its turn even though it has no rows.
        QTest::keyClick(m_outil->champ(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), m_outil->table());
        QTest::keyClick(m_outil->table(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), m_outil->boutonDossier());
        QTest::keyClick(m_outil->boutonDossier(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), m_outil->champ());
        // Nothing read again at every focus: the keys are in the help line.
        QCOMPARE(m_outil->boutonDossier()->accessibleDescription(), QString());
        QCOMPARE(m_outil->champ()->accessibleDescription(), QString());
        QVERIFY(annonces().annonces().isEmpty());
    }

    // The exact command line per format, the markers on the status line, the bar and in speech,
    // and the finished file named, listed and selected; closing the window meanwhile changes nothing.
    void telechargementReussi_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QStringList>("arguments");
        // The number is the place of the format in the question's list. The fake ignores these
        // options and creates Essai.mp4 for both rows, which is why the MP3 row ends with an MP4
        // file too.
        QTest::newRow("MP4") << 0
                             << QStringList{
                                    "-f",  "bv*+ba/b",      "-S", "vcodec:h264,res,acodec:aac", "--merge-output-format",
                                    "mp4", "--remux-video", "mp4"};
        QTest::newRow("MP3") << 1 << QStringList{"-f", "ba/b", "-x", "--audio-format", "mp3", "--audio-quality", "0"};
    }
    void telechargementReussi() {
        QFETCH(int, format);
        QFETCH(QStringList, arguments);
        ecrireFichier(dossierVideos() + "/Ancien.m4a", "x");
        // Dated one day back so that the new file is clearly the most recent and comes first in
        // the list.
        dater(dossierVideos() + "/Ancien.m4a", QDateTime::currentDateTime().addDays(-1));
        Dialogues::courant().repondre({format});
        valider(QStringLiteral("  exemple.org/succes "));
        QCOMPARE(Dialogues::courant().questions().size(), 1);
        QCOMPARE(Dialogues::courant().questions().first().titre, QStringLiteral("Que voulez-vous télécharger ?"));
        QCOMPARE(Dialogues::courant().questions().first().choix.size(), 7);
        QCOMPARE(formatStocke(), format);
        QVERIFY(m_outil->telechargementEnCours());
        // Once the job has started the field is emptied and its hint removed. The hint comes back
        // at the end, which is checked below.
        QCOMPARE(m_outil->champ()->text(), QString());
        QCOMPARE(m_outil->champ()->placeholderText(), QString());
        QCOMPARE(m_outil->etat()->text(), QStringLiteral("Recherche de la vidéo…"));

        // Closing only hides the window and reports it: the job keeps running, and the status is
        // still updated behind it.
        m_outil->fenetre()->close();
        QVERIFY(!m_outil->fenetre()->isVisible());
        QCOMPARE(m_fermetures, 1);
        // The fake sleeps 0.3 seconds after the title, which leaves time to see this status before
        // the percentages replace it.
        QTRY_COMPARE(m_outil->etat()->text(), QStringLiteral("Téléchargement de « Essai »…"));
        QTRY_COMPARE(m_outil->etat()->text(), QStringLiteral("Finalisation du fichier…"));
        QCOMPARE(m_outil->barre()->value(), 100);
        attendreFin();

        QCOMPARE(argumentsRecus(), argumentsAttendus("https://exemple.org/succes", arguments));
        // The fake reports 10, 80 and 100. The jump to 80 speaks only the highest quarter passed,
        // and 100 changes the status without a word.
        QCOMPARE(annonces().annonces(), (QStringList{"75 pour cent", "Téléchargement terminé : Essai.mp4."}));
        QCOMPARE(m_outil->etat()->text(), QStringLiteral("Terminé : Essai.mp4"));
        QCOMPARE(m_outil->barre()->value(), 100);
        QCOMPARE(m_outil->champ()->placeholderText(),
                 QStringLiteral("Collez ou tapez le lien de la vidéo, puis Entrée"));
        QCOMPARE(m_outil->table()->lignes(), (QStringList{"Essai — vidéo MP4, 0 octets", "Ancien — son M4A, 1 octet"}));
        QCOMPARE(m_outil->table()->ligneSelectionnee(), 0);
        QCOMPARE(m_outil->titreFichiers()->text(), QStringLiteral("Fichiers téléchargés : 2"));
    }

    // Part 2 after a new stream, the status question, Escape declined then the stop confirmed
    // from the options: only "Téléchargement arrêté." is said, only this job's partial files go,
    // and the child that ignores SIGTERM is killed with its group.
    void arretDuTelechargement() {
        // One hour is well under the six hour limit, so age does not protect these two files. They
        // must survive because they were there before the job and have not changed since.
        const QDateTime ilYAUneHeure = QDateTime::currentDateTime().addSecs(-3600);
        for (const char* nom : {"/Ancien.mp4.part", "/Notes.temp.mp4"}) {
            ecrireFichier(dossierVideos() + nom, "ancien");
            dater(dossierVideos() + nom, ilYAUneHeure);
        }
        Dialogues::courant().repondre({0});
        valider(QStringLiteral("https://exemple.org/long"));
        // The fake prints 10, 60, 100 and 3. The drop of 97 at the end opens part 2, and 60 is
        // what made "50 pour cent" heard.
        QTRY_COMPARE(m_outil->etat()->text(), QStringLiteral("Partie 2, téléchargement : 3 %"));
        QCOMPARE(m_outil->barre()->value(), 3);
        QCOMPARE(annonces().annonces(), QStringList{"50 pour cent"});
        // The script writes this file after creating both partial files and starting its child.
        // Waiting for it guarantees that there is something to remove and a process to kill.
        QTRY_VERIFY(QFile::exists(dossierOutils() + "/enfant.pid"));

        // Return in an empty field asks for the state of the job. The answer uses the title and
        // the latest percentage, and it is spoken without a new download.
        valider(QString());
        QCOMPARE(annonces().derniere(), QStringLiteral("Téléchargement de « Long » en cours : 3 pour cent."));
        valider(QStringLiteral("https://exemple.org/autre"));
        QCOMPARE(annonces().derniere(),
                 QStringLiteral("Un téléchargement est déjà en cours. Attendez qu’il se termine, ou Échap pour "
                                "l’arrêter."));
        // Outside a download Escape erases the field's text. Emptying it first leaves the key with
        // the job alone to act on.
        m_outil->champ()->clear();

        Dialogues::courant().repondre({false});
        QTest::keyClick(m_outil->champ(), Qt::Key_Escape);
        QCOMPARE(Dialogues::courant().questions().last().titre, QStringLiteral("Arrêter le téléchargement ?"));
        QCOMPARE(Dialogues::courant().questions().last().texte, QStringLiteral("Long"));
        QCOMPARE(annonces().derniere(), QStringLiteral("Le téléchargement continue."));
        QVERIFY(m_outil->telechargementEnCours());

        // Forgets what was said so far, so that the checks below see only what the stop itself
        // says.
        annonces().vider();
        // The answers are used in order: 3 picks the stop entry in the options, then true confirms
        // the question that follows it.
        Dialogues::courant().repondre({3, true});
        m_outil->afficherOptions();
        QCOMPARE(Dialogues::courant().questions().last().titre, QStringLiteral("Arrêter le téléchargement ?"));
        // Nothing may be said on confirmation, because the process is still ending. The sentence
        // comes once the job is really over.
        QVERIFY(annonces().annonces().isEmpty());
        attendreFin();
        QCOMPARE(annonces().annonces(), QStringList{"Téléchargement arrêté."});
        QCOMPARE(m_outil->etat()->text(), QStringLiteral("Téléchargement arrêté."));
        QCOMPARE(m_outil->barre()->value(), 0);
        // The two "Long.f137" files made by the fake are gone, and the two older ones are still
        // there.
        QCOMPARE(QDir(dossierVideos()).entryList(QDir::Files, QDir::Name),
                 (QStringList{"Ancien.mp4.part", "Notes.temp.mp4"}));
        // The child ignores SIGTERM, and an ignored signal stays ignored after exec, so only
        // SIGKILL ends it. The six seconds leave room for the delay between the two signals.
        QTRY_VERIFY_WITH_TIMEOUT(!processusVivant(dossierOutils() + "/enfant.pid"), 6000);
    }

    // Quitting: the shell's stop, then the controller goes; nothing of the group outlives it.
    void quitterPendantUnTelechargement() {
        Dialogues::courant().repondre({0});
        valider(QStringLiteral("https://exemple.org/long"));
        QTRY_VERIFY(QFile::exists(dossierOutils() + "/enfant.pid"));
        // Checks that the child is alive first, otherwise its absence at the end would prove
        // nothing.
        QVERIFY(processusVivant(dossierOutils() + "/enfant.pid"));
        m_outil->arreter();
        // Destroys the controller at once, without waiting for the job to end. The short limit
        // below therefore leaves no room for a grace period. The reset() in cleanup() then finds
        // an empty pointer and does nothing.
        m_outil.reset();
        // SIGKILL was sent on the way out; its delivery takes a moment.
        QTRY_VERIFY_WITH_TIMEOUT(!processusVivant(dossierOutils() + "/enfant.pid"), 500);
    }

    // The last "ERROR" line decides even when it arrives in pieces and holds a stray byte; the
    // link comes back into the empty field; the progress said before is cut by the failure,
    // never heard after it.
    void echecDuTelechargement() {
        Dialogues::courant().repondre({0});
        valider(QStringLiteral("exemple.org/echec"));
        attendreFin();
        const QString message =
            QStringLiteral("Cette vidéo n’est pas disponible : privée, supprimée, ou bloquée dans votre pays.");
        QCOMPARE(m_outil->etat()->text(), QStringLiteral("Échec : ") + message);
        const QString echec = QStringLiteral("Échec du téléchargement. ") + message;
        // 30 and 60 each pass one quarter, so two percentages are recorded before the failure. The
        // recorder keeps everything said apart from what was really heard, and only the failure
        // belongs to the second list.
        QCOMPARE(annonces().annonces(), (QStringList{"25 pour cent", "50 pour cent", echec}));
        QCOMPARE(annonces().entendues(), QStringList{echec});
        QCOMPARE(m_outil->champ()->text(), QStringLiteral("exemple.org/echec"));
        QCOMPARE(m_outil->barre()->value(), 0);
    }

    void demarrageImpossible_data() {
        QTest::addColumn<bool>("sansFfmpeg");
        QTest::addColumn<QString>("raison");
        QTest::newRow("sans ffmpeg") << true << "ffmpeg et ffprobe sont introuvables.";
        QTest::newRow("moteur qui ne démarre pas") << false << "";
    }
    void demarrageImpossible() {
        QFETCH(bool, sansFfmpeg);
        QFETCH(QString, raison);
        // A complete download runs first so that there is a last link to put back. Its
        // announcements are then cleared, which lets the count of 1 below refer to the failed
        // start alone.
        Dialogues::courant().repondre({0});
        valider(QStringLiteral("https://exemple.org/succes"));
        attendreFin();
        annonces().vider();
        // A failed start puts the link of the last download back into the empty field.
        if (sansFfmpeg)
            QFile::remove(dossierOutils() + "/ffprobe");
        else
            installerExecutable(dossierOutils() + "/yt-dlp", "#!/nonexistent/interpreter\n");
        // Ready or not is asked before the question: start the job directly, as the format choice does.
        m_outil->champ()->clear();
        // Passes no format at all, which lancerTelechargement accepts.
        m_outil->lancerTelechargement(QStringLiteral("https://exemple.org/succes"), std::nullopt);
        // The failure is known before the call returns, so there is no wait here: no job may be
        // left marked as running.
        QVERIFY(!m_outil->telechargementEnCours());
        QCOMPARE(annonces().annonces().size(), 1);
        const QString phrase = annonces().derniere();
        QVERIFY2(phrase.startsWith(QStringLiteral("Le moteur de téléchargement ne démarre pas. ") + raison),
                 qPrintable(phrase));
        QVERIFY(phrase.endsWith(QStringLiteral(" Essayez « Réinstaller les outils » dans les Options.")));
        QVERIFY(phrase.size() > 90);
        QCOMPARE(m_outil->etat()->text(), phrase);
        QCOMPARE(m_outil->champ()->text(), QStringLiteral("https://exemple.org/succes"));
    }

    void questionsDuChamp() {
        // The refusal stays French whatever the interface language.
        installerTraductions({{"Téléchargement annulé.", "Download cancelled."}});
        // A refused link stays in the field so that it can be corrected, and the status line and
        // the speech give the same sentence.
        valider(QStringLiteral("ftp://exemple.org/v"));
        const QString refus =
            QStringLiteral("Ce n’est pas un lien valide. Un lien ressemble à https://www.youtube.com/watch?v=…");
        QCOMPARE(m_outil->etat()->text(), refus);
        QCOMPARE(annonces().derniere(), refus);
        QCOMPARE(m_outil->champ()->text(), QStringLiteral("ftp://exemple.org/v"));

        // A cancelled format question keeps the link as typed.
        Dialogues::courant().repondre({QVariant()});
        valider(QStringLiteral(" exemple.org/succes"));
        QCOMPARE(m_outil->champ()->text(), QStringLiteral(" exemple.org/succes"));
        QCOMPARE(m_outil->etat()->text(), QStringLiteral("Download cancelled."));
        // The format is stored only once a choice is made, so a cancelled question leaves no trace
        // in the settings.
        QCOMPARE(formatStocke(), -1);
        installerTraductions({});

        valider(QStringLiteral("   "));
        QCOMPARE(annonces().derniere(),
                 QStringLiteral("Aucun téléchargement en cours. Collez un lien avec Commande V, puis Entrée."));
        // The status still holds the English text from the cancelled question, although
        // translations have been removed since. This shows that Return on a blank field speaks and
        // leaves the status line alone.
        QCOMPARE(m_outil->etat()->text(), QStringLiteral("Download cancelled."));
        // The field holds three spaces, which count as no link for Return but as text to erase for
        // Escape. Only the second press finds it already empty.
        QTest::keyClick(m_outil->champ(), Qt::Key_Escape);
        QCOMPARE(annonces().derniere(), QStringLiteral("Lien effacé."));
        QCOMPARE(m_outil->champ()->text(), QString());
        QTest::keyClick(m_outil->champ(), Qt::Key_Escape);
        QCOMPARE(annonces().derniere(), QStringLiteral("Le lien est déjà vide."));

        // With no job running, the stop entry asks for no confirmation, so a single answer is
        // enough here.
        Dialogues::courant().repondre({3});
        m_outil->afficherOptions();
        QCOMPARE(annonces().derniere(), QStringLiteral("Aucun téléchargement en cours."));
        Dialogues::courant().repondre({0});
        m_outil->afficherOptions();
        QCOMPARE(annonces().derniere(), QStringLiteral("Dossier corvelune vidéos ouvert dans le Finder."));
        // init() removed this folder, so it has to exist again by the time it is opened. The
        // opening itself is only recorded by the test environment.
        QVERIFY(QFileInfo(dossierVideos()).isDir());
        QCOMPARE(EnvironnementTest::courant().espace().m_fichiers, QStringList{dossierVideos()});
        QCOMPARE(QApplication::focusWidget(), m_outil->champ());
    }

    // The real choice list opens on the format chosen last; Return takes it.
    void formatPreselectionne() {
        Dossiers::reglages()->setValue(QStringLiteral("video.format"), 3);
        // The keys are planned before Return is pressed, because the list holds up that call until
        // it is closed. Return on the list without moving must take entry 3, whose options include
        // "opus".
        PiloteDialogues pilote;
        pilote.apres([](QWidget* d) { PiloteDialogues::touche(d, Qt::Key_Return); });
        valider(QStringLiteral("https://exemple.org/succes"));
        VERIFIER_PILOTE(pilote);
        attendreFin();
        QVERIFY(argumentsRecus().contains(QStringLiteral("opus")));
        QCOMPARE(formatStocke(), 3);
    }

    // Only media files are listed, newest first; Return opens, Delete asks then moves to the Trash,
    // typing a name selects its file.
    void listeDesFichiers() {
        const QString dossier = dossierVideos();
        const QDateTime maintenant = QDateTime::currentDateTime();
        ecrireFichier(dossier + "/Clip.MP4", QByteArray(2000, 'v'));
        // Dates are set by hand because files written one after the other could share the same
        // moment, and the order of the list would then be left to chance.
        dater(dossier + "/Clip.MP4", maintenant.addSecs(-60));
        ecrireFichier(dossier + "/Chanson.m4a", QByteArray(1500, 's'));
        dater(dossier + "/Chanson.m4a", maintenant.addSecs(-120));
        for (const char* autre : {"/Clip.mp4.part", "/notes.txt", "/.cache.mp4"})
            ecrireFichier(dossier + autre, "x");
        // Named like media but not a file: a folder, a link that leads nowhere.
        QDir().mkpath(dossier + "/Album.mp4");
        QFile::link(dossier + "/absent.mp3", dossier + "/Perdu.mp3");
        // Showing the window again reads the folder anew. Both sizes come out as 2 Ko, since 1500
        // bytes round up, and the newest file is selected.
        m_outil->afficher();
        QCOMPARE(m_outil->table()->lignes(), (QStringList{"Clip — vidéo MP4, 2 Ko", "Chanson — son M4A, 2 Ko"}));
        QCOMPARE(m_outil->table()->ligneSelectionnee(), 0);
        QCOMPARE(m_outil->titreFichiers()->text(), QStringLiteral("Fichiers téléchargés : 2"));

        QTest::keyClick(m_outil->champ(), Qt::Key_Tab);
        // By the whole file name: the row's own text has no ".m4a".
        QTest::keyClicks(m_outil->table(), QStringLiteral("chanson.m"));
        QCOMPARE(m_outil->table()->ligneSelectionnee(), 1);
        QTest::keyClick(m_outil->table(), Qt::Key_Return);
        QCOMPARE(EnvironnementTest::courant().espace().m_fichiers, QStringList{dossier + "/Chanson.m4a"});
        QCOMPARE(annonces().derniere(), QStringLiteral("Ouverture de Chanson."));

        // Refusing must leave the file in place and the focus in the table, so that the user stays
        // on the same row.
        Dialogues::courant().repondre({false});
        QTest::keyClick(m_outil->table(), Qt::Key_Delete);
        QCOMPARE(Dialogues::courant().questions().last().texte, QStringLiteral("Chanson.m4a"));
        QCOMPARE(annonces().derniere(), QStringLiteral("Rien n’a été supprimé."));
        QCOMPARE(QApplication::focusWidget(), m_outil->table());
        QVERIFY(QFile::exists(dossier + "/Chanson.m4a"));

        // The place where freedesktop systems keep trashed files. Comparing the content there
        // shows that the file was moved and not just deleted.
        const QString corbeille = QDir::homePath() + "/.local/share/Trash/files/";
        Dialogues::courant().repondre({true});
        QTest::keyClick(m_outil->table(), Qt::Key_Delete);
        QCOMPARE(annonces().derniere(), QStringLiteral("Fichier mis à la corbeille."));
        QVERIFY(!QFile::exists(dossier + "/Chanson.m4a"));
        QCOMPARE(lireFichier(corbeille + "Chanson.m4a"), QByteArray(1500, 's'));
        QCOMPARE(m_outil->table()->lignes(), QStringList{"Clip — vidéo MP4, 2 Ko"});
        // After a removal the selection goes to a row that still exists, and the focus stays in
        // the table as long as it has one.
        QCOMPARE(m_outil->table()->ligneSelectionnee(), 0);
        QCOMPARE(QApplication::focusWidget(), m_outil->table());

        Dialogues::courant().repondre({true});
        QTest::keyClick(m_outil->table(), Qt::Key_Delete);
        QVERIFY(QFile::exists(corbeille + "Clip.MP4"));
        QCOMPARE(m_outil->table()->nombreLignes(), 0);
        QCOMPARE(m_outil->titreFichiers()->text(), QStringLiteral("Fichiers téléchargés : aucun pour l’instant"));
        // With the last row gone the table has nothing left to select, so the focus moves to the
        // link field.
        QCOMPARE(QApplication::focusWidget(), m_outil->champ());

        QTest::keyClick(m_outil->champ(), Qt::Key_Tab);
        // Escape in the table leads back to the link field, even when the list is empty.
        QTest::keyClick(m_outil->table(), Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), m_outil->champ());
    }
};

CORVELUNE_TEST_MAIN(TestTelechargeur)
#include "tst_telechargeur.moc"
