/*
 * Handles form keys in two stages: reserver() claims the key while Qt is still looking for
 * shortcuts, then traiter() answers the key press that follows.
 */
#include "app/widgets/ToucheFormulaire.h"

#include <QKeyEvent>

namespace ToucheFormulaire {

namespace {
bool estEntree(const QKeyEvent* touche) {
    return touche->key() == Qt::Key_Return || touche->key() == Qt::Key_Enter;
}
} // namespace

bool reserver(QEvent* evenement, bool echap) {
    if (evenement->type() != QEvent::ShortcutOverride)
        return false;
    auto* touche = static_cast<QKeyEvent*>(evenement);
    if (!estEntree(touche) && !(echap && touche->key() == Qt::Key_Escape))
        return false;
    // Accepting the override makes Qt deliver the key as an ordinary key press.
    evenement->accept();
    return true;
}

bool traiter(QKeyEvent* evenement, const std::function<void()>& surEntree, const std::function<void()>& surEchap) {
    const bool entree = estEntree(evenement);
    if (!entree && evenement->key() != Qt::Key_Escape)
        return false;
    evenement->accept();
    // Calling an empty std::function would throw, hence the test.
    if (const auto& reponse = entree ? surEntree : surEchap; reponse)
        reponse();
    return true;
}

} // namespace ToucheFormulaire
