#pragma once

#include "platform/FichierProvisoire.h"
#include "platform/RequeteReseau.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QNetworkAccessManager;

// A download into a file: the body is written beside `destination` on a thread of its own as it
// arrives, and put in place only when the transfer succeeded and the caller accepted it
// (`accepter`, after its own checks). A transfer that fails, is refused, cut, abandoned, or whose
// object is destroyed leaves nothing of itself: the destination keeps its previous file. A write
// that fails (a full disk…) stops the transfer as `Echec::Reception` and keeps its errno.
//
//     auto* t = new TelechargementFichier(reseau, RequeteReseau::preparer(adresse, 60'000), limites, chemin, this);
//     t->surBloc = [&](const QByteArray& bloc) { empreinte.ajouter(bloc); return true; };
//     t->demarrer([t](const RequeteReseau::Issue& issue) {
//         t->deleteLater();
//         if (!issue.reussie()) { … t->erreurEcriture() … return; }   // nothing is left on disk
//         if (verifie) t->accepter(); });                              // else it goes with `t`
class TelechargementFichier : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TelechargementFichier)

public:
    TelechargementFichier(QNetworkAccessManager& reseau, const QNetworkRequest& demande,
                          const RequeteReseau::Limites& limites, QString destination, QObject* parent = nullptr);
    ~TelechargementFichier() override;

    // As RequeteReseau's: the headers of a 200 answer, before the file is created.
    std::function<bool(qint64 annonce)> surDebut;
    // Each block on this thread as it arrives (hash, progress); it is the very array the writer
    // gets, so keeping it costs no copy. False stops the transfer (`Echec::Reception`).
    std::function<bool(const QByteArray& bloc)> surBloc;

    // `fin` once, on this thread, when every byte is on its way to the disk; not after
    // destruction. On a failure the file is already gone.
    void demarrer(RequeteReseau::Fin fin);
    // Puts the file in place (0755 or 0600). False, with `erreurEcriture`, and nothing left when
    // it cannot be.
    bool accepter(bool executable = false);
    // Stops the transfer if it still runs (no `fin`) and removes what was written.
    void abandonner();

    // The errno of the write, creation or rename that failed; 0 when none did.
    int erreurEcriture() const { return m_erreur; }

private:
    class Ecriture;
    bool recevoir(const QByteArray& bloc);
    void conclure(RequeteReseau::Issue issue);
    void finir();
    bool ouvrir();
    void arreterEcriture();

    QPointer<RequeteReseau> m_requete;
    FichierProvisoire m_fichier;
    std::unique_ptr<Ecriture> m_ecriture;
    RequeteReseau::Fin m_fin;
    RequeteReseau::Issue m_issue;
    int m_erreur = 0;
};
