#include "platform/Annonceur.h"

#include <QFile>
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
    QFile fichier(chemin);
    if (fichier.open(QIODevice::Append | QIODevice::WriteOnly)) {
        QString ligne = texte;
        ligne.replace(QLatin1Char('\n'), QLatin1Char(' '));
        fichier.write(ligne.toUtf8() + '\n');
    }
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
