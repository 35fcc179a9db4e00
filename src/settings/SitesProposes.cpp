#include "settings/SitesProposes.h"

#include "app/PhraseReseau.h"
#include "app/Traduction.h"
#include "platform/AdresseReseau.h"
#include "platform/Dossiers.h"
#include "platform/EcritureFichier.h"
#include "platform/Horloge.h"
#include "settings/AdresseWeb.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QTimer>
#include <QUrlQuery>

#include <cmath>

namespace {
std::optional<QList<Site>> lireListe(const QJsonArray& tableau) {
    QList<Site> liste;
    liste.reserve(tableau.size());
    for (const QJsonValue& element : tableau) {
        // One entry without a text "url" makes the whole body unreadable.
        auto site = element.isObject() ? Site::depuisJson(element) : std::nullopt;
        if (!site)
            return std::nullopt;
        liste.append(*site);
    }
    return liste;
}

bool estEntier(const QJsonValue& valeur) {
    if (!valeur.isDouble())
        return false;
    const double nombre = valeur.toDouble();
    return std::isfinite(nombre) && std::trunc(nombre) == nombre && std::fabs(nombre) <= 9.2e18;
}

} // namespace

SitesProposes::SitesProposes(const QString& dossier, const QString& adresseServeur, QObject* parent)
    : QObject(parent), m_fichier(dossier + QStringLiteral("/sites-proposes.json")), m_adresseServeur(adresseServeur),
      m_reseau(new QNetworkAccessManager(this)) {
    QFile fichier(m_fichier);
    // The cache is never larger than what a refresh accepts.
    if (fichier.open(QIODevice::ReadOnly) && fichier.size() <= kTailleMax) {
        if (auto liste = decoderSitesProposes(fichier.readAll()))
            m_sites = *liste;
    }
}

SitesProposes::~SitesProposes() {
    // An answer that arrives after us must not call back into a caller that may be gone too.
    const auto reponses = m_reseau->findChildren<QNetworkReply*>();
    for (QNetworkReply* reponse : reponses) {
        reponse->disconnect(this);
        reponse->abort();
    }
}

QString SitesProposes::adresseServeurParDefaut() {
    return QStringLiteral(CORVELUNE_ADRESSE_SERVEUR);
}

QString SitesProposes::adresseSitesProposes() const {
    if (m_adresseServeur.isEmpty())
        return {};
    QString base = m_adresseServeur;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/api/contenu/sites");
}

std::optional<QList<Site>> SitesProposes::decoderSitesProposes(const QByteArray& donnees) {
    if (donnees.size() > kTailleMax)
        return std::nullopt;
    QJsonParseError erreur{};
    const QJsonDocument document = QJsonDocument::fromJson(donnees, &erreur);
    if (erreur.error != QJsonParseError::NoError)
        return std::nullopt;
    std::optional<QList<Site>> candidats;
    if (document.isObject()) {
        const QJsonObject enveloppe = document.object();
        const QJsonValue version = enveloppe.value(QLatin1String("version"));
        const bool versionLisible = version.isUndefined() || version.isNull() || estEntier(version);
        const QJsonValue sites = enveloppe.value(QLatin1String("sites"));
        if (versionLisible && sites.isArray())
            candidats = lireListe(sites.toArray());
    } else if (document.isArray()) {
        candidats = lireListe(document.array());
    }
    if (!candidats)
        return std::nullopt;
    return normaliserSitesProposes(*candidats);
}

QList<Site> SitesProposes::normaliserSitesProposes(const QList<Site>& liste) {
    QList<Site> resultat;
    QSet<QString> prises;
    for (const Site& site : liste) {
        const auto adresse = normaliserAdresse(site.url);
        if (!adresse || prises.contains(*adresse))
            continue;
        prises.insert(*adresse);
        const QString nom = site.name.trimmed();
        resultat.append(Site{nom.isEmpty() ? *adresse : nom, *adresse});
    }
    return resultat;
}

