/*
 * Runs one import of the user's Google contacts through OAuth with PKCE. `importer` opens a
 * listener on the loopback address, then the browser; the browser's return comes through
 * `traiterRequete`, or the timer fires, and both meet in `livrerRetour`. `verifierRetour`,
 * `echangerCode` and `lirePage` follow, each started by the end of the step before. `m_etape`
 * tells which step is running, and every outcome goes through `finir`, which emits `termine` once.
 * A token, once held, is revoked before `finir` or in the destructor.
 */
#include "contacts/ImportGoogle.h"

#include "app/Langue.h"
#include "app/Traduction.h"
#include "contacts/ReponsesGoogle.h"
#include "platform/AdresseReseau.h"
#include "platform/Chiffrement.h"
#include "platform/Dossiers.h"
#include "platform/EmpreinteSha256.h"
#include "platform/Espace.h"
#include "platform/OctetsSecrets.h"

#include <QNetworkAccessManager>
#include <QSettings>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <memory>

// Read-only access to contacts, the single scope asked for in the authorisation address.
const QString ImportGoogle::kPortee = QStringLiteral("https://www.googleapis.com/auth/contacts.readonly");

namespace {
ErreurGoogle erreur(ErreurGoogle::Cas cas, const QString& texte = QString()) {
    return ErreurGoogle{cas, texte};
}

// Nothing is returned when the draw fails, so the uninitialised buffer never passes for a secret.
std::optional<QByteArray> aleatoire(int taille) {
    QByteArray octets(taille, Qt::Uninitialized);
    if (!Chiffrement::aleatoire(octets.data(), taille))
        return std::nullopt;
    return octets;
}

// Letters, marks and numbers of every script are kept in a form value, with "-._~".
bool gardeDansFormulaire(char32_t point) {
    const QChar::Category categorie = QChar::category(point);
    // Relies on the order of QChar's enumeration, where marks and numbers follow one another and
    // letters form a second run. A space or a `+` falls outside both and is encoded.
    if ((categorie >= QChar::Mark_NonSpacing && categorie <= QChar::Number_Other) ||
        (categorie >= QChar::Letter_Uppercase && categorie <= QChar::Letter_Other))
        return true;
    return point == U'-' || point == U'.' || point == U'_' || point == U'~';
}

// A form value percent-encoded; empty for a text that is not valid Unicode (a lone surrogate).
QByteArray encoderValeur(const QString& valeur) {
    QByteArray sortie;
    sortie.reserve(valeur.size());
    for (qsizetype i = 0; i < valeur.size(); ++i) {
        char32_t point = valeur.at(i).unicode();
        // A character beyond U+FFFF takes two UTF-16 units: the pair is joined into one code point
        // and its second unit skipped, since half a pair has no UTF-8 form.
        if (QChar::isHighSurrogate(point)) {
            if (i + 1 >= valeur.size() || !valeur.at(i + 1).isLowSurrogate())
                return {};
            point = QChar::surrogateToUcs4(valeur.at(i), valeur.at(i + 1));
            ++i;
        } else if (QChar::isLowSurrogate(point)) {
            return {};
        }
        const QByteArray utf8 = QString::fromUcs4(&point, 1).toUtf8();
        if (gardeDansFormulaire(point)) {
            sortie += utf8;
            continue;
        }
        // `a/b` becomes `a%2Fb`: the slash is 0x2F, whose high half gives `2` and low half `F`. A
        // space becomes `%20`, and a character of several UTF-8 bytes gets one triplet per byte.
        static constexpr char kHex[] = "0123456789ABCDEF";
        for (const char octet : utf8) {
            const auto o = static_cast<unsigned char>(octet);
            sortie += '%';
            sortie += kHex[o >> 4];
            sortie += kHex[o & 0xF];
        }
    }
    return sortie;
}

// Only the network itself failing is a transport error; an HTTP status is an answer.
bool erreurTransport(QNetworkReply::NetworkError code) {
    // Qt numbers connection and proxy failures below 200: a refused connection (1) counts, a 404
    // (203) does not. A cancelled request (5) counts too, so callers first rule out an abort of
    // their own.
    return code != QNetworkReply::NoError && int(code) < 200;
}
} // namespace

