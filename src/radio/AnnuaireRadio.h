#pragma once

#include "radio/DossierRadio.h"
#include "radio/StationRadio.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The community radio directory: a public JSON service on several interchangeable servers.
//
// An `AnnuaireRadio` is a small value holding where the directory is and how long to wait; it
// keeps no state between calls, so each background task takes its own copy:
//
//     AnnuaireRadio annuaire = AnnuaireRadio::parDefaut();
//     pool.start([annuaire] { auto liste = annuaire.telechargerListe(DossierRadio::france); … });
//
// Every network operation blocks its calling thread (never the main thread) for at most its
// time-out plus 3 seconds per request, and gives up at once when the program quits. Failures
// are quiet: nothing means no usable answer, an empty list means an answer without matches.
// The list rules (cleaning, duplicates, ranking) and the folder caches are static functions.
class QThreadPool;

class AnnuaireRadio {
public:
    // The pool where the radio's and the podcasts' blocking requests wait (lists, searches,
    // feeds, click counts), apart from the global pool that the list rules use for their
    // computing. Quitting abandons its requests and waits half a second at most for them.
    static QThreadPool& poolRequetes();

    // One raw record of the directory; every field may be missing.
    struct Brute {
        std::optional<QString> stationuuid;
        std::optional<QString> name;
        std::optional<QString> url_resolved;
        std::optional<QString> url;
        std::optional<QString> tags;
        std::optional<qint64> clickcount;
        std::optional<qint64> lastcheckok;
        std::optional<QString> countrycode;
    };

    struct Delais {
        double serveurs = 8;
        double france = 25;
        double pageMonde = 60;
        double recherche = 20;
        double clic = 8;
    };

    // "https", or "http" for a directory on this machine (tests).
    QString schema = QStringLiteral("https");
    QString hoteTousServeurs;  // answers "/json/servers"
    QStringList serveursFixes; // the first, second and third fixed server
    Delais delais;

    // The build's directory.
    static AnnuaireRadio parDefaut();

    // Directory requests -------------------------------------------------------------------------

    static constexpr qint64 kTailleMaxParDefaut = 64 * 1024 * 1024;

    // GET with "User-Agent: corvelune", never from a local cache; the body of a status-200
    // answer (possibly empty), or nothing: transport error, other status, a body beyond
    // `tailleMax`, no answer by t + 3 s, or the program quitting. At most 5 redirects, never
    // from https to http. Blocks; never call it on the main thread.
    static std::optional<QByteArray> requeteSynchrone(const QUrl& adresse, double delai,
                                                      qint64 tailleMax = kTailleMaxParDefaut);
    // True once the program has started quitting: loops over servers and pages stop there.
    static bool abandonDemande();

    // The directory's servers in random order, then the fixed ones not already listed; never empty.
    QStringList serveurs() const;
    // A folder's list from the first server that gives a usable one, or nothing.
    std::optional<QList<StationRadio>> telechargerListe(DossierRadio dossier) const;
    // Every station but the French ones, page by page from one server, or nothing.
    std::optional<QList<StationRadio>> listeMonde() const;
    // At most 100 stations, best first; from the cached lists when no server answers.
    QList<StationRadio> chercher(const QString& texte) const;
    // Tells the directory a station is being listened to; the answer is ignored.
    void compterClic(const QString& identifiant) const;

    // Station lists (pure) -----------------------------------------------------------------------

    // The decodable records in order, or nothing when the bytes are not a JSON array.
    static std::optional<QList<Brute>> decoderStations(const QByteArray& donnees);
    static QList<StationRadio> convertir(const QList<Brute>& brutes,
                                         const std::optional<QString>& paysExclu = std::nullopt);
    static QList<StationClassee> convertirRecherche(const QList<Brute>& brutes);
    // The name as spoken, or nothing when refused (non-Latin letters, no letter at all).
    static std::optional<QString> nettoyerNom(const QString& nom);
    // Letters, marks and digits only, folded: the form names are compared and searched by.
    static QString nettoyerRecherche(const QString& texte);
    static QString cleAdresse(const QString& adresse);
    static QList<StationRadio> dedoublonner(QList<StationClassee> paires);
    static QList<StationRadio> normaliserListe(const QList<StationRadio>& stations);
    // 0 same name, 1 name starts so, 2 a word starts so, 3 otherwise.
    static int scoreNom(const QString& nom, const QString& forme);
    static QList<StationRadio> classerResultats(QList<StationClassee> paires, const QString& forme);

    // Folder caches ------------------------------------------------------------------------------

    static QString fichierListe(DossierRadio dossier);
    // The cached list cleaned under today's rules, or nothing (no file, unreadable file).
    static std::optional<QList<StationRadio>> listeEnCache(DossierRadio dossier);
    // Fresh enough to skip a download: the world list for 7 days, the French list never.
    static bool listeRecente(DossierRadio dossier);
    // Replaces the cache atomically; a failure leaves the previous file.
    static void enregistrerListe(const QList<StationRadio>& stations, DossierRadio dossier);
    static void effacerListes();

private:
    QUrl adresse(const QString& serveur, const QString& chemin, const QByteArray& requete = {}) const;
    std::optional<QByteArray> demander(const QUrl& adresse, double delai) const;
};
