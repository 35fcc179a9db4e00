/*
 * Runs one user's chat session, from opening to closing. ouvrir settles the token, the account and
 * the pseudo through blocking requests, then connects the live channel, whose JSON objects enter
 * by traiterDirect and come out as list rows, a state line and spoken announcements. m_messages
 * feeds the screen for both the room and a private conversation: while m_conversation is set, the
 * room's messages wait in m_messagesSalon until revenirAuSalon puts them back. m_actif separates a
 * wanted session from a closed one; it is lowered before the channel is closed, so that a late cut
 * or a pending retry finds nothing to do.
 */
#include "chat/SessionChat.h"

#include "app/Alertes.h"
#include "app/Langue.h"
#include "app/Traduction.h"
#include "chat/CompteCorvelune.h"
#include "chat/TexteServeur.h"
#include "chat/TrousseauChat.h"
#include "platform/Dialogues.h"
#include "platform/Dossiers.h"
#include "platform/Sons.h"

#include <QJsonArray>
#include <QSettings>
#include <QThreadPool>
#include <QTimer>

#include <cmath>

namespace {
// The role value that lets moderation events through and keeps invisibility; any other value,
// empty included, counts as an ordinary user.
const QString kModo = QStringLiteral("modo");

// A JSON integer (a number without fraction); nothing for any other value.
std::optional<qint64> entier(const QJsonValue& valeur) {
    if (!valeur.isDouble())
        return std::nullopt;
    const double nombre = valeur.toDouble();
    // 12.0 passes and gives 12, while 2.5 differs from its floor 2 and is refused. The bound of
    // 9e15 stays under 2^53, up to which a double holds every integer exactly, and keeps the
    // conversion to qint64 in range.
    if (!std::isfinite(nombre) || nombre != std::floor(nombre) || std::fabs(nombre) > 9e15)
        return std::nullopt;
    return qint64(nombre);
}

// Reads a text member and passes it through TexteServeur::nettoyer before it can be shown or
// spoken. An absent member and one of another type both give nothing, so callers choose between
// keeping the old value and a default.
std::optional<QString> texte(const QJsonObject& objet, const char* cle, qsizetype longueur = TexteServeur::kAutre) {
    const QJsonValue valeur = objet.value(QLatin1String(cle));
    if (!valeur.isString())
        return std::nullopt;
    return TexteServeur::nettoyer(valeur.toString(), longueur);
}

// Compares without regard to case, accents still counting: "Zoé" equals "ZOÉ" but not "Zoe". It
// decides whether an event concerns the user or the conversation on screen.
bool memePseudo(const QString& a, const QString& b) {
    return a.toLower() == b.toLower();
}

// Builds the small objects sent on the channel or as a request body. A key given twice keeps its
// last value, since insert replaces.
QJsonObject trame(std::initializer_list<QPair<QString, QJsonValue>> membres) {
    QJsonObject objet;
    for (const auto& membre : membres)
        objet.insert(membre.first, membre.second);
    return objet;
}
} // namespace

SessionChat::SessionChat(const QString& adresse, QObject* parent)
    : QObject(parent), m_serveur(adresse), m_direct(std::make_unique<DirectChat>(adresse)) {
    // The channel's closures reach the session only while it exists (the channel dies with it).
    m_direct->surDonnees = [this](const QJsonObject& objet) { traiterDirect(objet); };
    m_direct->surCoupure = [this](int statut) { surCoupureDirect(statut); };
    // Until a window sets them, the window's closures do nothing.
    fenetre.montrer = [] {};
    fenetre.masquer = [] {};
    fenetre.estActive = [] { return false; };
    fenetre.focaliserListe = [] {};
    fenetre.focaliserChamp = [] {};
    // -1 means no selected row; retirerMessage compares it with a row of 0 or more, so without a
    // window it never moves the selection.
    fenetre.ligneSelectionnee = [] { return -1; };
    fenetre.selectionnerLigne = [](int) {};
    fenetre.texteChamp = [] { return QString(); };
    fenetre.definirTexteChamp = [](const QString&) {};
    fenetre.etatChange = [](const QString&) {};
    fenetre.nomListeChange = [](const QString&) {};
    fenetre.restaurerHote = [] {};
    // Created last, because it receives the session itself and may then find the channel and the
    // closures in place.
    m_menus = std::make_unique<MenusChat>(*this);
}

// Defined here because a unique_ptr can only destroy a complete type, and the channel and menu
// types are complete in this file.
SessionChat::~SessionChat() = default;

// The caller owns the QSettings object. Used as a temporary, as in reglages()->setValue(...), it
// is destroyed at the end of the statement, and its destructor writes pending changes out.
std::unique_ptr<QSettings> SessionChat::reglages() const {
    return Dossiers::reglages();
}

void SessionChat::jouer(const QString& son) const {
    Sons::courant().jouer(son);
}

// ---------------------------------------------------------------- opening and loss

