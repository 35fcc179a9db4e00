// Any sums file: the reader never crashes and every digest it keeps is 32 bytes under a name
// without line ends.
#include "downloader/SommesOutils.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const QByteArray contenu(reinterpret_cast<const char*>(donnees), qsizetype(taille));
    const QHash<QString, QByteArray> sommes = lireSommes(contenu);
    for (auto it = sommes.constBegin(); it != sommes.constEnd(); ++it)
        if (it.value().size() != 32 || it.key().isEmpty() || it.key().contains(QLatin1Char('\n')))
            __builtin_trap();
    return 0;
}
