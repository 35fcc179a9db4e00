/*
 * Runs the chat's dialogs for acting on a message, changing settings and sanctioning an author.
 * The constructor plugs the entry points into the session's closures; each menu then builds its
 * lines, waits for a choice and dispatches it to a method that usually confirms, sends a request
 * with the session's token and announces the result. State lives in the session and the stored
 * settings, so menus read it again each time they are built. Simple writes go through `poster`,
 * which reports a failure itself, leaving its callers to speak only on success.
 */
#include "chat/MenusChat.h"

#include "app/Alertes.h"
#include "app/ErreurSysteme.h"
#include "app/Traduction.h"
#include "chat/CompteCorvelune.h"
#include "chat/DatesChat.h"
#include "chat/SessionChat.h"
#include "chat/TexteServeur.h"
#include "chat/TrousseauChat.h"
#include "platform/AdresseReseau.h"
#include "platform/Dialogues.h"
#include "platform/Dossiers.h"
#include "platform/Espace.h"
#include "platform/PressePapiers.h"

#include <QJsonArray>
#include <QSettings>
#include <QUrl>

namespace {
const QString kModo = QStringLiteral("modo");
const QString kPost = QStringLiteral("POST");
const QString kGet = QStringLiteral("GET");

// Ties a label to its action, so that lines can be left out for some messages without changing
// what the others do.
template <typename Action> struct Element {
    QString texte;
    Action action;
};

// Shows the labels and maps the returned index back to the action of that row. In a private
// conversation, index 2 is `signaler` for the other person's message but `supprimerPourDeux` for
// one's own, where the report line is absent. No choice, or an index outside the list, gives
// nothing.
template <typename Action>
std::optional<Action> choisirAction(const QString& titre, const QList<Element<Action>>& elements) {
    QStringList textes;
    for (const auto& element : elements)
        textes << element.texte;
    const auto choix = Dialogues::courant().choisir(titre, textes, 0);
    if (!choix || *choix < 0 || *choix >= elements.size())
        return std::nullopt;
    return elements[*choix].action;
}
} // namespace

MenusChat::MenusChat(SessionChat& session) : m_session(session) {
    // These closures hold a bare `this`, so the session must not call them once this object is
    // gone.
    m_session.actionsMessage = [this] { actionsMessage(); };
    m_session.reglagesChat = [this] { reglagesChat(); };
    m_session.moderation = [this] { moderation(); };
}

// The labels stay translation keys until `sanctionner` displays them. The number is sent as
// `dureeHeures`: 7 days is 7 × 24 = 168, 30 days is 30 × 24 = 720, and 0 goes with the permanent
// exclusion.
const QList<MenusChat::Duree>& MenusChat::durees() {
    static const QList<Duree> liste{{cleTraduction("1 heure"), 1},
                                    {cleTraduction("24 heures"), 24},
                                    {cleTraduction("7 jours"), 168},
                                    {cleTraduction("30 jours"), 720},
                                    {cleTraduction("Définitivement"), 0}};
    return liste;
}

