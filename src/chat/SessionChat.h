#pragma once

#include "chat/DirectChat.h"
#include "chat/MenusChat.h"
#include "chat/MessageChat.h"
#include "chat/ModeleMessages.h"
#include "chat/ServeurChat.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QSettings;

// The chat's state and every operation that needs no widget: opening and reconnection, the live
// events, the room, private conversations, quitting and the server's end of the session. It talks
// to the user through the dialog service and `annoncer`, and to its window through the closures
// below, which the window sets (tests set their own). Everything runs on the main thread.
class SessionChat : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SessionChat)

public:
    static constexpr int kMaxSalon = 500;
    static constexpr int kMaxCaracteres = 1000;

    explicit SessionChat(const QString& adresse = ServeurChat::adresseParDefaut(), QObject* parent = nullptr);
    ~SessionChat() override;

    // What the window does for the session.
    struct Fenetre {
        std::function<void()> montrer;        // shows, raises and activates the window
        std::function<void()> masquer;        // orders it out (never closes it)
        std::function<bool()> estActive;      // the chat window is the key window
        std::function<void()> focaliserListe; // the list gets the keyboard
        std::function<void()> focaliserChamp; // the input field gets the keyboard
        std::function<int()> ligneSelectionnee;
        std::function<void(int)> selectionnerLigne; // selects and scrolls into view
        std::function<QString()> texteChamp;
        std::function<void(const QString&)> definirTexteChamp;
        std::function<void(const QString&)> etatChange;     // the status line
        std::function<void(const QString&)> nomListeChange; // the list's accessible name
        std::function<void()> restaurerHote;                // after the account pages
    } fenetre;

    std::function<void()> surFermeture;

    // Opening and loss.
    void ouvrir();
    bool choisirPseudo();
    void surCoupureDirect(int statut);
    void reconnecter();
    void relireConversation(const QString& avec);
    // The live events.
    void traiterDirect(const QJsonObject& objet);
    void finDirect(const QString& code, const QJsonObject& objet);
    // The window's operations.
    void quitter();
    void appliquerCompte(const QJsonObject& compte);
    bool reglageActif(const QString& cle) const;
    // Ctrl+L, Ctrl+I, Ctrl+D, Ctrl+R, Ctrl+Shift+M; false for anything else.
    bool raccourci(int touche, Qt::KeyboardModifiers modificateurs);
    // The room.
    void envoyerMessage();
    void changerSalon();
    void afficherPresents(const QStringList& pseudos);
    QString textePresents() const;
    QString texteNonLus() const;
    void mettreAJourEtat();
    void revenirAuSalon();
    void retirerMessage(const QString& id);
    // Private conversations.
    void messagesPrives();
    void ouvrirConversation(const QString& pseudo);
    void supprimerConversation(const QString& pseudo);
    void bloquer(const QString& pseudo, bool bloquer);
    // Filled by the chat menus (settings, moderation, message actions).
    std::function<void()> reglagesChat;
    std::function<void()> moderation;
    std::function<void()> actionsMessage;
    MenusChat& menus() { return *m_menus; }
    // Escape in the list or the field: back to the room, or quit from the room.
    void echap();

    // "avec=" of a conversation's address: every character but letters, marks and digits escaped.
    static QString encoderPseudo(const QString& pseudo);

    // State, read by the window and the tests.
    ModeleMessages& messages() { return m_messages; }
    const QList<MessageChat>& messagesSalon() const { return m_messagesSalon; }
    DirectChat& direct() { return *m_direct; }
    const ServeurChat& serveur() const { return m_serveur; }
    const std::optional<QString>& jeton() const { return m_jeton; }
    const QString& pseudo() const { return m_pseudo; }
    const QString& role() const { return m_role; }
    qint64 conservation() const { return m_conservation; }
    const std::optional<QString>& demandePseudo() const { return m_demandePseudo; }
    const QString& salon() const { return m_salon; }
    bool invisible() const { return m_invisible; }
    qint64 presents() const { return m_presents; }
    qint64 essaisReconnexion() const { return m_essaisReconnexion; }
    bool actif() const { return m_actif; }
    const std::optional<QString>& conversation() const { return m_conversation; }
    qint64 nouveauxSalon() const { return m_nouveauxSalon; }
    qint64 privesNonLus() const { return m_privesNonLus; }
    bool refusePrives() const { return m_refusePrives; }
    const std::optional<QString>& brouillonPrive() const { return m_brouillonPrive; }
    const QString& etat() const { return m_etat; }

    // Reconnection delays, shortened by tests.
    void definirDelaisReconnexion(QList<int> delaisMs) { m_delaisMs = std::move(delaisMs); }

private:
    // The settings change the account's state and end the session (log-out, deletion).
    friend class MenusChat;
    std::unique_ptr<QSettings> reglages() const;
    void chargerHistorique(const QJsonArray& historique);
    void ajouterSalon(const MessageChat& message, bool aLEcran);
    void jouer(const QString& son) const;
    void erreurPrive(const ReponseChat& reponse);
    std::optional<QJsonArray> listeConversations(qint64* nonLus);
    void afficherDerniereLigne();

    ServeurChat m_serveur;
    std::unique_ptr<DirectChat> m_direct;
    ModeleMessages m_messages;
    QList<MessageChat> m_messagesSalon;
    std::optional<QString> m_jeton;
    QString m_pseudo;
    QString m_role;
    qint64 m_conservation = 30;
    std::optional<QString> m_demandePseudo;
    QString m_salon = QStringLiteral("fr");
    bool m_invisible = false;
    qint64 m_presents = 0;
    qint64 m_essaisReconnexion = 0;
    bool m_actif = false;
    std::optional<QString> m_conversation;
    qint64 m_nouveauxSalon = 0;
    qint64 m_privesNonLus = 0;
    bool m_refusePrives = false;
    std::optional<QString> m_brouillonPrive;
    QString m_etat;
    QList<int> m_delaisMs = {2000, 5000, 10000, 20000, 30000};
    // Last: its hooks reach the state above.
    std::unique_ptr<MenusChat> m_menus;
};
