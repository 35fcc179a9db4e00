// Any bytes given as a translation table: a table or a refusal, never a crash.
#include "app/Traduction.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    QHash<QString, QString> table;
    const bool lue = lireTableTraductions(QByteArray(reinterpret_cast<const char*>(donnees), qsizetype(taille)), table);
    if (!lue && !table.isEmpty())
        __builtin_trap();
    return 0;
}