void MenusChat::actionsMessage() {
    SessionChat::Fenetre& fenetre = m_session.fenetre;
    const QList<MessageChat>& messages = m_session.messages().messages();
    const int ligne = fenetre.ligneSelectionnee();
    // The selected row serves directly as an index into the messages, so a negative row or one
    // past the end must stop here, before the access below.
    if (ligne < 0 || ligne >= messages.size()) {
        annoncer(traduire("Aucun message. Tabulation pour écrire."));
        return;
    }
    // A copy rather than a reference: it stays valid whatever happens to the session's list while
    // the dialogs and requests below are running.
    const MessageChat message = messages[ligne];
    const QString titre = message.annonce ? traduire("Annonce de corvelune")
                          : message.moi   ? traduire("Votre message")
                                          : traduire("Message de %@", {message.pseudo});
    // An announcement is neither one's own message nor another person's, so nobody can reply to
    // it, report it or sanction its author. A moderator selecting one gets only the reading and
    // copying lines; on their own message they also get the deletion.
    const bool autrui = !message.moi && !message.annonce;

    if (const auto& avec = m_session.conversation()) {
        // Copied out of the session's optional, because the name is still needed after the dialog,
        // including by the calls that delete the conversation or block the person.
        const QString pseudo = *avec;
        QList<Element<ActionPrivee>> elements{{traduire("Lire le message en entier"), ActionPrivee::lire},
                                              {traduire("Copier le message"), ActionPrivee::copier}};
        if (!message.moi)
            elements.append({traduire("Signaler ce message"), ActionPrivee::signaler});
        elements.append({traduire("Supprimer ce message, pour vous deux"), ActionPrivee::supprimerPourDeux});
        elements.append(
            {traduire("Supprimer toute la conversation avec %@", {pseudo}), ActionPrivee::supprimerConversation});
        elements.append({traduire("Bloquer %@", {pseudo}), ActionPrivee::bloquer});
        const auto action = choisirAction(titre, elements);
        // Every private action starts from the list, so the focus goes back once, before the
        // choice is looked at, and a cancelled menu ends there too.
        fenetre.focaliserListe();
        if (!action)
            return;
        switch (*action) {
        case ActionPrivee::lire:
            lireEnEntier(titre, message);
            break;
        case ActionPrivee::copier:
            copier(message);
            break;
        case ActionPrivee::signaler:
            signaler(message);
            break;
        case ActionPrivee::supprimerPourDeux:
            supprimerPourDeux(message);
            break;
        case ActionPrivee::supprimerConversation:
            m_session.supprimerConversation(pseudo);
            break;
        case ActionPrivee::bloquer:
            m_session.bloquer(pseudo, true);
            break;
        }
        return;
    }

    const bool modo = m_session.role() == kModo;
    QList<Element<ActionMessage>> elements{{traduire("Lire le message en entier"), ActionMessage::lire}};
    if (autrui) {
        elements.append({traduire("Répondre à %@", {message.pseudo}), ActionMessage::repondre});
        elements.append({traduire("Écrire en privé à %@", {message.pseudo}), ActionMessage::prive});
    }
    elements.append({traduire("Copier le message"), ActionMessage::copier});
    if (autrui)
        elements.append({traduire("Signaler ce message"), ActionMessage::signaler});
    if (modo && !message.annonce)
        elements.append({traduire("Supprimer ce message (modération)"), ActionMessage::supprimer});
    if (modo && autrui)
        elements.append({traduire("Sanctionner %@ (modération)", {message.pseudo}), ActionMessage::sanctionner});
    const auto action = choisirAction(titre, elements);
    if (!action) {
        fenetre.focaliserListe();
        return;
    }
    // Unlike in the private menu, the focus is set case by case: `repondre` moves it to the input
    // field, `prive` leaves it to the opening conversation, and `signaler` returns it to the list
    // itself. A new action has to settle its own focus.
    switch (*action) {
    case ActionMessage::lire:
        fenetre.focaliserListe();
        lireEnEntier(titre, message);
        break;
    case ActionMessage::repondre:
        repondre(message);
        break;
    case ActionMessage::prive:
        m_session.ouvrirConversation(message.pseudo);
        break;
    case ActionMessage::copier:
        fenetre.focaliserListe();
        copier(message);
        break;
    case ActionMessage::signaler:
        signaler(message);
        break;
    case ActionMessage::supprimer:
        fenetre.focaliserListe();
        supprimerModeration(message);
        break;
    case ActionMessage::sanctionner:
        fenetre.focaliserListe();
        sanctionnerAuteur(message);
        break;
    }
}

void MenusChat::lireEnEntier(const QString& titre, const MessageChat& message) {
    Dialogues::courant().lireTexte(
        titre, message.texte + QStringLiteral("\n\n") + traduire("Envoyé le %@.", {texteDateLongue(message.date)}),
        traduire("OK"));
}