void SitesProposes::rafraichirSitesProposes(std::function<void(bool)> fin) {
    const QString point = adresseSitesProposes();
    if (point.isEmpty()) {
        m_dernierProbleme.clear();
        fin(false);
        return;
    }
    QUrl adresse(point, QUrl::StrictMode);
    // An endpoint that cannot give a usable https address is a failure the user is told about:
    // saying "already up to date" would hide a broken build setting.
    if (!adresseReseauAcceptable(adresse)) {
        m_dernierProbleme = traduire("l'adresse configurée est invalide.");
        fin(false);
        return;
    }
    QUrlQuery requete(adresse);
    const qint64 secondes = Horloge::courante().maintenant().toSecsSinceEpoch();
    requete.addQueryItem(QStringLiteral("t"), QString::number(secondes));
    adresse.setQuery(requete);

    QNetworkRequest demande(adresse);
    demande.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    demande.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    demande.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    demande.setMaximumRedirectsAllowed(kRedirectionsMax);
    demande.setTransferTimeout(kDelaiMs);

    QNetworkReply* reponse = m_reseau->get(demande);
    auto corps = std::make_shared<QByteArray>();
    auto tropGros = std::make_shared<bool>(false);
    connect(reponse, &QNetworkReply::readyRead, this, [reponse, corps, tropGros] {
        *corps += reponse->readAll();
        if (corps->size() > kTailleMax) {
            *tropGros = true;
            reponse->abort();
        }
    });
    // The idle time-out restarts at every byte: the whole exchange also has its deadline, and
    // ends as the idle time-out does.
    auto* echeance = new QTimer(reponse);
    echeance->setSingleShot(true);
    connect(echeance, &QTimer::timeout, reponse, &QNetworkReply::abort);
    echeance->start(m_delaiTotalMs);
    connect(reponse, &QNetworkReply::finished, this, [this, reponse, corps, tropGros, fin = std::move(fin)] {
        reponse->deleteLater();
        if (!*tropGros && reponse->isOpen())
            *corps += reponse->readAll();
        traiterReponse(reponse, *corps, *tropGros, fin);
    });
}

void SitesProposes::traiterReponse(QNetworkReply* reponse, const QByteArray& corps, bool tropGros,
                                   const std::function<void(bool)>& fin) {
    if (tropGros) {
        m_dernierProbleme = traduire("le fichier en ligne est trop volumineux.");
        fin(false);
        return;
    }
    const QVariant statut = reponse->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A status outside 2xx is reported as such, even though Qt also flags it as an error.
    if (statut.isValid() && (statut.toInt() < 200 || statut.toInt() > 299)) {
        m_dernierProbleme = traduire("le serveur a répondu %@.", {QString::number(statut.toInt())});
        fin(false);
        return;
    }
    // Both time-outs end the request by cancelling it, which Qt words "Operation canceled": the
    // user cancelled nothing, so the sentence says what happened.
    if (reponse->error() == QNetworkReply::OperationCanceledError || reponse->error() == QNetworkReply::TimeoutError) {
        m_dernierProbleme = traduire("le serveur n'a pas répondu à temps.");
        fin(false);
        return;
    }
    if (reponse->error() != QNetworkReply::NoError) {
        // Qt's own text is neither in the interface language nor a sentence of ours.
        m_dernierProbleme = phraseReseau({RequeteReseau::echecDe(reponse->error(), !corps.isEmpty())});
        fin(false);
        return;
    }
    const auto liste = corps.isEmpty() ? std::nullopt : decoderSitesProposes(corps);
    if (!liste) {
        m_dernierProbleme = traduire("le fichier en ligne n'est pas une liste de sites lisible.");
        fin(false);
        return;
    }
    m_dernierProbleme.clear();
    const bool change = *liste != m_sites;
    // The cache keeps the body as received; a failed write is not the user's concern (the new
    // list is used all the same and the next refresh writes it again).
    if (Dossiers::creerPrive(QFileInfo(m_fichier).absolutePath()))
        EcritureFichier::remplacer(m_fichier, corps);
    m_sites = *liste;
    fin(change);
}
