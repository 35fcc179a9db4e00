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
    virtual void dire(const QString& texte, Priorite priorite) = 0;
    // Language code of the interface ("fr", "en"…), for the voice.
    virtual void definirLangue(const QString&) {}

    static void annoncer(const QString& texte, Priorite priorite = Priorite::Message);
    static void installer(std::unique_ptr<Annonceur> annonceur);
    static Annonceur* courant();
};

// Keeps every announcement in memory; used by tests and by anything that must read back
// what was said.
class AnnonceurEnregistreur : public Annonceur {
public:
    void dire(const QString& texte, Priorite) override { m_annonces << texte; }
    const QStringList& annonces() const { return m_annonces; }
    QString derniere() const { return m_annonces.isEmpty() ? QString() : m_annonces.last(); }
    void vider() { m_annonces.clear(); }

private:
    QStringList m_annonces;
};