void SessionChat::ouvrir() {
    if (!m_serveur.estConfigure()) {
        informer(traduire("Chat"), traduire("Le chat n’est pas configuré dans cette version."));
        if (surFermeture)
            surFermeture();
        return;
    }
    // A session that is active and connected is only brought back to the front: no request is
    // made, and the list and the conversation stay as they were. An active session without a
    // connection goes on below and is set up again from the start.
    if (m_actif && m_direct->estConnecte()) {
        fenetre.montrer();
        fenetre.focaliserListe();
        annoncer(traduire("Chat. %@. %@", {nomSalon(m_salon), textePresents()}));
        return;
    }
    if (!m_jeton)
        m_jeton = TrousseauChat::lireJeton();
    // Each turn tries one token. The loop ends with an open session, a refusal by the user or an
    // error other than 401; a 401 drops the token and starts again with the account dialogue.
    for (;;) {
        while (!m_jeton) {
            const bool compte = CompteCorvelune::exigerCompte(m_serveur);
            // Done whatever the outcome, before the result is looked at, so that the host window
            // is also restored when the user gives up.
            if (fenetre.restaurerHote)
                fenetre.restaurerHote();
            if (compte)
                m_jeton = TrousseauChat::lireJeton();
            // A successful account step that leaves no token to read also stops here; without this
            // test the inner loop would ask for the account again and again.
            if (!compte || !m_jeton) {
                if (surFermeture)
                    surFermeture();
                return;
            }
        }
        annoncer(traduire("Connexion au chat…"));
        const ReponseChat reponse =
            m_serveur.requete(QStringLiteral("GET"), QStringLiteral("/api/compte"), {}, m_jeton);
        // An absent member gives an undefined value, for which isObject is false: a successful
        // reply without an account object therefore ends in the error branch, not in an empty
        // account.
        const QJsonValue compte = reponse.json.value(QLatin1String("compte"));
        if (ServeurChat::succes(reponse) && compte.isObject()) {
            appliquerCompte(compte.toObject());
            // appliquerCompte runs first, since it fills m_pseudo when the account already has
            // one. The pseudo is asked for only when none is known, and giving up closes the chat
            // before m_actif is set.
            if (m_pseudo.isEmpty() && !choisirPseudo()) {
                if (surFermeture)
                    surFermeture();
                return;
            }
            const QString choisi = reglages()->value(QStringLiteral("chat.salon")).toString();
            // The saved room counts only if it is still a known language code; an absent or
            // unknown value falls back to the room of the current language.
            m_salon = langueDepuisCode(choisi) ? choisi : codeLangue(langueCourante());
            // Set before connecter, because the cut handler and the retry ignore everything while
            // it is false. The fields below are cleared so that nothing from an earlier session,
            // such as an open conversation, shows in the new one.
            m_actif = true;
            m_invisible = false;
            m_essaisReconnexion = 0;
            m_conversation.reset();
            m_messagesSalon.clear();
            fenetre.nomListeChange(traduire("Messages"));
            m_messages.remplacer({});
            mettreAJourEtat();
            fenetre.montrer();
            fenetre.focaliserListe();
            m_direct->connecter(*m_jeton, m_salon, m_invisible);
            // The state line depends on estConnecte, so it is built again once the connection has
            // been started.
            mettreAJourEtat();
            return;
        }
        if (reponse.statut == 401) {
            // The refused token is erased from the store as well as from memory; otherwise the
            // next turn would read the same one back and get 401 again.
            TrousseauChat::effacerJeton();
            m_jeton.reset();
            informer(traduire("Reconnexion nécessaire"), ServeurChat::texteErreur(reponse));
            continue;
        }
        informer(traduire("Chat indisponible"), ServeurChat::texteErreur(reponse));
        if (surFermeture)
            surFermeture();
        return;
    }
}

// Asks until the server accepts a pseudo. It returns false when the user cancels, or on a status
// that another entry cannot cure; ouvrir then closes the chat.
bool SessionChat::choisirPseudo() {
    QString saisie;
    for (;;) {
        const auto reponseUtilisateur =
            demanderTexte(traduire("Choisissez votre pseudo"),
                          traduire("Le nom que les autres verront dans le chat : de 4 à 24 caractères, avec au moins 2 "
                                   "lettres différentes : lettres, chiffres, espaces, tirets ou points. Ensuite, il ne "
                                   "pourra changer qu’avec l’accord d’un modérateur."),
                          false, saisie);
        if (!reponseUtilisateur)
            return false;
        // Kept outside the loop's scope, so that after a refusal the dialogue opens again with the
        // last entry, ready to be corrected.
        saisie = CompteCorvelune::rogner(*reponseUtilisateur);
        const ReponseChat reponse = m_serveur.requete(QStringLiteral("POST"), QStringLiteral("/api/compte/pseudo"),
                                                      trame({{QStringLiteral("pseudo"), saisie}}), m_jeton);
        if (ServeurChat::succes(reponse) && reponse.json.value(QLatin1String("pseudo")).isString()) {
            // The pseudo comes from the reply and not from the entry, so the session uses the
            // server's form. The dereference relies on the isString test just above.
            m_pseudo = *texte(reponse.json, "pseudo", TexteServeur::kPseudo);
            annoncer(traduire("Votre pseudo est %@.", {m_pseudo}));
            return true;
        }
        informer(traduire("Pseudo"), ServeurChat::texteErreur(reponse));
        // 401 means the token no longer holds and 0 that no HTTP answer came. The token is left in
        // place here: the next ouvrir meets the 401 itself and erases it.
        if (reponse.statut == 401 || reponse.statut == 0)
            return false;
    }
}

// Handles a cut of the channel in two ways: a refusal (401 or 403) ends the session, and any other
// status schedules a new attempt. A cut that arrives once the session is closed is ignored.
void SessionChat::surCoupureDirect(int statut) {
    if (!m_actif)
        return;
    mettreAJourEtat();
    if (statut == 401 || statut == 403) {
        // The cut brings only a status, so the account is asked for again to get a reply whose
        // error text can be shown. If that request succeeds, a general sentence is used instead.
        const ReponseChat reponse =
            m_serveur.requete(QStringLiteral("GET"), QStringLiteral("/api/compte"), {}, m_jeton);
        m_actif = false;
        m_direct->fermer();
        // Only a 401 from this second request erases the token; after a 403 it is kept for the
        // next opening.
        if (reponse.statut == 401) {
            TrousseauChat::effacerJeton();
            m_jeton.reset();
        }
        informer(traduire("Chat fermé"), ServeurChat::succes(reponse)
                                             ? traduire("Le serveur a fermé la connexion au chat.")
                                             : ServeurChat::texteErreur(reponse));
        fenetre.masquer();
        if (surFermeture)
            surFermeture();
        return;
    }
    // Spoken for the first loss only. The counter returns to 0 when "bienvenue" arrives, so a
    // series of failed attempts stays silent.
    if (m_essaisReconnexion == 0)
        annoncer(traduire("Connexion au chat perdue. Nouvelle tentative…"));
    // The last delay repeats once the list is used up: with three delays, attempts 0, 1, 2, 3 and
    // 4 take entries 0, 1, 2, 2 and 2.
    const int delai = m_delaisMs.value(int(qMin<qint64>(m_essaisReconnexion, m_delaisMs.size() - 1)));
    ++m_essaisReconnexion;
    // The session is the timer's context object, so Qt drops the call if the session is destroyed
    // before the delay ends.
    QTimer::singleShot(delai, this, [this] { reconnecter(); });
}