QString messageErreurGoogle(const ErreurGoogle& erreur) {
    // There is no default, so a compiler can point out a case added without its message. Only
    // `reponse` uses `texte`.
    switch (erreur.cas) {
    case ErreurGoogle::Cas::reponse:
        return traduire("Google a renvoyé une erreur : %@. Vérifiez votre connexion Internet, puis recommencez.",
                        {erreur.texte});
    case ErreurGoogle::Cas::annule:
        return traduire("La connexion à Google a été annulée.");
    case ErreurGoogle::Cas::delaiDepasse:
        return traduire("Google n’a pas répondu dans les 5 minutes. Recommencez l’import.");
    case ErreurGoogle::Cas::serveurLocal:
        return traduire("corvelune n’a pas pu préparer la connexion à Google. Recommencez l’import.");
    case ErreurGoogle::Cas::refus:
        return traduire("L’accès à vos contacts n’a pas été autorisé dans la page de Google.");
    case ErreurGoogle::Cas::moteurAbsent:
        return traduire("corvelune ne peut pas se connecter à Google, car l’un de ses propres fichiers manque ou est "
                        "abîmé. Réinstallez corvelune.");
    }
    return {};
}

ImportGoogle::ImportGoogle(ParametresGoogle parametres, QNetworkAccessManager* reseau, QObject* parent)
    : QObject(parent), m_parametres(std::move(parametres)), m_reseau(reseau) {
    // Lets `termine` carry its result through a queued connection.
    qRegisterMetaType<IssueImportGoogle>();
    m_attente.setSingleShot(true);
    // The empty value stands for the delay having run out, as `verifierRetour` reads it.
    connect(&m_attente, &QTimer::timeout, this, [this] { livrerRetour(std::nullopt); });
}

ImportGoogle::~ImportGoogle() {
    // Disconnected before the abort, which emits `finished`: the continuation would otherwise run
    // on an object being destroyed.
    if (m_requete) {
        m_requete->disconnect(this);
        m_requete->abort();
    }
    // Gone in the middle of the listing (the contacts tool was reset): the token is still given back.
    revoquer();
    arreter();
}

bool ImportGoogle::disponible() {
    return ParametresGoogle::construction().disponible();
}

quint16 ImportGoogle::port() const {
    return m_ecoute && m_ecoute->isListening() ? m_ecoute->serverPort() : 0;
}

// ---------------------------------------------------------------- pure pieces

