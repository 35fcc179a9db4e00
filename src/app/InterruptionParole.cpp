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
        if (touche->timestamp() != m_dernierMoment || touche->key() != m_derniereTouche || touche->timestamp() == 0) {
            m_dernierMoment = touche->timestamp();
            m_derniereTouche = touche->key();
            Annonceur::interrompre();
        }
    }
    return QObject::eventFilter(objet, evenement);
}