void MenusChat::copier(const MessageChat& message) {
    PressePapiers::courant().copier(message.texte);
    annoncer(traduire("Message copié."));
}

// Prepares the field with a mention, for example "@Lina " for the pseudo Lina; the trailing space
// lets the user type the message straight away. Nothing is sent until the user does so.
void MenusChat::repondre(const MessageChat& message) {
    m_session.fenetre.definirTexteChamp(QLatin1Char('@') + message.pseudo + QLatin1Char(' '));
    m_session.fenetre.focaliserChamp();
    annoncer(traduire("Réponse à %@. Écrivez votre message, puis Entrée.", {message.pseudo}));
}

// Posts with the session's token and waits for the answer. False means the error has already been
// shown under `titreErreur`, so a caller must simply stop and not report it again.
bool MenusChat::poster(const QString& chemin, const QJsonObject& corps, const QString& titreErreur) {
    const ReponseChat reponse = m_session.serveur().requete(kPost, chemin, corps, m_session.jeton());
    if (ServeurChat::succes(reponse))
        return true;
    informer(titreErreur, ServeurChat::texteErreur(reponse));
    return false;
}

void MenusChat::supprimerModeration(const MessageChat& message) {
    if (!confirmer(traduire("Supprimer ce message ?"), message.texte, traduire("Supprimer")))
        return;
    if (poster(QStringLiteral("/api/moderation/messages/supprimer"), QJsonObject{{"id", message.id}},
               traduire("Modération")))
        annoncer(traduire("Message supprimé."));
}

// Finds the author's account by asking for the room's messages as moderation sees them and
// matching on the message's id, since a sanction targets an account and not a pseudo. A match
// leads to `sanctionner`; a successful answer without a usable match is reported as a message that
// no longer exists, and a failed request with the server's error.
void MenusChat::sanctionnerAuteur(const MessageChat& message) {
    // The room code is the server's own text: encoded whole, it stays one value of the query.
    const ReponseChat reponse =
        m_session.serveur().requete(kGet,
                                    QStringLiteral("/api/moderation/messages?salon=") +
                                        QString::fromLatin1(QUrl::toPercentEncoding(m_session.salon())),
                                    std::nullopt, m_session.jeton());
    if (ServeurChat::succes(reponse)) {
        for (const QJsonValue& valeur : reponse.json.value(QLatin1String("messages")).toArray()) {
            const QJsonObject objet = valeur.toObject();
            // The type is tested first because `toString` gives an empty string for a missing or
            // non-text id, which would otherwise equal an empty message id.
            if (!objet.value(QLatin1String("id")).isString() ||
                objet.value(QLatin1String("id")).toString() != message.id)
                continue;
            const QJsonValue compte = objet.value(QLatin1String("compteId"));
            if (compte.isString()) {
                sanctionner(compte.toString(), message.pseudo);
                return;
            }
            // The id has matched but carries no account: searching further is pointless, and
            // control falls to the notice below.
            break;
        }
    }
    informer(traduire("Modération"),
             ServeurChat::succes(reponse) ? traduire("Ce message n’existe plus.") : ServeurChat::texteErreur(reponse));
}

void MenusChat::supprimerPourDeux(const MessageChat& message) {
    // Used only in the wording of the question. The message's id alone tells the server what to
    // delete, so an empty name, when no conversation is open any more, does not change the
    // request.
    const QString avec = m_session.conversation().value_or(QString());
    if (!confirmer(traduire("Supprimer ce message ?"), traduire("Il sera effacé pour vous et pour %@.", {avec}),
                   traduire("Supprimer")))
        return;
    if (poster(QStringLiteral("/api/prives/supprimer"), QJsonObject{{"id", message.id}}, traduire("Messages privés")))
        annoncer(traduire("Message supprimé."));
}

