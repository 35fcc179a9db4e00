/*
 * Plays the browser's part of a redirect sign-in with real sockets, driven by the event loop.
 * ouvrirUrl() returns at once; when the reply finishes, its Location header goes to
 * suivreRetour(), which starts the extra connections and then the redirect's own. Each request
 * passes through envoyer() with a rank, and that rank, not the order of arrival, decides where its
 * answer is kept.
 */
#include "support/NavigateurFactice.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTimer>

NavigateurFactice::NavigateurFactice() : m_reseau(new QNetworkAccessManager(this)) {}

NavigateurFactice::~NavigateurFactice() = default;

bool NavigateurFactice::ouvrirUrl(const QUrl& adresse) {
    EspaceEnregistreur::ouvrirUrl(adresse);
    if (m_absent)
        return true;
    QNetworkRequest demande(adresse);
    // Keeps the manager from following the redirect itself, which would leave no Location header
    // to read here.
    demande.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reponse = m_reseau->get(demande);
    connect(reponse, &QNetworkReply::finished, this, [this, reponse] {
        reponse->deleteLater();
        const QUrl retour = reponse->header(QNetworkRequest::LocationHeader).toUrl();
        if (retour.isValid())
            suivreRetour(retour);
    });
    return true;
}

void NavigateurFactice::suivreRetour(const QUrl& retour) {
    m_retour = retour;
    const auto port = quint16(retour.port());
    int rang = 0;
    // Ranks follow the list, so with two requests here the redirect gets rank 2. The silent
    // connection takes no rank.
    for (const QByteArray& requete : std::as_const(m_avant))
        envoyer(port, {requete}, rang++);
    if (m_connexionMuette) {
        auto* muette = new QTcpSocket(this);
        connect(muette, &QTcpSocket::disconnected, this, [this, muette] {
            ++m_fermeesSansReponse;
            muette->deleteLater();
        });
        muette->connectToHost(QHostAddress::LocalHost, port);
    }
    QByteArray cible = retour.path(QUrl::FullyEncoded).toUtf8();
    if (cible.isEmpty())
        cible = "/";
    if (retour.hasQuery())
        cible += '?' + retour.query(QUrl::FullyEncoded).toUtf8();
    const QByteArray requete = "GET " + cible + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                               "\r\nUser-Agent: navigateur de test\r\n\r\n";
    // The cut falls inside the request line: "GET /?code=a" is sent as "GET /?code", then "=a" and
    // the rest.
    if (m_pauseMs > 0)
        envoyer(port, {requete.left(10), requete.mid(10)}, rang);
    else
        envoyer(port, {requete}, rang);
}

void NavigateurFactice::envoyer(quint16 port, const QList<QByteArray>& segments, int rang) {
    // Makes the slot exist before any signal writes to it; rank 2 on an empty list creates three
    // entries.
    while (m_pages.size() <= rang)
        m_pages.append(QByteArray());
    auto* connexion = new QTcpSocket(this);
    connect(connexion, &QTcpSocket::readyRead, this,
            [this, connexion, rang] { m_pages[rang] += connexion->readAll(); });
    connect(connexion, &QTcpSocket::disconnected, this, [this, connexion, rang] {
        // Takes what is still buffered before judging the answer empty.
        m_pages[rang] += connexion->readAll();
        if (m_pages[rang].isEmpty())
            ++m_fermeesSansReponse;
        connexion->deleteLater();
    });
    connect(connexion, &QTcpSocket::connected, this, [this, connexion, segments] {
        connexion->write(segments.value(0));
        connexion->flush();
        // The socket is the timer's context, so a pending segment is dropped if the socket is
        // deleted first.
        for (qsizetype i = 1; i < segments.size(); ++i)
            QTimer::singleShot(int(i) * m_pauseMs, connexion, [connexion, morceau = segments.at(i)] {
                connexion->write(morceau);
                connexion->flush();
            });
    });
    connexion->connectToHost(QHostAddress::LocalHost, port);
}
