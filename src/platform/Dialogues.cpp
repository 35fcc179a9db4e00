/*
 * Puts each question either to a real window or to a queue of scripted replies. A public method
 * first records the question, then asks `prochaineReponse` whether a script is running, and calls
 * its virtual `montrer…` method only when none is; `informer` and `lireTexte` look at the script
 * flag alone and leave the queue untouched. Replies are plain QVariants that each method converts
 * to its own result, a null one standing for a cancelled dialog. The service in use is a single
 * shared object that `installer` replaces whole, and nothing here locks it.
 */
#include "platform/Dialogues.h"

namespace {
// Built on first use with the base class, whose windows all cancel, so `courant` has an object to
// return before `installer` is called.
std::unique_ptr<Dialogues>& instance() {
    static std::unique_ptr<Dialogues> dialogues = std::make_unique<Dialogues>();
    return dialogues;
}

// A reply with an empty, non-null string is kept as text: validating an empty field differs from
// cancelling.
std::optional<QString> texteOuRien(const QVariant& reponse) {
    if (reponse.isNull() || !reponse.isValid())
        return std::nullopt;
    return reponse.toString();
}
} // namespace

Dialogues& Dialogues::courant() {
    return *instance();
}

// The former service is destroyed here, with its recorded questions and pending replies, so a
// reference kept from `courant` does not survive this call. The new one must not be null, as
// `courant` dereferences it unchecked.
void Dialogues::installer(std::unique_ptr<Dialogues> dialogues) {
    instance() = std::move(dialogues);
}

// Replies add up over several calls. An empty list still starts the script, and each question is
// then cancelled.
void Dialogues::repondre(const QVariantList& reponses) {
    m_scripte = true;
    m_reponses += reponses;
}

// Drops the replies not yet used; the recorded questions stay until `oublierQuestions`.
void Dialogues::arreterScript() {
    m_scripte = false;
    m_reponses.clear();
}

// Two kinds of nothing: no optional value means that no script runs and the window must be shown,
// while an optional holding an invalid QVariant means that the script cancels the question.
std::optional<QVariant> Dialogues::prochaineReponse() {
    if (!m_scripte)
        return std::nullopt;
    // An unforeseen question in a scripted run is answered as cancelled.
    if (m_reponses.isEmpty())
        return QVariant();
    return m_reponses.takeFirst();
}

void Dialogues::informer(const QString& titre, const QString& texte) {
    m_questions.append({QStringLiteral("informer"), titre, texte, {}, false});
    if (!m_scripte)
        montrerInformation(titre, texte);
}

bool Dialogues::confirmer(const QString& titre, const QString& texte, const QString& action) {
    m_questions.append({QStringLiteral("confirmer"), titre, texte, {action}, false});
    if (auto reponse = prochaineReponse())
        return reponse->toBool();
    return montrerConfirmation(titre, texte, action);
}

std::optional<QString> Dialogues::demanderTexte(const QString& titre, const QString& message, bool secret,
                                                const QString& valeur) {
    m_questions.append({QStringLiteral("demanderTexte"), titre, message, {}, secret});
    if (auto reponse = prochaineReponse())
        return texteOuRien(*reponse);
    return montrerDemandeTexte(titre, message, secret, valeur);
}

std::optional<int> Dialogues::choisir(const QString& titre, const QStringList& elements, int selection) {
    m_questions.append({QStringLiteral("choisir"), titre, QString(), elements, false, selection});
    if (auto reponse = prochaineReponse()) {
        // Tested before the conversion, since `toInt` would turn a cancelled reply into 0, the
        // first row.
        if (reponse->isNull() || !reponse->isValid())
            return std::nullopt;
        return reponse->toInt();
    }
    return montrerChoix(titre, elements, selection);
}

int Dialogues::alerte(const QString& titre, const QString& texte, const QStringList& boutons, int indexEchap) {
    m_questions.append({QStringLiteral("alerte"), titre, texte, boutons, false});
    // With `indexEchap` at 2, a null reply gives 2, while a reply of 0 is the first button.
    if (auto reponse = prochaineReponse())
        return reponse->isValid() && !reponse->isNull() ? reponse->toInt() : indexEchap;
    return montrerAlerte(titre, texte, boutons, indexEchap);
}

void Dialogues::lireTexte(const QString& titre, const QString& texte, const QString& bouton) {
    m_questions.append({QStringLiteral("lireTexte"), titre, texte, {bouton}, false});
    if (!m_scripte)
        montrerLecture(titre, texte, bouton);
}

ResultatPage Dialogues::alerteAvecChamp(const QString& titre, const QString& texte, const ChampPage& champ,
                                        bool lectureSeule, const QStringList& boutons, int indexEchap) {
    m_questions.append({QStringLiteral("alerteAvecChamp"), titre, texte, boutons, champ.secret});
    if (auto reponse = prochaineReponse()) {
        // The exact type is tested first, so that a whole result is not read as a button index. An
        // index alone, say 1 with the field at "abc", gives `choix` 1 and `valeurs` {"abc"}.
        if (reponse->userType() == qMetaTypeId<ResultatPage>())
            return reponse->value<ResultatPage>();
        const bool donnee = reponse->isValid() && !reponse->isNull();
        return ResultatPage{donnee ? reponse->toInt() : indexEchap, {champ.valeur}, {}};
    }
    return montrerAlerteAvecChamp(titre, texte, champ, lectureSeule, boutons, indexEchap);
}

std::optional<QString> Dialogues::choisirFichier(const QString& titre, const QStringList& filtres,
                                                 const QString& dossier, const QString& libelleAccepter) {
    // The record reuses the general fields: the starting folder goes in `texte` and the name
    // filters in `choix`. For the save panel below, they hold the proposed name and the folder.
    m_questions.append({QStringLiteral("ouvrir"), titre, dossier, filtres, false});
    if (auto reponse = prochaineReponse())
        return texteOuRien(*reponse);
    return montrerOuverture(titre, filtres, dossier, libelleAccepter);
}

std::optional<QString> Dialogues::choisirEnregistrement(const QString& titre, const QString& nom,
                                                        const QString& dossier) {
    m_questions.append({QStringLiteral("enregistrer"), titre, nom, {dossier}, false});
    if (auto reponse = prochaineReponse())
        return texteOuRien(*reponse);
    return montrerEnregistrement(titre, nom, dossier);
}

ResultatPage Dialogues::afficherPage(const DemandePage& page) {
    m_questions.append({QStringLiteral("page"), page.titre, page.consigne, page.actions, false});
    m_pages.append(page);
    if (auto reponse = prochaineReponse()) {
        if (reponse->canConvert<ResultatPage>() && reponse->userType() == qMetaTypeId<ResultatPage>())
            return reponse->value<ResultatPage>();
        // Scripted by action index alone: the fields come back as they were given.
        ResultatPage resultat = Dialogues::montrerPage(page);
        if (reponse->isValid() && !reponse->isNull())
            resultat.choix = reponse->toInt();
        return resultat;
    }
    return montrerPage(page);
}

// Ends the page on its last action, so 3 actions give `choix` 2, and none gives 0. Texts and
// checkbox states are copied in the order of the request, so callers can match them by index.
ResultatPage Dialogues::montrerPage(const DemandePage& page) {
    ResultatPage resultat;
    resultat.choix = page.actions.isEmpty() ? 0 : int(page.actions.size()) - 1;
    for (const auto& champ : page.champs)
        resultat.valeurs << champ.valeur;
    for (const auto& caseACocher : page.cases)
        resultat.cases << caseACocher.second;
    return resultat;
}
