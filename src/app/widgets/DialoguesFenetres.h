/*
 * Declares the overrides through which the Dialogues service opens its windows. They are
 * protected, so outside code cannot call them on this type and goes through the base class. The
 * class adds no data: each answer comes back as the return value.
 */
#pragma once

#include "platform/Dialogues.h"

// The dialog service with real, keyboard-complete windows; the application installs it at start.
class DialoguesFenetres : public Dialogues {
protected:
    void montrerInformation(const QString& titre, const QString& texte) override;
    void montrerLecture(const QString& titre, const QString& texte, const QString& bouton) override;
    bool montrerConfirmation(const QString& titre, const QString& texte, const QString& action) override;
    // nullopt means cancelled; an empty string is a validated answer.
    std::optional<QString> montrerDemandeTexte(const QString& titre, const QString& message, bool secret,
                                               const QString& valeur) override;
    std::optional<int> montrerChoix(const QString& titre, const QStringList& elements, int selection) override;
    // Returns a position in `boutons`, or `indexEchap` as given when the answer is not one of
    // them, as with an empty list.
    int montrerAlerte(const QString& titre, const QString& texte, const QStringList& boutons, int indexEchap) override;
    ResultatPage montrerAlerteAvecChamp(const QString& titre, const QString& texte, const ChampPage& champ,
                                        bool lectureSeule, const QStringList& boutons, int indexEchap) override;
    std::optional<QString> montrerOuverture(const QString& titre, const QStringList& filtres, const QString& dossier,
                                            const QString& libelleAccepter) override;
    std::optional<QString> montrerEnregistrement(const QString& titre, const QString& nom,
                                                 const QString& dossier) override;
    ResultatPage montrerPage(const DemandePage& page) override;
};