void MenusChat::signaler(const MessageChat& message) {
    m_session.fenetre.focaliserListe();
    const auto motif = demanderTexte(
        traduire("Signaler le message de %@", {message.pseudo}),
        traduire("Pourquoi ce message pose-t-il problème ? Facultatif : Entrée seule pour signaler sans motif. Un "
                 "modérateur examinera le message."));
    // Only a missing answer abandons the report. An empty one passes and is sent as an empty
    // `motif`, which is what the prompt offers to someone pressing Enter alone.
    if (!motif)
        return;
    if (poster(QStringLiteral("/api/signaler"), QJsonObject{{"messageId", message.id}, {"motif", *motif}},
               traduire("Signalement")))
        annoncer(traduire("Merci : le message a été signalé aux modérateurs."));
}

// Collects the duration, the two options and the reason, then sums them up for a last
// confirmation; nothing reaches the server before that. `compteId` is the target of the request,
// while `pseudo` only serves the texts.
void MenusChat::sanctionner(const QString& compteId, const QString& pseudo) {
    QStringList libelles;
    for (const Duree& duree : durees())
        libelles << traduire(duree.libelle);
    const auto choix = Dialogues::courant().choisir(traduire("Exclure %@ pendant", {pseudo}), libelles, 0);
    if (!choix || *choix < 0 || *choix >= libelles.size())
        return;
    // The labels were built from `durees` in the same order, so the index checked against them is
    // valid here as well.
    const Duree duree = durees()[*choix];
    // Only index 1, the second button, means yes. Any other result counts as no and the questions
    // go on, so closing this box does not cancel the sanction; the reason prompt and the final
    // confirmation do.
    const bool bannirIP =
        Dialogues::courant().alerte(traduire("Bannir aussi sa connexion Internet ?"),
                                    traduire("Cela empêche de revenir avec un autre compte depuis la même connexion, "
                                             "pour la même durée. Attention : une connexion peut être partagée par "
                                             "plusieurs personnes (famille, travail)."),
                                    {traduire("Non"), traduire("Oui, bannir la connexion")}, 0) == 1;
    const bool supprimerMessages =
        Dialogues::courant().alerte(traduire("Supprimer aussi tous ses messages ?"), QString(),
                                    {traduire("Non"), traduire("Oui, supprimer ses messages")}, 0) == 1;
    const auto motif = demanderTexte(traduire("Motif de la sanction"), traduire("Il sera montré à %@.", {pseudo}));
    if (!motif)
        return;
    // Repeats just what was chosen. With the second duration, no connection ban, message deletion
    // and an empty reason, it reads "Lina sera exclu : 24 heures. Ses messages seront supprimés."
    // An empty reason is left out here but is still sent as an empty string.
    QString resume = traduire("%@ sera exclu : %@.", {pseudo, libelles[*choix]});
    if (bannirIP)
        resume += QLatin1Char(' ') + traduire("Sa connexion sera bannie.");
    if (supprimerMessages)
        resume += QLatin1Char(' ') + traduire("Ses messages seront supprimés.");
    if (!motif->isEmpty())
        resume += QLatin1Char(' ') + traduire("Motif : %@", {*motif});
    if (!confirmer(traduire("Confirmer la sanction ?"), resume, traduire("Sanctionner")))
        return;
    if (poster(QStringLiteral("/api/moderation/comptes/exclure"),
               QJsonObject{{"id", compteId},
                           {"motif", *motif},
                           {"dureeHeures", duree.heures},
                           {"bannirIP", bannirIP},
                           {"supprimerMessages", supprimerMessages}},
               traduire("Modération")))
        annoncer(traduire("%@ est sanctionné.", {pseudo}));
}

// ---------------------------------------------------------------- settings

