#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

class QLocalServer;
class QLocalSocket;
class QObject;
class QThread;

// The speech daemon, played for tests: speaks SSIP on a unix socket, from a thread of its own so
// that a client is answered while the test's thread waits for it (a speaker's destructor joins
// its thread). It answers the commands as the daemon does, records every sentence the clients
// send, and tells the begin and end of a sentence only when the test says so.
//
//     DemonParoleFactice demon(racine + "/speechd.sock");
//     qputenv("SPEECHD_ADDRESS", demon.adresse());
//     ... once demon.phrases() holds the sentence:
//     demon.commencer(numero);
//     demon.finir(numero);
class DemonParoleFactice {
public:
    struct Phrase {
        int numero = 0;
        QByteArray texte;    // as sent, lines joined by "\r\n"
        QByteArray priorite; // "MESSAGE", "PROGRESS"…
        bool finie = false;
        bool annulee = false;
    };

    explicit DemonParoleFactice(const QString& chemin);
    ~DemonParoleFactice();
    Q_DISABLE_COPY_MOVE(DemonParoleFactice)

    // For SPEECHD_ADDRESS.
    QByteArray adresse() const;
    QList<Phrase> phrases() const;
    QList<QByteArray> textes() const;
    // What the daemon still means to say: sentences neither ended nor cancelled. As
    // speech-dispatcher does, a client's cancel drops its sentences but keeps the last one sent
    // at PROGRESS, said later.
    QList<QByteArray> aDire() const;
    // The BEGIN and END notices of one sentence, to the client that sent it.
    void commencer(int numero);
    void finir(int numero);

private:
    struct Client;
    void accueillir();
    void lire(Client& client);
    QByteArray repondre(Client& client, const QByteArray& commande);
    void noter(int numero, int code, const QByteArray& evenement);

    QString m_chemin;
    QThread* m_fil = nullptr;
    QObject* m_contexte = nullptr; // lives on m_fil
    QLocalServer* m_serveur = nullptr;
    QList<Client*> m_clients;
    mutable QMutex m_verrou;
    QList<Phrase> m_phrases;
    QList<int> m_clientsDesPhrases; // client number of each sentence, same order
};
