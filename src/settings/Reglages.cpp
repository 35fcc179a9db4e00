/*
 * Loads, unlocks and saves the configuration, and runs the dialogs for the start-up password and
 * its recovery key. When a password is required at start-up, a save seals the lists under
 * `cleCoffre`, a key that is itself wrapped under the password and under the recovery key. The
 * options edit a copy of `config`, which sauvegarderConfiguration adopts only once it is on disk,
 * so a failed write leaves memory as it was. Lists still sealed are written back sealed, so they
 * must be opened before they can be changed.
 */
#include "settings/Reglages.h"

#include "app/ErreurSysteme.h"
#include "app/Traduction.h"
#include "platform/Annonceur.h"
#include "platform/Chiffrement.h"
#include "platform/Dialogues.h"
#include "platform/Dossiers.h"
#include "platform/EcritureFichier.h"
#include "platform/Horloge.h"
#include "platform/PressePapiers.h"
#include "settings/Coffre.h"
#include "settings/ImportConfiguration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBoundaryFinder>

namespace {

const QString kNomFichier = QStringLiteral("configuration.json");
const QString kNomSitesProposes = QStringLiteral("sites-proposes.json");
// Mode 0600, for the settings file and for a refused file set aside.
constexpr QFileDevice::Permissions kPermissionsPrivees = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

Dialogues& dialogues() {
    return Dialogues::courant();
}

int nombreDeCaracteres(const QString& texte) {
    // Characters as the user perceives them: "é" typed as e + accent counts once.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, texte);
    int nombre = 0;
    // Each boundary found after the start closes one character. "abc" gives 1, 2, 3, then -1, so
    // the count is 3; an e followed by a combining accent gives one boundary, at 2, so the count
    // is 1.
    while (graphemes.toNextBoundary() >= 0)
        ++nombre;
    return texte.isEmpty() ? 0 : nombre;
}

// Without its sealing engine (one of the install's own files missing or damaged) corvelune can
// neither check nor make a password. It says so, rather than calling a right password wrong and
// leading the user to the recovery key and the reset that would lose the sealed sites.
bool moteurAbsent(const QString& texte) {
    if (Chiffrement::disponible())
        return false;
    dialogues().informer(traduire("Réinstallation nécessaire"), texte);
    return true;
}

// Writes `contenu` atomically to `chemin`, the file private (0600) before any byte is written;
// on failure, `erreur` is the system's reason as a sentence.
bool ecrireFichierPrive(const QString& chemin, const QByteArray& contenu, QString& erreur) {
    // The replacement returns 0 on success and a system error number otherwise, so a non-zero
    // value is the failure branch.
    if (const int numero = EcritureFichier::remplacer(chemin, contenu, EcritureFichier::Droits::Prives)) {
        erreur = phraseErreurSysteme(numero);
        return false;
    }
    return true;
}

// A new recovery key, its salt and hash, and `cle` wrapped under `motDePasse` and that key: what
// a new password or a newly protected file needs. The key to show, or nothing (configuration
// untouched) when a random source or a wrap failed.
std::optional<QString> nouvelleRecuperationScellee(Configuration& config, const CleCoffre& cle,
                                                   const QString& motDePasse) {
    const QString cleRecuperation = nouvelleCleRecuperation();
    // The salt, the hash and the wraps only work together. They are filled in on a copy, and the
    // caller's configuration receives them all at once or not at all.
    Configuration copie = config;
    copie.recovery_salt = nouveauSel();
    if (cleRecuperation.isEmpty() || copie.recovery_salt.isEmpty())
        return std::nullopt;
    // The hash covers the salt followed by the normalised key, so the salt has to be drawn first.
    copie.recovery_hash = sha256Hexa(copie.recovery_salt + normaliserCle(cleRecuperation));
    if (!protegerCleCoffre(copie, cle, motDePasse, cleRecuperation))
        return std::nullopt;
    config = std::move(copie);
    return cleRecuperation;
}

} // namespace

Reglages::Emplacements Reglages::Emplacements::parDefaut() {
    Emplacements emplacements;
    emplacements.dossier = Dossiers::programme();
    emplacements.ancienDossier = Dossiers::ancien(QStringLiteral("Navigateur de sites"));
    // The second older folder is named by the build. When that name is empty, the field stays
    // unset and the migration skips it.
    const QString bis = QStringLiteral(CORVELUNE_ANCIEN_DOSSIER_BIS);
    if (!bis.isEmpty())
        emplacements.ancienDossierBis = Dossiers::ancien(bis);
    return emplacements;
}

Reglages::Reglages() : Reglages(Emplacements::parDefaut()) {}

// `m_vivant` holds the address of this object. The callbacks handed out keep only a weak pointer
// to it, so they can tell when the object is gone.
Reglages::Reglages(Emplacements emplacements)
    : m_emplacements(std::move(emplacements)), m_vivant(std::make_shared<Reglages*>(this)) {}

