/*
 * Words the notices about folders and settings files: who owns them, who can change them, and what
 * other accounts can do on a disk without protection. Each case picks a whole sentence to
 * translate, never one assembled from fragments, so that every language can order its words
 * freely. Paths are put into the system's own form before they are inserted.
 */
#include "app/AvisDossiers.h"

#include "app/Traduction.h"

#include <QDir>

namespace AvisDossiers {

namespace {
QString natif(const QString& chemin) {
    return QDir::toNativeSeparators(chemin);
}

// One folder, or two whose accounts can do the same.
QString phraseSansProtection(const Dossiers::DossierOuvert& premier, const QString& second = QString()) {
    const QString un = natif(premier.chemin);
    // An empty second path means a single folder. At least one of the two flags is expected to be
    // set: the first test looks only at modification, and takes its absence to mean that the files
    // can be read.
    if (second.isEmpty()) {
        if (!premier.modification)
            return traduire("Le dossier %@ est sur un disque qui ne protège pas ses fichiers : les autres comptes de "
                            "cet ordinateur peuvent lire vos réglages et vos sites.",
                            {un});
        if (!premier.lecture)
            return traduire("Le dossier %@ est sur un disque qui ne protège pas ses fichiers : les autres comptes de "
                            "cet ordinateur peuvent modifier vos réglages et vos sites.",
                            {un});
        return traduire("Le dossier %@ est sur un disque qui ne protège pas ses fichiers : les autres comptes de cet "
                        "ordinateur peuvent lire et modifier vos réglages et vos sites.",
                        {un});
    }
    // One set of flags describes both folders, so the caller must have checked that they are
    // equal.
    const QString deux = natif(second);
    if (!premier.modification)
        return traduire("Les dossiers %1$@ et %2$@ sont sur des disques qui ne protègent pas leurs fichiers : les "
                        "autres comptes de cet ordinateur peuvent lire vos réglages et vos sites.",
                        {un, deux});
    if (!premier.lecture)
        return traduire("Les dossiers %1$@ et %2$@ sont sur des disques qui ne protègent pas leurs fichiers : les "
                        "autres comptes de cet ordinateur peuvent modifier vos réglages et vos sites.",
                        {un, deux});
    return traduire("Les dossiers %1$@ et %2$@ sont sur des disques qui ne protègent pas leurs fichiers : les "
                    "autres comptes de cet ordinateur peuvent lire et modifier vos réglages et vos sites.",
                    {un, deux});
}
} // namespace

QString constat(const Dossiers::Mefiance& mefiance) {
    const QString chemin = natif(mefiance.chemin);
    if (mefiance.raison == Dossiers::Mefiance::Raison::AutreCompte)
        return mefiance.dossier ? traduire("Le dossier %@ appartient à un autre compte.", {chemin})
                                : traduire("Le fichier %@ appartient à un autre compte.", {chemin});
    // Reached for every reason other than AutreCompte: a new Raison value would be worded as
    // "modifiable" until it gets its own branch.
    return mefiance.dossier ? traduire("Le dossier %@ reste modifiable par d’autres comptes.", {chemin})
                            : traduire("Le fichier %@ reste modifiable par d’autres comptes.", {chemin});
}

QString sansProtection(const QList<Dossiers::DossierOuvert>& dossiers) {
    if (dossiers.isEmpty())
        return QString();
    if (dossiers.size() == 1)
        return phraseSansProtection(dossiers.first());
    const Dossiers::DossierOuvert& premier = dossiers.at(0);
    const Dossiers::DossierOuvert& second = dossiers.at(1);
    // Example: if both folders can be read and changed, one plural sentence names them together.
    // If the first can be read and changed but the second only read, the test fails and two
    // singular sentences follow, joined by a space.
    if (premier.lecture == second.lecture && premier.modification == second.modification)
        return phraseSansProtection(premier, second.chemin);
    // Not the same for both: each is said as it is, in one notice heard whole.
    return phraseSansProtection(premier) + QLatin1Char(' ') + phraseSansProtection(second);
}

QString ancienRefuse(const Dossiers::Mefiance& mefiance) {
    return constat(mefiance) + QLatin1Char(' ') +
           traduire("Pour protéger vos sites, corvelune n’a pas lu les anciens réglages qui s’y trouvent.");
}

} // namespace AvisDossiers