// Runs after the delay, when things may have changed: a session closed meanwhile, or already
// connected again, is left alone. The room and the invisibility are passed again, so the user
// returns in the same state.
void SessionChat::reconnecter() {
    if (!m_actif || m_direct->estConnecte())
        return;
    if (m_jeton)
        m_direct->connecter(*m_jeton, m_salon, m_invisible);
    mettreAJourEtat();
}

void SessionChat::relireConversation(const QString& avec) {
    if (!m_jeton)
        return;
    // The reply is not read: the request only tells the server the messages were seen.
    const ServeurChat serveur = m_serveur;
    // The request blocks its caller, so it runs on a pool thread. The lambda holds copies of the
    // client, path and token and never touches the session, which may be gone before the answer.
    const QString chemin = QStringLiteral("/api/prives/conversation?avec=") + encoderPseudo(avec);
    const QString jeton = *m_jeton;
    QThreadPool::globalInstance()->start(
        [serveur, chemin, jeton] { serveur.requete(QStringLiteral("GET"), chemin, {}, jeton); });
}

// ---------------------------------------------------------------- live events

void SessionChat::chargerHistorique(const QJsonArray& historique) {
    // Entries that are not objects, or that depuisSalon cannot read, are skipped; the rest of the
    // history is still shown.
    QList<MessageChat> liste;
    liste.reserve(historique.size());
    for (const QJsonValue& valeur : historique)
        if (valeur.isObject())
            if (auto message = MessageChat::depuisSalon(valeur.toObject()))
                liste.append(std::move(*message));
    // After a reconnection during a private conversation, the room's history goes to the list held
    // aside, so the conversation on screen is not replaced.
    if (m_conversation) {
        m_messagesSalon = std::move(liste);
    } else {
        m_messages.remplacer(std::move(liste));
        afficherDerniereLigne();
    }
    mettreAJourEtat();
}

void SessionChat::afficherDerniereLigne() {
    if (!m_messages.isEmpty() && fenetre.selectionnerLigne)
        fenetre.selectionnerLigne(m_messages.size() - 1);
}

// Adds a room message to the screen, or to the list held aside while a conversation is open. Both
// keep at most kMaxSalon messages: at kMaxSalon + 1, the single oldest one is removed.
void SessionChat::ajouterSalon(const MessageChat& message, bool aLEcran) {
    if (!aLEcran) {
        m_messagesSalon.append(message);
        if (m_messagesSalon.size() > kMaxSalon)
            m_messagesSalon.remove(0, m_messagesSalon.size() - kMaxSalon);
        return;
    }
    m_messages.ajouter(message);
    if (m_messages.size() > kMaxSalon)
        m_messages.retirerPremiers(m_messages.size() - kMaxSalon);
}

