// The moderator console and the account search of the chat menus.
#include "app/Alertes.h"
#include "app/Traduction.h"
#include "chat/DatesChat.h"
#include "chat/MenusChat.h"
#include "chat/SessionChat.h"
#include "chat/TexteServeur.h"
#include "platform/Dialogues.h"

#include <QJsonArray>
#include <QUrl>

#include <algorithm>

namespace {

// A member of a server object as text, cleaned; "" when missing or not a text.
QString chaine(const QJsonObject& objet, const char* cle, qsizetype longueur = TexteServeur::kAutre) {
    // What is read here is cut for display, so it must not be sent back as a key; `identifiant` is
    // there for that.
    const QJsonValue valeur = objet.value(QLatin1String(cle));
    return valeur.isString() ? TexteServeur::nettoyer(valeur.toString(), longueur) : QString();
}
// An identifier, sent back as received ("" when missing).
QString identifiant(const QJsonObject& objet, const char* cle) {
    return objet.value(QLatin1String(cle)).toString();
}
// toBool converts nothing: a missing member, the number 1 and the text "true" all read as false.
bool vrai(const QJsonObject& objet, const char* cle) {
    return objet.value(QLatin1String(cle)).toBool(false);
}
// A count that is missing or not a number shows as 0 in the console's rows.
qint64 compte(const QJsonObject& objet, const char* cle) {
    const QJsonValue valeur = objet.value(QLatin1String(cle));
    return valeur.isDouble() ? qint64(valeur.toDouble()) : 0;
}
// The objects of a list member, in the server's order.
QList<QJsonObject> objets(const QJsonObject& reponse, const char* cle) {
    // Mistyped entries are skipped before any row is made, so row n of a dialog is element n of
    // this list. The loops below rely on that when they index it with the choice.
    QList<QJsonObject> liste;
    for (const QJsonValue& valeur : reponse.value(QLatin1String(cle)).toArray())
        if (valeur.isObject())
            liste << valeur.toObject();
    return liste;
}
// A cancel and an index outside the list both come back as nothing, so callers may index with the
// result directly. Choosing the first row gives an optional holding 0, which still tests true.
std::optional<int> choisirDans(const QString& titre, const QStringList& lignes, int selection) {
    const auto choix = Dialogues::courant().choisir(titre, lignes, selection);
    if (!choix || *choix < 0 || *choix >= lignes.size())
        return std::nullopt;
    return choix;
}
} // namespace

// Nothing comes back only after the user has been told why, so callers just leave. A returned
// object has "ok" true, but its other members are still unchecked.
std::optional<QJsonObject> MenusChat::lire(const QString& chemin, const QString& titreErreur) {
    const ReponseChat reponse =
        m_session.serveur().requete(QStringLiteral("GET"), chemin, std::nullopt, m_session.jeton());
    if (ServeurChat::succes(reponse))
        return reponse.json;
    informer(titreErreur, ServeurChat::texteErreur(reponse));
    return std::nullopt;
}

// Optional parts are added to the author and the message. Author Ana, text "bonjour", reason
// "insulte" and a handled report give "Ana : bonjour. Motif : insulte. Traité : message supprimé".
QString MenusChat::libelleSignalement(const QJsonObject& signalement) {
    const QString auteur = chaine(signalement, "auteurPseudo", TexteServeur::kPseudo);
    const QString texte = chaine(signalement, "texteMessage", TexteServeur::kMessage);
    QString ligne = chaine(signalement, "salon") == QLatin1String("prive")
                        ? traduire("Message privé de %@ : %@", {auteur, texte})
                        : traduire("%@ : %@", {auteur, texte});
    if (const QString motif = chaine(signalement, "motif"); !motif.isEmpty())
        ligne += QStringLiteral(". ") + traduire("Motif : %@", {motif});
    if (vrai(signalement, "traite"))
        ligne += QStringLiteral(". ") +
                 traduire("Traité : %@", {ServeurChat::texteDecision(chaine(signalement, "decision"))});
    return ligne;
}

QString MenusChat::libelleBannissement(const QJsonObject& bannissement) {
    const QString pseudo = chaine(bannissement, "pseudo", TexteServeur::kPseudo);
    // A ban may have no account to name; the row then says so instead of starting with a comma.
    QString ligne = pseudo.isEmpty() ? traduire("connexion sans compte") : pseudo;
    // The end date is looked at before the "actif" flag. A readable "fin" gives "jusqu'au" while
    // the ban is active and "terminé" afterwards; without one the row says "définitif" whatever
    // the flag. So Ana without "fin" reads "Ana, définitif".
    ligne += QStringLiteral(", ");
    if (const auto fin = ServeurChat::dateServeur(bannissement.value(QLatin1String("fin"))))
        ligne += vrai(bannissement, "actif") ? traduire("jusqu’au %@", {texteDateLongue(*fin)}) : traduire("terminé");
    else
        ligne += traduire("définitif");
    if (const QString motif = chaine(bannissement, "motif"); !motif.isEmpty())
        ligne += QStringLiteral(". ") + traduire("Motif : %@", {motif});
    return ligne;
}

