#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

// The desktop around the program: default applications, the file manager, new instances.
class Espace {
public:
    virtual ~Espace() = default;
    // Opens an address in the default web browser (or its scheme's handler).
    virtual bool ouvrirUrl(const QUrl& adresse) = 0;
    // Opens a file with its default application.
    virtual bool ouvrirFichier(const QString& chemin) = 0;
    // Shows a file selected in the file manager, or its folder when that is not possible.
    virtual bool reveler(const QString& chemin) = 0;
    // Starts a new, independent instance of this program.
    virtual bool demarrerNouvelleInstance() = 0;
    // Whether some application is registered for addresses of this scheme ("tel", "mailto"):
    // opening one only says that the opener started, not that anything can take the address.
    virtual bool gestionnaireDisponible(const QString& schema) = 0;

    static Espace& courant();
    static void installer(std::unique_ptr<Espace> espace);
};

class EspaceSysteme : public Espace {
public:
    bool ouvrirUrl(const QUrl& adresse) override;
    bool ouvrirFichier(const QString& chemin) override;
    bool reveler(const QString& chemin) override;
    bool demarrerNouvelleInstance() override;
    bool gestionnaireDisponible(const QString& schema) override;
};

// Remembers every request instead of acting; used by tests.
class EspaceEnregistreur : public Espace {
public:
    bool ouvrirUrl(const QUrl& adresse) override {
        m_adresses << adresse.toString();
        return m_reussite;
    }
    bool ouvrirFichier(const QString& chemin) override {
        m_fichiers << chemin;
        return m_reussite;
    }
    bool reveler(const QString& chemin) override {
        m_reveles << chemin;
        return m_reussite;
    }
    bool demarrerNouvelleInstance() override {
        ++m_instances;
        return m_reussite;
    }
    bool gestionnaireDisponible(const QString& schema) override { return !m_sansGestionnaire.contains(schema); }

    QStringList m_adresses, m_fichiers, m_reveles;
    int m_instances = 0;
    bool m_reussite = true;
    QStringList m_sansGestionnaire; // schemes no application takes
};
