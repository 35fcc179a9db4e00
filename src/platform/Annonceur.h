#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

// Speaks a sentence to the user. The application installs one implementation at start
// (speech-dispatcher); tests install a recording one. Every announcement also goes, as one
// line, to the file named by CORVELUNE_ANNONCES when that variable is set.
class Annonceur {
public:
    // Message: a state or a status; it replaces our unfinished state or status and what of them
    // waits. Evenement: something that happened with content of its own (a chat message, someone
    // arriving): heard whole, in order, after what is being said, never replaced. Progression: a
    // long job's progress, dropped while anything of ours is said or waits.
    enum class Priorite { Message, Progression, Evenement };
    // Called on the main thread once the sentence is over: true when it was heard whole, false
    // when it was cut, dropped or could not be spoken.
    using Fin = std::function<void(bool entendue)>;

    virtual ~Annonceur() = default;
    virtual void dire(const QString& texte, Priorite priorite, Fin fin) = 0;
    // Stops our unfinished speech and drops what waits (a key press does, as it stops the
    // screen reader's).
    virtual void taire() {}
    // Language code of the interface ("fr", "en"…), for the voice.
    virtual void definirLangue(const QString&) {}

    static void annoncer(const QString& texte, Priorite priorite = Priorite::Message, Fin fin = {});
    static void interrompre();
    static void installer(std::unique_ptr<Annonceur> annonceur);
    static Annonceur* courant();

protected:
    // The rule every speaker applies to a new sentence. A state makes our unfinished state or
    // progress stale (cut when being said, dropped when waiting) and leaves events alone:
    static bool rendPerimee(Priorite nouvelle, Priorite ancienne) {
        return nouvelle == Priorite::Message && ancienne != Priorite::Evenement;
    }
    // progress is dropped while anything of ours is said or waits.
    static bool refusee(Priorite nouvelle, bool occupe) { return nouvelle == Priorite::Progression && occupe; }
};

// Keeps every announcement in memory (`annonces`, what was sent) and models a speaker: a
// sentence takes time to say (kCaracteresParSeconde, on Horloge::courante()), a state cuts our
// unfinished state, a key press (taire) cuts what is playing and drops what waits, events wait
// their turn. `entendues` is what the user heard whole, as if listening on until silence.
// Used by tests and by anything that must read back what was said.
class AnnonceurEnregistreur : public Annonceur {
public:
    static constexpr double kCaracteresParSeconde = 15;

    void dire(const QString& texte, Priorite priorite, Fin fin) override;
    void taire() override;
    const QStringList& annonces() const { return m_annonces; }
    int interruptions() const { return m_interruptions; }
    QString derniere() const { return m_annonces.isEmpty() ? QString() : m_annonces.last(); }
    // Heard whole, in the order heard; what is being said or waits counts as heard.
    QStringList entendues();
    // Cut while being said, or dropped before it began.
    QStringList coupees();
    // Whether something of ours is being said now.
    bool parle();
    // Lets the modelled time pass: ends what is over and starts what waits.
    void avancer();
    void vider();

    static double duree(const QString& texte);

private:
    struct Phrase {
        QString texte;
        Priorite priorite;
        Fin fin;
        QDateTime debut;
    };
    void commencer();
    void finir(bool entendue);
    void abandonner(Phrase phrase);

    QStringList m_annonces;
    QStringList m_entendues;
    QStringList m_coupees;
    std::optional<Phrase> m_enCours;
    std::deque<Phrase> m_file;
    int m_interruptions = 0;
};
