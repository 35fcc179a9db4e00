// A sealing module as a damaged or foreign install leaves it: built with an undefined function
// (CORVELUNE_FONCTION_INDEFINIE), for another version (its CORVELUNE_VERSION_MODULE), or with a
// table of another size (CORVELUNE_TABLE_AGRANDIE). Each of its functions ends the process if the
// program ever calls it.
#include "platform/module/FonctionsChiffrement.h"

#include <cstdlib>

#ifdef CORVELUNE_FONCTION_INDEFINIE
extern "C" void corvelune_fonction_disparue();
#else
extern "C" void corvelune_fonction_disparue() {
    std::abort();
}
#endif

#ifdef CORVELUNE_TABLE_AGRANDIE
constexpr quint32 kTaille = sizeof(FonctionsChiffrement) + sizeof(void*);
#else
constexpr quint32 kTaille = sizeof(FonctionsChiffrement);
#endif

namespace {

Chiffrement::Empreinte* commencer() {
    corvelune_fonction_disparue();
    return nullptr;
}

bool pbkdf2(const QByteArray&, const QByteArray&, int, QByteArray&) {
    corvelune_fonction_disparue();
    return false;
}

bool aleatoire(char*, int) {
    corvelune_fonction_disparue();
    return false;
}

} // namespace

extern "C" Q_DECL_EXPORT const char corvelune_version_module[] = CORVELUNE_VERSION_MODULE;

extern "C" Q_DECL_EXPORT const FonctionsChiffrement* corvelune_fonctions_chiffrement() {
    static const FonctionsChiffrement fonctions{kTaille, commencer, nullptr, nullptr, nullptr,
                                                pbkdf2,  aleatoire, nullptr, nullptr, nullptr};
    return &fonctions;
}
