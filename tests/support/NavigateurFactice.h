#pragma once

#include "platform/Espace.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QUrl>

class QNetworkAccessManager;

// The user's browser in the Google import's tests, in the place of the desktop's "open address".
// Given the authorisation address, it asks that address (a consent page on 127.0.0.1, answering
// with a redirect), then sends the redirect to the program's listener as a browser would, with
// the oddities a test asks for. Every page the listener sends back is kept.
//
//     auto* navigateur = new NavigateurFactice;
//     Espace::installer(std::unique_ptr<Espace>(navigateur));
//     navigateur->m_avant = {"GET /favicon.ico HTTP/1.1\r\n\r\n"};
class NavigateurFactice : public QObject, public EspaceEnregistreur {
public:
    NavigateurFactice();
    ~NavigateurFactice() override;

    bool ouvrirUrl(const QUrl& adresse) override;

    // Raw requests sent first, each on its own connection, before the redirect.
    QList<QByteArray> m_avant;
    // Opens one connection that never sends anything, before the redirect.
    bool m_connexionMuette = false;
    // When > 0: the redirect's request line comes in two segments this many milliseconds apart.
    int m_pauseMs = 0;
    // The user never comes back from the browser.
    bool m_absent = false;
    // The redirect the consent page gave, once it came.
    QUrl m_retour;
    // What the listener sent back, in the order the requests were sent (the redirect last);
    // empty for a connection closed without an answer.
    QList<QByteArray> m_pages;
    // Connections that were closed without an answer (also while still silent).
    int m_fermeesSansReponse = 0;

    // Sends raw bytes to the listener on its own connection; the answer lands in `m_pages[rang]`.
    void envoyer(quint16 port, const QList<QByteArray>& segments, int rang);

private:
    void suivreRetour(const QUrl& retour);

    QNetworkAccessManager* m_reseau;
};
