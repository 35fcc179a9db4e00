/*
 * Gives each of the two station folders its label, its count phrase and its cache file name, and
 * turns a raw number back into a folder. Labels and phrases pass through traduire(); file names do
 * not, so a change of language still finds the same caches.
 */
#include "radio/DossierRadio.h"

#include "app/Langue.h"
#include "app/Traduction.h"

std::optional<DossierRadio> dossierDepuisValeur(int valeur) {
    if (valeur == 0)
        return DossierRadio::france;
    if (valeur == 1)
        return DossierRadio::divers;
    return std::nullopt;
}

QString nom(DossierRadio dossier) {
    return dossier == DossierRadio::france ? traduire("Radios françaises") : traduire("Divers");
}

QString texteNombre(DossierRadio dossier, qint64 nombre) {
    const QString chiffres = localeCourante().toString(nombre);
    // Zero takes the singular, as one does.
    if (dossier == DossierRadio::france)
        return nombre < 2 ? traduire("%@ radio française", {chiffres}) : traduire("%@ radios françaises", {chiffres});
    return nombre < 2 ? traduire("%@ radio dans Divers", {chiffres}) : traduire("%@ radios dans Divers", {chiffres});
}

QString nomFichier(DossierRadio dossier) {
    return dossier == DossierRadio::france ? QStringLiteral("radios-france.json")
                                           : QStringLiteral("radios-divers.json");
}
