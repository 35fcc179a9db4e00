#pragma once

#include "app/contrats/ContratMiseAJour.h"
#include "updater/AnnonceMiseAJour.h"
#include "updater/ParametresMiseAJour.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class ClientAnnonce;
class InstallationMiseAJour;

// The updater as the user meets it: the silent check at launch, the manual check, the offer
// of a newer version and, on "Installer", its download, proof and installation. One object,
// owned by the application. Everything runs on the main thread; the network answers come back
// through its event loop and the unpacking runs on the thread pool.
//
//     auto maj = std::make_unique<MiseAJour>();   // build settings
//     maj->quitter = [&app] { app.quitter(); };
//     maj->rechercher(false);
class MiseAJour : public QObject, public ContratMiseAJour {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MiseAJour)

public:
    explicit MiseAJour(ParametresMiseAJour parametres = ParametresMiseAJour::parDefaut(), QObject* parent = nullptr);
    ~MiseAJour() override;

    void rechercher(bool silencieux) override;
    // After an update that did not start, or that the install script could not put in place, says
    // so instead: that notice would only offer it again.
    void rechercherEnSilence() override;
    // The download, proof and installation of an accepted notice.
    void installerMiseAJour(const AnnonceMiseAJour& annonce);

    // Once the program has announced its first window: an installed copy tells the install
    // script that it has started, and removes what an interrupted update left beside it.
    static void confirmerDemarrage(const ParametresMiseAJour& parametres);

    // A check or an update download is running.
    bool enCours() const { return m_enCours; }

    // Ends the program through its own quit path once the new version is ready.
    std::function<void()> quitter;
    // Starts the install script, detached, and says whether it started. By default
    // "/usr/bin/nohup /bin/sh <script>" with every stream on /dev/null.
    std::function<bool(const QString& script)> lancerScript;
    // The process the script waits for: this one.
    qint64 pid;

private:
    // What a check brought: a notice to act on, or, when the server played back a notice older
    // than one already offered, the version offered then.
    struct Reponse {
        std::optional<AnnonceMiseAJour> annonce;
        QString depassee;
    };
    void presenterResultat(Reponse reponse, bool silencieux);
    Reponse retenir(std::optional<AnnonceMiseAJour> annonce);
    void proposer(const AnnonceMiseAJour& annonce);
    void refuserEmplacement(const QString& endroit);
    void installerEtRelancer(const QString& ancienne, const QString& nouvelle, const QString& temporaire,
                             const QString& version);

    ParametresMiseAJour m_parametres;
    ClientAnnonce* m_client;
    QPointer<InstallationMiseAJour> m_installation;
    bool m_enCours = false;
};