Reglages::~Reglages() = default;

QString Reglages::cheminFichier() const {
    return m_emplacements.dossier + QLatin1Char('/') + kNomFichier;
}

// Goes through the `annoncerStatut` callback when one is set, otherwise straight to the announcer.
void Reglages::statut(const QString& texte) {
    if (annoncerStatut)
        annoncerStatut(texte);
    else
        Annonceur::annoncer(texte);
}

void Reglages::alerteSauvegarde(const QString& description) {
    dialogues().informer(traduire("Sauvegarde impossible"), description);
}

// ---------------------------------------------------------------------------------------------
// The settings file

bool Reglages::mettreDeCoteFichierRefuse(QString& erreur) {
    const QString chemin = cheminFichier();
    if (!QFile::exists(chemin)) {
        // With no file left to protect, the pending request is dropped and the save can go on.
        m_fichierRefuseAEcarter = false;
        return true;
    }
    const QString date = Horloge::courante().maintenant().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    QString cible = m_emplacements.dossier + QStringLiteral("/configuration-refusee-%1.json").arg(date);
    // The first refused file gets the bare date and time; another in the same second gets "-2",
    // then "-3", so an earlier refused file keeps its name and content.
    for (int n = 2; QFile::exists(cible); ++n)
        cible = m_emplacements.dossier + QStringLiteral("/configuration-refusee-%1-%2.json").arg(date).arg(n);
    if (!QFile::rename(chemin, cible)) {
        erreur = traduire("Le fichier refusé %@ n’a pas pu être mis de côté.", {chemin});
        return false;
    }
    QFile::setPermissions(cible, kPermissionsPrivees);
    // Cleared only after the rename has worked. After a failure the flag stays set, so the next
    // save tries again before it writes over the refused file.
    m_fichierRefuseAEcarter = false;
    return true;
}

// Writes `nouvelle` and makes it the current configuration. False means that the user has already
// been told why and that `config` and `cleCoffre` are unchanged; callers need no alert of their
// own for the write.
bool Reglages::sauvegarderConfiguration(const Configuration& nouvelle) {
    if (int numero = 0; !Dossiers::creerPrive(m_emplacements.dossier, &numero)) {
        alerteSauvegarde(
            traduire("Le dossier %@ n’a pas pu être créé. %@", {m_emplacements.dossier, phraseErreurSysteme(numero)}));
        return false;
    }

    // Sealed lists that were never opened (an older file carried over before its unlock) are
    // kept as they are: dropping them would lose the user's sites.
    const bool coffreFerme = nouvelle.coffrePresent();
    // Two versions are prepared from here: `memoire`, which becomes `config` with any opened lists
    // in clear, and `fichier`, which goes to disk and may have them sealed.
    Configuration memoire = nouvelle;
    if (!coffreFerme) {
        memoire.coffre.clear();
        memoire.coffre_contacts.clear();
        // The wrapped keys are dropped only when no password is defined. With a password that is
        // merely not asked at start-up they stay, so that a later confirmation can still unwrap
        // the vault key.
        if (!memoire.motDePasseDefini()) {
            memoire.coffre_sel_mdp.clear();
            memoire.coffre_mdp.clear();
            memoire.coffre_sel_recup.clear();
            memoire.coffre_recup.clear();
        }
    }

    Configuration fichier = memoire;
    // Lists are sealed only if they are open, a password is defined, it is required at start-up
    // and the vault key is at hand. In the other cases they are written as they stand: in clear
    // once start-up protection is turned off, still sealed if they were never opened.
    if (!coffreFerme && memoire.motDePasseDefini() && memoire.require_password_on_startup && cleCoffre) {
        const auto sites = scellerListe(memoire.sites, *cleCoffre);
        // The contacts are sealed only if the sites were, so one test below covers both failures.
        // It returns before the refused file is moved or anything is written.
        const auto contacts = sites ? scellerListe(memoire.contacts, *cleCoffre) : std::nullopt;
        if (!sites || !contacts) {
            alerteSauvegarde(
                Chiffrement::disponible()
                    ? traduire("Les listes n’ont pas pu être chiffrées.")
                    : traduire("corvelune ne peut pas chiffrer vos sites, car l’un de ses propres fichiers "
                               "manque ou est abîmé. Réinstallez corvelune."));
            return false;
        }
        // The clear lists must leave the file version, or they would be written beside their
        // sealed copies. `memoire` keeps them for the running program.
        fichier.sites.clear();
        fichier.contacts.clear();
        fichier.coffre = *sites;
        fichier.coffre_contacts = *contacts;
    }

    const QByteArray contenu = fichier.versTexteJson();
    QString erreur;
    // The refused file is moved as late as possible, once the new content is ready. If it cannot
    // be moved, the save stops rather than overwrite it.
    if (m_fichierRefuseAEcarter && !mettreDeCoteFichierRefuse(erreur)) {
        alerteSauvegarde(erreur);
        return false;
    }
    if (!ecrireFichierPrive(cheminFichier(), contenu, erreur)) {
        alerteSauvegarde(traduire("Le fichier %@ n’a pas pu être écrit. %@", {cheminFichier(), erreur}));
        return false;
    }
    QFile::setPermissions(cheminFichier(), kPermissionsPrivees);

    // Memory follows the disk: this line is reached only after a successful write.
    config = std::move(memoire);
    // Without a password nothing is sealed any more, so the vault key is forgotten. A password
    // created later gets a fresh one.
    if (!config.motDePasseDefini())
        cleCoffre.reset();
    return true;
}

