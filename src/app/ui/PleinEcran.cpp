#include "app/ui/PleinEcran.h"

#include "app/Traduction.h"
#include "platform/Annonceur.h"
#include "platform/Dossiers.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QScreen>
#include <QSettings>
#include <QWidget>

PleinEcran& PleinEcran::instance() {
    static PleinEcran* partage = new PleinEcran(qApp);
    return *partage;
}

PleinEcran::PleinEcran(QObject* parent) : QObject(parent) {}

PleinEcran::~PleinEcran() {
    if (m_demarre && qApp)
        qApp->removeEventFilter(this);
}

bool PleinEcran::actif() const {
    return Dossiers::reglages()->value(QLatin1String(kCle), false).toBool();
}

void PleinEcran::definirActif(bool actif) {
    auto reglages = Dossiers::reglages();
    reglages->setValue(QLatin1String(kCle), actif);
    reglages->sync();
}

QAction* PleinEcran::action() {
    if (!m_action) {
        m_action = new QAction(traduire("Plein écran"), this);
        m_action->setCheckable(true);
        m_action->setShortcuts(touches(QKeySequence::keyBindings(QKeySequence::FullScreen)));
        m_action->setChecked(actif());
        // The check mark is set from the setting, never from Qt's own toggle.
        connect(m_action, &QAction::triggered, this, [this] { basculer(); });
    }
    return m_action;
}

QList<QKeySequence> PleinEcran::touches(const QList<QKeySequence>& duBureau) {
    // F11 always, since the manual promises it. A desktop key in the program's own command space
    // (Ctrl or Ctrl+Shift with one key, such as KDE's Ctrl+Shift+F) is left out: two commands on
    // one key make Qt run neither, and "Afficher tous les sites" already uses Ctrl+Shift+F.
    QList<QKeySequence> resultat{QKeySequence(Qt::Key_F11)};
    for (const QKeySequence& touche : duBureau) {
        const Qt::KeyboardModifiers modificateurs =
            touche.count() == 1 ? touche[0].keyboardModifiers() : Qt::NoModifier;
        const bool commande = touche.count() == 1 && (modificateurs == Qt::ControlModifier ||
                                                      modificateurs == (Qt::ControlModifier | Qt::ShiftModifier));
        if (!commande && !touche.isEmpty() && !resultat.contains(touche))
            resultat << touche;
    }
    return resultat;
}

void PleinEcran::demarrer() {
    if (m_demarre)
        return;
    m_demarre = true;
    qApp->installEventFilter(this);
    for (QScreen* ecran : QGuiApplication::screens())
        suivreEcran(ecran);
    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* ecran) {
        suivreEcran(ecran);
        ecranChange();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, [this] { ecranChange(); });
    if (m_action)
        m_action->setChecked(actif());
}

void PleinEcran::suivreEcran(QScreen* ecran) {
    connect(ecran, &QScreen::geometryChanged, this, [this] { ecranChange(); });
}

bool PleinEcran::concerne(const QWidget* fenetre) {
    if (!fenetre || !fenetre->isWindow() || fenetre->windowType() != Qt::Window)
        return false;
    if (qobject_cast<const QDialog*>(fenetre))
        return false;
    const Qt::WindowFlags drapeaux = fenetre->windowFlags();
    if (drapeaux.testFlag(Qt::FramelessWindowHint))
        return false;
    if (drapeaux.testFlag(Qt::CustomizeWindowHint) && !drapeaux.testFlag(Qt::WindowTitleHint))
        return false;
    // A window of fixed size is a dialog in all but name.
    if (fenetre->minimumSize() == fenetre->maximumSize())
        return false;
    return true;
}

void PleinEcran::agrandir(QWidget* fenetre) {
    if (!concerne(fenetre))
        return;
    QScreen* ecran = fenetre->screen() ? fenetre->screen() : QGuiApplication::primaryScreen();
    if (!ecran)
        return;
    // Already full screen (by this mode or by its own choice), or already covering its screen:
    // nothing to remember, nothing to do.
    if (fenetre->isFullScreen() || fenetre->geometry() == ecran->geometry())
        return;
    if (!m_taillesOrigine.contains(fenetre)) {
        // Only the first frame counts: it is the one put back, whatever happens meanwhile.
        m_taillesOrigine.insert(fenetre,
                                {fenetre->normalGeometry().isValid() ? fenetre->normalGeometry() : fenetre->geometry(),
                                 fenetre->windowState() & ~Qt::WindowFullScreen});
        connect(fenetre, &QObject::destroyed, this,
                [this](QObject* objet) { m_taillesOrigine.remove(static_cast<QWidget*>(objet)); });
    }
    fenetre->showFullScreen();
}

void PleinEcran::basculer() {
    const bool nouveau = !actif();
    definirActif(nouveau);
    if (m_action)
        m_action->setChecked(nouveau);
    if (nouveau) {
        agrandir(QApplication::activeWindow());
    } else {
        const auto fenetres = QApplication::topLevelWidgets();
        for (QWidget* fenetre : fenetres) {
            const auto trouve = m_taillesOrigine.constFind(fenetre);
            if (trouve == m_taillesOrigine.constEnd())
                continue;
            const Origine origine = trouve.value();
            m_taillesOrigine.erase(trouve);
            disconnect(fenetre, &QObject::destroyed, this, nullptr);
            fenetre->setWindowState(origine.etat);
            if (!(origine.etat & (Qt::WindowMaximized | Qt::WindowMinimized)))
                fenetre->setGeometry(origine.cadre);
        }
    }
    Annonceur::annoncer(nouveau ? traduire("Plein écran activé") : traduire("Plein écran désactivé"));
    emit actifChange(nouveau);
}

void PleinEcran::reinitialiser() {
    if (actif())
        basculer();
}

void PleinEcran::ecranChange() {
    if (actif())
        agrandir(QApplication::activeWindow());
}

bool PleinEcran::eventFilter(QObject* objet, QEvent* evenement) {
    if (evenement->type() == QEvent::WindowActivate && objet->isWidgetType()) {
        auto* fenetre = static_cast<QWidget*>(objet);
        if (fenetre->isWindow() && actif())
            agrandir(fenetre);
    }
    return QObject::eventFilter(objet, evenement);
}
