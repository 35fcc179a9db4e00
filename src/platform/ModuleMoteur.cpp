#include "platform/ModuleMoteur.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>

#include <memory>

namespace {

struct Modules {
    QMutex verrou;
    QString dossierImpose;
    // One entry per module asked for, opened or not (nullptr: it could not be opened).
    QHash<QByteArray, std::shared_ptr<QLibrary>> ouverts;
};

Modules& modules() {
    static Modules m;
    return m;
}

QStringList dossiersPossibles(const QString& impose) {
    if (!impose.isEmpty())
        return {impose};
    // The running program's own folder, also when no application object exists (fuzzers).
    const QString programme = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    QStringList dossiers{QDir::cleanPath(programme + QStringLiteral("/../lib/corvelune"))};
    // The build tree's modules serve only a program that runs from that same build tree: an
    // installed program never looks outside its own folder.
    const QString construction = QStringLiteral(CORVELUNE_DOSSIER_CONSTRUCTION);
    if (QDir::cleanPath(programme).startsWith(QDir::cleanPath(construction) + u'/'))
        dossiers.append(QStringLiteral(CORVELUNE_DOSSIER_MODULES_CONSTRUCTION));
    return dossiers;
}

std::shared_ptr<QLibrary> ouvrir(const QString& nom, const QString& impose) {
    for (const QString& dossier : dossiersPossibles(impose)) {
        const QString chemin = dossier + u'/' + nom + QStringLiteral(".so");
        if (!QFileInfo::exists(chemin))
            continue;
        auto bibliotheque = std::make_shared<QLibrary>(chemin);
        // Objects made by a module outlive any handle on it.
        bibliotheque->setLoadHints(QLibrary::PreventUnloadHint);
        // A module that cannot load (a library of its own missing, a symbol undefined) is absent.
        return bibliotheque->load() ? bibliotheque : nullptr;
    }
    return nullptr;
}

} // namespace

QFunctionPointer ModuleMoteur::fonction(const char* nom, const char* entree) {
    Modules& m = modules();
    QMutexLocker garde(&m.verrou);
    const QByteArray cle(nom);
    auto trouve = m.ouverts.constFind(cle);
    if (trouve == m.ouverts.constEnd())
        trouve = m.ouverts.insert(cle, ouvrir(QString::fromLatin1(nom), m.dossierImpose));
    return *trouve ? (*trouve)->resolve(entree) : nullptr;
}

void ModuleMoteur::definirDossier(const QString& dossier) {
    Modules& m = modules();
    QMutexLocker garde(&m.verrou);
    m.dossierImpose = dossier;
    // Forget what could not be opened, and what has not been opened from the new place.
    m.ouverts.clear();
}