// Tries the sources in a fixed order and stops at the first that settles the matter: the current
// file, then the two older folders, then the first-launch question. True means that `config` is
// ready for use; false means that the user declined, quit or did not unlock it.
bool Reglages::chargerConfiguration() {
    // Whatever the way out, the password typed during the launch has served its purpose.
    struct Oubli {
        std::optional<QString>& motDePasse;
        // Being a destructor, this runs at each return below, including those that follow a
        // question where a password was just created.
        ~Oubli() { motDePasse.reset(); }
    } oubli{lastPassword};
    m_anciensRefuses.clear();
    const QString chemin = cheminFichier();
    const QString repartir = traduire("Repartir d’une configuration neuve");
    // Read once: the first three steps look at the same file.
    const auto lue = lireConfiguration(chemin);

    // 1. A file changed outside the program is never loaded.
    if (lue && lue->configurationAlteree()) {
        const bool neuve = dialogues().confirmer(
            traduire("Fichier de configuration modifié"),
            traduire("Le fichier de configuration de corvelune a été modifié en dehors de l’application. Pour protéger "
                     "vos sites, corvelune ne l’ouvre pas. Vous pouvez restaurer une copie de sauvegarde de ce "
                     "fichier, ou repartir d’une configuration neuve (vos sites seront perdus)."),
            repartir);
        if (!neuve)
            return false;
        config = Configuration();
        // The refused file is not touched yet: only the first successful preparation of a save
        // sets it aside. Quitting at the question leaves it where it was, so a backup can still be
        // put in its place.
        m_fichierRefuseAEcarter = true;
        return questionMotDePasse(true);
    }

    // 2. The question asked again after a reset of the password.
    if (lue && lue->reposer_question) {
        // The settings of the file are kept and only the password question is asked; import is not
        // offered, since it would replace them.
        config = *lue;
        return questionMotDePasse(false);
    }

    bool adoptee = false;
    // 3. The current file.
    if (lue && lue->choixMotDePasseFait()) {
        config = *lue;
        adoptee = true;
    }

    // 4 and 5. The older folders, read once and never changed.
    const auto migrer = [&](const QString& dossier, bool copierSitesProposes) {
        // The first folder adopted wins: once `adoptee` is set, the second call does nothing. An
        // empty path means that there is no such folder.
        if (adoptee || dossier.isEmpty())
            return;
        // Held to the rule of our own folders: one that another account owns or may write to
        // could have planted sites or removed the password. Only read, so its mode is left as is;
        // the user is told why the older settings were not taken.
        const QString ancienFichier = dossier + QLatin1Char('/') + kNomFichier;
        // A value here is the reason for a refusal. The folder is examined first, and the file
        // inside it only if the folder passes.
        auto refus = Dossiers::examiner(dossier);
        if (!refus)
            refus = Dossiers::examiner(ancienFichier);
        if (refus) {
            // Said when it holds older settings, or when a folder closed to us hides whether it does.
            if (QFile::exists(ancienFichier) || !QFileInfo(dossier).isExecutable())
                m_anciensRefuses << *refus;
            return;
        }
        auto ancienne = lireConfiguration(ancienFichier);
        if (!ancienne || !ancienne->choixMotDePasseFait())
            return;
        // Set before the save, whose result is not needed here: if the write fails, the older
        // settings still serve for this launch, and the older folder can be read again at the next
        // one.
        config = *ancienne;
        adoptee = true;
        // A current file that could not be used is kept aside rather than overwritten.
        if (QFile::exists(chemin))
            m_fichierRefuseAEcarter = true;
        // Sealed lists are carried over as they are; the unlock below opens them.
        sauvegarderConfiguration(*ancienne);
        const QString proposes = m_emplacements.dossier + QLatin1Char('/') + kNomSitesProposes;
        const QString ancienProposes = dossier + QLatin1Char('/') + kNomSitesProposes;
        // The proposed sites are copied only if the current folder has none and the older file
        // passes the same examination as the settings.
        if (copierSitesProposes && !QFile::exists(proposes) && !Dossiers::examiner(ancienProposes))
            QFile::copy(ancienProposes, proposes);
    };
    migrer(m_emplacements.ancienDossier, true);
    migrer(m_emplacements.ancienDossierBis, false);

    // 6. Nothing adopted.
    if (!adoptee) {
        if (QFile::exists(chemin)) {
            const bool neuve = dialogues().confirmer(
                traduire("Fichier de configuration illisible"),
                traduire("Le fichier %@ ne peut pas être lu. Vos anciens fichiers ne sont pas touchés.",
                         {QDir::toNativeSeparators(chemin)}),
                repartir);
            if (!neuve)
                return false;
            // The user agreed to start afresh, yet the unreadable file is kept: the next save
            // renames it before writing.
            m_fichierRefuseAEcarter = true;
        }
        return questionMotDePasse(true);
    }

    // 7. Unlock.
    if (config.motDePasseDefini() && (config.require_password_on_startup || config.coffrePresent())) {
        if (!demanderMotDePasse(traduire("Déverrouiller corvelune")))
            return false;
        // Needs the password that the unlock has just left in `lastPassword`, so it has to come
        // right after it.
        renforcerHachage();
    }
    return true;
}