QString ImportGoogle::base64URL(const QByteArray& octets) {
    // The result goes into a URL as it is: 32 bytes give 43 characters and 16 give 22, without `=`
    // padding.
    return QString::fromLatin1(octets.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The verifier is kept until the token exchange, while the challenge and the state leave in the
// browser's address. The challenge hashes the verifier's base64 text, not the 32 random bytes,
// because that text is what `echangerCode` sends for Google to hash again.
std::optional<ImportGoogle::Pkce> ImportGoogle::valeursPkce() {
    const auto verificateur = aleatoire(32);
    const auto etat = aleatoire(16);
    if (!verificateur || !etat)
        return std::nullopt;
    Pkce pkce;
    pkce.verificateur = base64URL(*verificateur);
    EmpreinteSha256 empreinte;
    const QByteArray utf8 = pkce.verificateur.toUtf8();
    empreinte.ajouter(utf8.constData(), utf8.size());
    const QByteArray defi = empreinte.resultat();
    if (defi.size() != 32)
        return std::nullopt;
    pkce.defi = base64URL(defi);
    pkce.etat = base64URL(*etat);
    return pkce;
}

// `redirection` must be the very string that `echangerCode` sends again, as Google compares the
// two. `select_account` brings up the account chooser even when the browser is already signed in.
QUrl ImportGoogle::adresseAutorisation(const ParametresGoogle& parametres, const QString& redirection,
                                       const QString& defi, const QString& etat) {
    const bool enAnglais = Dossiers::reglages()->value(QStringLiteral("google.pageEnAnglais"), false).toBool();
    QUrlQuery requete;
    requete.setQueryItems({
        {QStringLiteral("client_id"), parametres.identifiantClient},
        {QStringLiteral("redirect_uri"), redirection},
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("scope"), kPortee},
        {QStringLiteral("code_challenge"), defi},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
        {QStringLiteral("state"), etat},
        {QStringLiteral("prompt"), QStringLiteral("select_account")},
        {QStringLiteral("hl"), enAnglais ? QStringLiteral("en") : codeLangue(langueCourante())},
    });
    // The query built above replaces any query the configured address had.
    QUrl adresse = parametres.adresseAutorisation;
    adresse.setQuery(requete);
    return adresse;
}

// Accepts only a GET of the root with a query. `GET /?code=abc&state=xyz HTTP/1.1` gives `code` =
// `abc` and `state` = `xyz`; `GET /favicon.ico HTTP/1.1` gives nothing, so a browser's side
// request gets a 404 and does not end the wait.
std::optional<QHash<QString, QString>> ImportGoogle::analyserRequete(const QByteArray& octets) {
    QStringDecoder decodeur(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texte = decodeur.decode(octets);
    // Bytes that are not valid UTF-8 leave an empty text, which splits into no pieces and is
    // refused below.
    if (decodeur.hasError())
        texte.clear();
    const qsizetype finLigne = texte.indexOf(QLatin1String("\r\n"));
    const QString ligne = finLigne < 0 ? texte : texte.left(finLigne);
    const QStringList pieces = ligne.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.size() < 2 || pieces.at(0) != QLatin1String("GET"))
        return std::nullopt;
    // The request line holds only a path and a query; a host in front makes it a full address that
    // `QUrl` can check strictly.
    const QUrl adresse(QStringLiteral("http://127.0.0.1") + pieces.at(1), QUrl::StrictMode);
    if (!adresse.isValid())
        return std::nullopt;
    const QString chemin = adresse.path();
    if (!chemin.isEmpty() && chemin != QLatin1String("/"))
        return std::nullopt;
    if (!adresse.hasQuery())
        return std::nullopt;
    const auto elements = QUrlQuery(adresse).queryItems(QUrl::FullyDecoded);
    if (elements.isEmpty())
        return std::nullopt;
    // A name given twice keeps its last value.
    QHash<QString, QString> parametres;
    for (const auto& [nom, valeur] : elements)
        parametres.insert(nom, valeur);
    return parametres;
}

QByteArray ImportGoogle::reponseHttp(const QByteArray& statut, const QString& texte) {
    const QByteArray corps =
        "<!doctype html><html lang=\"" + codeLangue(langueCourante()).toUtf8() +
        "\"><head><meta charset=\"utf-8\"><title>corvelune</title></head><body><h1>corvelune</h1><p>" +
        texte.toHtmlEscaped().toUtf8() + "</p></body></html>";
    // The length counts the UTF-8 bytes of the body, not its characters: an `é` counts for two,
    // and a shorter figure would cut the end of the page.
    return "HTTP/1.1 " + statut +
           "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + QByteArray::number(corps.size()) +
           "\r\nConnection: close\r\n\r\n" + corps;
}

// The map gives the fields in key order, whatever order the caller wrote. Keys are copied as they
// are, so they must need no encoding; a value that `encoderValeur` refuses leaves `key=`.
QByteArray ImportGoogle::formulaire(const QMap<QString, QString>& champs) {
    QByteArray corps;
    for (auto champ = champs.cbegin(); champ != champs.cend(); ++champ) {
        if (!corps.isEmpty())
            corps += '&';
        corps += champ.key().toUtf8() + '=' + encoderValeur(champ.value());
    }
    return corps;
}

// ---------------------------------------------------------------- the authorisation

void ImportGoogle::importer() {
    // `finir` leaves the step at `fini` and nothing here puts it back to `attente`: a second call
    // does nothing, during an import or after it.
    if (m_etape != Etape::attente)
        return;
    m_etape = Etape::autorisation;
    const auto pkce = valeursPkce();
    const bool adressesValides = adresseReseauAcceptable(m_parametres.adresseAutorisation) &&
                                 adresseReseauAcceptable(m_parametres.adresseJeton) &&
                                 adresseReseauAcceptable(m_parametres.adresseRevocation) &&
                                 adresseReseauAcceptable(m_parametres.adresseContacts);
    // Without its security engine no secret of the exchange can be drawn: not a failure to retry.
    if (!pkce && !Chiffrement::disponible()) {
        finir({{}, erreur(ErreurGoogle::Cas::moteurAbsent), {}});
        return;
    }
    // `demarrer` comes last, so no port is opened when another condition already fails. If it
    // fails itself, `finir` deletes the listener it leaves.
    if (!pkce || !adressesValides || !m_reseau || !demarrer()) {
        finir({{}, erreur(ErreurGoogle::Cas::serveurLocal), {}});
        return;
    }
    m_pkce = *pkce;
    // The system chooses the port, so the redirect address can be built only once the listener is
    // up.
    m_redirection = QStringLiteral("http://127.0.0.1:") + QString::number(port());
    const QUrl adresse = adresseAutorisation(m_parametres, m_redirection, m_pkce.defi, m_pkce.etat);
    if (!adresse.isValid()) {
        finir({{}, erreur(ErreurGoogle::Cas::serveurLocal), {}});
        return;
    }
    // Opening the address may let events run, and with them the end of this object or of the
    // import; both are checked before a member is used again.
    const QPointer<ImportGoogle> moi(this);
    Espace::courant().ouvrirUrl(adresse); // whether a browser came up cannot be known: the wait tells
    if (!moi || m_etape != Etape::autorisation)
        return;
    // Until this is set, `livrerRetour` only stores the return, so the exchange never starts from
    // inside `ouvrirUrl`.
    m_attenteCommencee = true;
    if (m_retourRecu)
        verifierRetour(); // the browser came back while it was being opened
    else
        m_attente.start(m_parametres.attenteRetourMs);
}

bool ImportGoogle::demarrer() {
    m_ecoute = new QTcpServer(this);
    // Port 0 asks the system for a free port; on the loopback address, only this machine can
    // connect.
    if (!m_ecoute->listen(QHostAddress::LocalHost, 0) || m_ecoute->serverPort() == 0)
        return false;
    connect(m_ecoute, &QTcpServer::newConnection, this, &ImportGoogle::nouvelleConnexion);
    return true;
}

void ImportGoogle::arreter() {
    if (m_ecoute) {
        m_ecoute->close();
        delete m_ecoute;
        m_ecoute = nullptr;
    }
    // Connections still being read are dropped; answered ones close by themselves.
    const QSet<QTcpSocket*> connexions = std::exchange(m_connexions, {});
    // The walk is over a set already taken out of the member, and each socket is disconnected
    // before `abort`, whose `disconnected` signal would otherwise run the handler that also
    // removes and deletes it.
    for (QTcpSocket* connexion : connexions) {
        connexion->disconnect(this);
        connexion->abort();
        connexion->deleteLater();
    }
    m_tampons.clear();
}

void ImportGoogle::nouvelleConnexion() {
    // The listener is tested on each round because answering a connection can end the import, and
    // `arreter` deletes it.
    while (QTcpSocket* connexion = m_ecoute ? m_ecoute->nextPendingConnection() : nullptr) {
        // The listener was its parent: without this, deleting the listener would delete a socket
        // still sending its page.
        connexion->setParent(this);
        if (m_connexions.size() >= kConnexionsMax) {
            connexion->abort();
            connexion->deleteLater();
            continue;
        }
        m_connexions.insert(connexion);
        m_tampons.insert(connexion, {});
        // The first line is enough to answer, so the headers are not waited for. A line that never
        // ends is judged once `kRequeteMax` bytes are held.
        connect(connexion, &QTcpSocket::readyRead, this, [this, connexion] {
            auto tampon = m_tampons.find(connexion);
            if (tampon == m_tampons.end())
                return;
            *tampon += connexion->read(kRequeteMax - tampon->size());
            if (tampon->contains("\r\n") || tampon->size() >= kRequeteMax)
                traiterRequete(connexion);
        });
        // A client that stops sending (or closes) is answered from what it sent.
        connect(connexion, &QTcpSocket::readChannelFinished, this, [this, connexion] {
            if (m_tampons.contains(connexion))
                traiterRequete(connexion);
        });
        connect(connexion, &QTcpSocket::disconnected, this, [this, connexion] {
            m_tampons.remove(connexion);
            if (m_connexions.remove(connexion))
                connexion->deleteLater();
        });
        // The socket is the timer's context, so the timer goes with it. The guarded pointer covers
        // the import, which may go first, since an answered socket no longer belongs to it.
        QTimer::singleShot(kDelaiRequeteMs, connexion, [moi = QPointer<ImportGoogle>(this), connexion] {
            if (moi && moi->m_tampons.contains(connexion))
                moi->traiterRequete(connexion);
        });
        // Bytes that came before the handlers were connected may already have raised their signal,
        // so it is raised again by hand.
        if (connexion->bytesAvailable() > 0)
            emit connexion->readyRead();
    }
}

void ImportGoogle::traiterRequete(QTcpSocket* connexion) {
    // Taking the buffer out marks the connection as answered: later data, a close or the timer
    // finds no buffer and does nothing.
    const QByteArray octets = m_tampons.take(connexion);
    const auto parametres = analyserRequete(octets);
    QByteArray reponse;
    if (!parametres)
        reponse = reponseHttp("404 Not Found", QString());
    else if (parametres->contains(QStringLiteral("error")))
        reponse = reponseHttp("200 OK", traduire("L’accès à vos contacts n’a pas été autorisé. Vous pouvez fermer "
                                                 "cette page et revenir à corvelune."));
    else
        reponse = reponseHttp("200 OK", traduire("Connexion réussie. corvelune importe vos contacts. Vous pouvez "
                                                 "fermer cette page et revenir à corvelune."));
    // The answered connection leaves our hands: it closes once the page is out, even when the
    // import ends at once.
    m_connexions.remove(connexion);
    // Cut from the import's handlers and without a parent, the socket outlives the import and
    // deletes itself on closing. The timer sets a limit for a client that never closes;
    // `disconnectFromHost` lets the written page leave first.
    connexion->disconnect(this);
    connexion->setParent(nullptr);
    QObject::connect(connexion, &QTcpSocket::disconnected, connexion, &QObject::deleteLater);
    QTimer::singleShot(kDelaiRequeteMs, connexion, &QObject::deleteLater);
    connexion->write(reponse);
    connexion->disconnectFromHost();
    // Comes last because it can end the import. After a 404 the wait simply goes on.
    if (parametres)
        livrerRetour(parametres);
}

void ImportGoogle::livrerRetour(const std::optional<QHash<QString, QString>>& parametres) {
    if (m_retourRecu)
        return; // only the first outcome counts
    // Two optionals are nested: the outer says that an outcome came, the inner is empty for the
    // timeout. `emplace` fills the outer in both cases, so a browser coming back after the timeout
    // is ignored.
    m_retourRecu.emplace(parametres);
    if (m_attenteCommencee && m_etape == Etape::autorisation) {
        m_attente.stop();
        verifierRetour();
    }
}

void ImportGoogle::verifierRetour() {
    // Callers must have `m_retourRecu` filled: `importer` tests it and `livrerRetour` has just set
    // it.
    const std::optional<QHash<QString, QString>> retour = *m_retourRecu;
    if (!retour) {
        finir({{}, erreur(ErreurGoogle::Cas::delaiDepasse), {}});
        return;
    }
    if (retour->contains(QStringLiteral("error"))) {
        finir({{}, erreur(ErreurGoogle::Cas::refus), {}});
        return;
    }
    // The state must be the one drawn for this import, which ties the return to the page opened
    // here. A missing state or an empty code ends as cancelled too.
    const auto etat = retour->constFind(QStringLiteral("state"));
    const QString code = retour->value(QStringLiteral("code"));
    if (etat == retour->cend() || *etat != m_pkce.etat || code.isEmpty()) {
        finir({{}, erreur(ErreurGoogle::Cas::annule), {}});
        return;
    }
    echangerCode(code);
}

// ---------------------------------------------------------------- the requests

QNetworkReply* ImportGoogle::envoyer(QNetworkReply* reponse, qint64 tailleMax,
                                     std::function<void(QNetworkReply*, const QByteArray&, bool)> suite) {
    // Kept so that the destructor can abort the request under way.
    m_requete = reponse;
    struct Etat {
        QByteArray corps;
        bool coupe = false;
    };
    auto etat = std::make_shared<Etat>();
    // Reads at most one byte past the limit to tell a full body from one too long: with a limit of
    // 100, a body of 100 bytes passes and the 101st sets `coupe` and aborts.
    auto lire = [reponse, etat, tailleMax] {
        if (etat->coupe || !reponse->isOpen())
            return;
        // Only what is there: asking for the whole cap would allocate it on every read.
        etat->corps += reponse->read(std::min(reponse->bytesAvailable(), tailleMax + 1 - etat->corps.size()));
        if (etat->corps.size() > tailleMax) {
            etat->coupe = true;
            reponse->abort();
        }
    };
    connect(reponse, &QNetworkReply::readyRead, this, lire);
    // `abort` ends in `finished` as well, so `suite` is reached for a whole, cut or failed reply.
    // `lire` runs once more for bytes left in the reply.
    connect(reponse, &QNetworkReply::finished, this, [this, reponse, etat, lire, suite = std::move(suite)] {
        reponse->deleteLater();
        lire();
        // Cleared before `suite`, which may start the next request and store it in the same
        // member.
        if (m_requete == reponse)
            m_requete = nullptr;
        suite(reponse, etat->corps, etat->coupe);
    });
    return reponse;
}

namespace {
QNetworkRequest demandeGoogle(const QUrl& adresse) {
    // No redirect is followed: the code, the secret and the token go to Google's address only.
    // A redirect is handed back as the reply itself (an unusable answer).
    QNetworkRequest demande(adresse);
    // Replies that hold a token or contacts are not saved in the network cache.
    demande.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    demande.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    demande.setTransferTimeout(ImportGoogle::kDelaiTransfertMs);
    return demande;
}

QNetworkRequest demandeFormulaire(const QUrl& adresse) {
    QNetworkRequest demande = demandeGoogle(adresse);
    demande.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    return demande;
}
} // namespace

void ImportGoogle::echangerCode(const QString& code) {
    m_etape = Etape::jeton;
    // The verifier lets Google check that this exchange comes from whoever sent the challenge.
    // `formulaire` sorts the fields, so their order here does not matter.
    const QByteArray corps = formulaire({
        {QStringLiteral("code"), code},
        {QStringLiteral("client_id"), m_parametres.identifiantClient},
        {QStringLiteral("client_secret"), m_parametres.secretClient},
        {QStringLiteral("redirect_uri"), m_redirection},
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("code_verifier"), m_pkce.verificateur},
    });
    envoyer(m_reseau->post(demandeFormulaire(m_parametres.adresseJeton), corps), kJetonMax,
            [this](QNetworkReply* reponse, const QByteArray& recu, bool coupe) {
                // `coupe` is tested first: the abort of an oversized body is reported as a
                // cancelled request, which would pass for a network failure.
                if (!coupe && erreurTransport(reponse->error())) {
                    finir({{}, {}, reponse->error()});
                    return;
                }
                // The status is not looked at: the body says whether there is a token.
                const JetonGoogle jeton = (coupe ? std::nullopt : decoderJetonGoogle(recu)).value_or(JetonGoogle{});
                // An empty token counts as none. Once `m_jeton` is set, the ways out in `lirePage`
                // all call `revoquer`.
                if (jeton.access_token && !jeton.access_token->isEmpty()) {
                    m_jeton = *jeton.access_token;
                    lirePage(std::nullopt);
                    return;
                }
                // The most telling text wins: the description, then the error's code, then a fixed
                // text, also used for a cut or unreadable body.
                const QString texte = jeton.error_description ? *jeton.error_description
                                      : jeton.error           ? *jeton.error
                                                              : traduire("connexion refusée");
                finir({{}, erreur(ErreurGoogle::Cas::reponse, texte), {}});
            });
}