QString MenusChat::libelleCompte(const QJsonObject& compteObjet) {
    // Each state is added only when its member says so: an ordinary account that is offline is
    // just its pseudo, and a connected moderator reads "Ana, modérateur, en ligne".
    QString ligne = chaine(compteObjet, "pseudo", TexteServeur::kPseudo);
    if (chaine(compteObjet, "role") == QLatin1String("modo"))
        ligne += QStringLiteral(", ") + traduire("modérateur");
    if (vrai(compteObjet, "enLigne"))
        ligne += QStringLiteral(", ") + traduire("en ligne");
    if (vrai(compteObjet, "exclu")) {
        const auto jusqua = ServeurChat::dateServeur(compteObjet.value(QLatin1String("excluJusqua")));
        ligne += QStringLiteral(", ") + (jusqua ? traduire("exclu jusqu’au %@", {texteDateLongue(*jusqua)})
                                                : traduire("exclu définitivement"));
    }
    return ligne;
}

void MenusChat::moderation() {
    // Anyone else is stopped before a request is sent. This exit skips the focus call at the end,
    // as no menu has opened yet.
    if (m_session.role() != QLatin1String("modo")) {
        annoncer(traduire("La modération est réservée aux modérateurs du chat."));
        return;
    }
    // Kept outside the loop, so that coming back from a section lands on the entry it was opened
    // from.
    int selection = 0;
    for (;;) {
        // Read again on each pass, because the section just left may have changed the counts. A
        // failure breaks instead of returning, so the focus still goes back to the list.
        const auto resume = lire(QStringLiteral("/api/moderation/resume"), traduire("Modération"));
        if (!resume)
            break;
        // These rows must keep the order of ActionModeration, since the chosen index is cast
        // straight to it: row 2 becomes `bannissements`.
        const QStringList lignes{
            traduire("Signalements : %@ en attente", {QString::number(compte(*resume, "signalementsEnAttente"))}),
            traduire("Comptes du chat"), traduire("Bannissements de connexion"),
            traduire("Demandes de pseudo : %@ en attente", {QString::number(compte(*resume, "pseudosEnAttente"))}),
            m_session.invisible() ? traduire("Redevenir visible dans ce salon")
                                  : traduire("Devenir invisible dans ce salon")};
        const auto choix = choisirDans(traduire("Modération du chat"), lignes, selection);
        if (!choix)
            break;
        selection = *choix;
        const auto action = ActionModeration(*choix);
        // Handled before the switch, because a break inside the switch would leave only the switch
        // and open the menu again. Without a connection nothing is sent, and the menu closes all
        // the same.
        if (action == ActionModeration::visibilite) {
            // The new state comes back as the server's "visibilite" event.
            if (m_session.direct().estConnecte())
                m_session.direct().envoyer(QJsonObject{{"type", "visibilite"}, {"invisible", !m_session.invisible()}});
            break;
        }
        switch (action) {
        case ActionModeration::signalements:
            boucleSignalements();
            break;
        case ActionModeration::comptes:
            rechercherCompte();
            break;
        case ActionModeration::bannissements:
            boucleBannissements();
            break;
        case ActionModeration::pseudos:
            bouclePseudos();
            break;
        // Not reached, as the test above leaves the loop first; it keeps the switch covering the
        // whole enum.
        case ActionModeration::visibilite:
            break;
        }
    }
    m_session.fenetre.focaliserListe();
}

// Lists the reports, hands the chosen one to traiterSignalement, then asks the server again so
// that the rows show what the action changed. It ends on a cancel, a failed read or an empty list.
void MenusChat::boucleSignalements() {
    const QString titre = traduire("Signalements");
    int index = 0;
    for (;;) {
        const auto reponse = lire(QStringLiteral("/api/moderation/signalements"), titre);
        if (!reponse)
            return;
        const QList<QJsonObject> signalements = objets(*reponse, "signalements");
        if (signalements.isEmpty()) {
            informer(titre, traduire("Aucun signalement."));
            return;
        }
        QStringList lignes;
        for (const QJsonObject& signalement : signalements)
            lignes << libelleSignalement(signalement);
        // The remembered row is held inside the new list: if row 2 of three was handled and two
        // remain, min(2, 1) selects row 1. The list is not empty here, so the bound is never
        // negative.
        const auto choix = choisirDans(titre, lignes, std::min(index, int(lignes.size()) - 1));
        if (!choix)
            return;
        index = *choix;
        traiterSignalement(signalements[*choix]);
    }
}

