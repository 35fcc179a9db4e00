#include "platform/TelechargementFichier.h"

#include <QMetaObject>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace {
// What may wait for the disk: a few hundred milliseconds of a fast transfer. Past it the
// transfer waits, so a slow disk never lets the memory grow.
constexpr qint64 kAttenteMax = 16 << 20;
} // namespace

// The writer: takes the blocks in order on its own thread. A failed write drops the rest and
// keeps the errno; the file itself was removed by FichierProvisoire.
class TelechargementFichier::Ecriture {
public:
    Ecriture(FichierProvisoire& fichier, std::function<void()> quandFini)
        : m_fichier(fichier), m_quandFini(std::move(quandFini)), m_fil([this] { boucle(); }) {}

    ~Ecriture() {
        {
            std::lock_guard garde(m_verrou);
            m_abandon = true;
            m_attente.clear();
        }
        m_signal.notify_all();
        m_fil.join();
    }

    void ajouter(const QByteArray& bloc) {
        std::unique_lock garde(m_verrou);
        m_signal.wait(garde, [this] { return m_enAttente < kAttenteMax || m_abandon; });
        m_enAttente += bloc.size();
        m_attente.push_back(bloc);
        garde.unlock();
        m_signal.notify_all();
    }

    // No more blocks: `quandFini` runs on the writer's thread once the last one is written.
    void terminer() {
        {
            std::lock_guard garde(m_verrou);
            m_fin = true;
        }
        m_signal.notify_all();
    }

    int erreur() const { return m_erreur.load(); }

private:
    void boucle() {
        for (;;) {
            QByteArray bloc;
            {
                std::unique_lock garde(m_verrou);
                m_signal.wait(garde, [this] { return !m_attente.empty() || m_fin || m_abandon; });
                if (m_abandon)
                    return;
                if (m_attente.empty())
                    break;
                bloc = std::move(m_attente.front());
                m_attente.pop_front();
                m_enAttente -= bloc.size();
            }
            m_signal.notify_all();
            if (m_erreur.load() == 0 && !m_fichier.ecrire(bloc.constData(), bloc.size()))
                m_erreur = m_fichier.erreur() ? m_fichier.erreur() : EIO;
        }
        m_quandFini();
    }

    FichierProvisoire& m_fichier;
    std::function<void()> m_quandFini;
    std::mutex m_verrou;
    std::condition_variable m_signal;
    std::deque<QByteArray> m_attente;
    qint64 m_enAttente = 0;
    bool m_fin = false;
    bool m_abandon = false;
    std::atomic<int> m_erreur{0};
    std::thread m_fil; // last: started once the rest is ready
};

TelechargementFichier::TelechargementFichier(QNetworkAccessManager& reseau, const QNetworkRequest& demande,
                                             const RequeteReseau::Limites& limites, QString destination,
                                             QObject* parent)
    : QObject(parent), m_requete(new RequeteReseau(reseau, demande, limites, this)), m_fichier(std::move(destination)) {
}

TelechargementFichier::~TelechargementFichier() {
    m_fin = nullptr;
    delete m_requete;
    arreterEcriture();
    m_fichier.abandonner();
}

void TelechargementFichier::demarrer(RequeteReseau::Fin fin) {
    m_fin = std::move(fin);
    m_requete->surDebut = [this](qint64 annonce) {
        if (surDebut && !surDebut(annonce))
            return false;
        return ouvrir();
    };
    m_requete->demarrerParBlocs([this](const QByteArray& bloc) { return recevoir(bloc); },
                                [this](const RequeteReseau::Issue& issue) { conclure(issue); });
}

bool TelechargementFichier::ouvrir() {
    if (m_ecriture)
        return true;
    if (!m_fichier.ouvrir()) {
        m_erreur = m_fichier.erreur();
        return false;
    }
    // Called on the writer's thread, which the destructor joins first: `this` still stands, and
    // the call is dropped with the object if it goes before the call is run.
    m_ecriture = std::make_unique<Ecriture>(m_fichier, [this] {
        QMetaObject::invokeMethod(
            this, [this] { finir(); }, Qt::QueuedConnection);
    });
    return true;
}

bool TelechargementFichier::recevoir(const QByteArray& bloc) {
    if (!m_ecriture || m_ecriture->erreur())
        return false;
    const QPointer<TelechargementFichier> moi(this);
    if (surBloc && !surBloc(bloc))
        return false;
    if (!moi) // dropped by its owner from inside `surBloc`
        return false;
    m_ecriture->ajouter(bloc);
    return true;
}

void TelechargementFichier::conclure(RequeteReseau::Issue issue) {
    if (m_requete)
        m_requete->deleteLater();
    if (issue.reussie() && !ouvrir()) // a body so short that no block came
        issue.echec = RequeteReseau::Echec::Reception;
    if (!issue.reussie()) {
        if (m_ecriture && m_ecriture->erreur())
            m_erreur = m_ecriture->erreur();
        arreterEcriture();
        m_fichier.abandonner();
        if (auto fin = std::exchange(m_fin, nullptr))
            fin(issue);
        return;
    }
    // The end is told once the writer has caught up (`finir`).
    m_issue = issue;
    m_ecriture->terminer();
}

void TelechargementFichier::finir() {
    RequeteReseau::Issue issue = m_issue;
    if (const int erreur = m_ecriture ? m_ecriture->erreur() : 0) {
        m_erreur = erreur;
        issue.echec = RequeteReseau::Echec::Reception;
    }
    arreterEcriture();
    if (!issue.reussie())
        m_fichier.abandonner();
    if (auto fin = std::exchange(m_fin, nullptr))
        fin(issue);
}

bool TelechargementFichier::accepter(bool executable) {
    if (m_ecriture || !m_fichier.estOuvert())
        return false;
    if (!m_fichier.valider(executable)) {
        m_erreur = m_fichier.erreur();
        return false;
    }
    return true;
}

void TelechargementFichier::abandonner() {
    m_fin = nullptr;
    if (m_requete)
        m_requete->annuler();
    arreterEcriture();
    m_fichier.abandonner();
}

void TelechargementFichier::arreterEcriture() {
    m_ecriture.reset();
}
