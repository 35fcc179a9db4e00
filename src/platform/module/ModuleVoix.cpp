// The speech engine's module, opened by the first voice feature used: its objects as the
// module's own functions make them.
#include "platform/MoteurVocal.h"

extern "C" {

Q_DECL_EXPORT Synthese* corvelune_synthese() {
    return &Synthese::courante();
}

Q_DECL_EXPORT EntreeAudio* corvelune_creer_entree_audio() {
    return EntreeAudio::creer().release();
}

Q_DECL_EXPORT Reconnaisseur* corvelune_creer_reconnaisseur(const QString& etiquette) {
    return Reconnaisseur::creer(etiquette).release();
}
}
