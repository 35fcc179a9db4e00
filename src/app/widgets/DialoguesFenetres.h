#pragma once

#include "platform/Dialogues.h"

// The dialog service with real windows.
class DialoguesFenetres : public Dialogues {
protected:
    void montrerInformation(const QString& titre, const QString& texte) override;
    bool montrerConfirmation(const QString& titre, const QString& texte, const QString& action) override;
    std::optional<QString> montrerDemandeTexte(const QString& titre, const QString& message, bool secret,
                                               const QString& valeur) override;
    int montrerAlerte(const QString& titre, const QString& texte, const QStringList& boutons,
                      int indexEchap) override;
};
