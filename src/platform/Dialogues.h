#pragma once

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

// One field of an in-window form page.
struct ChampPage {
    QString titre;
    QString valeur;
    bool secret = false;
};

// What a form page shows.
struct DemandePage {
    QString titre;
    QString consigne;
    QList<ChampPage> champs;
    std::optional<QString> texte;
    QList<QPair<QString, bool>> cases;
    QStringList actions;
    std::optional<int> champInitial;
};

// How a form page ended: the action chosen, the fields' texts and the checkboxes' states.
struct ResultatPage {
    int choix = 0;
    QStringList valeurs;
    QList<bool> cases;
};
Q_DECLARE_METATYPE(ResultatPage)

// Every modal dialog of the program goes through this service. The application installs
// the one that shows real windows; without it (logic tests) every question is cancelled.
// Tests can script the answers: once `repondre` has been called, no window is shown and each
// question takes the next answer in order (informer takes none). Every question asked is
// recorded either way.
class Dialogues {
public:
    struct Question {
        QString genre; // "informer", "confirmer", "demanderTexte", "choisir", "alerte", "lireTexte", "alerteAvecChamp",
                       // "ouvrir", "enregistrer", "page"
        QString titre;
        QString texte;
        QStringList choix;
        bool secret = false;
        int selection = -1; // the row preselected in a list to choose from
    };

    virtual ~Dialogues() = default;

    static Dialogues& courant();
    static void installer(std::unique_ptr<Dialogues> dialogues);

    void informer(const QString& titre, const QString& texte);
    // True only when the action button was chosen; Return alone answers "Annuler".
    bool confirmer(const QString& titre, const QString& texte, const QString& action);
    // The text as typed (possibly empty) on "Valider", nothing on "Annuler".
    std::optional<QString> demanderTexte(const QString& titre, const QString& message, bool secret,
                                         const QString& valeur = QString());
    // A list to choose one row from; nothing when cancelled.
    std::optional<int> choisir(const QString& titre, const QStringList& elements, int selection = 0);
    // An alert with several buttons, the first being the default; the index of the button chosen,
    // or `indexEchap` when Escape closes it.
    int alerte(const QString& titre, const QString& texte, const QStringList& boutons, int indexEchap);
    // A text to read (a summary, a whole message), which may be long: it takes the keyboard as a
    // read-only text whose lines the arrows move through, so the screen reader can read it again;
    // the button `bouton` comes after it. Return, Escape and the button close it. Scripted
    // answers: takes none.
    void lireTexte(const QString& titre, const QString& texte, const QString& bouton);
    // An alert with one text field under its text and several buttons, the first being the default
    // (Return in the field presses it). The field's accessible name is `champ.titre`; it shows
    // `champ.valeur`, hidden when `champ.secret`; a read-only field is selectable, for a text the
    // user must read or copy but that must not be spoken as part of the alert. `choix` is the
    // button chosen (`indexEchap` for Escape), `valeurs` the field's text. Scripted answers: a
    // ResultatPage, or a button index alone (the field's text unchanged).
    ResultatPage alerteAvecChamp(const QString& titre, const QString& texte, const ChampPage& champ, bool lectureSeule,
                                 const QStringList& boutons, int indexEchap);
    // The open panel for one file; `filtres` as Qt name filters ("Signets (*.json *.plist)"); the
    // accept button says `libelleAccepter` when given.
    std::optional<QString> choisirFichier(const QString& titre, const QStringList& filtres = {},
                                          const QString& dossier = QString(),
                                          const QString& libelleAccepter = QString());
    // The save panel, proposing `nom` in `dossier`.
    std::optional<QString> choisirEnregistrement(const QString& titre, const QString& nom,
                                                 const QString& dossier = QString());
    ResultatPage afficherPage(const DemandePage& page);

    // Test hook.
    void repondre(const QVariantList& reponses);
    void arreterScript();
    bool scripte() const { return m_scripte; }
    int reponsesRestantes() const { return int(m_reponses.size()); }
    const QList<Question>& questions() const { return m_questions; }
    // Every form page asked for, whole (fields with their values, the field to focus…).
    const QList<DemandePage>& pages() const { return m_pages; }
    void oublierQuestions() {
        m_questions.clear();
        m_pages.clear();
    }

protected:
    // Real windows; the defaults cancel.
    virtual void montrerInformation(const QString&, const QString&) {}
    virtual bool montrerConfirmation(const QString&, const QString&, const QString&) { return false; }
    virtual std::optional<QString> montrerDemandeTexte(const QString&, const QString&, bool, const QString&) {
        return std::nullopt;
    }
    virtual std::optional<int> montrerChoix(const QString&, const QStringList&, int) { return std::nullopt; }
    virtual int montrerAlerte(const QString&, const QString&, const QStringList&, int indexEchap) { return indexEchap; }
    virtual void montrerLecture(const QString&, const QString&, const QString&) {}
    virtual ResultatPage montrerAlerteAvecChamp(const QString&, const QString&, const ChampPage& champ, bool,
                                                const QStringList&, int indexEchap) {
        return ResultatPage{indexEchap, {champ.valeur}, {}};
    }
    virtual std::optional<QString> montrerOuverture(const QString&, const QStringList&, const QString&,
                                                    const QString&) {
        return std::nullopt;
    }
    virtual std::optional<QString> montrerEnregistrement(const QString&, const QString&, const QString&) {
        return std::nullopt;
    }
    virtual ResultatPage montrerPage(const DemandePage& page);

private:
    std::optional<QVariant> prochaineReponse();

    bool m_scripte = false;
    QVariantList m_reponses;
    QList<Question> m_questions;
    QList<DemandePage> m_pages;
};