QList<Contact> Reglages::lireContactsConfiguration() const {
    return config.contacts;
}

bool Reglages::enregistrerContactsConfiguration(const QList<Contact>& contacts) {
    // The contacts are changed on a copy, so after a failed save `config` still holds the earlier
    // ones.
    Configuration copie = config;
    copie.contacts = contacts;
    return sauvegarderConfiguration(copie);
}

// The function returned may outlive this object; it then gives an empty list.
std::function<QList<Contact>()> Reglages::fonctionLireContacts() {
    std::weak_ptr<Reglages*> faible = m_vivant;
    return [faible]() -> QList<Contact> {
        if (auto vivant = faible.lock())
            return (*vivant)->lireContactsConfiguration();
        return {};
    };
}

// Once this object is gone, the function returned reports a failed save instead of touching freed
// memory.
std::function<bool(const QList<Contact>&)> Reglages::fonctionEnregistrerContacts() {
    std::weak_ptr<Reglages*> faible = m_vivant;
    return [faible](const QList<Contact>& contacts) {
        if (auto vivant = faible.lock())
            return (*vivant)->enregistrerContactsConfiguration(contacts);
        return false;
    };
}

// ---------------------------------------------------------------------------------------------
// Start-up password and recovery

bool Reglages::demanderMotDePasse(const QString& titre) {
    // Without a password there is nothing to check, so the answer is yes. Callers that must not
    // act in that case test motDePasseDefini() themselves.
    if (!config.motDePasseDefini())
        return true;
    const QString titreAlerte = titre.isEmpty() ? traduire("Déverrouiller corvelune") : titre;
    const QStringList boutons = {traduire("Déverrouiller"), traduire("Annuler"), traduire("Mot de passe oublié")};
    enum { kDeverrouiller, kAnnuler, kOubli };
    // Loops until the password is right, the recovery key has set a new one, or the user cancels.
    // A recovery that is abandoned comes back to this question.
    for (;;) {
        const ResultatPage resultat =
            dialogues().alerteAvecChamp(titreAlerte, traduire("Saisissez votre mot de passe."),
                                        ChampPage{traduire("Mot de passe"), QString(), true}, false, boutons, kAnnuler);
        if (resultat.choix == kOubli) {
            if (recupererAvecCle())
                return true;
            continue;
        }
        if (resultat.choix != kDeverrouiller)
            return false;
        if (moteurAbsent(traduire("corvelune ne peut pas vérifier le mot de passe, car l’un de ses propres fichiers "
                                  "manque ou est abîmé. Réinstallez corvelune : vos sites et vos réglages ne sont "
                                  "pas touchés.")))
            return false;
        const QString motDePasse = resultat.valeurs.value(0);
        if (!verifierMotDePasse(motDePasse, config)) {
            // No limit on attempts: a locked-out user would lose access to the sites.
            dialogues().informer(traduire("Mot de passe incorrect"),
                                 traduire("Réessayez, ou utilisez votre clé de récupération."));
            continue;
        }
        // A right password is not enough: the vault key must unwrap and any sealed lists must
        // open. Otherwise the answer is no, and the lists stay sealed in `config`.
        if (!ouvrirCoffre(motDePasse)) {
            dialogues().informer(traduire("Sites illisibles"),
                                 traduire("Le mot de passe est correct, mais la liste de sites chiffrée n’a pas pu "
                                          "être ouverte. Le fichier de configuration a peut-être été modifié."));
            return false;
        }
        lastPassword = motDePasse;
        return true;
    }
}

