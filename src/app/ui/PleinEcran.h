#pragma once

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QRect>

class QAction;
class QWidget;

// The application-wide full-screen mode, remembered under "pleinEcran.actif": while it is on,
// every ordinary window (titled, resizable, top-level; never a dialog, an alert, a choice list or
// the start-up screen) goes full screen when it becomes active, and turning it off puts each one
// back in the frame it had before it was first enlarged.
//
//     PleinEcran::instance().demarrer();                  // once the menus exist
//     menuFenetre->addAction(PleinEcran::instance().action()); // "Plein écran", checkable, F11
class PleinEcran : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PleinEcran)

public:
    static constexpr const char* kCle = "pleinEcran.actif";

    // The shared one, created on first use and kept until the program ends.
    static PleinEcran& instance();
    explicit PleinEcran(QObject* parent = nullptr);
    ~PleinEcran() override;

    // The setting; false when absent.
    bool actif() const;
    // Starts watching windows; when the mode is on, the next window to become active goes full screen.
    void demarrer();
    // Switches the mode (menu command, F11), enlarges or restores, and says so.
    void basculer();
    // Preferences reset: switches the mode off when it is on, exactly as the menu command does.
    void reinitialiser();
    // The "Plein écran" command: checkable, checked while the mode is on, QKeySequence::FullScreen.
    QAction* action();

    // The command's keys from the desktop's full-screen keys: F11 first, none of the program's own.
    static QList<QKeySequence> touches(const QList<QKeySequence>& duBureau);
    // Whether this mode ever resizes `fenetre`.
    static bool concerne(const QWidget* fenetre);
    // How many windows keep a remembered frame.
    int fenetresRetenues() const { return int(m_taillesOrigine.size()); }

signals:
    // The mode was switched (menu items of their own follow their check mark with it).
    void actifChange(bool actif);

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    struct Origine {
        QRect cadre;
        Qt::WindowStates etat;
    };
    void agrandir(QWidget* fenetre);
    void ecranChange();
    void suivreEcran(class QScreen* ecran);
    void definirActif(bool actif);

    QHash<QWidget*, Origine> m_taillesOrigine;
    QAction* m_action = nullptr;
    bool m_demarre = false;
};
