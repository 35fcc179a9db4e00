#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QSettings;

namespace Dossiers {
// The program folder ($XDG_DATA_HOME/corvelune), created 0700 when missing.
QString programme();
// An older program folder by name under $XDG_DATA_HOME ("Navigateur de sites"); not created.
QString ancien(const QString& nom);
// The user's Documents folder.
QString documents();
// The user defaults ($XDG_CONFIG_HOME/corvelune/corvelune.conf), private to the user (0600 in a
// 0700 folder, tightened when an older version left them open).
std::unique_ptr<QSettings> reglages();
// Changes each time a handle from reglages() is let go (as it writes its changes): a reader
// that keeps a setting need look at the file again only then, or now and then for the writes
// of another program.
quint64 generationReglages();
// Creates a folder (and its parents) and gives it 0700; true when it exists afterwards and is
// trusted (see rendrePrive). On failure `erreur`, when given, receives the system's reason (errno,
// for phraseErreurSysteme; EPERM for a folder that is not trusted).
bool creerPrive(const QString& chemin, int* erreur = nullptr);

// A folder or settings file of the program that is not trusted: another account owns it, or it
// stays writable by others after being made private although its volume keeps permissions.
// Anyone who could write there could have changed the user's sites or removed their password, so
// its content is never read.
//
// One of the user's own that stays open because its volume keeps no permissions (FAT, exFAT, NTFS,
// SMB: every file shows the mount's mode and a change of it is dropped) is trusted: nothing the
// program could do would close it, and the user is told (dossiersSansProtection).
struct Mefiance {
    enum class Raison { AutreCompte, NonPrive };
    QString chemin;
    bool dossier = false;
    Raison raison = Raison::AutreCompte;
    // In the user defaults' folder: even the stored language is not read.
    bool reglages = false;
};

// Makes `chemin` private when it exists (0700 for a folder, 0600 for a file; a link is judged by
// its target): nothing when it is missing or trusted, otherwise why it is not.
std::optional<Mefiance> rendrePrive(const QString& chemin);
// The same judgement, the mode left as it is: an older program's folder, only ever read.
std::optional<Mefiance> examiner(const QString& chemin);

// At launch, before anything is read: the user defaults' folder and file, then the program
// folder and its settings file ("configuration.json"), each made private (a missing folder is
// made first); the first that is not trusted, or nothing.
std::optional<Mefiance> verifierConfiance();

// One of the program's folders on a volume that keeps no permissions, and what other accounts
// can do there, judged by the modes the volume shows for the folder and for the private files it
// holds (the user defaults; the settings file, those set aside when refused, the chat session):
// read them, change them (rewrite one, or put one of theirs in its place), or both.
struct DossierOuvert {
    QString chemin;
    bool lecture = false;
    bool modification = false;
};

// The user defaults' folder and the program folder, each when other accounts can read or change
// what the program keeps private there; nothing for a folder on a volume that keeps permissions
// (it was made private at launch).
QList<DossierOuvert> dossiersSansProtection();

// Tests: every path under `racine` behaves as on a volume that keeps no permissions: a folder
// shows `modeDossiers` and a file `modeFichiers` (as a mount's dmask and fmask give), a change of
// mode changes nothing, and every one shows `proprietaire` as its owner (-1: its real owner). An
// empty `racine` ends it.
struct VolumeSimule {
    unsigned modeDossiers = 0777;
    unsigned modeFichiers = 0777;
    int proprietaire = -1;
};
void simulerVolumeSansDroits(const QString& racine, VolumeSimule volume = {});
} // namespace Dossiers