// Unwraps the vault key with the password and opens the sealed lists into `config`. It has three
// cases: a wrapped key is there and is used; sealed lists without a wrapped key fail; neither is
// there, and a key is created and saved. Expects a password that has already been checked.
bool Reglages::ouvrirCoffre(const QString& motDePasse) {
    if (!config.coffre_mdp.isEmpty()) {
        auto cle = ouvrirCle(config.coffre_mdp, motDePasse, config.coffre_sel_mdp);
        if (!cle)
            return false;
        if (config.coffrePresent()) {
            auto contenu = ouvrirContenuCoffre(config, *cle);
            if (!contenu)
                return false;
            config.sites = std::move(contenu->first);
            config.contacts = std::move(contenu->second);
            // Lists that are open must no longer count as sealed, or the next save would take the
            // vault for closed and write the old sealed copies back.
            config.coffre.clear();
            config.coffre_contacts.clear();
        }
        // The key is kept only now that all it protects has opened, so a failure above leaves
        // `cleCoffre` as it was.
        cleCoffre = std::move(cle);
        return true;
    }
    if (config.coffrePresent())
        return false;

    // A file with a password from before the vault: protect it now.
    const auto cle = CleCoffre::nouvelle();
    if (!cle)
        return false;
    Configuration copie = config;
    const auto cleRecuperation = nouvelleRecuperationScellee(copie, *cle, motDePasse);
    if (!cleRecuperation || !sauvegarderAvecCle(copie, cle))
        return false;
    // Told only after the save: a recovery key shown earlier would open nothing if the write
    // failed.
    dialogues().informer(
        traduire("Protection renforcée"),
        traduire("corvelune chiffre maintenant vos sites avec votre mot de passe : sans lui, elle est illisible. Une "
                 "nouvelle clé de récupération a donc été créée. Si vous en aviez une, l’ancienne ne fonctionne "
                 "plus : notez la nouvelle."));
    afficherCleRecuperation(*cleRecuperation);
    return true;
}

// Replaces a forgotten password: the recovery key is checked against its hash, unwraps the vault
// key, opens the lists, and then a new password is asked for. Until the final save `config` is
// left alone, so giving up at any step changes nothing.
bool Reglages::recupererAvecCle() {
    const auto saisie = dialogues().demanderTexte(
        traduire("Clé de récupération"), traduire("Saisissez la clé notée à la création du mot de passe."), false);
    if (!saisie || moteurAbsent(traduire("corvelune ne peut pas vérifier la clé de récupération, car l’un de ses "
                                         "propres fichiers manque ou est abîmé. Réinstallez corvelune : vos sites et "
                                         "vos réglages ne sont pas touchés.")))
        return false;
    const auto cleIncorrecte = [] {
        dialogues().informer(traduire("Clé incorrecte"), traduire("Vérifiez la clé saisie."));
        return false;
    };
    if (!verifierCleRecuperation(*saisie, config))
        return cleIncorrecte();

    std::optional<CleCoffre> cle;
    if (!config.coffre_recup.isEmpty()) {
        // The key is normalised before it is used to unwrap. `cle` stays empty only when the file
        // has no recovery wrap, and adopterNouveauMotDePasse then makes a new vault key.
        cle = ouvrirCle(config.coffre_recup, normaliserCle(*saisie), config.coffre_sel_recup);
        if (!cle)
            return cleIncorrecte();
    }

    QList<Site> sites = config.sites;
    QList<Contact> contacts = config.contacts;
    if (config.coffrePresent()) {
        // Sealed lists without a key cannot be opened, and end in the same message as lists that
        // fail to open.
        auto contenu = cle ? ouvrirContenuCoffre(config, *cle) : std::nullopt;
        if (!contenu) {
            dialogues().informer(traduire("Sites illisibles"),
                                 traduire("La liste de sites chiffrée n’a pas pu être ouverte."));
            return false;
        }
        sites = std::move(contenu->first);
        contacts = std::move(contenu->second);
    }

    const auto motDePasse = demanderNouveauMotDePasse();
    if (!motDePasse)
        return false;

    Configuration nouvelle = config;
    nouvelle.sites = sites;
    nouvelle.contacts = contacts;
    // The opened lists replace the sealed ones, so the save seals them afresh instead of keeping
    // the old vault as closed.
    nouvelle.coffre.clear();
    nouvelle.coffre_contacts.clear();
    return adopterNouveauMotDePasse(std::move(nouvelle), std::move(cle), *motDePasse);
}

