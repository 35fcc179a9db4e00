// The two folder caches: one compact JSON array of stations per folder in the program folder,
// its modification time being its age.
#include "radio/AnnuaireRadio.h"

#include "platform/Dossiers.h"
#include "platform/Horloge.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
constexpr qint64 kSeptJours = 7 * 24 * 3600;
}

QString AnnuaireRadio::fichierListe(DossierRadio dossier) {
    return Dossiers::programme() + QLatin1Char('/') + nomFichier(dossier);
}

std::optional<QList<StationRadio>> AnnuaireRadio::listeEnCache(DossierRadio dossier) {
    QFile fichier(fichierListe(dossier));
    if (!fichier.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto stations = stationsDepuisJson(fichier.readAll());
    if (!stations)
        return std::nullopt;
    return normaliserListe(*stations);
}

bool AnnuaireRadio::listeRecente(DossierRadio dossier) {
    // The French list is downloaded once per run of the program, whatever its age.
    if (dossier == DossierRadio::france)
        return false;
    const QFileInfo info(fichierListe(dossier));
    if (!info.exists())
        return false;
    const QDateTime date = info.lastModified();
    if (!date.isValid())
        return false;
    return date.secsTo(Horloge::courante().maintenant()) < kSeptJours;
}

void AnnuaireRadio::enregistrerListe(const QList<StationRadio>& stations, DossierRadio dossier) {
    QSaveFile fichier(fichierListe(dossier));
    if (!fichier.open(QIODevice::WriteOnly))
        return;
    fichier.write(stationsEnJson(stations));
    fichier.commit();
}

void AnnuaireRadio::effacerListes() {
    for (DossierRadio dossier : kTousLesDossiers)
        QFile::remove(fichierListe(dossier));
}
