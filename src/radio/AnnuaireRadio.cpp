/*
 * Queries the station directory with blocking requests and turns the answers into station lists.
 * An operation builds its URL with adresse(), and demander() checks it before requeteSynchrone()
 * fetches it; list downloads and searches take their hosts from serveurs() and move on to the next
 * one when an answer is unusable. A search that gets no usable answer falls back on the cached
 * folders. The shared state is g_abandon, which turns true when the application quits and is never
 * reset, and the request pool, which is emptied at that moment.
 */
#include "radio/AnnuaireRadio.h"

#include "platform/AdresseReseau.h"
#include "platform/RequeteReseau.h"
#include "radio/PourChaqueIndice.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <random>

namespace {

constexpr int kTaillePageMonde = 5000;
constexpr int kDernierePageMonde = 395000;
constexpr double kGrace = 3;
// How long quitting waits for the requests it abandons: each sees it within a tenth of a second.
constexpr int kAttenteFinMs = 500;

// Atomic because the quit handlers set it while worker threads read it.
std::atomic<bool> g_abandon{false};

// Set once, from the main thread's quit signal, so that every worker sees it.
void suivreFinProgramme() {
    // Several workers may arrive here together, and call_once lets one of them make the
    // connection. The inner lambda has no context object, so it runs directly in the thread that
    // emits the signal and needs no event loop in the worker that connected it.
    static std::once_flag fait;
    std::call_once(fait, [] {
        if (QCoreApplication* application = QCoreApplication::instance())
            QObject::connect(application, &QCoreApplication::aboutToQuit, [] { g_abandon = true; });
    });
}

// A host name from the directory's own list is used only when it is a plain DNS name: it
// becomes part of an address we request.
bool nomDnsSimple(const QString& nom) {
    // The lookahead caps the whole name at 253 characters. Each label has 1 to 63 (1 + 61 + 1) and
    // neither starts nor ends with a hyphen. A slash, a colon or an @ does not match, so a listed
    // name cannot bring its own path, port or user part into the URL.
    static const QRegularExpression motif(QStringLiteral("^(?=.{1,253}$)[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?"
                                                         "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    return motif.match(nom).hasMatch();
}

QByteArray encoder(const QString& texte) {
    return QUrl::toPercentEncoding(texte);
}

} // namespace

QThreadPool& AnnuaireRadio::poolRequetes() {
    // Held by pointer because the destructor of QThreadPool waits for its running tasks: a static
    // object could hold up the exit of the process.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(8);
        if (QCoreApplication* application = QCoreApplication::instance()) {
            // Quitting abandons every request while the application object still delivers the
            // workers' events (once it is being destroyed, no timer or reply of theirs fires any
            // more), drops what has not started and waits a moment for the rest.
            QObject::connect(application, &QCoreApplication::aboutToQuit, application, [p] {
                // The order matters: the flag makes running requests give up, clear() keeps freed
                // threads from picking up queued ones, and only then is the wait worth its time.
                g_abandon = true;
                p->clear();
                p->waitForDone(kAttenteFinMs);
            });
            // A worker still busy then is not waited for: no request keeps the process alive.
            QObject::connect(application, &QObject::destroyed, [p] {
                // waitForDone(0) only asks whether the pool is idle; deleting a busy pool would
                // block until its workers finish.
                if (p->waitForDone(0))
                    delete p;
            });
        }
        return p;
    }();
    return *pool;
}

AnnuaireRadio AnnuaireRadio::parDefaut() {
    AnnuaireRadio annuaire;
    annuaire.hoteTousServeurs = QStringLiteral(CORVELUNE_RADIO_TOUS_SERVEURS);
    annuaire.serveursFixes = QString::fromUtf8(CORVELUNE_RADIO_SERVEURS).split(QLatin1Char(','), Qt::SkipEmptyParts);
    return annuaire;
}

bool AnnuaireRadio::abandonDemande() {
    suivreFinProgramme();
    return g_abandon.load();
}

std::optional<QByteArray> AnnuaireRadio::requeteSynchrone(const QUrl& adresse, double delai, qint64 tailleMax) {
    QCoreApplication* application = QCoreApplication::instance();
    Q_ASSERT(!application || QThread::currentThread() != application->thread());
    // Repeats the assertion's condition for builds where Q_ASSERT is compiled out: a call on the
    // main thread then returns nothing instead of freezing the interface.
    if (application && QThread::currentThread() == application->thread())
        return std::nullopt;
    if (abandonDemande() || !adresse.isValid())
        return std::nullopt;

    QNetworkRequest demande = RequeteReseau::preparer(adresse, 0);
    demande.setRawHeader("User-Agent", "corvelune");
    // The clamp keeps the delay between 1 ms and one day, so the milliseconds fit an int even with
    // the grace added. A delay of 8 s allows 8000 ms of silence and 11000 ms in all.
    const int delaiMs = int(std::clamp(delai, 0.001, 86400.0) * 1000);
    RequeteReseau::Limites limites;
    limites.tailleMax = tailleMax;
    limites.inactiviteMs = delaiMs;
    limites.dureeMaxMs = delaiMs + int(kGrace * 1000);
    QByteArray corps;
    // The quit signal may come between the flag's check above and the wait: the flag is watched.
    const auto issue = RequeteReseau::telechargerSynchrone(demande, limites, corps, [] { return g_abandon.load(); });
    if (!issue.reussie())
        return std::nullopt;
    return corps;
}

// The path and the query must already be percent-encoded. StrictMode yields an invalid URL for
// malformed text, which demander() then refuses without sending anything.
QUrl AnnuaireRadio::adresse(const QString& serveur, const QString& chemin, const QByteArray& requete) const {
    QByteArray texte = schema.toUtf8() + "://" + serveur.toUtf8() + chemin.toUtf8();
    if (!requete.isEmpty())
        texte += '?' + requete;
    return QUrl::fromEncoded(texte, QUrl::StrictMode);
}

std::optional<QByteArray> AnnuaireRadio::demander(const QUrl& cible, double delai) const {
    // Our directory is reached over https; plain http only on this machine (tests).
    if (!cible.isValid() || !adresseReseauAcceptable(cible))
        return std::nullopt;
    return requeteSynchrone(cible, delai);
}

QStringList AnnuaireRadio::serveurs() const {
    QStringList liste;
    if (auto corps = demander(adresse(hoteTousServeurs, QStringLiteral("/json/servers")), delais.serveurs)) {
        const QJsonDocument document = QJsonDocument::fromJson(*corps);
        // One entry without a text name discards the whole answer and leaves only the fixed
        // servers, whereas a name that merely fails the host test below is skipped alone.
        bool complet = document.isArray();
        const QJsonArray tableau = document.array();
        for (const QJsonValue& entree : tableau) {
            const QJsonValue nom = entree.toObject().value(QLatin1String("name"));
            if (!nom.isString()) {
                complet = false;
                break;
            }
            const QString hote = nom.toString();
            // A fixed server is accepted by exact match even if its name is not plain DNS.
            if ((nomDnsSimple(hote) || serveursFixes.contains(hote)) && !liste.contains(hote))
                liste.append(hote);
        }
        if (!complet)
            liste.clear();
        // Shuffled before the fixed servers are added, so those missing from the answer stay last,
        // in their own order. With A and B fixed and an answer of C and A, the result is A, C, B
        // or C, A, B.
        std::shuffle(liste.begin(), liste.end(), *QRandomGenerator::system());
    }
    for (const QString& fixe : serveursFixes)
        if (!liste.contains(fixe))
            liste.append(fixe);
    return liste;
}

std::optional<QList<StationRadio>> AnnuaireRadio::telechargerListe(DossierRadio dossier) const {
    if (dossier == DossierRadio::divers)
        return listeMonde();
    for (const QString& serveur : serveurs()) {
        if (abandonDemande())
            return std::nullopt;
        const auto corps = demander(adresse(serveur, QStringLiteral("/json/stations/search"),
                                            "countrycode=FR&hidebroken=true&order=name&limit=100000"),
                                    delais.france);
        if (!corps)
            continue;
        const auto brutes = decoderStations(*corps);
        if (!brutes)
            continue;
        // A list that converts to nothing counts as a failure, and the next server is tried.
        QList<StationRadio> stations = convertir(*brutes);
        if (!stations.isEmpty())
            return stations;
    }
    return std::nullopt;
}

std::optional<QList<StationRadio>> AnnuaireRadio::listeMonde() const {
    for (const QString& serveur : serveurs()) {
        // Starts empty for each server: offsets only make sense within one server's ordering, so
        // pages from two servers are never joined and one failed page gives up the whole
        // collection.
        QList<Brute> collection;
        for (int decalage = 0;; decalage += kTaillePageMonde) {
            if (abandonDemande())
                return std::nullopt;
            const QByteArray requete = "hidebroken=true&order=name&offset=" + QByteArray::number(decalage) +
                                       "&limit=" + QByteArray::number(kTaillePageMonde);
            const auto corps =
                demander(adresse(serveur, QStringLiteral("/json/stations/search"), requete), delais.pageMonde);
            const auto page = corps ? decoderStations(*corps) : std::nullopt;
            if (!page) {
                collection.clear();
                break;
            }
            collection.append(*page);
            if (page->size() < kTaillePageMonde) {
                if (!collection.isEmpty()) {
                    // The query does not filter by country; French stations are excluded here,
                    // since they have their own folder.
                    QList<StationRadio> stations = convertir(collection, QStringLiteral("FR"));
                    if (!stations.isEmpty())
                        return stations;
                }
                break;
            }
            // Tested after the short-page case, so a page at offset 395000 that is not full still
            // ends the list normally.
            if (decalage >= kDernierePageMonde) {
                // 80 full pages: no directory holds that much; this server misbehaves.
                collection.clear();
                break;
            }
        }
    }
    return std::nullopt;
}

QList<StationRadio> AnnuaireRadio::chercher(const QString& texte) const {
    // The folded form serves for matching and ranking here, while the directory receives the text
    // as typed. Text that folds to nothing, such as punctuation alone, sends no request.
    const QString forme = nettoyerRecherche(texte);
    if (forme.isEmpty())
        return {};
    // The text is encoded on its own, so that "a&b" travels as a%26b and does not start another
    // parameter.
    const QByteArray requete = encoder(QStringLiteral("name")) + '=' + encoder(texte) + '&' +
                               encoder(QStringLiteral("hidebroken")) + '=' + encoder(QStringLiteral("true")) + '&' +
                               encoder(QStringLiteral("order")) + '=' + encoder(QStringLiteral("clickcount")) + '&' +
                               encoder(QStringLiteral("reverse")) + '=' + encoder(QStringLiteral("true")) + '&' +
                               encoder(QStringLiteral("limit")) + '=' + encoder(QStringLiteral("300"));
    // Three servers at most bound the wait: with the default delays, 11 s for the server list and
    // 3 times 23 s for the searches, 80 s in all.
    const QStringList liste = serveurs().mid(0, 3);
    for (const QString& serveur : liste) {
        if (abandonDemande())
            return {};
        const auto corps =
            demander(adresse(serveur, QStringLiteral("/json/stations/search"), requete), delais.recherche);
        const auto brutes = corps ? decoderStations(*corps) : std::nullopt;
        // A decoded answer ends the search even when it holds no station; the caches serve only
        // when no server gave one.
        if (brutes)
            return classerResultats(convertirRecherche(*brutes), forme);
    }

    // No directory: both cached lists, French stations first.
    QList<StationClassee> candidates;
    for (DossierRadio dossier : kTousLesDossiers) {
        const QList<StationRadio> stations = listeEnCache(dossier).value_or(QList<StationRadio>());
        const qsizetype n = stations.size();
        // One char per station rather than vector<bool>, whose elements share bytes: calls for
        // different indices write to separate memory.
        std::vector<char> trouvees(static_cast<size_t>(n));
        pourChaqueIndice(
            n, [&](qsizetype i) { trouvees[size_t(i)] = nettoyerRecherche(stations[i].nom).contains(forme); });
        for (qsizetype i = 0; i < n; ++i) {
            if (!trouvees[size_t(i)])
                continue;
            // The second value falls with the position in the cached list: 3, 2, 1 for three
            // stations.
            StationClassee candidate{stations[i], n - i};
            if (dossier == DossierRadio::france)
                candidate.station.pays = QStringLiteral("FR");
            candidates.append(std::move(candidate));
        }
    }
    return classerResultats(std::move(candidates), forme);
}

// Goes to the first fixed server alone, without a retry. It can block for 11 s with the default
// delay, so it belongs on a worker thread.
void AnnuaireRadio::compterClic(const QString& identifiant) const {
    if (serveursFixes.isEmpty() || identifiant.isEmpty())
        return;
    // The identifier is one path segment, whatever it holds.
    const QUrl cible =
        adresse(serveursFixes.first(), QStringLiteral("/json/url/") + QString::fromLatin1(encoder(identifiant)));
    demander(cible, delais.clic);
}
