#include "app/Alertes.h"
#include "app/Langue.h"
#include "app/Traduction.h"
#include "app/widgets/DialoguesFenetres.h"
#include "platform/AnnonceurSpeechDispatcher.h"
#include "platform/VerrouInstance.h"

#include <QApplication>
#include <QLabel>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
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

    if (choisirLangueInitiale())
        return application.exec();

    QLabel fenetre(traduire("corvelune"));
    fenetre.setWindowTitle(QStringLiteral("corvelune"));
    fenetre.show();
    annoncer(QStringLiteral("corvelune"));
    QObject::connect(&application, &QApplication::lastWindowClosed, &application, &QApplication::quit);
    return application.exec();
}
