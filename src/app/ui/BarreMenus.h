#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class Application;
class QAction;
class QKeySequence;
class QMenuBar;
class QWidget;

// The menu bar. The actions exist once, owned here; every top-level window gets its own bar
// over those same actions as it is first shown (dialogs get only "Quitter"). Before each key
// press the actions are enabled or disabled by the application's rules, so a disabled item's
// key reaches the window in front, and text fields cannot keep a menu key for themselves.
class BarreMenus : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BarreMenus)

public:
    explicit BarreMenus(Application& application);
    ~BarreMenus() override;

    // The action named after its command ("ouvrirAccueil", "radioArreter"…), or null.
    QAction* action(const QString& nom) const;
    // Every action with a command, in menu order.
    QList<QAction*> actions() const;
    // Menu titles in order, and the actions of one menu (null for a separator).
    QStringList titresMenus() const;
    QList<QAction*> actionsDuMenu(int menu) const;

    QMenuBar* creerBarre(QWidget* parent) const;
    // Gives a window its bar (once); called for every window shown.
    void installer(QWidget* fenetre);
    // Installs on the windows that exist and on every window shown from now on.
    void installerPartout();
    // Applies the enabling rules now.
    void actualiser();

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    struct Menu {
        QString titre;
        QList<QAction*> elements;
    };
    QAction* ajouter(Menu& menu, const QString& nom, const QString& titre, const QKeySequence& touche,
                     std::function<void()> effet);

    Application& m_application;
    QList<Menu> m_menus;
    QHash<QString, QAction*> m_actions;
    QList<QAction*> m_ordre;
    QList<QAction*> m_edition;
};
