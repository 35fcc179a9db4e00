/*
 * Searches a site list by folded text and words the status line that describes the result. filtrer
 * folds the names and addresses once per distinct list and keeps them in the object, then compares
 * them with the filter folded by the same plier. texteStatut depends only on the Etat it is given,
 * so the caller must fill in the counts after filtering.
 */
#include "settings/FiltreSites.h"

#include "app/Traduction.h"

QString FiltreSites::plier(const QString& texte) {
    // Decomposing first splits "É" into E and a combining accent; the loop drops the accent and
    // case folding then gives "ecole" for "École".
    const QString decompose = texte.normalized(QString::NormalizationForm_KD);
    QString sortie;
    sortie.reserve(decompose.size());
    for (const QChar c : decompose) {
        const auto categorie = c.category();
        if (categorie == QChar::Mark_NonSpacing || categorie == QChar::Mark_SpacingCombining ||
            categorie == QChar::Mark_Enclosing)
            continue;
        sortie.append(c);
    }
    return sortie.toCaseFolded();
}

QList<int> FiltreSites::filtrer(const QList<Site>& sites, const QString& filtre) {
    const QString f = filtre.trimmed();
    QList<int> lignes;
    lignes.reserve(sites.size());
    if (f.isEmpty()) {
        for (int i = 0; i < sites.size(); ++i)
            lignes.append(i);
        return lignes;
    }
    // The three members change together: m_noms[i] and m_adresses[i] must describe sites[i], since
    // the loop below indexes them by the position in the caller's list. An empty filter returns
    // earlier and leaves them as they were.
    if (sites != m_sites) {
        m_sites = sites;
        m_noms.resize(sites.size());
        m_adresses.resize(sites.size());
        for (int i = 0; i < sites.size(); ++i) {
            m_noms[i] = plier(sites[i].name);
            m_adresses[i] = plier(sites[i].url);
        }
    }
    const QString motif = plier(f);
    for (int i = 0; i < sites.size(); ++i) {
        if (m_noms[i].contains(motif) || m_adresses[i].contains(motif))
            lignes.append(i);
    }
    return lignes;
}

QString FiltreSites::texteStatut(const Etat& etat) {
    const QString f = etat.filtre.trimmed();
    // The suffix brings its own leading space, so the sentences below put %@ directly after the
    // preceding word.
    const QString suffixe = f.isEmpty() ? QString() : traduire(" correspondant à « %@ »", {f});
    if (etat.nombrePerso == 0 && etat.nombreProposes == 0) {
        if (f.isEmpty())
            return traduire("Aucun site. Commande N pour en ajouter un, Commande virgule pour les Options.");
        return traduire("Aucun site%@. Commande Majuscule F pour tout réafficher.", {suffixe});
    }
    const QString liste = etat.proposesActive ? traduire("Sites proposés") : traduire("Mes sites");
    QString texte;
    // The test is on the unfiltered total: with 40 suggestions, none matching, and 3 own sites
    // matching, the line still reports 0 suggested and 3 own sites.
    if (etat.totalProposes > 0)
        texte += traduire("%@ site(s) proposé(s), ", {QString::number(etat.nombreProposes)});
    texte += traduire("%@ site(s) à vous", {QString::number(etat.nombrePerso)});
    texte += traduire("%@. Liste active : %@.", {suffixe, liste});
    if (etat.totalProposes > 0)
        texte += traduire(" Tabulation pour changer de liste.");
    texte += traduire(
        " Entrée ouvre, Suppr retire un de vos sites, Commande virgule pour les Options, Commande 0 pour l’accueil.");
    return texte;
}
