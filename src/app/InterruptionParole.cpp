#include "app/InterruptionParole.h"

#include "platform/Annonceur.h"

#include <QCoreApplication>
#include <QKeyEvent>

void InterruptionParole::installer() {
    auto* application = QCoreApplication::instance();
    if (!application || application->findChild<InterruptionParole*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    application->installEventFilter(new InterruptionParole(application));
}

bool InterruptionParole::eventFilter(QObject* objet, QEvent* evenement) {
    if (evenement->type() == QEvent::KeyPress || evenement->type() == QEvent::ShortcutOverride) {
        const auto* touche = static_cast<QKeyEvent*>(evenement);
        if (touche->timestamp() != 0) {
            // The system's own key: new unless it is the same press seen again.
            if (touche->timestamp() != m_dernierMoment || touche->key() != m_derniereTouche) {
                m_dernierMoment = touche->timestamp();
                m_derniereTouche = touche->key();
                Annonceur::interrompre();
            }
        } else if (evenement->type() == QEvent::KeyPress && evenement->spontaneous()) {
            // A key that came with no time at all (sent by a test, an input tool) is a new key.
            Annonceur::interrompre();
        }
        // Otherwise a copy handed on by hand (the bridge's, after the screen reader's answer) or
        // its own shortcut check: the key was seen when pressed, and stopped our speech then.
    }
    return QObject::eventFilter(objet, evenement);
}