// Sorts each object from the channel by its "type". Each branch up to "erreur" ends with a return,
// and an unknown type reaches the end without effect. Members are checked one by one, so a missing
// or mistyped one costs a default or the event, not the session.
void SessionChat::traiterDirect(const QJsonObject& objet) {
    const QJsonValue type = objet.value(QLatin1String("type"));
    if (!type.isString())
        return;
    const QString genre = type.toString();

    if (genre == QLatin1String("bienvenue")) {
        // Absent texts keep the values already known from the account or from the last connection;
        // the counts and the invisibility go back to 0 and false instead.
        if (auto salon = texte(objet, "salon", TexteServeur::kPseudo))
            m_salon = *salon;
        if (auto pseudo = texte(objet, "pseudo", TexteServeur::kPseudo))
            m_pseudo = *pseudo;
        if (auto role = texte(objet, "role", TexteServeur::kPseudo))
            m_role = *role;
        m_invisible = objet.value(QLatin1String("invisible")).toBool(false);
        m_presents = entier(objet.value(QLatin1String("presents"))).value_or(0);
        m_privesNonLus = entier(objet.value(QLatin1String("privesNonLus"))).value_or(0);
        chargerHistorique(objet.value(QLatin1String("historique")).toArray());
        // A counter of 1 or more means this welcome follows a loss: one short sentence is enough,
        // and the counter returns to 0 so that the next loss is announced and starts at the first
        // delay.
        if (m_essaisReconnexion >= 1) {
            m_essaisReconnexion = 0;
            annoncer(traduire("Reconnecté au chat."));
            return;
        }
        if (m_conversation)
            return;
        QStringList parties{traduire("Chat, %@. %@.", {nomSalon(m_salon), textePresents()})};
        if (m_invisible)
            parties << traduire("Vous êtes invisible.");
        if (!m_messages.isEmpty())
            parties << traduire("Dernier message : %@", {m_messages.messages().last().texteParle()});
        else
            parties << traduire("Aucun message pour l’instant. Tabulation pour écrire.");
        if (m_privesNonLus > 0)
            parties << traduire("%@ Commande D pour les lire.", {texteNonLus()});
        const QJsonValue moderation = objet.value(QLatin1String("moderation"));
        if (m_role == kModo && moderation.isObject()) {
            const qint64 signalements = entier(moderation[QLatin1String("signalements")]).value_or(0);
            const qint64 pseudos = entier(moderation[QLatin1String("pseudos")]).value_or(0);
            if (signalements + pseudos > 0)
                parties << traduire("Modération : %@ signalements et %@ demandes de pseudo en attente.",
                                    {QString::number(signalements), QString::number(pseudos)});
        }
        annoncer(parties.join(QLatin1Char(' ')));
        return;
    }

    if (genre == QLatin1String("message")) {
        const QJsonValue valeur = objet.value(QLatin1String("message"));
        const auto message = valeur.isObject() ? MessageChat::depuisSalon(valeur.toObject()) : std::nullopt;
        if (!message)
            return;
        // The room is not on screen: the message is held aside and only counted, without sound or
        // speech. The user's own messages are not counted; revenirAuSalon speaks the total.
        if (m_conversation) {
            ajouterSalon(*message, false);
            if (!message->moi)
                ++m_nouveauxSalon;
            return;
        }
        ajouterSalon(*message, true);
        // The server's copy of the user's own message serves as the confirmation: envoyerMessage
        // says nothing when it sends.
        if (message->moi) {
            annoncer(traduire("Envoyé."));
            return;
        }
        if (fenetre.estActive && fenetre.estActive()) {
            // toBool gives false for an absent value, so this sound is off until it is chosen,
            // whereas reglageActif makes the reading below on by default.
            if (reglages()->value(QStringLiteral("chat.son")).toBool())
                jouer(QStringLiteral("Tink"));
            if (reglageActif(QStringLiteral("chat.lecture")))
                annoncerEvenement(message->texteParle());
        }
        return;
    }

    if (genre == QLatin1String("supprime")) {
        const auto id = TexteServeur::identifiant(objet.value(QLatin1String("id")));
        if (!id)
            return;
        // The message is removed from whichever list holds the room at that moment. Only the list
        // on screen has a selection to look after, hence retirerMessage.
        if (m_conversation)
            m_messagesSalon.removeIf([&](const MessageChat& m) { return m.id == *id; });
        else
            retirerMessage(*id);
        return;
    }

    if (genre == QLatin1String("prive")) {
        const QJsonValue valeur = objet.value(QLatin1String("message"));
        const auto message = valeur.isObject() ? MessageChat::depuisPrive(valeur.toObject()) : std::nullopt;
        const auto avec = texte(objet, "avec", TexteServeur::kPseudo);
        if (!message || !avec)
            return;
        // The server has taken the private message, so the draft kept for a refusal is no longer
        // needed.
        if (message->moi)
            m_brouillonPrive.reset();
        // The partner's conversation is on screen: the message joins it, and relireConversation
        // reports an incoming one as seen. In the other case it only raises the unread count and
        // is announced.
        if (m_conversation && memePseudo(*m_conversation, *avec)) {
            m_messages.ajouter(*message);
            if (message->moi) {
                annoncer(traduire("Envoyé."));
                return;
            }
            relireConversation(*avec);
            if (reglages()->value(QStringLiteral("chat.son")).toBool())
                jouer(QStringLiteral("Tink"));
            annoncerEvenement(traduire("%@, en privé : %@", {message->pseudo, message->texte}));
            return;
        }
        // The user's own message, for a conversation that is not on screen, is neither unread nor
        // news.
        if (message->moi)
            return;
        ++m_privesNonLus;
        mettreAJourEtat();
        jouer(QStringLiteral("Glass"));
        annoncerEvenement(
            traduire("Message privé de %@ : %@. Commande D pour répondre.", {message->pseudo, message->texte}));
        return;
    }

    if (genre == QLatin1String("prive_supprime")) {
        // Private messages are only held while their conversation is open; without one there is no
        // row to remove.
        if (const auto id = TexteServeur::identifiant(objet.value(QLatin1String("id"))); id && m_conversation)
            retirerMessage(*id);
        return;
    }

    if (genre == QLatin1String("presents")) {
        // The count and the state line are brought up to date first; only the spoken arrivals and
        // departures depend on the setting and on an active window.
        if (const auto nombre = entier(objet.value(QLatin1String("nombre"))))
            m_presents = *nombre;
        mettreAJourEtat();
        if (!reglageActif(QStringLiteral("chat.passages")) || !fenetre.estActive || !fenetre.estActive())
            return;
        if (const auto arrivee = texte(objet, "arrivee", TexteServeur::kPseudo);
            arrivee && !memePseudo(*arrivee, m_pseudo)) {
            annoncerEvenement(traduire("%@ arrive dans le salon.", {*arrivee}));
            return;
        }
        if (const auto depart = texte(objet, "depart", TexteServeur::kPseudo); depart && !memePseudo(*depart, m_pseudo))
            annoncerEvenement(traduire("%@ a quitté le salon.", {*depart}));
        return;
    }

    if (genre == QLatin1String("qui")) {
        QStringList pseudos;
        for (const QJsonValue& valeur : objet.value(QLatin1String("pseudos")).toArray())
            if (valeur.isString())
                pseudos << TexteServeur::nettoyer(valeur.toString(), TexteServeur::kPseudo);
        afficherPresents(pseudos);
        return;
    }

    if (genre == QLatin1String("visibilite")) {
        m_invisible = objet.value(QLatin1String("invisible")).toBool(false);
        mettreAJourEtat();
        annoncer(m_invisible ? traduire("Vous êtes invisible dans ce salon : personne ne vous voit. Pour écrire, "
                                        "redevenez visible.")
                             : traduire("Vous êtes visible."));
        return;
    }

    if (genre == QLatin1String("pseudo")) {
        const auto pseudo = texte(objet, "pseudo", TexteServeur::kPseudo);
        // An answer of either kind closes the pending request. Only a JSON true with a readable
        // pseudo counts as acceptance; anything else, the number 1 included, is announced as a
        // refusal.
        m_demandePseudo.reset();
        if (objet.value(QLatin1String("accepte")) == QJsonValue(true) && pseudo) {
            m_pseudo = *pseudo;
            annoncerEvenement(traduire("Votre nouveau pseudo « %@ » a été accepté.", {m_pseudo}));
        } else {
            annoncerEvenement(traduire("Votre demande de nouveau pseudo a été refusée."));
        }
        return;
    }

    if (genre == QLatin1String("role")) {
        // Unlike in "bienvenue", an absent role empties the field, so the user is no longer a
        // moderator, and the invisibility goes with the role.
        m_role = texte(objet, "role", TexteServeur::kPseudo).value_or(QString());
        if (m_role != kModo)
            m_invisible = false;
        mettreAJourEtat();
        annoncerEvenement(m_role == kModo
                              ? traduire("Vous êtes maintenant modérateur du chat. Commande Majuscule M ouvre la "
                                         "modération.")
                              : traduire("Vous n’êtes plus modérateur du chat."));
        return;
    }

    if (genre == QLatin1String("moderation")) {
        if (m_role != kModo)
            return;
        annoncerEvenement(objet.value(QLatin1String("quoi")) == QJsonValue(QStringLiteral("pseudo"))
                              ? traduire("Modération : une demande de pseudo attend.")
                              : traduire("Modération : un nouveau signalement attend."));
        return;
    }

    if (genre == QLatin1String("erreur")) {
        const QString code = objet.value(QLatin1String("code")).toString();
        if (code == QLatin1String("trop_rapide"))
            annoncer(traduire("Doucement : attendez un peu avant d’envoyer un autre message."));
        else if (code == QLatin1String("repetition"))
            annoncer(traduire("Ce message vient d’être envoyé : il n’est pas répété."));
        else if (code == QLatin1String("trop_long"))
            annoncer(traduire("Message trop long : 1000 caractères au plus."));
        else if (code == QLatin1String("invisible"))
            annoncer(traduire("Vous êtes invisible : redevenez visible pour écrire, avec Commande Majuscule M."));
        else if (const auto prive = ServeurChat::texteErreurPrive(code)) {
            // envoyerMessage has already emptied the field, so the refused private text is put
            // back, unless the user has begun typing something else. The draft is then dropped, so
            // a later error cannot bring it back.
            if (m_brouillonPrive && fenetre.texteChamp && fenetre.texteChamp().isEmpty())
                fenetre.definirTexteChamp(*m_brouillonPrive);
            m_brouillonPrive.reset();
            annoncer(*prive);
        }
        return;
    }

    if (genre == QLatin1String("fin"))
        finDirect(objet.value(QLatin1String("code")).toString(), objet);
}

