#include "platform/Annonceur.h"

#include "platform/EcritureFichier.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
std::unique_ptr<Annonceur>& instance() {
    static std::unique_ptr<Annonceur> annonceur;
    return annonceur;
}

void ecrireDansFichierDeControle(const QString& texte) {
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

void Annonceur::annoncer(const QString& texte, Priorite priorite) {
    ecrireDansFichierDeControle(texte);
    if (auto* annonceur = instance().get())
        annonceur->dire(texte, priorite);
}

void Annonceur::interrompre() {
    if (auto* annonceur = instance().get())
        annonceur->taire();
}

void Annonceur::installer(std::unique_ptr<Annonceur> annonceur) { instance() = std::move(annonceur); }

Annonceur* Annonceur::courant() { return instance().get(); }
