/*
 * Turns a listings file into a guide, in stages that move the programmes along instead of copying
 * them. `lireGuide` has one `LecteurXMLTV` read the file, groups the programmes by channel, and
 * passes the declared names and the programme counts to `ConstructeurChaines` for the channel
 * list. The groups of the listed channels then go into the guide by start time, and the rest are
 * freed on return.
 */
#include "tv/LectureGuide.h"

#include "tv/ConstructeurChaines.h"
#include "tv/LecteurXMLTV.h"

#include <algorithm>

GuideTV lireGuide(const QString& chemin, const ChoixTV& choix, const QSet<QString>& listeOperateur,
                  const std::function<void(int)>& progression) {
    LecteurXMLTV lecteur;
    lecteur.surProgression = progression;
    // Whatever was read before a failure is dropped; only the size refusal reaches the caller.
    if (!lecteur.analyser(chemin)) {
        GuideTV refuse;
        refuse.tropGrand = lecteur.tropGrand;
        return refuse;
    }

    QHash<QString, QList<EmissionTV>> groupes;
    for (EmissionTV& emission : lecteur.emissions) {
        auto groupe = groupes.find(emission.chaine);
        if (groupe == groupes.end())
            groupe = groupes.insert(emission.chaine, {});
        // Slices read apart have their own copies of an identifier: one is kept per channel.
        emission.chaine = groupe.key();
        groupe->append(std::move(emission));
    }
    lecteur.emissions.clear();

    QHash<QString, int> comptes;
    comptes.reserve(groupes.size());
    for (auto it = groupes.constBegin(); it != groupes.constEnd(); ++it)
        comptes.insert(it.key(), int(it.value().size()));

    GuideTV guide;
    guide.chaines = ConstructeurChaines::construireChaines(lecteur.chaines, comptes, choix, listeOperateur);
    for (const ChaineTV& chaine : std::as_const(guide.chaines)) {
        // Identifiers in the list must be distinct: a second `take` would give an empty list and
        // overwrite the first.
        QList<EmissionTV> groupe = groupes.take(chaine.identifiant);
        const auto avant = [](const EmissionTV& a, const EmissionTV& b) { return a.debut < b.debut; };
        // Listings come in order nearly always: a merge sort would still move every programme.
        if (!std::is_sorted(groupe.cbegin(), groupe.cend(), avant))
            std::stable_sort(groupe.begin(), groupe.end(), avant);
        guide.emissions.insert(chaine.identifiant, std::move(groupe));
    }
    return guide;
}