namespace {
// The order of the lines in the settings menu. `reglagesChat` uses the same index for the text and
// for the action, so a new setting needs an entry here and a case in both `texteReglage` and
// `agirReglage`.
const QList<MenusChat::Reglage> kReglages{
    MenusChat::Reglage::conservation, MenusChat::Reglage::lecture,    MenusChat::Reglage::son,
    MenusChat::Reglage::passages,     MenusChat::Reglage::prives,     MenusChat::Reglage::bloques,
    MenusChat::Reglage::pseudo,       MenusChat::Reglage::motDePasse, MenusChat::Reglage::regles,
    MenusChat::Reglage::deconnexion,  MenusChat::Reglage::suppression};
// Retention periods in days, in display order; the chosen value is sent as it is in
// `conservationJours`.
const QList<qint64> kConservations{30, 15, 10};
const QString kLecture = QStringLiteral("chat.lecture");
const QString kSon = QStringLiteral("chat.son");
const QString kPassages = QStringLiteral("chat.passages");
} // namespace

QString MenusChat::texteReglage(Reglage reglage) const {
    switch (reglage) {
    case Reglage::conservation:
        return traduire("Durée de conservation de vos messages : %@ jours",
                        {QString::number(m_session.conservation())});
    case Reglage::lecture:
        return m_session.reglageActif(kLecture) ? traduire("Lire les nouveaux messages à voix haute : oui")
                                                : traduire("Lire les nouveaux messages à voix haute : non");
    case Reglage::son:
        // Read straight from the stored settings, unlike reading aloud and arrivals, which go
        // through `reglageActif`. A key never written converts to false, so the sound is off until
        // it is switched on. `agirReglage` must read it the same way, or the toggle would start
        // from a value other than the one shown.
        return Dossiers::reglages()->value(kSon).toBool() ? traduire("Son à chaque nouveau message : oui")
                                                          : traduire("Son à chaque nouveau message : non");
    case Reglage::passages:
        return m_session.reglageActif(kPassages) ? traduire("Annoncer les arrivées et les départs : oui")
                                                 : traduire("Annoncer les arrivées et les départs : non");
    case Reglage::prives:
        return m_session.refusePrives() ? traduire("Messages privés : refusés")
                                        : traduire("Messages privés : acceptés");
    case Reglage::bloques:
        return traduire("Personnes bloquées");
    case Reglage::pseudo:
        // While a request is pending, the line shows it instead of inviting a new one, in step
        // with `demanderPseudo`, which refuses a second request.
        if (const auto& demande = m_session.demandePseudo())
            return traduire("Votre pseudo : %@. Demande en attente : %@", {m_session.pseudo(), *demande});
        return traduire("Votre pseudo : %@. Demander un nouveau pseudo", {m_session.pseudo()});
    case Reglage::motDePasse:
        return traduire("Changer le mot de passe de votre compte corvelune");
    case Reglage::regles:
        return traduire("Lire les règles du chat");
    case Reglage::deconnexion:
        return traduire("Se déconnecter de votre compte corvelune");
    case Reglage::suppression:
        return traduire("Supprimer votre compte corvelune");
    }
    return QString();
}

// Reopens the menu after each action. The lines are rebuilt on every pass so that they show the
// values just changed, and `selection` keeps the user on the same row. The loop ends when the menu
// is cancelled, which gives the focus back to the list, or when the action reports that the
// session is over.
void MenusChat::reglagesChat() {
    int selection = 0;
    for (;;) {
        QStringList lignes;
        for (const Reglage reglage : kReglages)
            lignes << texteReglage(reglage);
        const auto choix = Dialogues::courant().choisir(traduire("Réglages du chat"), lignes, selection);
        if (!choix || *choix < 0 || *choix >= lignes.size()) {
            m_session.fenetre.focaliserListe();
            return;
        }
        selection = *choix;
        if (!agirReglage(kReglages[*choix]))
            return;
    }
}

