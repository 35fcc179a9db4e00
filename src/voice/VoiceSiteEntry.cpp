/*
 * Runs the spoken conversation that adds a site, and the microphone test, as plain sequential code
 * whose waits keep the event loop turning. A request first takes the single running slot, checks
 * the permissions, then creates the dictation and the panel. Each field goes through dicter, which
 * prompts, listens, interprets, reads back and leaves the yes or no to confirmerOuiNon. The
 * panel's flags and the application's quitting can change during any wait, so they are tested
 * again after the waits and before a result is used.
 */
#include "voice/VoiceSiteEntry.h"

#include "app/Traduction.h"
#include "platform/Annonceur.h"
#include "platform/Attente.h"
#include "platform/LecteurEcran.h"
#include "voice/MotsParles.h"
#include "voice/Voice.h"

#include <cmath>

namespace VoiceSiteEntry {

namespace {
// A plain bool is enough: a second command arrives nested inside a wait of the first, on the same
// thread.
bool g_enCours = false;
// Time for the screen reader to take in a window just shown and start saying it.
constexpr double kLectureDuPanneau = 0.6;

// Every wait turns the event loop: a second voice command can arrive inside the first.
class Exclusivite {
public:
    Exclusivite() : m_accordee(!g_enCours) {
        if (m_accordee)
            g_enCours = true;
        else
            Annonceur::annoncer(traduire("Un dialogue vocal est déjà en cours."));
    }
    ~Exclusivite() {
        // Only the holder gives the slot back. A refused command also destroys its object, and
        // would otherwise free the slot while the first conversation is still running.
        if (m_accordee)
            g_enCours = false;
    }
    bool accordee() const { return m_accordee; }

private:
    bool m_accordee;
};

// The user stopped, or the application is quitting (then everything ends silently).
bool annule(const PanneauVocal& panneau) {
    return panneau.cancelled() || Attente::abandonnee();
}

void dire(const QString& texte) {
    if (!Attente::abandonnee())
        Voice::partage().dire(texte);
}

// Shows the panel, then, with a screen reader, lets it start reading the panel before our first
// prompt: both go to the same speech server, which says them in the order they came.
void afficherPanneau(PanneauVocal& panneau) {
    panneau.afficher();
    if (LecteurEcran::actif())
        attendreJusqua({}, kLectureDuPanneau);
}

// What one field makes of a recognised text: what the panel shows and what is read back, or
// nothing when it cannot be used ("Je n'ai rien compris.").
struct Lecture {
    QString valeur;
    QString parle;
};
using Interpreter = std::function<std::optional<Lecture>(const QString&)>;

// Returns the value once the user has confirmed it, or nothing after a cancel, a dictation failure
// or three tries. Silence, a text the interpreter rejects and a "no" each use up one try. The
// interpreter decides what is usable, so names and addresses share this loop.
std::optional<QString> dicter(Dictation& dictation, PanneauVocal& panneau, const QString& invite,
                              const QString& libelle, const Signaler& signaler, const Interpreter& interpreter) {
    const MotsParles& mots = MotsParles::pour(langueCourante());
    for (int essai = 1; essai <= 3; ++essai) {
        if (annule(panneau))
            return std::nullopt;
        // This also clears the validation flag, so a Return pressed in an earlier round cannot
        // confirm the next one.
        panneau.montrer(libelle, traduire("Préparation…"));
        dire(essai == 1 ? invite : traduire("Très bien. %@", {invite}));
        if (annule(panneau))
            return std::nullopt;
        panneau.montrer(libelle, traduire("Écoute en cours… parlez après le bip."));
        Beep::partage().jouer();
        const Dictation::Outcome issue = dictation.ecouter(15, 1.8, [&panneau] { return annule(panneau); });
        // Tested before the outcome is looked at, so that a cancel during listening is not
        // reported as a failure or as silence.
        if (annule(panneau))
            return std::nullopt;
        // A failure ends the field at once, without using the remaining tries.
        if (const auto* echec = std::get_if<Dictation::Failure>(&issue)) {
            signaler(traduire("Problème de dictée"), echec->message);
            return std::nullopt;
        }
        if (std::holds_alternative<Dictation::Silence>(issue)) {
            dire(traduire("Je n'ai rien entendu."));
            continue;
        }
        const QString texte = std::get<Dictation::Heard>(issue).texte;
        // Looked for before the text is interpreted, so that "annuler" is not taken for a site
        // name.
        if (contientMot(texte, mots.annuler)) {
            dire(traduire("Ajout annulé."));
            return std::nullopt;
        }
        const std::optional<Lecture> lecture = interpreter(texte);
        if (!lecture) {
            dire(traduire("Je n'ai rien compris."));
            continue;
        }
        // Clears a Return pressed while dictating, before there was anything to confirm. One
        // pressed from here on, during the read-back, counts as yes.
        panneau.montrer(libelle, traduire("Compris : %@", {lecture->valeur}));
        dire(traduire("J'ai entendu : %@. Est-ce correct ? Dites oui ou non.", {lecture->parle}));
        if (annule(panneau))
            return std::nullopt;
        const Reponse reponse = confirmerOuiNon(dictation, panneau);
        if (reponse == Reponse::oui)
            return lecture->valeur;
        if (reponse == Reponse::annuler)
            return std::nullopt;
    }
    // The last try may have ended with a spoken sentence, during which the user could still
    // cancel.
    if (annule(panneau))
        return std::nullopt;
    dire(traduire("Je n'y arrive pas. L'ajout vocal est abandonné."));
    // German nouns keep their capital.
    const QString champ = langueCourante() == Langue::allemand ? libelle : libelle.toLower();
    if (!Attente::abandonnee())
        signaler(traduire("Ajout vocal abandonné"),
                 traduire("Après trois essais, la dictée n'a pas abouti pour : %@. Tu peux ajouter le site au clavier "
                          "avec Commande N.",
                          {champ}));
    return std::nullopt;
}
} // namespace

bool enCours() {
    return g_enCours;
}

// Gives the user two chances to answer by voice or with the panel. A listening failure, or two
// rounds without a clear answer, count as no: the caller then spends another try on the field, and
// no unconfirmed value is accepted.
Reponse confirmerOuiNon(Dictation& dictation, PanneauVocal& panneau) {
    const MotsParles& mots = MotsParles::pour(langueCourante());
    for (int tentative = 0; tentative < 2; ++tentative) {
        if (annule(panneau))
            return Reponse::annuler;
        if (panneau.prendreValidation())
            return Reponse::oui;
        Beep::partage().jouer();
        // The stop test only reads the flag with validated(); prendreValidation would clear it
        // here, and the check after listening would miss the yes.
        const Dictation::Outcome issue =
            dictation.ecouter(8, 1.2, [&panneau] { return annule(panneau) || panneau.validated(); });
        if (annule(panneau))
            return Reponse::annuler;
        if (panneau.prendreValidation())
            return Reponse::oui;
        if (std::holds_alternative<Dictation::Failure>(issue))
            return Reponse::non;
        if (std::holds_alternative<Dictation::Silence>(issue)) {
            dire(traduire("Je n'ai rien entendu. Dites oui, ou dites non."));
            continue;
        }
        const QString texte = std::get<Dictation::Heard>(issue).texte;
        // The order of the three tests matters because words are found inside longer ones:
        // "incorrect" holds "correct" and must be caught as a no before the yes words are tried.
        // "Non, annule" cancels.
        if (contientMot(texte, mots.annuler)) {
            dire(traduire("Ajout annulé."));
            return Reponse::annuler;
        }
        if (contientMot(texte, mots.non))
            return Reponse::non;
        if (contientMot(texte, mots.oui))
            return Reponse::oui;
        dire(traduire("Je n'ai pas compris. Dites oui, ou dites non."));
    }
    return Reponse::non;
}

std::optional<QString> dicterChamp(Dictation& dictation, PanneauVocal& panneau, const QString& invite,
                                   const QString& libelle, const Signaler& signaler) {
    return dicter(dictation, panneau, invite, libelle, signaler, [](const QString& texte) {
        return std::optional<Lecture>(Lecture{texte, texte});
    });
}

std::optional<std::pair<QString, QString>> demanderSite(const Signaler& signaler) {
    // Must stay a named local: it holds the slot until the function returns, on every path.
    const Exclusivite exclusivite;
    if (!exclusivite.accordee())
        return std::nullopt;
    if (const auto refus = verifierAutorisations()) {
        if (!Attente::abandonnee())
            signaler(traduire("Ajout vocal impossible"), *refus);
        return std::nullopt;
    }
    Voice::partage().preparer();
    Dictation dictation;
    if (!dictation.disponible()) {
        signaler(traduire("Ajout vocal impossible"),
                 Dictation::raisonSansMoteur().value_or(
                     traduire("La reconnaissance vocale n'est pas prête. Vérifiez que la langue de corvelune est "
                              "installée dans Réglages Système, Clavier, Dictée.")));
        return std::nullopt;
    }
    const std::unique_ptr<PanneauVocal> panneau = PanneauVocal::creer();
    afficherPanneau(*panneau);
    // Every exit after this point goes through it, so neither the panel nor a prompt outlasts the
    // conversation.
    const auto fermer = [&panneau] {
        panneau->masquer();
        Voice::partage().arreter();
    };
    dire(traduire("Ajout vocal d'un site. Vous pouvez dire annuler à tout moment."));
    const auto nom = dicterChamp(dictation, *panneau, traduire("Dites le nom du site, puis attendez."),
                                 traduire("Nom du site"), signaler);
    if (!nom) {
        fermer();
        return std::nullopt;
    }
    const auto adresse =
        dicter(dictation, *panneau, traduire("Dites l'adresse du site. Dites le mot point pour un point."),
               traduire("Adresse du site"), signaler, [](const QString& texte) -> std::optional<Lecture> {
                   // Dictating just "point" gives an empty address, which counts as not understood
                   // and leads to another try.
                   const QString a = adresseDictee(texte);
                   if (a.isEmpty())
                       return std::nullopt;
                   // The panel shows "monsite.exemple" while the voice says "monsite point
                   // exemple", so the signs can be checked by ear.
                   return Lecture{a, adresseParlee(a)};
               });
    if (!adresse) {
        fermer();
        return std::nullopt;
    }
    dire(traduire("C'est noté."));
    fermer();
    return std::pair{*nom, *adresse};
}

void testerMicro(const Signaler& rapporter) {
    const Exclusivite exclusivite;
    if (!exclusivite.accordee())
        return;
    // Unlike demanderSite, the test does not stop when no recognition is available: the report
    // states it.
    if (const auto refus = verifierAutorisations()) {
        if (!Attente::abandonnee())
            rapporter(traduire("Test impossible"), *refus);
        return;
    }
    Voice::partage().preparer();
    Dictation dictation;
    const std::unique_ptr<PanneauVocal> panneau = PanneauVocal::creer();
    panneau->definirTitre(traduire("Test du micro"));
    // The title and text are set before the panel is shown, so that a screen reader finds them
    // when it starts reading.
    panneau->montrer(traduire("Test du micro"), traduire("Après le bip, dites : bonjour ceci est un test."));
    afficherPanneau(*panneau);
    dire(traduire("Test du micro. Après le bip, dites : bonjour, ceci est un test."));
    if (!Attente::abandonnee())
        Beep::partage().jouer();
    const Dictation::Outcome issue = dictation.ecouter(10, 1.8, [&panneau] { return annule(*panneau); });
    // Only quitting ends the test without a report. A user's cancel just cuts the listening short,
    // and the report still follows.
    if (Attente::abandonnee()) {
        panneau->masquer();
        return;
    }
    // The peak as a rounded percentage: 0.37 gives 37, while 0.004 gives 0 and, if nothing was
    // recognised, is reported as no sound.
    const int niveau = int(std::lround(double(dictation.lastPeak) * 100));
    QString detail;
    // Kept for both a failure and silence; the voice says only this short verdict and the detail
    // goes to the report.
    QString verdict = traduire("Le micro ou la reconnaissance ne répond pas. Le détail est affiché.");
    if (const auto* entendu = std::get_if<Dictation::Heard>(&issue)) {
        detail = traduire("Tout fonctionne. J'ai compris : %@", {entendu->texte});
        verdict = traduire("Le micro fonctionne.");
    } else if (const auto* echec = std::get_if<Dictation::Failure>(&issue)) {
        detail = echec->message;
    } else {
        detail = niveau < 1 ? traduire("Le micro n'a capté aucun son.")
                            : traduire("Le micro capte du son, mais la reconnaissance n'a rien produit.");
    }
    dire(verdict);
    rapporter(
        traduire("Test du micro"),
        traduire("%@\n\nNiveau sonore capté : %@ sur 100.\nTexte reconnu : %@\nReconnaissance vocale disponible : "
                 "%@\nVoix utilisée : %@\n\nUn niveau à 0 veut dire que le son n'arrive pas : regarde Réglages "
                 "Système,\nSon, Entrée. Un niveau correct avec un texte vide veut dire que c'est la\n"
                 "reconnaissance vocale qui ne répond pas : regarde Réglages Système, Clavier,\nDictée, et "
                 "vérifiez que la langue de corvelune est installée.",
                 {detail, QString::number(niveau), dictation.lastNote,
                  dictation.disponible() ? traduire("oui") : traduire("non"), Voice::partage().nomVoix()}));
    panneau->masquer();
    Voice::partage().arreter();
}

} // namespace VoiceSiteEntry
