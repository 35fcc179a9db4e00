#pragma once

#include <QElapsedTimer>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>

#include <deque>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// Every download of the program goes through here: straight from the network, nothing kept in a
// cache, no compressed transfer (the cap counts the bytes that really come), an idle time-out,
// an overall deadline, a floor rate counted from the first byte of the body (a server that keeps
// a transfer crawling below it for a stretch fails as one that stopped; the wait for its answer
// is the idle time-out's and the deadline's), a few redirects at most, never to a less safe
// address (`redirectionAcceptable`), and no credentials sent on past the first host. The body is
// handed over block by block as it arrives and Qt may hold a few blocks ahead of us
// (`kAvance`): a transfer stops as soon as the length it announces or the bytes it brings pass
// the cap. A reply that ends before its announced length is an error.
//
//     auto* requete = new RequeteReseau(reseau, RequeteReseau::preparer(adresse, 60'000), {.tailleMax = 1 << 20});
//     requete->demarrer([&](const char* octets, qint64 n) { corps.append(octets, n); return true; },
//                       [requete](const RequeteReseau::Issue& issue) { requete->deleteLater(); … });
//
// Destroying the object aborts the transfer without calling back. `phraseReseau` (app) words a
// failure in the program's own sentences.
class RequeteReseau : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RequeteReseau)

public:
    static constexpr int kRedirectionsMax = 5;
    // The most a receiver is handed at once: large enough that a fast transfer costs few calls,
    // small beside any cap.
    static constexpr qint64 kBloc = 1024 * 1024;
    // What Qt may read ahead of us: a few blocks, so that its network thread goes on reading
    // while ours hands a block on, instead of the two taking turns at every block.
    static constexpr qint64 kAvance = 4 * kBloc;

    enum class Echec {
        Aucune,
        Delai,       // no byte for the idle time, or past the overall deadline
        Refus,       // the server refused the connection
        Injoignable, // no such server, no network, no secure connection
        Interrompue, // cut before its end
        TropGrande,  // announced or brought more than the cap
        Statut,      // an answer other than 200
        Illisible,   // not a reply we can read
        Reception    // the receiver refused the bytes (a full disk…)
    };

    struct Limites {
        qint64 tailleMax = 0;
        int inactiviteMs = 60'000;
        // 0: proportional to the size cap (`dureeMaxPour`).
        int dureeMaxMs = 0;
        int redirectionsMax = kRedirectionsMax;
        // Fewer than `debitPlancher` bytes a second over `dureePlancherMs`: `Echec::Delai`. 0: the
        // program's floor (`reglerPlancherPourTests`).
        qint64 debitPlancher = 0;
        int dureePlancherMs = 0;
    };

    struct Issue {
        Echec echec = Echec::Aucune;
        int statut = 0;
        qint64 recus = 0;
        bool reussie() const { return echec == Echec::Aucune; }
    };

    // Returns false to stop the transfer (`Echec::Reception`).
    using Reception = std::function<bool(const char* octets, qint64 taille)>;
    using Fin = std::function<void(const Issue&)>;
    // A block of its own, which the receiver may keep or hand to another thread without a copy.
    using ReceptionBloc = std::function<bool(const QByteArray& bloc)>;

    static QNetworkRequest preparer(const QUrl& adresse, int delaiTransfertMs);
    // The one redirect rule: http or https only; from https only to https; from plain http on
    // this machine only to https or this machine; from plain http elsewhere (an address that came
    // from outside data: a feed, a stream) to either.
    static bool redirectionAcceptable(const QUrl& depuis, const QUrl& cible);
    // The kind of failure behind one of Qt's reply errors, for a request made without this class.
    static Echec echecDe(int erreurQt, bool octetsRecus);

    // A transfer may last a minute plus the time its cap takes at 1 Mbit/s: a server that keeps
    // the line busy with a trickle ends all the same.
    static int dureeMaxPour(qint64 tailleMax);
    // Tests shorten the deadlines: `baseMs` plus the cap at `octetsParSeconde`. (0, 0) restores them.
    static void reglerDureesPourTests(int baseMs, qint64 octetsParSeconde);
    // Tests shorten the floor's stretch the same way. (0, 0) restores 1 KiB/s over 30 s.
    static void reglerPlancherPourTests(qint64 octetsParSeconde, int dureeMs);

    RequeteReseau(QNetworkAccessManager& reseau, const QNetworkRequest& demande, const Limites& limites,
                  QObject* parent = nullptr);
    ~RequeteReseau() override;

    // Called once, when the headers of a 200 answer are in and before any byte of its body, with
    // the announced length (-1 when none); false stops the transfer (`Echec::Reception`).
    std::function<bool(qint64 annonce)> surDebut;

    // `fin` is called exactly once on this thread, unless the object is destroyed or `annuler`
    // is called first; the object may be deleted (later) from inside it.
    void demarrer(Reception recevoir, Fin fin);
    void demarrerParBlocs(ReceptionBloc recevoir, Fin fin);
    // The same for a small body gathered in memory (empty unless the transfer succeeded).
    void demarrerEnMemoire(std::function<void(const Issue&, const QByteArray& corps)> fin);
    void annuler();

    // The body of a 200 answer, up to `limites.tailleMax`, on a thread with no event loop of its
    // own (a worker): it waits in a local loop. `abandon`, when given, is polled every tenth of a
    // second and stops the transfer as soon as it says true. Ends at once when the application
    // object goes: from then on no timer or socket event reaches the worker's objects.
    static Issue telechargerSynchrone(const QNetworkRequest& demande, const Limites& limites, QByteArray& corps,
                                      const std::function<bool()>& abandon = {});

private:
    void lancer();
    void brancher();
    bool suivreRedirection();
    void demarrerPlancher();
    void surveillerDebit();
    void lire();
    void terminer();
    void arreter(Echec raison);
    void conclure(const Issue& issue);

    QPointer<QNetworkAccessManager> m_reseau;
    QNetworkRequest m_demande;
    QUrl m_premiere; // the address asked for, before any redirect
    QPointer<QNetworkReply> m_reponse;
    int m_redirections = 0;
    QTimer* m_echeance = nullptr;
    QTimer* m_plancher = nullptr;
    QElapsedTimer m_chrono;
    struct Mesure {
        qint64 ms;
        qint64 recus;
    };
    std::deque<Mesure> m_mesures;
    Limites m_limites;
    Reception m_recevoir;
    ReceptionBloc m_recevoirBloc;
    Fin m_fin;
    Echec m_arret = Echec::Aucune;
    qint64 m_recus = 0;
    qint64 m_annonce = -1;
    bool m_debutVu = false;
    QByteArray m_tampon;
};
