#pragma once

#include "app/contrats/ContratChat.h"
#include "chat/SessionChat.h"

#include <QObject>

#include <memory>

class ChampChat;
class FenetreChat;
class QLabel;
class TableChat;

// The chat tool: its window (help line, status line, message list, input field) over the
// session, which holds the state and does the work. The shell creates it on first use and
// calls `afficher`, which opens the chat (account pages first when there is no session).
class Chat : public QObject, public ContratChat {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Chat)

public:
    explicit Chat(const QString& adresse = ServeurChat::adresseParDefaut());
    ~Chat() override;

    void afficher() override;
    QWidget* fenetre() const override;

    SessionChat& session() { return m_session; }
    TableChat* table() const { return m_table; }
    ChampChat* champ() const { return m_champ; }
    QLabel* etat() const { return m_etat; }
    QLabel* consigne() const { return m_consigne; }

private:
    void construireFenetre();

    SessionChat m_session;
    std::unique_ptr<FenetreChat> m_fenetre;
    QLabel* m_consigne = nullptr;
    QLabel* m_etat = nullptr;
    TableChat* m_table = nullptr;
    ChampChat* m_champ = nullptr;
};

// The shell's factory for the chat.
std::unique_ptr<ContratChat> creerChat();