void ImportGoogle::lirePage(const std::optional<QString>& jetonPage) {
    m_etape = Etape::liste;
    ++m_pages;
    QUrlQuery requete;
    requete.addQueryItem(QStringLiteral("personFields"),
                         QStringLiteral("names,phoneNumbers,emailAddresses,organizations"));
    requete.addQueryItem(QStringLiteral("pageSize"), QStringLiteral("1000"));
    if (jetonPage)
        requete.addQueryItem(QStringLiteral("pageToken"), *jetonPage);
    QUrl adresse = m_parametres.adresseContacts;
    adresse.setQuery(requete);
    QNetworkRequest demande = demandeGoogle(adresse);
    demande.setRawHeader("Authorization", "Bearer " + m_jeton.toUtf8());

    envoyer(m_reseau->get(demande), kPageMax, [this](QNetworkReply* reponse, const QByteArray& recu, bool coupe) {
        if (!coupe && erreurTransport(reponse->error())) {
            revoquer();
            finir({{}, {}, reponse->error()});
            return;
        }
        // Contacts from earlier pages are not delivered: the result's list is empty, so a partial
        // listing never passes for a whole one.
        const auto echec = [this] {
            revoquer();
            finir({{}, erreur(ErreurGoogle::Cas::reponse, traduire("lecture des contacts impossible")), {}});
        };
        // Without an HTTP status this is 0, which fails like any other value than 200.
        const int statut = reponse->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const auto page = coupe || statut != 200 ? std::nullopt : decoderPageGoogle(recu);
        if (!page) {
            echec();
            return;
        }
        for (const PersonneGoogle& personne : page->connections)
            if (auto contact = personne.versContact())
                m_contacts.append(std::move(*contact));
        // No token for a next page means that this was the last: the contacts gathered over all
        // the pages leave together.
        if (!page->nextPageToken) {
            revoquer();
            finir({std::exchange(m_contacts, {}), {}, {}});
            return;
        }
        // A server that keeps sending pages (or the same one again) is not followed for ever.
        if (m_pages >= kPagesMax || m_jetonsPage.contains(*page->nextPageToken)) {
            echec();
            return;
        }
        // Remembered before it is used, so a server that gives it again is caught. The call only
        // sends a request and returns, so pages do not pile up on the stack.
        m_jetonsPage.insert(*page->nextPageToken);
        lirePage(page->nextPageToken);
    });
}

void ImportGoogle::revoquer() {
    // Makes a second call harmless: the destructor calls this even after an import that has
    // already given its token back.
    if (m_jeton.isEmpty())
        return;
    if (m_reseau) {
        // Nothing waits for it; the reply goes with the network manager's own life.
        QNetworkReply* reponse = m_reseau->post(demandeFormulaire(m_parametres.adresseRevocation),
                                                formulaire({{QStringLiteral("token"), m_jeton}}));
        QObject::connect(reponse, &QNetworkReply::finished, reponse, &QObject::deleteLater);
    }
    // `size()` counts two-byte units, so a token of 100 characters takes 200 bytes. This comes
    // before `clear`, after which the characters can no longer be reached.
    effacerOctets(m_jeton.data(), size_t(m_jeton.size()) * sizeof(QChar));
    m_jeton.clear();
}

void ImportGoogle::finir(IssueImportGoogle issue) {
    // Only the first outcome is reported.
    if (m_etape == Etape::fini)
        return;
    m_etape = Etape::fini;
    m_attente.stop();
    arreter();
    // Emitted last, when the timer is stopped and the listener gone, so a receiver finds the
    // import fully ended.
    emit termine(issue);
}
