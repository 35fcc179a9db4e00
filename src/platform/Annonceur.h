#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// Speaks a sentence to the user. The application installs one implementation at start
// (speech-dispatcher); tests install a recording one. Every announcement also goes, as one
// line, to the file named by CORVELUNE_ANNONCES when that variable is set.
class Annonceur {
public:
    enum class Priorite { Message, Progression };

    virtual ~Annonceur() = default;
    // A message replaces our own unfinished one; progress waits for what is being said.
    virtual void dire(const QString& texte, Priorite priorite) = 0;
    // Stops our unfinished speech (a key press does, as it stops the screen reader's).
    virtual void taire() {}
    // Language code of the interface ("fr", "en"…), for the voice.
    virtual void definirLangue(const QString&) {}

    static void annoncer(const QString& texte, Priorite priorite = Priorite::Message);
    static void interrompre();
    static void installer(std::unique_ptr<Annonceur> annonceur);
    static Annonceur* courant();
};

// Keeps every announcement in memory; used by tests and by anything that must read back
// what was said.
class AnnonceurEnregistreur : public Annonceur {
public:
    void dire(const QString& texte, Priorite) override { m_annonces << texte; }
    void taire() override { ++m_interruptions; }
    const QStringList& annonces() const { return m_annonces; }
    int interruptions() const { return m_interruptions; }
    QString derniere() const { return m_annonces.isEmpty() ? QString() : m_annonces.last(); }
    void vider() {
        m_annonces.clear();
        m_interruptions = 0;
    }

private:
    QStringList m_annonces;
    int m_interruptions = 0;
};