// Returns whether the menu should open again. Logging out and deleting the account return true
// once done, hence the negation: success closes the menu, while a refused confirmation or a failed
// deletion brings it back. The other actions keep it open whatever their outcome.
bool MenusChat::agirReglage(Reglage reglage) {
    switch (reglage) {
    case Reglage::conservation:
        changerConservation();
        break;
    case Reglage::lecture:
        basculer(kLecture, m_session.reglageActif(kLecture), cleTraduction("Les nouveaux messages seront lus."),
                 cleTraduction("Les nouveaux messages ne seront plus lus."));
        break;
    case Reglage::son:
        basculer(kSon, Dossiers::reglages()->value(kSon).toBool(),
                 cleTraduction("Un son accompagnera chaque nouveau message."),
                 cleTraduction("Plus de son pour les nouveaux messages."));
        break;
    case Reglage::passages:
        basculer(kPassages, m_session.reglageActif(kPassages),
                 cleTraduction("Les arrivées et les départs seront annoncés."),
                 cleTraduction("Les arrivées et les départs ne seront plus annoncés."));
        break;
    case Reglage::prives:
        changerPrives();
        break;
    case Reglage::bloques:
        personnesBloquees();
        break;
    case Reglage::pseudo:
        demanderPseudo();
        break;
    case Reglage::motDePasse:
        changerMotDePasse();
        break;
    case Reglage::regles:
        lireRegles(adresseRegles);
        break;
    case Reglage::deconnexion:
        return !deconnecter();
    case Reglage::suppression:
        return !supprimerCompte();
    }
    return true;
}

// Takes the current value from the caller, who reads it as the menu line does, and stores its
// opposite. `oui` and `non` are translation keys for the state after the change, and are spoken
// only if the write succeeded.
void MenusChat::basculer(const QString& cle, bool actuel, const char* oui, const char* non) {
    const bool nouveau = !actuel;
    if (!enregistrerReglage(*Dossiers::reglages(), cle, nouveau))
        return; // the setting stays as it was, and the reason was said
    annoncer(traduire(nouveau ? oui : non));
}

void MenusChat::changerConservation() {
    const qint64 actuelle = m_session.conservation();
    QStringList lignes;
    // Stays on the first row when the current period is not among those offered. With 15 days, the
    // rows are 30, 15 marked as current, and 10, and the selection is 1; with 20 days, none is
    // marked and the selection is 0.
    int selection = 0;
    for (int i = 0; i < kConservations.size(); ++i) {
        const QString jours = QString::number(kConservations[i]);
        if (kConservations[i] == actuelle) {
            selection = i;
            lignes << traduire("%@ jours, réglage actuel", {jours});
        } else {
            lignes << traduire("%@ jours", {jours});
        }
    }
    const auto choix = Dialogues::courant().choisir(traduire("Effacer mes messages au bout de"), lignes, selection);
    if (!choix || *choix < 0 || *choix >= lignes.size())
        return;
    if (!envoyerReglage(QJsonObject{{"conservationJours", kConservations[*choix]}}))
        return;
    // The number is read back from the session, to which `envoyerReglage` has just handed the
    // account returned by the server, rather than taken from the row chosen.
    annoncer(traduire("Vos messages seront effacés au bout de %@ jours, y compris ceux déjà écrits.",
                      {QString::number(m_session.conservation())}));
}

// Sends only the settings present in `corps`, but hands the whole account from the answer to the
// session. After true, callers must therefore read the new value from the session; after false,
// the error has been shown and the session was not touched.
bool MenusChat::envoyerReglage(const QJsonObject& corps) {
    const ReponseChat reponse =
        m_session.serveur().requete(kPost, QStringLiteral("/api/compte/reglages"), corps, m_session.jeton());
    // A success without the account is no success: the values shown would be guesses.
    const QJsonValue compte = reponse.json.value(QLatin1String("compte"));
    if (!ServeurChat::succes(reponse) || !compte.isObject()) {
        informer(traduire("Réglages du chat"), ServeurChat::texteErreur(reponse));
        return false;
    }
    m_session.appliquerCompte(compte.toObject());
    return true;
}

