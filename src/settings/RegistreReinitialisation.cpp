/*
 * Keeps at most one reset hook per group, in a table keyed by the enum's integer value, and runs
 * it on request.
 */
#include "settings/RegistreReinitialisation.h"

#include <QHash>

namespace RegistreReinitialisation {
namespace {
// The table is built at first use, so a hook registered during static initialisation still finds
// it ready.
QHash<int, std::function<void()>>& crochets() {
    static QHash<int, std::function<void()>> table;
    return table;
}
} // namespace

void enregistrer(PreferenceCorvelune groupe, std::function<void()> crochet) {
    if (crochet)
        crochets().insert(int(groupe), std::move(crochet));
    else
        crochets().remove(int(groupe));
}

void retirer(PreferenceCorvelune groupe) {
    crochets().remove(int(groupe));
}

bool enregistre(PreferenceCorvelune groupe) {
    return crochets().contains(int(groupe));
}

void effacer(PreferenceCorvelune groupe) {
    // A copy: the hook may register again (a controller made afresh).
    const std::function<void()> crochet = crochets().value(int(groupe));
    // A group without a hook yields an empty function, and calling that would throw.
    if (crochet)
        crochet();
}
} // namespace RegistreReinitialisation
