/*
 * Sends each announcement to an optional control file, then to the one installed speaker, and
 * implements a recording speaker that models speech over time. That speaker holds at most one
 * sentence under way and a queue behind it. Its speaking and querying methods first call avancer,
 * which settles whatever the clock says is already over. End callbacks run synchronously, so the
 * state is updated before they are called.
 */
#include "platform/Annonceur.h"

#include "platform/EcritureFichier.h"
#include "platform/Horloge.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
std::unique_ptr<Annonceur>& instance() {
    static std::unique_ptr<Annonceur> annonceur;
    return annonceur;
}

void ecrireDansFichierDeControle(const QString& texte) {
    // Read once, at the first announcement; changing the variable later has no effect.
    static const QString chemin = qEnvironmentVariable("CORVELUNE_ANNONCES");
    if (chemin.isEmpty())
        return;
    static QMutex verrou;
    QMutexLocker garde(&verrou);
    QString ligne = texte;
    ligne.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Private: it records the names of the user's sites.
    EcritureFichier::ajouter(chemin, ligne.toUtf8() + '\n', EcritureFichier::Droits::Prives);
}
} // namespace

// Without a speaker, fin gets false at once, inside this call, though the text has already gone to
// the control file.
void Annonceur::annoncer(const QString& texte, Priorite priorite, Fin fin) {
    ecrireDansFichierDeControle(texte);
    if (auto* annonceur = instance().get())
        annonceur->dire(texte, priorite, std::move(fin));
    else if (fin)
        fin(false);
}

void Annonceur::interrompre() {
    if (auto* annonceur = instance().get())
        annonceur->taire();
}

// Replacing a speaker destroys the previous one, so pointers obtained from courant() then dangle;
// nullptr leaves none installed.
void Annonceur::installer(std::unique_ptr<Annonceur> annonceur) { instance() = std::move(annonceur); }

Annonceur* Annonceur::courant() { return instance().get(); }

// ---------------------------------------------------------------- recording speaker

double AnnonceurEnregistreur::duree(const QString& texte) {
    // At 15 characters per second, 45 characters take 3 s; 3 characters would take 0.2 s and are
    // raised to 0.3 s.
    return std::max(0.3, double(texte.size()) / kCaracteresParSeconde);
}

void AnnonceurEnregistreur::dire(const QString& texte, Priorite priorite, Fin fin) {
    m_annonces << texte;
    // Without this, a sentence already over by the clock would be recorded as cut by the new one.
    avancer();
    Phrase phrase{texte, priorite, std::move(fin), {}};
    if (refusee(priorite, m_enCours || !m_file.empty())) {
        abandonner(std::move(phrase));
        return;
    }
    std::deque<Phrase> perimees;
    // Sentences that stay are put back in their order; stale ones are set aside so that their
    // callbacks run only once the queue is settled.
    for (Phrase& attente : std::exchange(m_file, {}))
        (rendPerimee(priorite, attente.priorite) ? perimees : m_file).push_back(std::move(attente));
    if (m_enCours && rendPerimee(priorite, m_enCours->priorite))
        finir(false);
    for (Phrase& perimee : perimees)
        abandonner(std::move(perimee));
    m_file.push_back(std::move(phrase));
    commencer();
}

void AnnonceurEnregistreur::taire() {
    ++m_interruptions;
    avancer();
    std::deque<Phrase> file = std::exchange(m_file, {});
    if (m_enCours)
        finir(false);
    for (Phrase& phrase : file)
        abandonner(std::move(phrase));
}

QStringList AnnonceurEnregistreur::entendues() {
    avancer();
    // Works on a copy: a sentence counted here while unfinished may still be cut later and then
    // appear in coupees.
    QStringList liste = m_entendues;
    if (m_enCours)
        liste << m_enCours->texte;
    for (const Phrase& phrase : m_file)
        liste << phrase.texte;
    return liste;
}

QStringList AnnonceurEnregistreur::coupees() {
    avancer();
    return m_coupees;
}

bool AnnonceurEnregistreur::parle() {
    avancer();
    return m_enCours.has_value();
}

void AnnonceurEnregistreur::avancer() {
    const QDateTime maintenant = Horloge::courante().maintenant();
    // Catches up over several sentences: with two of 3 s queued at 0, a call at 4 s ends the first
    // and leaves the second running since 3 s.
    while (m_enCours) {
        const QDateTime fin = m_enCours->debut.addMSecs(qint64(std::lround(duree(m_enCours->texte) * 1000)));
        if (fin > maintenant)
            break;
        const QDateTime debutSuivant = fin;
        finir(true);
        if (!m_file.empty()) {
            commencer();
            // The next one began when the last ended, not now.
            if (m_enCours)
                m_enCours->debut = debutSuivant;
        }
    }
}

// Forgets pending sentences without calling their end callbacks.
void AnnonceurEnregistreur::vider() {
    m_annonces.clear();
    m_entendues.clear();
    m_coupees.clear();
    m_enCours.reset();
    m_file.clear();
    m_interruptions = 0;
}

void AnnonceurEnregistreur::commencer() {
    if (m_enCours || m_file.empty())
        return;
    m_enCours = std::move(m_file.front());
    m_file.pop_front();
    m_enCours->debut = Horloge::courante().maintenant();
    // Ends on its own with the real clock; a manual clock ends it when the test moves it on.
    if (auto* application = QCoreApplication::instance()) {
        // The extra millisecond aims past the end, as avancer keeps a sentence whose end is still
        // ahead.
        const auto millisecondes = int(std::lround(duree(m_enCours->texte) * 1000)) + 1;
        // Looks up the installed speaker instead of capturing this one, which may be destroyed
        // before the timer fires.
        QTimer::singleShot(millisecondes, application, [] {
            if (auto* enregistreur = dynamic_cast<AnnonceurEnregistreur*>(Annonceur::courant()))
                enregistreur->avancer();
        });
    }
}

void AnnonceurEnregistreur::finir(bool entendue) {
    // Needs a sentence under way. It is moved out and cleared first, so a callback may call dire
    // again.
    Phrase phrase = std::move(*m_enCours);
    m_enCours.reset();
    (entendue ? m_entendues : m_coupees) << phrase.texte;
    if (phrase.fin)
        phrase.fin(entendue);
}

void AnnonceurEnregistreur::abandonner(Phrase phrase) {
    m_coupees << phrase.texte;
    if (phrase.fin)
        phrase.fin(false);
}