// The same getter serves twice: before the request, its opposite is what gets sent; afterwards, it
// picks the announcement from the account the server returned.
void MenusChat::changerPrives() {
    if (!envoyerReglage(QJsonObject{{"refusePrives", !m_session.refusePrives()}}))
        return;
    annoncer(m_session.refusePrives() ? traduire("Plus personne ne peut vous écrire en privé.")
                                      : traduire("Les messages privés sont de nouveau acceptés."));
}

void MenusChat::personnesBloquees() {
    const QString titre = traduire("Personnes bloquées");
    const ReponseChat reponse =
        m_session.serveur().requete(kGet, QStringLiteral("/api/prives"), std::nullopt, m_session.jeton());
    if (!ServeurChat::succes(reponse)) {
        informer(titre, ServeurChat::texteErreur(reponse));
        return;
    }
    QStringList pseudos;
    // Entries that are not text are skipped, and the names are cleaned before being shown. A
    // missing or malformed list converts to an empty array, so it ends in the same notice as
    // having blocked nobody.
    for (const QJsonValue& valeur : reponse.json.value(QLatin1String("bloques")).toArray())
        if (valeur.isString())
            pseudos << TexteServeur::nettoyer(valeur.toString(), TexteServeur::kPseudo);
    if (pseudos.isEmpty()) {
        informer(titre, traduire("Vous n’avez bloqué personne."));
        return;
    }
    const auto choix = Dialogues::courant().choisir(traduire("Personnes bloquées. Entrée pour débloquer"), pseudos, 0);
    // The false argument lifts the block, where the message menu passes true to set it. One person
    // is handled per opening, then the settings menu returns.
    if (choix && *choix >= 0 && *choix < pseudos.size())
        m_session.bloquer(pseudos[*choix], false);
}

void MenusChat::demanderPseudo() {
    // One request at a time: a pending one is explained here and no new pseudo is asked for.
    if (m_session.demandePseudo()) {
        informer(traduire("Demande en attente"), traduire("Votre demande sera examinée par un modérateur. Vous serez "
                                                          "prévenu dès qu’elle sera acceptée ou refusée."));
        return;
    }
    const auto saisie = demanderTexte(traduire("Nouveau pseudo"),
                                      traduire("De 4 à 24 caractères. Un modérateur doit accepter le changement."));
    // An empty pseudo abandons just like a cancelled prompt, unlike the optional reasons
    // elsewhere. The length announced in the prompt is not checked here; a refusal by the server
    // is shown by `poster`.
    if (!saisie || saisie->isEmpty())
        return;
    if (!poster(QStringLiteral("/api/compte/pseudo"), QJsonObject{{"pseudo", *saisie}}, traduire("Nouveau pseudo")))
        return;
    // Remembered at once, so that the next pass of the settings menu shows the request as pending
    // and a second one is stopped without asking the server.
    m_session.m_demandePseudo = *saisie;
    informer(traduire("Demande envoyée"),
             traduire("Votre demande de pseudo « %@ » attend l’accord d’un modérateur. Vous serez prévenu de sa "
                      "décision.",
                      {*saisie}));
}

// Both passwords are gathered before the single request, so giving up at either step changes
// nothing. The current one is not checked here but sent along with the new one.
void MenusChat::changerMotDePasse() {
    const auto actuel = demanderTexte(traduire("Mot de passe actuel du chat"), QString(), true);
    if (!actuel)
        return;
    const auto nouveau = choisirMotDePasse();
    if (!nouveau)
        return;
    if (poster(QStringLiteral("/api/compte/mot-de-passe"), QJsonObject{{"actuel", *actuel}, {"nouveau", *nouveau}},
               traduire("Mot de passe")))
        informer(traduire("Mot de passe changé"), traduire("Votre nouveau mot de passe du chat est enregistré."));
}

