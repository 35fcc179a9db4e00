#include "platform/RequeteReseau.h"

#include "platform/AdresseReseau.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <limits>

#include <malloc.h>

namespace {
// A download's blocks of up to 1 MiB come and go by the hundred: past its default threshold glibc
// maps and unmaps each one, or trims the heap under it, and every fresh page then costs a fault
// (measured: a third of a fast transfer, and most of its run-to-run spread). Kept in the heap,
// the same memory serves block after block; at most 64 MiB of it waits there unused.
void garderLesBlocsEnMemoire() {
    static const bool fait = [] {
        mallopt(M_MMAP_THRESHOLD, 4 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        return true;
    }();
    Q_UNUSED(fait);
}

constexpr int kBaseDureeMs = 60'000;
constexpr qint64 kDebitMinimum = 128 * 1024; // about 1 Mbit/s

// Below 1 KiB/s for 30 s a transfer is going nowhere, whatever its deadline still allows.
constexpr qint64 kDebitPlancher = 1024;
constexpr int kDureePlancherMs = 30'000;

std::atomic<int> g_baseDureeMs{kBaseDureeMs};
std::atomic<qint64> g_debitMinimum{kDebitMinimum};
std::atomic<qint64> g_debitPlancher{kDebitPlancher};
std::atomic<int> g_dureePlancherMs{kDureePlancherMs};

bool memeOrigine(const QUrl& a, const QUrl& b) {
    const auto portDe = [](const QUrl& adresse) {
        return adresse.port(adresse.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
    };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && portDe(a) == portDe(b);
}

RequeteReseau::Echec echecDe(QNetworkReply::NetworkError erreur, bool octetsRecus) {
    using E = RequeteReseau::Echec;
    switch (erreur) {
    case QNetworkReply::NoError:
        return E::Aucune;
    // Qt ends a reply whose idle time-out fired by cancelling it: nobody here cancelled anything.
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::ProxyTimeoutError:
        return E::Delai;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
        return E::Refus;
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
        return E::Illisible;
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::TooManyRedirectsError:
        return E::Injoignable;
    default:
        break;
    }
    // A server that closes or fails once it has begun is a cut transfer; before that it was
    // never really reached.
    return octetsRecus ? E::Interrompue : E::Injoignable;
}
} // namespace

QNetworkRequest RequeteReseau::preparer(const QUrl& adresse, int delaiTransfertMs) {
    QNetworkRequest demande(adresse);
    demande.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    demande.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    demande.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Set by us, so Qt neither asks for nor unpacks a compressed transfer: what arrives is what
    // the caps count.
    demande.setRawHeader("Accept-Encoding", "identity");
    demande.setTransferTimeout(delaiTransfertMs);
    return demande;
}

bool RequeteReseau::redirectionAcceptable(const QUrl& depuis, const QUrl& cible) {
    const auto est = [](const QUrl& adresse, const char* schema) {
        return adresse.scheme().compare(QLatin1String(schema), Qt::CaseInsensitive) == 0;
    };
    if (!cible.isValid() || cible.host().isEmpty() || !(est(cible, "https") || est(cible, "http")))
        return false;
    if (est(depuis, "https"))
        return est(cible, "https");
    return adresseReseauAcceptable(cible) || !adresseReseauAcceptable(depuis);
}

RequeteReseau::Echec RequeteReseau::echecDe(int erreurQt, bool octetsRecus) {
    return ::echecDe(QNetworkReply::NetworkError(erreurQt), octetsRecus);
}

int RequeteReseau::dureeMaxPour(qint64 tailleMax) {
    const qint64 debit = std::max<qint64>(1, g_debitMinimum.load());
    const qint64 duree = g_baseDureeMs.load() + std::max<qint64>(0, tailleMax) / debit * 1000 +
                         std::max<qint64>(0, tailleMax) % debit * 1000 / debit;
    return int(std::min<qint64>(duree, std::numeric_limits<int>::max()));
}

void RequeteReseau::reglerDureesPourTests(int baseMs, qint64 octetsParSeconde) {
    g_baseDureeMs = baseMs > 0 ? baseMs : kBaseDureeMs;
    g_debitMinimum = octetsParSeconde > 0 ? octetsParSeconde : kDebitMinimum;
}

void RequeteReseau::reglerPlancherPourTests(qint64 octetsParSeconde, int dureeMs) {
    g_debitPlancher = octetsParSeconde > 0 ? octetsParSeconde : kDebitPlancher;
    g_dureePlancherMs = dureeMs > 0 ? dureeMs : kDureePlancherMs;
}

RequeteReseau::RequeteReseau(QNetworkAccessManager& reseau, const QNetworkRequest& demande, const Limites& limites,
                             QObject* parent)
    : QObject(parent), m_reseau(&reseau), m_demande(demande), m_premiere(demande.url()), m_limites(limites) {
    garderLesBlocsEnMemoire();
    // Redirects are followed here, each checked before anything is sent to its address: Qt's own
    // verified redirects go wrong from the second hop on (the hop is requested again and again,
    // then the reply ends cancelled, with no status but a provisional 100).
    m_demande.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    m_demande.setTransferTimeout(limites.inactiviteMs);
    if (!m_demande.hasRawHeader("Accept-Encoding"))
        m_demande.setRawHeader("Accept-Encoding", "identity");
    lancer();
}

void RequeteReseau::lancer() {
    // Left to the manager: a manager that goes first takes its replies with it.
    m_reponse = m_reseau->get(m_demande);
    // Qt reads no further from the connection while this much waits for us: no more than this
    // piles up beyond the cap, whatever speed the server sends at.
    m_reponse->setReadBufferSize(kAvance);
}

void RequeteReseau::brancher() {
    // The redirect check goes first: a reply it replaces is never read.
    connect(m_reponse, &QNetworkReply::metaDataChanged, this, &RequeteReseau::suivreRedirection);
    connect(m_reponse, &QNetworkReply::metaDataChanged, this, &RequeteReseau::lire);
    connect(m_reponse, &QNetworkReply::readyRead, this, &RequeteReseau::lire);
    connect(m_reponse, &QNetworkReply::finished, this, &RequeteReseau::terminer);
    if (m_reponse->isFinished())
        QMetaObject::invokeMethod(this, &RequeteReseau::terminer, Qt::QueuedConnection);
}

bool RequeteReseau::suivreRedirection() {
    if (!m_reponse || m_arret != Echec::Aucune)
        return false;
    const int statut = m_reponse->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray location = m_reponse->rawHeader("Location");
    if ((statut != 301 && statut != 302 && statut != 303 && statut != 307 && statut != 308) || location.isEmpty())
        return false;
    const QUrl cible = m_reponse->url().resolved(QUrl::fromEncoded(location));
    // Past the cap, a loop or a redirect elsewhere than the rule allows: that server cannot be
    // reached safely, whatever it answers.
    if (m_redirections >= m_limites.redirectionsMax || !redirectionAcceptable(m_reponse->url(), cible) || !m_reseau) {
        arreter(Echec::Injoignable);
        return true;
    }
    ++m_redirections;
    // Credentials are meant for the first host alone: once a redirect leaves it (another scheme,
    // host or port), they are not sent on, not even when a later hop comes back.
    if (!memeOrigine(m_premiere, cible))
        for (const char* entete : {"Authorization", "Cookie", "Proxy-Authorization"})
            m_demande.setRawHeader(entete, {});
    QNetworkReply* ancienne = m_reponse;
    ancienne->disconnect(this);
    ancienne->abort();
    ancienne->deleteLater();
    m_demande.setUrl(cible);
    lancer();
    brancher();
    return true;
}

void RequeteReseau::surveillerDebit() {
    // A window over the last stretch, measured a few times per stretch: the transfer fails once
    // a whole stretch brought less than the floor.
    const qint64 maintenant = m_chrono.elapsed();
    const qint64 debit = m_limites.debitPlancher > 0 ? m_limites.debitPlancher : g_debitPlancher.load();
    const qint64 duree = m_limites.dureePlancherMs > 0 ? m_limites.dureePlancherMs : g_dureePlancherMs.load();
    while (m_mesures.size() > 1 && m_mesures[1].ms <= maintenant - duree)
        m_mesures.pop_front();
    const Mesure& debut = m_mesures.front();
    if (maintenant - debut.ms >= duree && (m_recus - debut.recus) * 1000 < debit * (maintenant - debut.ms)) {
        arreter(Echec::Delai);
        return;
    }
    m_mesures.push_back({maintenant, m_recus});
}

RequeteReseau::~RequeteReseau() {
    m_fin = nullptr;
    if (m_reponse) {
        m_reponse->disconnect(this);
        m_reponse->abort();
    }
}

void RequeteReseau::demarrerParBlocs(ReceptionBloc recevoir, Fin fin) {
    m_recevoirBloc = std::move(recevoir);
    demarrer(nullptr, std::move(fin));
}

void RequeteReseau::demarrer(Reception recevoir, Fin fin) {
    m_recevoir = std::move(recevoir);
    m_fin = std::move(fin);
    m_echeance = new QTimer(this);
    m_echeance->setSingleShot(true);
    connect(m_echeance, &QTimer::timeout, this, [this] { arreter(Echec::Delai); });
    m_echeance->start(m_limites.dureeMaxMs > 0 ? m_limites.dureeMaxMs : dureeMaxPour(m_limites.tailleMax));
    brancher();
}

void RequeteReseau::demarrerPlancher() {
    // From the first byte of the body on: a server slow to answer is no slow transfer, and its
    // caller may allow it longer than the floor's stretch.
    m_chrono.start();
    m_mesures = {{0, 0}};
    m_plancher = new QTimer(this);
    connect(m_plancher, &QTimer::timeout, this, &RequeteReseau::surveillerDebit);
    const int duree = m_limites.dureePlancherMs > 0 ? m_limites.dureePlancherMs : g_dureePlancherMs.load();
    m_plancher->start(std::max(10, duree / 4));
}

void RequeteReseau::demarrerEnMemoire(std::function<void(const Issue&, const QByteArray&)> fin) {
    auto corps = std::make_shared<QByteArray>();
    const qint64 maximum = m_limites.tailleMax;
    surDebut = [corps, maximum](qint64 annonce) {
        corps->reserve(qsizetype(std::clamp<qint64>(annonce, 0, maximum)));
        return true;
    };
    demarrer(
        [corps](const char* octets, qint64 taille) {
            corps->append(octets, qsizetype(taille));
            return true;
        },
        [corps, fin = std::move(fin)](const Issue& issue) {
            if (!issue.reussie())
                corps->clear();
            fin(issue, *corps);
        });
}

void RequeteReseau::annuler() {
    m_fin = nullptr;
    if (m_echeance)
        m_echeance->stop();
    if (m_plancher)
        m_plancher->stop();
    if (m_reponse) {
        m_reponse->disconnect(this);
        m_reponse->abort();
    }
}

void RequeteReseau::arreter(Echec raison) {
    if (m_arret == Echec::Aucune)
        m_arret = raison;
    if (m_reponse)
        m_reponse->abort();
}

void RequeteReseau::lire() {
    if (!m_reponse || m_arret != Echec::Aucune)
        return;
    const QVariant statut = m_reponse->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statut.isValid())
        return; // no headers yet
    if (statut.toInt() != 200) {
        // A redirect is taken by `suivreRedirection` as soon as its headers come; any other status
        // is the answer, its body unwanted.
        const int code = statut.toInt();
        if (code < 300 || code >= 400)
            arreter(Echec::Statut);
        return;
    }
    if (!m_debutVu) {
        m_debutVu = true;
        const QVariant longueur = m_reponse->header(QNetworkRequest::ContentLengthHeader);
        m_annonce = longueur.isValid() ? longueur.toLongLong() : -1;
        if (m_annonce > m_limites.tailleMax) {
            arreter(Echec::TropGrande);
            return;
        }
        if (surDebut && !surDebut(m_annonce)) {
            arreter(Echec::Reception);
            return;
        }
        if (!m_reponse || m_arret != Echec::Aucune)
            return;
    }
    QPointer<RequeteReseau> garde(this);
    while (m_reponse && m_arret == Echec::Aucune) {
        qint64 lus = 0;
        if (m_recevoirBloc) {
            // Asked for exactly what waits, Qt hands over the block it received without a copy
            // when that is one piece.
            m_tampon = m_reponse->read(std::min(kBloc, m_reponse->bytesAvailable()));
            lus = m_tampon.size();
        } else {
            m_tampon.resize(kBloc);
            lus = m_reponse->read(m_tampon.data(), kBloc);
        }
        if (lus <= 0)
            return;
        if (!m_plancher)
            demarrerPlancher();
        if (m_recus + lus > m_limites.tailleMax) {
            // Never handed on: the receiver holds at most the cap.
            m_recus += lus;
            arreter(Echec::TropGrande);
            return;
        }
        m_recus += lus;
        m_tampon.truncate(qsizetype(lus));
        const bool accepte =
            m_recevoirBloc ? m_recevoirBloc(m_tampon) : !m_recevoir || m_recevoir(m_tampon.constData(), lus);
        if (!accepte) {
            if (garde)
                arreter(Echec::Reception);
            return;
        }
        if (!garde)
            return;
    }
}

void RequeteReseau::terminer() {
    if (!m_reponse || !m_fin)
        return;
    if (m_arret == Echec::Aucune && m_reponse->error() == QNetworkReply::NoError && suivreRedirection())
        return;
    if (m_arret == Echec::Aucune && m_reponse->error() == QNetworkReply::NoError)
        lire();
    Issue issue;
    issue.statut = m_reponse->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Below 200 is no answer at all: a provisional status of a reply that never got one.
    if (issue.statut < 200)
        issue.statut = 0;
    issue.recus = m_recus;
    if (m_arret != Echec::Aucune)
        issue.echec = m_arret;
    else if (issue.statut != 0 && issue.statut != 200)
        issue.echec = Echec::Statut;
    else if (m_reponse->error() != QNetworkReply::NoError)
        issue.echec = ::echecDe(m_reponse->error(), m_recus > 0);
    else if (issue.statut != 200)
        issue.echec = Echec::Illisible;
    else if (m_annonce >= 0 && m_recus != m_annonce)
        issue.echec = Echec::Interrompue;
    conclure(issue);
}

void RequeteReseau::conclure(const Issue& issue) {
    if (m_echeance)
        m_echeance->stop();
    if (m_plancher)
        m_plancher->stop();
    if (m_reponse) {
        m_reponse->disconnect(this);
        m_reponse->deleteLater();
    }
    if (auto fin = std::exchange(m_fin, nullptr))
        fin(issue);
}

RequeteReseau::Issue RequeteReseau::telechargerSynchrone(const QNetworkRequest& demande, const Limites& limites,
                                                         QByteArray& corps, const std::function<bool()>& abandon) {
    QNetworkAccessManager reseau;
    QEventLoop boucle;
    Issue resultat;
    resultat.echec = Echec::Interrompue;
    RequeteReseau requete(reseau, demande, limites);
    bool fini = false;
    requete.demarrerEnMemoire([&](const Issue& issue, const QByteArray& recu) {
        resultat = issue;
        corps = recu;
        fini = true;
    });
    // Also wakes the loop to see whether the application object is gone: from then on events
    // still wake it but none is delivered any more, and this wait would never end.
    QTimer veille;
    QObject::connect(&veille, &QTimer::timeout, &boucle, [&] {
        if (abandon && abandon())
            requete.arreter(Echec::Interrompue);
    });
    veille.start(100);
    if (abandon && abandon())
        requete.arreter(Echec::Interrompue);
    while (!fini && QCoreApplication::instance())
        boucle.processEvents(QEventLoop::WaitForMoreEvents);
    return resultat;
}