std::optional<QString> Reglages::demanderNouveauMotDePasse() {
    for (;;) {
        const auto premier = dialogues().demanderTexte(
            traduire("Choisir un mot de passe"),
            traduire("Au moins 10 caractères. Mélange majuscules, minuscules, chiffres et signes."), true);
        if (!premier)
            return std::nullopt;
        // Counts perceived characters, not UTF-16 units: nine accented letters typed as letter
        // plus accent are 18 units but still too short.
        if (nombreDeCaracteres(*premier) < 10) {
            dialogues().informer(traduire("Mot de passe trop court"), traduire("Il faut au moins 10 caractères."));
            continue;
        }
        const auto second = dialogues().demanderTexte(traduire("Confirmer le mot de passe"), QString(), true);
        if (!second)
            return std::nullopt;
        // The two entries must match exactly. Either a cancelled dialog ends the loop with
        // nothing, or a mismatch starts again from the first entry.
        if (*premier == *second)
            return premier;
        dialogues().informer(traduire("Les deux saisies diffèrent"), traduire("Recommencez."));
    }
}

void Reglages::afficherCleRecuperation(const QString& cle) {
    // The key sits in a read-only field the user reads, selects or copies; it is kept out of the
    // alert's text (spoken when the alert opens) and out of the field's accessible name.
    const QStringList boutons = {traduire("J’ai noté la clé"), traduire("Copier la clé"),
                                 traduire("Enregistrer dans un fichier…")};
    const QString texte = traduire("Notez cette clé et gardez-la en lieu sûr. Elle seule permet de réinitialiser "
                                   "votre mot de passe si vous l'oubliez.");
    const ChampPage champ{traduire("Clé de récupération"), cle, false};
    // Copying or saving the key brings the dialog back, so the user can do both; any other answer
    // closes it.
    for (;;) {
        const int choix =
            dialogues().alerteAvecChamp(traduire("Clé de récupération"), texte, champ, true, boutons, 0).choix;
        if (choix == 1) {
            PressePapiers::courant().copier(cle);
            statut(traduire("Clé de récupération copiée."));
        } else if (choix == 2) {
            enregistrerCleRecuperation(cle);
        } else {
            return;
        }
    }
}

void Reglages::enregistrerCleRecuperation(const QString& cle) {
    const auto chemin =
        dialogues().choisirEnregistrement(traduire("Enregistrer la clé de récupération"),
                                          traduire("Cle de recuperation - corvelune.txt"), Dossiers::documents());
    if (!chemin || chemin->isEmpty())
        return;
    const QByteArray contenu =
        traduire("corvelune — clé de récupération\n%@\n\nCette clé permet de réinitialiser le mot de passe de "
                 "l'application.\nConservez ce fichier en lieu sûr.",
                 {cle})
            .toUtf8();
    QString erreur;
    // The file holds the key in clear, so it is written with the same private mode as the
    // settings.
    if (!ecrireFichierPrive(*chemin, contenu, erreur)) {
        dialogues().informer(traduire("Enregistrement impossible"), erreur);
        return;
    }
    statut(traduire("Clé enregistrée."));
}

void Reglages::renforcerHachage() {
    // Replaces a hash of an older scheme, which can only be done while the typed password is at
    // hand. The work is done on a copy: if hashing or saving fails, the old hash stays in use.
    if (!config.schemaPbkdf2() && lastPassword && !lastPassword->isEmpty()) {
        Configuration copie = config;
        if (hacherNouveauMotDePasse(copie, *lastPassword))
            sauvegarderConfiguration(copie);
    }
    // The typed password has served: it is not kept in memory any longer.
    lastPassword.reset();
}

// Shared by the first-launch question and the options. It records the choice of no password, so
// that the question is not asked again; the save then drops the wrapped keys and `cleCoffre`.
bool Reglages::retirerMotDePasse() {
    Configuration copie = config;
    copie.oublierMotDePasse();
    copie.sans_mot_de_passe = true;
    copie.reposer_question = false;
    copie.require_password_on_startup = false;
    if (!sauvegarderConfiguration(copie))
        return false;
    lastPassword.reset();
    return true;
}

bool Reglages::questionMotDePasse(bool proposerImport) {
    QStringList entrees = {traduire("Protéger corvelune par un mot de passe"),
                           traduire("Utiliser corvelune sans mot de passe")};
    if (proposerImport)
        entrees << traduire("Importer mon ancienne configuration");
    entrees << traduire("Quitter corvelune");
    const QString titre = proposerImport
                              ? traduire("Bienvenue dans corvelune. Voulez-vous un mot de passe au démarrage ?")
                              : traduire("corvelune : voulez-vous un mot de passe au démarrage ?");
    for (;;) {
        const auto choix = dialogues().choisir(titre, entrees, 0);
        // The last entry is the one that quits. With import there are four entries and 3 quits;
        // without it there are three and 2 quits. The last branch below can therefore only be
        // import.
        if (!choix || *choix < 0 || *choix >= entrees.size() - 1)
            return false;
        if (*choix == 0) {
            if (creerMotDePasse())
                return true;
        } else if (*choix == 1) {
            if (retirerMotDePasse()) {
                dialogues().informer(traduire("Sans mot de passe"),
                                     traduire("corvelune s’ouvrira sans mot de passe. Vous pourrez en créer un à tout "
                                              "moment dans les Options (Commande virgule)."));
                return true;
            }
        } else if (importerAncienneConfiguration()) {
            // A choice that fails or is abandoned falls through to the loop, and the question is
            // asked again.
            return true;
        }
    }
}