// Loops until a password meets the rules and is typed twice alike, or until either prompt is
// cancelled, which gives nothing. The rules are checked before the second entry is asked for:
// "Abcdefghi" has 9 characters and is too short, "abcdefghij" has 10 but no capital. A mismatch
// starts again from the first entry.
std::optional<QString> MenusChat::choisirMotDePasse() {
    for (;;) {
        const auto premier =
            demanderTexte(traduire("Choisissez un mot de passe pour le chat"),
                          traduire("Au moins 10 caractères, dont une majuscule. Il ne sert qu’au chat."), true);
        if (!premier)
            return std::nullopt;
        if (CompteCorvelune::nombreCaracteres(*premier) < 10) {
            informer(traduire("Mot de passe trop court"), traduire("Il faut au moins 10 caractères."));
            continue;
        }
        if (!CompteCorvelune::contientMajuscule(*premier)) {
            informer(traduire("Mot de passe sans majuscule"), traduire("Il faut au moins une majuscule."));
            continue;
        }
        const auto second = demanderTexte(traduire("Confirmez le mot de passe"), QString(), true);
        if (!second)
            return std::nullopt;
        if (*second == *premier)
            return premier;
        informer(traduire("Les deux saisies diffèrent"), traduire("Recommencez."));
    }
}

void MenusChat::lireRegles(const QString& adresse) {
    // Strict parsing makes a malformed address invalid instead of repairing it. The host is tested
    // separately because an https address can parse without one. A rejected address opens nothing
    // and says nothing.
    const QUrl url(adresse, QUrl::StrictMode);
    // The rules are a page of the maker's site: nothing but https leaves for the browser.
    if (adresse.isEmpty() || !url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return;
    Espace::courant().ouvrirUrl(url);
}

// Returns true once logged out, which makes `agirReglage` close the menu, and false only when the
// confirmation is declined.
bool MenusChat::deconnecter() {
    if (!confirmer(traduire("Se déconnecter de votre compte corvelune ?"),
                   traduire("Votre compte du chat est votre compte corvelune. Pour revenir, il vous faudra votre "
                            "adresse e-mail et votre mot de passe."),
                   traduire("Se déconnecter")))
        return false;
    // The token goes whatever the server answers: logging out never depends on the network.
    m_session.serveur().requete(kPost, QStringLiteral("/api/deconnexion"), std::nullopt, m_session.jeton());
    // Comes after the request, which still needs the token. Both copies have to go, the stored one
    // and the session's, before the session is left.
    TrousseauChat::effacerJeton();
    m_session.m_jeton.reset();
    annoncer(traduire("Vous êtes déconnecté de votre compte corvelune."));
    m_session.quitter();
    return true;
}

// Nothing local changes until the server has accepted the deletion: with a wrong password or a
// failed request, the token, the channel and the window stay as they were and the settings menu
// comes back.
bool MenusChat::supprimerCompte() {
    if (!confirmer(traduire("Supprimer votre compte corvelune ?"),
                   traduire("Votre compte du chat est votre compte corvelune. Ce compte et tous vos messages seront "
                            "effacés. C’est définitif."),
                   traduire("Supprimer mon compte")))
        return false;
    const auto motDePasse = demanderTexte(traduire("Mot de passe du chat"),
                                          traduire("Pour confirmer, tapez votre mot de passe du chat."), true);
    if (!motDePasse)
        return false;
    if (!poster(QStringLiteral("/api/compte/supprimer"), QJsonObject{{"motDePasse", *motDePasse}},
                traduire("Suppression du compte")))
        return false;
    TrousseauChat::effacerJeton();
    m_session.m_jeton.reset();
    // The session is made inactive and its live channel closed before the notice is shown, because
    // `fermer` silences pending callbacks: no frame or loss is delivered for the deleted account
    // while the user is reading.
    m_session.m_actif = false;
    m_session.m_conversation.reset();
    m_session.direct().fermer();
    informer(traduire("Compte supprimé"), traduire("Votre compte corvelune et vos messages ont été effacés."));
    m_session.fenetre.masquer();
    // The callback is optional, hence the test. It runs last, when the window is hidden and the
    // session no longer holds a token or a conversation.
    if (m_session.surFermeture)
        m_session.surFermeture();
    return true;
}
