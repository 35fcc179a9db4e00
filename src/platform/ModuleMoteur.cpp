#include "platform/ModuleMoteur.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>

#include <cstring>
#include <link.h>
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

// Whether the opened module was built for this program's version.
bool memeVersion(QLibrary& bibliotheque) {
    static constexpr char kVersion[] = CORVELUNE_VERSION_MODULE;
    const auto version = reinterpret_cast<const char*>(bibliotheque.resolve("corvelune_version_module"));
    return version && std::strncmp(version, kVersion, sizeof kVersion) == 0;
}

std::shared_ptr<QLibrary> ouvrir(const QString& nom, const QString& impose) {
    for (const QString& dossier : dossiersPossibles(impose)) {
        const QString chemin = dossier + u'/' + nom + QStringLiteral(".so");
        if (!QFileInfo::exists(chemin))
            continue;
        if (!ModuleMoteur::fichierEntier(chemin))
            return nullptr;
        auto bibliotheque = std::make_shared<QLibrary>(chemin);
        // Every symbol is bound now, so that one left undefined refuses the module here rather
        // than ending the process at its first call. Objects made by a module outlive any
        // handle on it.
        bibliotheque->setLoadHints(QLibrary::ResolveAllSymbolsHint | QLibrary::PreventUnloadHint);
        return bibliotheque->load() && memeVersion(*bibliotheque) ? bibliotheque : nullptr;
    }
    return nullptr;
}

// The module `nom`, opened on the first call; nullptr when absent. `m.verrou` is held.
QLibrary* ouvert(Modules& m, const char* nom) {
    const QByteArray cle(nom);
    auto trouve = m.ouverts.constFind(cle);
    if (trouve == m.ouverts.constEnd())
        trouve = m.ouverts.insert(cle, ouvrir(QString::fromLatin1(nom), m.dossierImpose));
    return trouve->get();
}

// Whether the `nombre` entries of `taille` bytes from `debut` end within `longueur` bytes (the
// sums cannot overflow: each is checked against what is left).
bool dansLeFichier(quint64 debut, quint64 nombre, quint64 taille, quint64 longueur) {
    if (debut > longueur)
        return false;
    return nombre == 0 || taille <= (longueur - debut) / nombre;
}

} // namespace

bool ModuleMoteur::fichierEntier(const QString& chemin) {
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::ReadOnly))
        return false;
    const quint64 longueur = quint64(fichier.size());
    ElfW(Ehdr) entete;
    if (fichier.read(reinterpret_cast<char*>(&entete), sizeof entete) != qint64(sizeof entete) ||
        std::memcmp(entete.e_ident, ELFMAG, SELFMAG) != 0 ||
        entete.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) ||
        entete.e_phentsize != sizeof(ElfW(Phdr)))
        return false;
    if (!dansLeFichier(entete.e_phoff, entete.e_phnum, sizeof(ElfW(Phdr)), longueur))
        return false;
    // The section headers are not loaded, but a copy cut before them is a partial copy all the same.
    if (entete.e_shoff != 0 && !dansLeFichier(entete.e_shoff, entete.e_shnum, entete.e_shentsize, longueur))
        return false;
    if (!fichier.seek(qint64(entete.e_phoff)))
        return false;
    for (int i = 0; i < entete.e_phnum; ++i) {
        ElfW(Phdr) segment;
        if (fichier.read(reinterpret_cast<char*>(&segment), sizeof segment) != qint64(sizeof segment))
            return false;
        if (segment.p_filesz != 0 && !dansLeFichier(segment.p_offset, 1, segment.p_filesz, longueur))
            return false;
    }
    return true;
}

QFunctionPointer ModuleMoteur::fonction(const char* nom, const char* entree) {
    Modules& m = modules();
    QMutexLocker garde(&m.verrou);
    QLibrary* bibliotheque = ouvert(m, nom);
    return bibliotheque ? bibliotheque->resolve(entree) : nullptr;
}

bool ModuleMoteur::present(const char* nom) {
    Modules& m = modules();
    QMutexLocker garde(&m.verrou);
    return ouvert(m, nom) != nullptr;
}

void ModuleMoteur::definirDossier(const QString& dossier) {
    Modules& m = modules();
    QMutexLocker garde(&m.verrou);
    m.dossierImpose = dossier;
    // Forget what could not be opened, and what has not been opened from the new place.
    m.ouverts.clear();
}
