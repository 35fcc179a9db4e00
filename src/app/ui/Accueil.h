#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class KeyTableView;
class QMainWindow;

// The home window: one keyboard list of the tools. Return opens the selected entry through
// `surChoix`, which receives the entry's index in the full list (so hiding Contacts changes no
// index); closing the window asks to quit through `surQuitter`.
class Accueil : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Accueil)

public:
    explicit Accueil(bool contactsActif, QObject* parent = nullptr);
    ~Accueil() override;

    // Every entry in its fixed order, translated; the index is what `surChoix` receives.
    static QStringList tousLesOutils();
    // The entries shown: the full list without "Contacts" when that tool is switched off.
    static QStringList outilsVisibles(bool contactsActif);

    // Shows, focuses and announces the home window, keeping the selected row.
    void afficher();
    void masquer();
    // Opens the selected entry.
    void valider();

    QMainWindow* fenetre() const;
    KeyTableView* table() const { return m_table; }
    const QStringList& outils() const { return m_outils; }

    std::function<void(int)> surChoix;
    std::function<void()> surQuitter;

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void agrandirPourLignes();

    QStringList m_outils;
    std::unique_ptr<QMainWindow> m_fenetre;
    QWidget* m_contenu = nullptr;
    KeyTableView* m_table = nullptr;
    bool m_lignesAjustees = false;
};