// Offers the actions that the report's flags allow and runs the chosen one. It works on the object
// as it was read and updates nothing in it, so a caller that shows a list must fetch it again.
void MenusChat::traiterSignalement(const QJsonObject& signalement) {
    enum class Action { lire, supprimer, sanctionner, classer };
    const QString auteur = chaine(signalement, "auteurPseudo", TexteServeur::kPseudo);
    // `lignes` and `actions` grow in step because optional rows shift the positions. When the
    // message no longer exists, row 1 can be the sanction instead of the deletion, and actions[1]
    // still gives the right case. A new row needs its action at the same place.
    QStringList lignes{traduire("Lire le signalement en entier")};
    QList<Action> actions{Action::lire};
    if (vrai(signalement, "messageExiste")) {
        lignes << traduire("Supprimer le message");
        actions << Action::supprimer;
    }
    if (!vrai(signalement, "auteurExclu")) {
        lignes << traduire("Sanctionner %@", {auteur});
        actions << Action::sanctionner;
    }
    if (!vrai(signalement, "traite")) {
        lignes << traduire("Classer sans suite");
        actions << Action::classer;
    }
    const auto choix = choisirDans(traduire("Signalement de %@", {auteur}), lignes, 0);
    if (!choix)
        return;
    const QString texte = chaine(signalement, "texteMessage", TexteServeur::kMessage);
    switch (actions[*choix]) {
    case Action::lire: {
        QStringList parties{traduire("Message de %@ : %@", {auteur, texte})};
        if (const auto date = ServeurChat::dateServeur(signalement.value(QLatin1String("dateMessage"))))
            parties << traduire("Écrit le %@.", {texteDateLongue(*date)});
        // The raw value is tested because `chaine` would turn a missing reporter into an empty
        // name; here it shows as "?".
        const QJsonValue signaleur = signalement.value(QLatin1String("signaleur"));
        parties << traduire(
            "Signalé par %@.",
            {signaleur.isString() ? chaine(signalement, "signaleur", TexteServeur::kPseudo) : QStringLiteral("?")});
        if (const QString motif = chaine(signalement, "motif"); !motif.isEmpty())
            parties << traduire("Motif : %@", {motif});
        // A text to read line by line, as a message read in full.
        Dialogues::courant().lireTexte(traduire("Signalement"), parties.join(QLatin1Char('\n')), traduire("OK"));
        break;
    }
    // The steps are chained: declining the confirmation sends nothing, and a failed request,
    // already told by `poster`, is not followed by a success message. The identifier sent is the
    // message's, not the report's.
    case Action::supprimer:
        if (confirmer(traduire("Supprimer ce message ?"), texte, traduire("Supprimer")) &&
            poster(QStringLiteral("/api/moderation/messages/supprimer"),
                   QJsonObject{{"id", identifiant(signalement, "messageId")}}, traduire("Modération")))
            annoncer(traduire("Message supprimé."));
        break;
    case Action::sanctionner:
        sanctionner(identifiant(signalement, "auteurId"), auteur);
        break;
    // Closing goes by the report's own "id" and asks for no confirmation.
    case Action::classer:
        if (poster(QStringLiteral("/api/moderation/signalements/classer"),
                   QJsonObject{{"id", identifiant(signalement, "id")}}, traduire("Modération")))
            annoncer(traduire("Signalement classé sans suite."));
        break;
    }
}

// Follows the same cycle as the report loop: read, choose, act, read again. The row index is kept
// and held inside the list in the same way.
void MenusChat::boucleBannissements() {
    const QString titre = traduire("Bannissements de connexion");
    int index = 0;
    for (;;) {
        const auto reponse = lire(QStringLiteral("/api/moderation/bannissements"), titre);
        if (!reponse)
            return;
        const QList<QJsonObject> bannissements = objets(*reponse, "bannissements");
        if (bannissements.isEmpty()) {
            informer(titre, traduire("Aucun bannissement."));
            return;
        }
        QStringList lignes;
        for (const QJsonObject& bannissement : bannissements)
            lignes << libelleBannissement(bannissement);
        const auto choix = choisirDans(titre, lignes, std::min(index, int(lignes.size()) - 1));
        if (!choix)
            return;
        index = *choix;
        // The reference holds to the end of this pass, since the list is const and is rebuilt only
        // on the next one.
        const QJsonObject& bannissement = bannissements[*choix];
        // An ended ban can be listed but has nothing left to lift. `continue` reads the list again
        // instead of closing it.
        if (!vrai(bannissement, "actif")) {
            annoncer(traduire("Ce bannissement est déjà terminé."));
            continue;
        }
        // The row's own text is shown in the confirmation, so the moderator sees again whom the
        // ban concerns and until when.
        if (!confirmer(traduire("Lever ce bannissement ?"), lignes[*choix], traduire("Lever le bannissement")))
            continue;
        if (poster(QStringLiteral("/api/moderation/bannissements/lever"),
                   QJsonObject{{"id", identifiant(bannissement, "id")}}, traduire("Modération")))
            annoncer(traduire("Bannissement levé."));
    }
}

