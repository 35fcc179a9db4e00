#include "app/Langue.h"
#include "app/Traduction.h"
#include "app/ui/Application.h"
#include "app/widgets/DialoguesFenetres.h"
#include "platform/AnnonceurSpeechDispatcher.h"
#include "platform/VerrouInstance.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // Only the program's own quit path ends it (it stops the players first).
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("corvelune"));
    QApplication::setOrganizationName(QStringLiteral("corvelune"));

    chargerTraductions();
    VerrouInstance verrou;
    // An instance started by a language change waits for the old one to finish quitting.
    const bool relance = application.arguments().contains(QStringLiteral("--nouvelle-instance"));
    if (!verrou.prendre(relance ? 15000 : 0)) {
        const QString message = traduire("corvelune est déjà ouvert.");
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return 1;
    }

    auto annonceur = std::make_unique<AnnonceurSpeechDispatcher>();
    annonceur->definirLangue(codeLangue(langueCourante()));
    Annonceur::installer(std::move(annonceur));
    Dialogues::installer(std::make_unique<DialoguesFenetres>());

    Application corvelune;
    corvelune.lancer();
    const int code = application.exec();
    Annonceur::installer(nullptr);
    return code;
}
