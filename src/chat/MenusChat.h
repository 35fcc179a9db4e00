#pragma once

#include "chat/MessageChat.h"
#include "chat/ServeurChat.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

class SessionChat;

// The chat's menus over the dialog service: the actions on a message (Return on a row) with the
// report, and the moderators' sanction. They fill the session's hooks when created and use the
// session's state, server client and window closures; no widget of their own.
class MenusChat {
public:
    // What the room's message menu offers, in its order.
    enum class ActionMessage { lire, repondre, prive, copier, signaler, supprimer, sanctionner };
    // What a private conversation's message menu offers.
    enum class ActionPrivee { lire, copier, signaler, supprimerPourDeux, supprimerConversation, bloquer };

    // The rows of the chat settings, in their order.
    enum class Reglage {
        conservation,
        lecture,
        son,
        passages,
        prives,
        bloques,
        pseudo,
        motDePasse,
        regles,
        deconnexion,
        suppression
    };

    // The moderator console's sections, in their order.
    enum class ActionModeration { signalements, comptes, bannissements, pseudos, visibilite };

    explicit MenusChat(SessionChat& session);

    // The moderator console: reports, accounts, connection bans, pseudo requests, visibility.
    void moderation();
    // The actions on one report of the console.
    void traiterSignalement(const QJsonObject& signalement);
    // The account search and its reinstatement or sanction.
    void rechercherCompte();
    // Row texts of the console's lists (server texts cleaned; mistyped members count as empty).
    static QString libelleSignalement(const QJsonObject& signalement);
    static QString libelleBannissement(const QJsonObject& bannissement);
    static QString libelleCompte(const QJsonObject& compte);

    // The chat settings: a list of the current values, back on its last row after each action,
    // until cancelled, a log-out or the account's deletion.
    void reglagesChat();
    // A new password typed twice (10 characters at least, one capital); nothing when cancelled.
    static std::optional<QString> choisirMotDePasse();
    // The rules page in the browser (https only; nothing when the setting forms no address).
    static void lireRegles(const QString& adresse);
    // The rules page the settings open (the build setting; tests give their own).
    QString adresseRegles = ServeurChat::adresseReglesParDefaut();

    // The menu of the selected message.
    void actionsMessage();
    // The report of a message: a reason (may be empty), then the request.
    void signaler(const MessageChat& message);
    // The sanction of an account: duration, connection ban, deletion of its messages, motive.
    void sanctionner(const QString& compteId, const QString& pseudo);

    // The durations offered, with the hours sent (0: without end).
    struct Duree {
        const char* libelle;
        int heures;
    };
    static const QList<Duree>& durees();

private:
    // A POST with the session's token; a failure is told under `titreErreur`.
    bool poster(const QString& chemin, const QJsonObject& corps, const QString& titreErreur);
    // A GET with the session's token: the reply's body, or nothing once the failure is told.
    std::optional<QJsonObject> lire(const QString& chemin, const QString& titreErreur);
    void boucleSignalements();
    void boucleBannissements();
    void bouclePseudos();
    void lireEnEntier(const QString& titre, const MessageChat& message);
    void copier(const MessageChat& message);
    void repondre(const MessageChat& message);
    void supprimerModeration(const MessageChat& message);
    void sanctionnerAuteur(const MessageChat& message);
    void supprimerPourDeux(const MessageChat& message);
    QString texteReglage(Reglage reglage) const;
    // False when the settings list ends (log-out, account deleted).
    bool agirReglage(Reglage reglage);
    void changerConservation();
    void changerPrives();
    // The account setting sent; false (told) unless the server gives the account back.
    bool envoyerReglage(const QJsonObject& corps);
    void personnesBloquees();
    void demanderPseudo();
    void changerMotDePasse();
    void basculer(const QString& cle, bool actuel, const char* oui, const char* non);
    bool deconnecter();
    bool supprimerCompte();

    SessionChat& m_session;
};
