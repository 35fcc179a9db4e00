#pragma once

#include "updater/AnnonceMiseAJour.h"
#include "updater/DeballageArchive.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class TelechargementArchive;

// Fetches and proves a new version before anything is replaced: a working folder beside the
// install folder, the archive streamed into it and checked against the signed notice's size
// and digest (always, before unpacking), unpacked safely on the thread pool, then its manifest
// and layout checked (it is given the installer's mark) and its program run once with
// "--version". Whatever fails, the working folder is removed and the install folder was never
// touched.
class InstallationMiseAJour : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstallationMiseAJour)

public:
    struct Issue {
        QString message;    // a translated sentence on failure; empty on success
        QString nouvelle;   // the verified new folder, "<temporaire>/contenu/corvelune"
        QString temporaire; // the working folder, kept on success for the install script
        bool reussie() const { return message.isEmpty(); }
    };

    explicit InstallationMiseAJour(QObject* parent = nullptr);
    ~InstallationMiseAJour() override;

    // `fin` is called once on this thread, unless this object is destroyed first.
    void demarrer(const AnnonceMiseAJour& annonce, const QString& dossierInstallation, const QString& identifiant,
                  int delaiInactiviteMs, std::function<void(Issue)> fin);

    DeballageArchive::Limites limites;
    // How long the unpacked program may take to tell its version.
    int delaiEssaiMs = 15000;

private:
    void verifierPuisDeballer(const AnnonceMiseAJour& annonce, const QString& temporaire, const QString& identifiant);
    void conclure(const QString& message, const QString& temporaire, const QString& nouvelle = QString());

    QPointer<TelechargementArchive> m_telechargement;
    std::function<void(Issue)> m_fin;
};