void SessionChat::finDirect(const QString& code, const QJsonObject& objet) {
    // These two endings leave m_actif set, so a cut of the channel that follows goes through the
    // retries of surCoupureDirect instead of closing the chat.
    if (code == QLatin1String("maintenance") || code == QLatin1String("trop_lent"))
        return;
    // Lowered before fermer, so that a cut reported by the closing channel is not taken for a loss
    // that calls for a new attempt.
    m_actif = false;
    m_direct->fermer();
    // An exclusion and a deleted account both erase the token, so the next opening starts from the
    // account dialogue. Any other code keeps it.
    if (code == QLatin1String("exclu") || code == QLatin1String("ip_bannie")) {
        TrousseauChat::effacerJeton();
        m_jeton.reset();
        informer(traduire("Exclusion du chat"), ServeurChat::texteExclusion(objet, code));
    } else if (code == QLatin1String("compte_supprime")) {
        TrousseauChat::effacerJeton();
        m_jeton.reset();
        informer(traduire("Chat fermé"), traduire("Votre compte du chat a été supprimé."));
    } else {
        informer(traduire("Chat fermé"), traduire("Le serveur a fermé la connexion au chat."));
    }
    fenetre.masquer();
    if (surFermeture)
        surFermeture();
}

// ---------------------------------------------------------------- window operations

void SessionChat::quitter() {
    m_actif = false;
    m_conversation.reset();
    m_direct->fermer();
    fenetre.masquer();
    if (surFermeture)
        surFermeture();
}

// Leaves one level at a time: first the private conversation, then the chat.
void SessionChat::echap() {
    if (m_conversation)
        revenirAuSalon();
    else
        quitter();
}

// Copies the account into the session. An absent pseudo keeps the known one, while the other
// members take a default: no role, 30 days, no pending request, private messages accepted.
void SessionChat::appliquerCompte(const QJsonObject& compte) {
    if (auto pseudo = texte(compte, "pseudo", TexteServeur::kPseudo))
        m_pseudo = *pseudo;
    m_role = texte(compte, "role", TexteServeur::kPseudo).value_or(QString());
    m_conservation = entier(compte.value(QLatin1String("conservationJours"))).value_or(30);
    m_demandePseudo = texte(compte, "demandePseudo", TexteServeur::kPseudo);
    m_refusePrives = compte.value(QLatin1String("refusePrives")).toBool(false);
}

// Reads a setting that is on by default. An absent key gives an empty text and so true; only a
// boolean false or the text "false", the form in which a text-based settings store returns it,
// turns it off.
bool SessionChat::reglageActif(const QString& cle) const {
    const QVariant valeur = reglages()->value(cle);
    if (valeur.typeId() == QMetaType::Bool)
        return valeur.toBool();
    const QString texteValeur = valeur.toString();
    if (texteValeur == QLatin1String("false"))
        return false;
    return true;
}

