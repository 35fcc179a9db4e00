#pragma once

#include "platform/Dialogues.h"

#include <QObject>
#include <QPointer>
#include <QSize>

#include <optional>

class KeyTableView;
class QEventLoop;
class QLineEdit;
class CaseACocher;

// A form shown as a page inside the host window (title, instruction, labelled fields, an
// optional long text, checkboxes, a list of actions) instead of a separate dialog. The call
// waits until an action is chosen:
// - Return or a double-click in the action list: the selected action;
// - Return in a field moves to the next field; in the last field, in the long text or on a
//   checkbox it chooses the first action;
// - Escape anywhere on the page, or closing the host window: the last action.
// Several pages may follow one another in the host; after the last one the caller puts the
// host's own content back with restaurerFenetreHote().
//
//     const ResultatPage r = PageInterne::afficherPage(traduire("Connexion"), traduire("…"),
//                                                      {{traduire("Nom"), {}, false}}, {}, {},
//                                                      {traduire("Continuer"), traduire("Annuler")});
//     PageInterne::restaurerFenetreHote();
class PageInterne : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageInterne)

public:
    using Champ = ChampPage;
    using Resultat = ResultatPage;

    // Goes through the dialog service, so tests may script the answer.
    static ResultatPage afficherPage(const QString& titre, const QString& consigne, const QList<ChampPage>& champs,
                                     const std::optional<QString>& texte, const QList<QPair<QString, bool>>& cases,
                                     const QStringList& actions, std::optional<int> champInitial = std::nullopt);
    static ResultatPage afficherPage(const DemandePage& demande);

    // The real page, shown in the host window (the dialog service's window implementation calls it).
    static ResultatPage montrer(const DemandePage& demande);

    // Puts back the host's content and size from before the first page; the host, or null.
    static QWidget* restaurerFenetreHote();

    // Ends the page waiting now as Escape would (the program is quitting); false when none waits.
    static bool terminerPageEnCours();
    // The page whose loop runs innermost now, or null; and the window it is shown in.
    static const PageInterne* pageEnAttente();
    QWidget* fenetre() const { return m_fenetreActive; }

    // The window pages are shown in (the home window). When none, the first page creates one.
    static QPointer<QWidget> fenetreHote;

    // Page geometry, for windows that want to match it.
    static constexpr int kLargeurMin = 520;
    static constexpr int kHauteurMin = 380;
    static constexpr int kHauteurMax = 700;
    static constexpr int kLargeurContenu = 488;
    static constexpr int kHauteurAction = 30;

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    explicit PageInterne(const DemandePage& demande);
    ~PageInterne() override;

    QWidget* construireVue();
    void choisir(int index);
    void choisirPremiere();
    void choisirDerniere();

    DemandePage m_demande;
    KeyTableView* m_table = nullptr;
    QList<QPointer<QLineEdit>> m_champs;
    QList<QPointer<CaseACocher>> m_cases;
    int m_choix = 0;
    int m_hauteurNaturelle = 0;
    QPointer<QWidget> m_fenetreActive;
    QEventLoop* m_boucle = nullptr;
};
