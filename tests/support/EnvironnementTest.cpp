/*
 * Gives a test process its own folders and recording services, and reads back what they hold. The
 * constructor redirects the environment, then installs the services through reinitialiser(), which
 * tests can call again for a fresh start. It must run before anything looks up a home or settings
 * folder, which is why the test mains create it ahead of the application.
 */
#include "support/EnvironnementTest.h"

#include "platform/Dialogues.h"
#include "platform/Dossiers.h"
#include "platform/LecteurEcran.h"

#include <QDir>
#include <QSettings>

namespace {
// Set for the lifetime of the one instance; courant() dereferences it unchecked.
EnvironnementTest* g_courant = nullptr;
}

EnvironnementTest::EnvironnementTest() {
    g_courant = this;
    const QString racine = m_dossier.path();
    const auto dossier = [&](const char* nom) {
        const QString chemin = racine + QLatin1Char('/') + QLatin1String(nom);
        QDir().mkpath(chemin);
        return chemin.toLocal8Bit();
    };
    qputenv("HOME", dossier("home"));
    qputenv("XDG_CONFIG_HOME", dossier("home/.config"));
    qputenv("XDG_DATA_HOME", dossier("home/.local/share"));
    qputenv("XDG_CACHE_HOME", dossier("home/.cache"));
    qputenv("XDG_RUNTIME_DIR", dossier("run"));
    // The XDG rules want a runtime folder open to its owner alone.
    QFile::setPermissions(racine + QStringLiteral("/run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qunsetenv("CORVELUNE_ANNONCES");
    reinitialiser();
}

EnvironnementTest::~EnvironnementTest() {
    Annonceur::installer(nullptr);
    g_courant = nullptr;
}

EnvironnementTest& EnvironnementTest::courant() {
    return *g_courant;
}

// The cast relies on reinitialiser() having installed the recorder last. Fetch the reference again
// after each reset.
AnnonceurEnregistreur& EnvironnementTest::annonces() {
    return *static_cast<AnnonceurEnregistreur*>(Annonceur::courant());
}

EspaceEnregistreur& EnvironnementTest::espace() {
    return static_cast<EspaceEnregistreur&>(Espace::courant());
}

void EnvironnementTest::reinitialiser() {
    Annonceur::installer(std::make_unique<AnnonceurEnregistreur>());
    Espace::installer(std::make_unique<EspaceEnregistreur>());
    PressePapiers::installer(std::make_unique<PressePapiersMemoire>());
    Dialogues::courant().arreterScript();
    Dialogues::courant().oublierQuestions();
    EnregistreurAccessibilite::vider();
    LecteurEcran::simuler(false); // whatever runs on the machine
}

void EnvironnementTest::stockerLangue(const QString& code) {
    auto reglages = Dossiers::reglages();
    if (code.isEmpty())
        reglages->remove(QStringLiteral("corvelune.langue"));
    else
        reglages->setValue(QStringLiteral("corvelune.langue"), code);
    // Written out at once, so that settings opened separately read the new value.
    reglages->sync();
}

QString EnvironnementTest::langueStockee() {
    return Dossiers::reglages()->value(QStringLiteral("corvelune.langue")).toString();
}

QStringList EnvironnementTest::questionsPosees() {
    QStringList liste;
    for (const auto& question : Dialogues::courant().questions())
        liste << question.genre + QLatin1Char(':') + question.titre;
    return liste;
}