bool Reglages::creerMotDePasse() {
    // Asked before the new password is typed twice for nothing.
    if (moteurAbsent(traduire("corvelune ne peut pas créer de mot de passe, car l’un de ses propres fichiers manque "
                              "ou est abîmé. Réinstallez corvelune.")))
        return false;
    const auto motDePasse = demanderNouveauMotDePasse();
    if (!motDePasse)
        return false;
    // The three flags go together: the password is asked at start-up, the choice of no password is
    // withdrawn and the question counts as answered.
    Configuration copie = config;
    copie.require_password_on_startup = true;
    copie.sans_mot_de_passe = false;
    copie.reposer_question = false;
    return adopterNouveauMotDePasse(std::move(copie), std::nullopt, *motDePasse);
}

// Common end of creation and recovery. A vault key passed in is kept, an empty one is replaced by
// a new key; either way the password hash, the wraps and the recovery key are all renewed. Hence
// the new recovery key shown at the end, once the save has succeeded.
bool Reglages::adopterNouveauMotDePasse(Configuration nouvelle, std::optional<CleCoffre> cle,
                                        const QString& motDePasse) {
    if (!hacherNouveauMotDePasse(nouvelle, motDePasse))
        return false;
    if (!cle)
        cle = CleCoffre::nouvelle();
    if (!cle)
        return false;
    const auto cleRecuperation = nouvelleRecuperationScellee(nouvelle, *cle, motDePasse);
    if (!cleRecuperation || !sauvegarderAvecCle(nouvelle, cle))
        return false;
    // Kept for the rest of the launch or the calling option, which forgets it afterwards.
    lastPassword = motDePasse;
    afficherCleRecuperation(*cleRecuperation);
    return true;
}

bool Reglages::sauvegarderAvecCle(const Configuration& nouvelle, const std::optional<CleCoffre>& cle) {
    const auto precedente = cleCoffre;
    // The save seals with `cleCoffre`, so the new key must be in place before the call. It is put
    // back if the save fails, to stay in step with the `config` still in use.
    cleCoffre = cle;
    if (!sauvegarderConfiguration(nouvelle)) {
        cleCoffre = precedente;
        return false;
    }
    return true;
}

std::optional<QString> Reglages::choisirFichier(const QString& texte) {
    return dialogues().choisirFichier(texte);
}