// Takes one decision at a time, then starts over with a fresh list. Unlike the other loops it
// remembers no row: each pass selects the first request.
void MenusChat::bouclePseudos() {
    const QString titre = traduire("Demandes de pseudo");
    for (;;) {
        const auto reponse = lire(QStringLiteral("/api/moderation/pseudos"), titre);
        if (!reponse)
            return;
        const QList<QJsonObject> demandes = objets(*reponse, "demandes");
        if (demandes.isEmpty()) {
            informer(titre, traduire("Aucune demande en attente."));
            return;
        }
        QStringList lignes;
        for (const QJsonObject& demande : demandes)
            lignes << traduire("%@ veut s’appeler %@", {chaine(demande, "ancien", TexteServeur::kPseudo),
                                                        chaine(demande, "nouveau", TexteServeur::kPseudo)});
        const auto choix = choisirDans(titre, lignes, 0);
        if (!choix)
            return;
        const auto decision = choisirDans(lignes[*choix], {traduire("Accepter"), traduire("Refuser")}, 0);
        // Cancelling is not a refusal: nothing is sent, and the list comes back.
        if (!decision)
            continue;
        // Row 0 is "Accepter", so swapping the two rows above would invert what is sent.
        const bool accepter = *decision == 0;
        if (poster(QStringLiteral("/api/moderation/pseudos/decider"),
                   QJsonObject{{"id", identifiant(demandes[*choix], "id")}, {"accepter", accepter}}, titre))
            annoncer(accepter ? traduire("Pseudo accepté.") : traduire("Demande refusée."));
    }
}

// The search is asked for once; the loop then repeats the same request, so a sanction or a
// reinstatement shows at the next pass. Cancelling the prompt leaves, while an empty entry still
// sends a request. Percent-encoding gives plain ASCII ("é" becomes "%C3%A9"), so the Latin-1
// conversion loses nothing.
void MenusChat::rechercherCompte() {
    const QString titre = traduire("Comptes du chat");
    const auto recherche =
        demanderTexte(traduire("Rechercher un compte"),
                      traduire("Tapez une partie du pseudo, ou Entrée seule pour tous les comptes."));
    if (!recherche)
        return;
    // Encoded whole: a typed "&" or "=" stays part of the one search value.
    const QString chemin =
        QStringLiteral("/api/moderation/comptes?recherche=") + QString::fromLatin1(QUrl::toPercentEncoding(*recherche));
    int index = 0;
    for (;;) {
        const auto reponse = lire(chemin, titre);
        if (!reponse)
            return;
        const QList<QJsonObject> comptes = objets(*reponse, "comptes");
        if (comptes.isEmpty()) {
            informer(titre, traduire("Aucun compte trouvé."));
            return;
        }
        QStringList lignes;
        for (const QJsonObject& compteObjet : comptes)
            lignes << libelleCompte(compteObjet);
        const auto choix = choisirDans(titre, lignes, std::min(index, int(lignes.size()) - 1));
        if (!choix)
            return;
        index = *choix;
        const QJsonObject& compteObjet = comptes[*choix];
        const QString id = identifiant(compteObjet, "id");
        const QString pseudo = chaine(compteObjet, "pseudo", TexteServeur::kPseudo);
        // An account offers one action according to its state: reinstatement when excluded,
        // sanction otherwise. Reinstating takes the choice, a confirmation and a successful
        // request, in that order, before it is announced.
        if (vrai(compteObjet, "exclu")) {
            if (choisirDans(pseudo, {traduire("Réintégrer %@", {pseudo})}, 0) &&
                confirmer(traduire("Réintégrer %@ ?", {pseudo}),
                          traduire("Son compte et ses bannissements de connexion seront levés."),
                          traduire("Réintégrer")) &&
                poster(QStringLiteral("/api/moderation/comptes/reintegrer"), QJsonObject{{"id", id}},
                       traduire("Modération")))
                annoncer(traduire("%@ est réintégré.", {pseudo}));
        } else if (choisirDans(pseudo, {traduire("Sanctionner %@", {pseudo})}, 0)) {
            sanctionner(id, pseudo);
        }
    }
}
