#include "Assemblage.h"
#include "app/AvisDossiers.h"
#include "app/ErreurSysteme.h"
#include "app/InterruptionParole.h"
#include "app/Langue.h"
#include "app/Traduction.h"
#include "app/VersionProgramme.h"
#include "app/ui/Application.h"
#include "app/widgets/DialoguesFenetres.h"
#include "app/widgets/FiltreAccessibilite.h"
#include "app/widgets/StyleCorvelune.h"
#include "platform/AnnonceurSpeechDispatcher.h"
#include "platform/Dossiers.h"
#include "platform/VerrouInstance.h"
#include "updater/ScriptInstallation.h"

#include <QApplication>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>

#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_signalQuitter[2] = {-1, -1};

void surSignalQuitter(int) {
    const char octet = 1;
    [[maybe_unused]] const auto ecrit = ::write(g_signalQuitter[0], &octet, 1);
}

// The session ending (SIGTERM, SIGHUP) or Ctrl+C in a terminal runs the program's own quit
// path, which stops the players and saves the listening position, instead of a bare exit.
void quitterSurSignal(Application& application) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalQuitter) != 0)
        return;
    auto* notification = new QSocketNotifier(g_signalQuitter[1], QSocketNotifier::Read, &application);
    QObject::connect(notification, &QSocketNotifier::activated, &application, [&application, notification] {
        char octet;
        [[maybe_unused]] const auto lu = ::read(g_signalQuitter[1], &octet, 1);
        notification->setEnabled(false);
        application.quitter();
    });
    struct sigaction action = {};
    action.sa_handler = surSignalQuitter;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        sigaction(signal, &action, nullptr);
}

// A folder or settings file that another account may have written is never read (it could have
// removed the password or changed where the user's sites lead): say which, and what to do, and
// stop, as ssh does with its own folder.
void refuserMefiance(const Dossiers::Mefiance& mefiance) {
    const QString message =
        AvisDossiers::constat(mefiance) + QLatin1Char(' ') +
        traduire("Pour protéger vos sites et vos réglages, corvelune ne l’ouvre pas et s’arrête. Rendez-le à votre "
                 "compte, ou déplacez-le ailleurs, puis relancez corvelune.");
    std::fprintf(stderr, "%s\n", qPrintable(message));
    Dialogues::courant().informer(traduire("Démarrage impossible"), message);
}
} // namespace

int main(int argc, char* argv[]) {
    // The updater's proof that a new copy starts on this machine (its libraries load, its
    // architecture runs): answered before any window, lock or speech.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("corvelune %s\n", versionProgramme().toUtf8().constData());
        return 0;
    }
    // The install script's swap of two folders, done by the program that ran here before.
    if (argc == 4 && std::strcmp(argv[1], ScriptInstallation::kArgumentEchange) == 0)
        return ScriptInstallation::echangerDossiers(argv[2], argv[3]);
    QApplication application(argc, argv);
    // Only the program's own quit path ends it (it stops the players first).
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("corvelune"));
    QApplication::setOrganizationName(QStringLiteral("corvelune"));
    // Before the first window: no password text, no stray focus ever reaches the screen reader.
    FiltreAccessibilite::installer();
    InterruptionParole::installer();
    StyleCorvelune::installer();

    // Before any of the program's files is read, even the stored language.
    const std::optional<Dossiers::Mefiance> mefiance = Dossiers::verifierConfiance();
    // The stored language is in the refused defaults: the refusal is said in the system's.
    if (mefiance && mefiance->reglages)
        imposerLangue(langueSysteme());
    chargerTraductions();
    auto annonceur = std::make_unique<AnnonceurSpeechDispatcher>();
    annonceur->definirLangue(codeLangue(langueCourante()));
    AnnonceurSpeechDispatcher* voix = annonceur.get();
    Annonceur::installer(std::move(annonceur));
    if (mefiance) {
        Dialogues::installer(std::make_unique<DialoguesFenetres>());
        refuserMefiance(*mefiance);
        Annonceur::installer(nullptr);
        return 1;
    }

    VerrouInstance verrou;
    // An instance started by a language change waits for the old one to finish quitting.
    const bool relance = application.arguments().contains(QStringLiteral("--nouvelle-instance"));
    const VerrouInstance::Resultat verrouillage = verrou.prendre(relance ? 15000 : 0);
    if (verrouillage != VerrouInstance::Resultat::Pris) {
        // Said aloud too: whoever launched us may not see a terminal. "Already open" only when
        // another instance holds the lock: a full disk or a read-only folder is said as such.
        const QString message =
            verrouillage == VerrouInstance::Resultat::DejaOuvert
                ? traduire("corvelune est déjà ouvert.")
                : traduire("corvelune ne peut pas écrire dans son dossier de données %@. %@",
                           {QFileInfo(VerrouInstance::chemin()).absolutePath(), phraseErreurSysteme(verrou.erreur())});
        std::fprintf(stderr, "%s\n", qPrintable(message));
        Annonceur::annoncer(message);
        voix->attendreFin(std::chrono::seconds(3));
        Annonceur::installer(nullptr);
        return 1;
    }

    Dialogues::installer(std::make_unique<DialoguesFenetres>());

    Assemblage assemblage;
    Application& corvelune = assemblage.application();
    quitterSurSignal(corvelune);
    // The launch runs inside the main loop, so every dialog it shows is a nested loop and the
    // quit path can tell them apart from the main one.
    QTimer::singleShot(0, &corvelune, [&corvelune] { corvelune.lancer(); });
    const int code = application.exec();
    Annonceur::installer(nullptr);
    return code;
}