bool SessionChat::raccourci(int touche, Qt::KeyboardModifiers modificateurs) {
    // Keeps only the four real modifier keys: Qt also sets flags such as KeypadModifier, which
    // would make the equality tests below fail.
    modificateurs &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    // On macOS, Qt reports the Command key as ControlModifier, which is why the spoken texts say
    // "Commande".
    if (modificateurs == Qt::ControlModifier) {
        switch (touche) {
        case Qt::Key_L:
            changerSalon();
            return true;
        case Qt::Key_I:
            // The list of people comes back as a "qui" event, handled in traiterDirect. Without a
            // connection nothing is sent, but the key still counts as handled.
            if (m_direct->estConnecte())
                m_direct->envoyer(trame({{QStringLiteral("type"), QStringLiteral("qui")}}));
            return true;
        case Qt::Key_D:
            messagesPrives();
            return true;
        case Qt::Key_R:
            if (reglagesChat)
                reglagesChat();
            return true;
        default:
            return false;
        }
    }
    if (modificateurs == (Qt::ControlModifier | Qt::ShiftModifier) && touche == Qt::Key_M) {
        if (moderation)
            moderation();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- room

void SessionChat::envoyerMessage() {
    const QString message = fenetre.texteChamp().trimmed();
    if (message.isEmpty()) {
        annoncer(traduire("Le message est vide."));
        return;
    }
    // Counts Unicode code points, not the UTF-16 units of QString::size: an emoji outside the
    // basic plane counts as 1 here and as 2 there.
    const qsizetype scalaires = message.toUcs4().size();
    if (scalaires > kMaxCaracteres) {
        annoncer(traduire("Message trop long : %@ caractères, 1000 au plus.", {QString::number(scalaires)}));
        return;
    }
    if (!m_direct->estConnecte()) {
        annoncer(traduire("Pas de connexion au chat pour l’instant. Votre message est gardé : réessayez dans un "
                          "instant."));
        return;
    }
    if (m_invisible) {
        annoncer(traduire("Vous êtes invisible : redevenez visible pour écrire, avec Commande Majuscule M."));
        return;
    }
    if (m_conversation) {
        // A copy is kept until the server answers: its echo as a "prive" event drops it, and a
        // private-message error puts it back in the field.
        m_brouillonPrive = message;
        m_direct->envoyer(trame({{QStringLiteral("type"), QStringLiteral("prive")},
                                 {QStringLiteral("a"), *m_conversation},
                                 {QStringLiteral("texte"), message}}));
    } else {
        m_direct->envoyer(
            trame({{QStringLiteral("type"), QStringLiteral("message")}, {QStringLiteral("texte"), message}}));
    }
    fenetre.definirTexteChamp(QString());
}

void SessionChat::changerSalon() {
    // The two lists are filled together, so the index chosen among the names is also the index of
    // the code. The current room is preselected.
    QStringList codes, elements;
    int selection = 0;
    for (const Langue langue : kToutesLesLangues) {
        const QString code = codeLangue(langue);
        if (code == m_salon)
            selection = int(codes.size());
        elements << (code == m_salon ? traduire("%@, salon actuel", {nomSalon(code)}) : nomSalon(code));
        codes << code;
    }
    const auto choix = Dialogues::courant().choisir(traduire("Changer de salon"), elements, selection);
    fenetre.focaliserListe();
    if (!choix || *choix < 0 || *choix >= codes.size())
        return;
    const QString code = codes[*choix];
    if (code == m_salon)
        return;
    reglages()->setValue(QStringLiteral("chat.salon"), code);
    // Set even without a connection: reconnecter passes m_salon to connecter, so the choice takes
    // effect at the next attempt.
    m_salon = code;
    annoncer(traduire("Ouverture : %@…", {nomSalon(code)}));
    if (m_direct->estConnecte())
        m_direct->envoyer(trame({{QStringLiteral("type"), QStringLiteral("salon")}, {QStringLiteral("salon"), code}}));
}

// Shows the others in the room, the user's own pseudo left out, then offers two actions on the
// person chosen.
void SessionChat::afficherPresents(const QStringList& pseudos) {
    QStringList autres;
    for (const QString& pseudo : pseudos)
        if (!memePseudo(pseudo, m_pseudo))
            autres << pseudo;
    const QString titre = traduire("Connectés : %@", {nomSalon(m_salon)});
    if (autres.isEmpty()) {
        informer(titre, traduire("Personne d’autre n’est connecté."));
        fenetre.focaliserListe();
        return;
    }
    const auto choix = Dialogues::courant().choisir(titre, autres, 0);
    if (!choix || *choix < 0 || *choix >= autres.size()) {
        fenetre.focaliserListe();
        return;
    }
    const QString pseudo = autres[*choix];
    const auto action = Dialogues::courant().choisir(
        pseudo, {traduire("Écrire en privé à %@", {pseudo}), traduire("Bloquer %@", {pseudo})}, 0);
    // An optional without a value equals neither 0 nor 1, so a cancelled dialogue reaches the last
    // branch. ouvrirConversation places the focus itself; the other two give it back to the list
    // first.
    if (action == 0) {
        ouvrirConversation(pseudo);
    } else if (action == 1) {
        fenetre.focaliserListe();
        bloquer(pseudo, true);
    } else {
        fenetre.focaliserListe();
    }
}

QString SessionChat::textePresents() const {
    if (m_presents <= 0)
        return traduire("Personne d’autre n’est connecté");
    if (m_presents == 1)
        return traduire("1 personne connectée");
    return traduire("%@ personnes connectées", {QString::number(m_presents)});
}

// Both callers test for a count above 0 first; 0 would get the plural sentence.
QString SessionChat::texteNonLus() const {
    if (m_privesNonLus == 1)
        return traduire("1 message privé non lu.");
    return traduire("%@ messages privés non lus.", {QString::number(m_privesNonLus)});
}

// Rebuilds the whole state line from the fields, so it must be called after a change to the
// conversation, the room, the counts, the invisibility or the connection. A conversation replaces
// the room's name and count, while the unread and connection parts are added in either case.
void SessionChat::mettreAJourEtat() {
    QString etat;
    if (m_conversation) {
        etat = traduire("Conversation privée avec %@. Échap pour revenir au salon.", {*m_conversation});
    } else {
        etat = nomSalon(m_salon) + QStringLiteral(", ") + textePresents() + QLatin1Char('.');
        if (m_invisible)
            etat += QLatin1Char(' ') + traduire("Vous êtes invisible.");
    }
    if (m_privesNonLus > 0)
        etat += QLatin1Char(' ') + texteNonLus();
    if (!m_direct->estConnecte() && m_actif)
        etat += QLatin1Char(' ') + traduire("Connexion en cours…");
    m_etat = etat;
    if (fenetre.etatChange)
        fenetre.etatChange(etat);
}

void SessionChat::revenirAuSalon() {
    if (!m_conversation)
        return;
    // Cleared first, because mettreAJourEtat and the live events use it to tell which list is on
    // screen.
    m_conversation.reset();
    m_messages.remplacer(std::move(m_messagesSalon));
    // A moved-from list is valid but its content is not specified; clear makes it empty for
    // certain.
    m_messagesSalon.clear();
    afficherDerniereLigne();
    fenetre.nomListeChange(traduire("Messages"));
    mettreAJourEtat();
    QString annonce = traduire("Retour au salon : %@.", {nomSalon(m_salon)});
    if (m_nouveauxSalon == 1)
        annonce += QLatin1Char(' ') + traduire("1 nouveau message.");
    else if (m_nouveauxSalon > 1)
        annonce += QLatin1Char(' ') + traduire("%@ nouveaux messages.", {QString::number(m_nouveauxSalon)});
    // Reset only after the sentence has been built from it; ouvrirConversation starts the count
    // again when it leaves the room.
    m_nouveauxSalon = 0;
    fenetre.focaliserListe();
    annoncer(annonce);
}

// Removes the message with this identifier from the list on screen; an unknown one changes
// nothing. The selection is read before the removal, since the window may move it when the row
// goes.
void SessionChat::retirerMessage(const QString& id) {
    const QList<MessageChat>& liste = m_messages.messages();
    int ligne = -1;
    for (int i = 0; i < liste.size(); ++i)
        if (liste[i].id == id) {
            ligne = i;
            break;
        }
    if (ligne < 0)
        return;
    const int selection = fenetre.ligneSelectionnee ? fenetre.ligneSelectionnee() : -1;
    m_messages.retirer(ligne);
    // The selection moves only if its own row was removed. With 5 rows, removing selected row 2
    // selects the next message, now row 2; removing selected row 4 gives min(4, 3) = 3, the new
    // last one.
    if (ligne == selection && !m_messages.isEmpty() && fenetre.selectionnerLigne)
        fenetre.selectionnerLigne(qMin(ligne, m_messages.size() - 1));
}

// ---------------------------------------------------------------- private conversations

QString SessionChat::encoderPseudo(const QString& pseudo) {
    // Letters, digits and combining marks stay as they are, accented ones included; every other
    // code point becomes its UTF-8 octets in percent form. "Jo-Li 2" gives "Jo%2DLi%202", so a "&"
    // or "#" cannot end the query value.
    QString sortie;
    for (const char32_t point : pseudo.toUcs4()) {
        if (QChar::isLetterOrNumber(point) || QChar::isMark(point)) {
            sortie += QString::fromUcs4(&point, 1);
            continue;
        }
        // The cast to uchar matters where char is signed: octet 0xE2 would otherwise widen to
        // FFFFFFE2. The width of 2 with a zero keeps octet 0x0A as "%0A".
        for (const char octet : QString::fromUcs4(&point, 1).toUtf8())
            sortie += QStringLiteral("%%1").arg(uint(uchar(octet)), 2, 16, QLatin1Char('0')).toUpper();
    }
    return sortie;
}

// Fetches the conversations and replaces m_privesNonLus with the sum of their unread counts. A
// null `nonLus` means the user asked for the list, so a failure opens a dialogue; with a pointer
// the failure is silent. Either way a failure leaves the count unchanged.
std::optional<QJsonArray> SessionChat::listeConversations(qint64* nonLus) {
    const ReponseChat reponse = m_serveur.requete(QStringLiteral("GET"), QStringLiteral("/api/prives"), {}, m_jeton);
    if (!ServeurChat::succes(reponse)) {
        if (!nonLus)
            erreurPrive(reponse);
        return std::nullopt;
    }
    QJsonArray conversations;
    qint64 somme = 0;
    for (const QJsonValue& valeur : reponse.json.value(QLatin1String("conversations")).toArray())
        if (valeur.isObject()) {
            conversations.append(valeur);
            // A negative or unreadable count adds 0: 2, -1 and 3 give 5.
            somme += qMax<qint64>(0, entier(valeur[QLatin1String("nonLus")]).value_or(0));
        }
    m_privesNonLus = somme;
    if (nonLus)
        *nonLus = somme;
    return conversations;
}

void SessionChat::erreurPrive(const ReponseChat& reponse) {
    informer(traduire("Messages privés"), ServeurChat::texteErreur(reponse));
    fenetre.focaliserListe();
}

void SessionChat::messagesPrives() {
    const auto conversations = listeConversations(nullptr);
    if (!conversations)
        return;
    mettreAJourEtat();
    QStringList elements{traduire("Écrire à quelqu’un de connecté…")};
    // Every entry adds one element, even without a readable name, because the choice is turned
    // back into an index by position.
    for (const QJsonValue& valeur : *conversations) {
        const QJsonObject conversation = valeur.toObject();
        QString element =
            texte(conversation, "avec", TexteServeur::kPseudo).value_or(QString()) + QStringLiteral(", ") +
            (conversation.value(QLatin1String("enLigne")).toBool() ? traduire("dans le chat") : traduire("absent"));
        const qint64 nonLus = entier(conversation.value(QLatin1String("nonLus"))).value_or(0);
        if (nonLus == 1)
            element += QStringLiteral(", ") + traduire("1 non lu");
        else if (nonLus > 1)
            element += QStringLiteral(", ") + traduire("%@ non lus", {QString::number(nonLus)});
        if (const auto dernier = texte(conversation, "dernier"))
            element += QStringLiteral(". ") + traduire("Dernier message : %@", {*dernier});
        elements << element;
    }
    if (m_conversation)
        elements << traduire("Revenir au salon");
    const QString titre =
        conversations->isEmpty() ? traduire("Messages privés : aucune conversation") : traduire("Messages privés");
    const auto choix = Dialogues::courant().choisir(titre, elements, 0);
    if (!choix || *choix < 0 || *choix >= elements.size()) {
        fenetre.focaliserListe();
        return;
    }
    if (*choix == 0) {
        const auto saisie = demanderTexte(traduire("Écrire en privé"),
                                          traduire("Pseudo de la personne. Elle doit être dans le chat en ce moment. "
                                                   "Astuce : Commande I donne la liste des connectés du salon."));
        const QString pseudo = saisie ? CompteCorvelune::rogner(*saisie) : QString();
        if (pseudo.isEmpty())
            fenetre.focaliserListe();
        else
            ouvrirConversation(pseudo);
        return;
    }
    // Element 0 is the free entry, so conversation n sits at n + 1. With 3 conversations, choices
    // 1 to 3 read indexes 0 to 2, and choice 4 exists only when a conversation is open: the return
    // to the room.
    if (*choix <= conversations->size()) {
        ouvrirConversation(
            texte((*conversations)[*choix - 1].toObject(), "avec", TexteServeur::kPseudo).value_or(QString()));
        return;
    }
    revenirAuSalon();
}

void SessionChat::ouvrirConversation(const QString& pseudo) {
    // Nothing changes on screen until the request has succeeded, so a failure leaves the user in
    // the room or conversation they were in.
    const ReponseChat reponse = m_serveur.requete(
        QStringLiteral("GET"), QStringLiteral("/api/prives/conversation?avec=") + encoderPseudo(pseudo), {}, m_jeton);
    if (!ServeurChat::succes(reponse)) {
        erreurPrive(reponse);
        return;
    }
    // The name returned by the server is preferred to the one typed, whose case may differ; it is
    // then shown, spoken and used as the recipient.
    const QString partenaire = texte(reponse.json, "avec", TexteServeur::kPseudo).value_or(pseudo);
    const bool enLigne = reponse.json.value(QLatin1String("enLigne")).toBool(false);
    // The room is put aside only when it is the list on screen. Going from one conversation
    // straight to another, m_messages holds private messages, and copying them would lose the
    // room's.
    if (!m_conversation) {
        m_messagesSalon = m_messages.messages();
        m_nouveauxSalon = 0;
    }
    m_conversation = partenaire;
    QList<MessageChat> liste;
    for (const QJsonValue& valeur : reponse.json.value(QLatin1String("messages")).toArray())
        if (valeur.isObject())
            if (auto message = MessageChat::depuisPrive(valeur.toObject()))
                liste.append(std::move(*message));
    // Copied rather than moved, since the list is read again below for the last message and the
    // choice of focus.
    m_messages.remplacer(liste);
    afficherDerniereLigne();
    fenetre.nomListeChange(traduire("Conversation privée avec %@", {partenaire}));
    qint64 nonLus = 0;
    // The request above made the server count these messages as seen, so the unread total is
    // fetched again before the state line is rebuilt. Passing a pointer keeps a failure silent.
    listeConversations(&nonLus);
    mettreAJourEtat();
    QStringList parties{traduire("Conversation privée avec %@.", {partenaire})};
    parties << (enLigne ? traduire("%@ est dans le chat.", {partenaire})
                        : traduire("%@ n’est pas dans le chat : vous pourrez lui écrire à son retour.", {partenaire}));
    parties << (liste.isEmpty() ? traduire("Aucun message pour l’instant. Tabulation pour écrire.")
                                : traduire("Dernier message : %@", {liste.last().texteLigne()}));
    parties << traduire("Échap pour revenir au salon.");
    // With nothing to read and a partner present, the focus goes to the input field; otherwise it
    // goes to the messages.
    if (enLigne && liste.isEmpty())
        fenetre.focaliserChamp();
    else
        fenetre.focaliserListe();
    annoncer(parties.join(QLatin1Char(' ')));
}

void SessionChat::supprimerConversation(const QString& pseudo) {
    if (!confirmer(traduire("Supprimer toute la conversation avec %@ ?", {pseudo}),
                   traduire("Tous vos messages privés avec %@ seront effacés, pour vous deux.", {pseudo}),
                   traduire("Supprimer")))
        return;
    const ReponseChat reponse = m_serveur.requete(QStringLiteral("POST"), QStringLiteral("/api/prives/supprimer"),
                                                  trame({{QStringLiteral("avec"), pseudo}}), m_jeton);
    // A refused deletion stops here: the screen is left as it is and no success is announced.
    if (!ServeurChat::succes(reponse)) {
        informer(traduire("Messages privés"), ServeurChat::texteErreur(reponse));
        return;
    }
    if (m_conversation)
        revenirAuSalon();
    annoncer(traduire("Conversation supprimée."));
}

// Serves for blocking and unblocking; only blocking asks for confirmation, since the test on
// `bloquer` comes first and skips the dialogue otherwise.
void SessionChat::bloquer(const QString& pseudo, bool bloquer) {
    if (bloquer && !confirmer(traduire("Bloquer %@ ?", {pseudo}),
                              traduire("Cette personne ne pourra plus vous écrire en privé, et n’en sera pas prévenue. "
                                       "Vous pourrez la débloquer dans vos réglages du chat."),
                              traduire("Bloquer")))
        return;
    const ReponseChat reponse =
        m_serveur.requete(QStringLiteral("POST"), QStringLiteral("/api/prives/bloquer"),
                          trame({{QStringLiteral("pseudo"), pseudo}, {QStringLiteral("bloquer"), bloquer}}), m_jeton);
    if (!ServeurChat::succes(reponse)) {
        informer(traduire("Messages privés"), ServeurChat::texteErreur(reponse));
        return;
    }
    // Only the blocked person's own conversation is closed; one open with someone else stays on
    // screen. The return to the room comes first, so that the confirmation is announced after it.
    if (bloquer && m_conversation && memePseudo(*m_conversation, pseudo))
        revenirAuSalon();
    annoncer(bloquer ? traduire("Blocage enregistré pour %@.", {pseudo}) : traduire("Blocage levé pour %@.", {pseudo}));
}
