/*
 * Answers each kind of question of the dialog service with a window. Messages, confirmations and
 * text questions build a BoiteAlerte on the stack, add its buttons, set the Escape answer and run
 * it; the number it returns is compared with those ajouterBouton() gave, or used as a position in
 * the caller's list. Choices, file panels and pages are handed to ChoiceDialog, PanneauFichiers
 * and PageInterne. Nothing is kept between calls.
 */
#include "app/widgets/DialoguesFenetres.h"

#include "app/Alertes.h"
#include "app/Traduction.h"
#include "app/widgets/BoiteAlerte.h"
#include "app/widgets/BoutonClavier.h"
#include "app/widgets/ChoiceDialog.h"
#include "app/widgets/EntreeValide.h"
#include "app/widgets/PageInterne.h"
#include "app/widgets/PanneauFichiers.h"
#include "platform/Dossiers.h"
#include "platform/LecteurEcran.h"

#include <QDir>
#include <QLineEdit>

namespace {
// A dialog's title, said when it opens unless a screen reader runs: it reads the dialog itself.
void annoncerDialogue(const QString& titre) {
    if (!LecteurEcran::actif())
        annoncer(titre);
}

// The empty case needs its own test: QDir takes an empty path as the current directory, which
// would pass exists().
QString dossierOuDocuments(const QString& dossier) {
    return dossier.isEmpty() || !QDir(dossier).exists() ? Dossiers::documents() : dossier;
}

// The one-line field of a text question; a secret one shows dots.
QLineEdit* champSaisie(const QString& valeur, const QString& nom, bool secret) {
    // Created without a parent; the callers hand it to their box with definirAccessoire().
    auto* champ = new QLineEdit(valeur);
    champ->setAccessibleName(nom);
    champ->setMinimumWidth(380);
    if (secret) {
        // FiltreAccessibilite also relies on this mode: it masks the text events of a field whose
        // echo mode is not Normal.
        champ->setEchoMode(QLineEdit::Password);
        // Nothing typed in a secret field may be remembered by an input method or spoken back.
        champ->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    }
    return champ;
}

// The caller's buttons, or a lone "OK" when it gives none.
void ajouterBoutons(BoiteAlerte& boite, const QStringList& boutons) {
    // Added in the caller's order, because the alerts use the box's answer as an index into
    // `boutons`.
    for (const QString& libelle : boutons)
        boite.ajouterBouton(libelle);
    if (boutons.isEmpty())
        boite.ajouterBouton(traduire("OK"));
}
} // namespace

void DialoguesFenetres::montrerInformation(const QString& titre, const QString& texte) {
    BoiteAlerte boite(titre, texte);
    boite.ajouterBouton(traduire("OK"));
    boite.definirEchap(0);
    boite.executer();
}

void DialoguesFenetres::montrerLecture(const QString& titre, const QString& texte, const QString& bouton) {
    BoiteAlerte boite(titre, QString());
    // The text to read is passed to executer() below, as the field is in the text questions, while
    // the box's own message stays empty.
    QWidget* lecture = boite.definirTexteALire(texte);
    boite.ajouterBouton(bouton);
    boite.definirEchap(0);
    boite.executer(lecture);
}

bool DialoguesFenetres::montrerConfirmation(const QString& titre, const QString& texte, const QString& action) {
    // "Annuler" first, default and Escape answer: only a deliberate choice of the action confirms.
    BoiteAlerte boite(titre, texte);
    const int annuler = boite.ajouterBouton(traduire("Annuler"));
    const int agir = boite.ajouterBouton(action);
    boite.definirDefaut(annuler);
    boite.definirEchap(annuler);
    // Any answer other than the action's number counts as a refusal.
    return boite.executer() == agir;
}

std::optional<QString> DialoguesFenetres::montrerDemandeTexte(const QString& titre, const QString& message, bool secret,
                                                              const QString& valeur) {
    BoiteAlerte boite(titre, message);
    auto* champ = champSaisie(valeur, titre, secret);
    boite.definirAccessoire(champ);
    const int valider = boite.ajouterBouton(traduire("Valider"));
    const int annuler = boite.ajouterBouton(traduire("Annuler"));
    boite.definirDefaut(valider);
    boite.definirEchap(annuler);
    // Comes after the buttons, since it needs the one that Return will click. It belongs to the
    // field, so nothing here deletes it.
    new EntreeValide(champ, boite.bouton(valider));
    // Cancelling gives nullopt, while validating an empty field gives an empty string: callers can
    // tell the two apart.
    if (boite.executer(champ) != valider)
        return std::nullopt;
    return champ->text();
}

std::optional<int> DialoguesFenetres::montrerChoix(const QString& titre, const QStringList& elements, int selection) {
    ChoiceDialog dialogue(titre, elements, selection);
    // Said before run(), which does not return until the dialog is closed.
    annoncerDialogue(titre);
    return dialogue.run();
}

int DialoguesFenetres::montrerAlerte(const QString& titre, const QString& texte, const QStringList& boutons,
                                     int indexEchap) {
    BoiteAlerte boite(titre, texte);
    ajouterBoutons(boite, boutons);
    boite.definirEchap(indexEchap);
    const int reponse = boite.executer();
    // With no caller buttons, the lone "OK" answers 0, but 0 < 0 is false, so `indexEchap` is
    // returned. With two buttons, 0 and 1 are returned as they are.
    return reponse >= 0 && reponse < boutons.size() ? reponse : indexEchap;
}

ResultatPage DialoguesFenetres::montrerAlerteAvecChamp(const QString& titre, const QString& texte,
                                                       const ChampPage& champ, bool lectureSeule,
                                                       const QStringList& boutons, int indexEchap) {
    BoiteAlerte boite(titre, texte);
    auto* ligne = champSaisie(champ.valeur, champ.titre, champ.secret);
    ligne->setReadOnly(lectureSeule);
    boite.definirAccessoire(ligne);
    ajouterBoutons(boite, boutons);
    boite.definirDefaut(0);
    // An Escape index outside the list falls back to the last button: with three buttons, -1 or 3
    // becomes 2.
    boite.definirEchap(indexEchap >= 0 && indexEchap < boutons.size() ? indexEchap : int(boutons.size()) - 1);
    new EntreeValide(ligne, boite.bouton(0));
    const int reponse = boite.executer(ligne);
    // The field's text is returned whichever button ended the box, so the caller must look at the
    // index before using it. The text is read while the box and its field still exist.
    return ResultatPage{reponse >= 0 && reponse < boutons.size() ? reponse : indexEchap, {ligne->text()}, {}};
}

std::optional<QString> DialoguesFenetres::montrerOuverture(const QString& titre, const QStringList& filtres,
                                                           const QString& dossier, const QString& libelleAccepter) {
    // The empty string takes the place of the file name that montrerEnregistrement() passes; there
    // it is the filter list that is empty.
    PanneauFichiers panneau(titre, PanneauFichiers::Mode::ouvrir, dossierOuDocuments(dossier), filtres, QString(),
                            libelleAccepter);
    return panneau.executer();
}

std::optional<QString> DialoguesFenetres::montrerEnregistrement(const QString& titre, const QString& nom,
                                                                const QString& dossier) {
    PanneauFichiers panneau(titre, PanneauFichiers::Mode::enregistrer, dossierOuDocuments(dossier), {}, nom);
    return panneau.executer();
}

ResultatPage DialoguesFenetres::montrerPage(const DemandePage& page) {
    return PageInterne::montrer(page);
}