bool Reglages::importerAncienneConfiguration() {
    const auto chemin = choisirFichier(traduire("Choisissez le fichier config.json de votre ancien logiciel"));
    if (!chemin)
        return false;
    const auto importee = lireConfiguration(*chemin);
    // Sealed lists without a password to open them cannot be imported: adopting the file would
    // keep them sealed for good and the next launch would refuse it.
    if (!importee || !importee->choixMotDePasseFait() || importee->configurationAlteree()) {
        dialogues().informer(traduire("Import impossible"),
                             traduire("Ce fichier ne contient pas de configuration exploitable."));
        return false;
    }
    // What was there before the import comes back if the file's password is refused.
    const Configuration precedente = config;
    const auto clePrecedente = cleCoffre;
    // The password check works on `config`, so the imported file has to be put there before the
    // question is asked.
    config = *importee;
    // Importing answers the first-launch question: a flag left set would make the next launch
    // take the sealed file for one changed outside the program.
    config.reposer_question = false;
    if (!demanderMotDePasse(traduire("Déverrouiller l’ancienne configuration"))) {
        config = precedente;
        cleCoffre = clePrecedente;
        return false;
    }
    // Copied after the unlock, which may have opened the lists, set a new password or created the
    // vault key.
    Configuration copie = config;
    copie.sites = ImportConfiguration::sitesCandidats(copie);
    std::optional<QString> cleRecuperation;
    // An imported password without a recovery key gets one. If the unlock has just renewed the
    // protection, the hash is already filled in and this is skipped.
    if (copie.motDePasseDefini() && copie.recovery_hash.isEmpty()) {
        cleRecuperation = nouvelleRecuperation(copie, cleCoffre);
        if (!cleRecuperation)
            return false;
    }
    if (!sauvegarderConfiguration(copie))
        return false;
    renforcerHachage();
    // Shown last, when the file that accepts this key has been written.
    if (cleRecuperation)
        afficherCleRecuperation(*cleRecuperation);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Password options

QList<EntreeOption> Reglages::optionsMotDePasse() {
    std::weak_ptr<Reglages*> faible = m_vivant;
    // Turns a method into an entry's action that holds this object weakly: a menu kept open longer
    // than the settings then does nothing.
    const auto action = [faible](void (Reglages::*methode)()) {
        return [faible, methode] {
            if (auto vivant = faible.lock())
                ((*vivant)->*methode)();
        };
    };
    if (!config.motDePasseDefini())
        return {EntreeOption{traduire("Créer un mot de passe"), action(&Reglages::creerMotDePasseDepuisOptions)}};
    return {EntreeOption{traduire("Changer le mot de passe"), action(&Reglages::changerMotDePasse)},
            EntreeOption{config.require_password_on_startup ? traduire("Désactiver le mot de passe au démarrage")
                                                            : traduire("Activer le mot de passe au démarrage"),
                         action(&Reglages::basculerMotDePasseAuDemarrage)},
            EntreeOption{traduire("Supprimer le mot de passe"), action(&Reglages::supprimerMotDePasse)}};
}

void Reglages::creerMotDePasseDepuisOptions() {
    const bool cree = creerMotDePasse();
    // Creation leaves the password in `lastPassword`, as the launch needs; from the options it is
    // forgotten at once, whatever the result.
    lastPassword.reset();
    if (!cree)
        return;
    statut(traduire("Mot de passe créé."));
    dialogues().informer(traduire("Mot de passe créé"), traduire("Il sera demandé à chaque démarrage de corvelune."));
}

// Asks for the password and forgets it straight away. What remains of a success is `cleCoffre` and
// the opened lists, which the options need for their saves.
bool Reglages::confirmerMotDePasse(const QString& titre) {
    const bool confirme = demanderMotDePasse(titre);
    lastPassword.reset();
    return confirme;
}

void Reglages::changerMotDePasse() {
    if (!confirmerMotDePasse(traduire("Confirmez votre mot de passe actuel")))
        return;
    const auto motDePasse = demanderNouveauMotDePasse();
    if (!motDePasse)
        return;
    const auto echec = [] {
        dialogues().informer(traduire("Changement impossible"), traduire("Le mot de passe n'a pas été modifié."));
    };
    // Copied after the confirmation, which may itself have changed `config` by recovery or by
    // creating the vault.
    Configuration copie = config;
    const QString selCoffre = nouveauSel();
    if (!cleCoffre || selCoffre.isEmpty() || !hacherNouveauMotDePasse(copie, *motDePasse))
        return echec();
    // The vault key stays the same and is only wrapped again, under the new password and a new
    // salt. That is why the recovery key goes on working.
    const auto boite = scellerCle(*cleCoffre, *motDePasse, selCoffre);
    if (!boite)
        return echec();
    // Only the password side changes: the recovery side and the sealed lists stay valid.
    copie.coffre_sel_mdp = selCoffre;
    copie.coffre_mdp = *boite;
    if (!sauvegarderConfiguration(copie))
        return echec();
    statut(traduire("Mot de passe changé."));
    dialogues().informer(traduire("Mot de passe changé"), traduire("Votre clé de récupération reste valable."));
}

void Reglages::basculerMotDePasseAuDemarrage() {
    // The confirmation also brings back `cleCoffre`, which a launch without a password leaves
    // empty; turning the protection on needs it for the save to seal the lists.
    if (!config.motDePasseDefini() || !confirmerMotDePasse(traduire("Confirmez votre mot de passe")))
        return;
    Configuration copie = config;
    copie.require_password_on_startup = !copie.require_password_on_startup;
    if (!sauvegarderConfiguration(copie))
        return;
    // Read from `config` after the save, so the message gives the new state.
    const QString etat = config.require_password_on_startup ? traduire("activé") : traduire("désactivé");
    const QString message = traduire("Mot de passe au démarrage %@.", {etat});
    statut(message);
    dialogues().informer(traduire("Options"), message);
}

void Reglages::supprimerMotDePasse() {
    // The current password is asked for before the warning, so only someone who knows it, or the
    // recovery key, gets as far as the deletion.
    if (!config.motDePasseDefini() || !confirmerMotDePasse(traduire("Confirmez votre mot de passe")))
        return;
    if (!dialogues().confirmer(traduire("Supprimer le mot de passe ?"),
                               traduire("corvelune s’ouvrira sans mot de passe, et la clé de récupération ne servira "
                                        "plus. Vous pourrez en créer un nouveau dans les Options."),
                               traduire("Supprimer")))
        return;
    if (!retirerMotDePasse())
        return;
    statut(traduire("Mot de passe supprimé."));
    dialogues().informer(traduire("Mot de passe supprimé"),
                         traduire("corvelune s’ouvrira désormais sans mot de passe."));
}
