#include "support/PiloteDialogues.h"

#include "app/widgets/PageInterne.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QKeySequence>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

PiloteDialogues::PiloteDialogues(int delaiMaxMs) : m_delaiMax(delaiMaxMs) {
    m_minuteur.setInterval(15);
    connect(&m_minuteur, &QTimer::timeout, this, &PiloteDialogues::tic);
}

PiloteDialogues::~PiloteDialogues() {
    m_minuteur.stop();
}

PiloteDialogues& PiloteDialogues::apres(Etape etape) {
    m_etapes.append({std::move(etape), Cible::Modal, -1});
    m_minuteur.start();
    return *this;
}

PiloteDialogues& PiloteDialogues::surFenetreActive(Etape etape) {
    m_etapes.append({std::move(etape), Cible::FenetreActive, -1});
    m_minuteur.start();
    return *this;
}

PiloteDialogues& PiloteDialogues::surPage(Etape etape) {
    m_etapes.append({std::move(etape), Cible::Page, -1});
    m_minuteur.start();
    return *this;
}

QWidget* PiloteDialogues::pageNouvelle() {
    const PageInterne* page = PageInterne::pageEnAttente();
    if (!page || page == m_pageMenee || !page->fenetre() || !page->fenetre()->isVisible() ||
        QApplication::activeModalWidget())
        return nullptr;
    m_pageMenee = page;
    // Keys reach the page's window only once it is active; the window system may not have
    // handed activation over yet on a busy machine.
    if (QApplication::activeWindow() != page->fenetre())
        QApplication::setActiveWindow(page->fenetre());
    return page->fenetre();
}

QWidget* PiloteDialogues::focus(QWidget* dialogue) {
    if (!dialogue)
        return nullptr;
    if (QWidget* actif = QApplication::focusWidget(); actif && actif->window() == dialogue)
        return actif;
    if (QWidget* prevu = dialogue->focusWidget())
        return prevu;
    return dialogue;
}

void PiloteDialogues::touche(QWidget* dialogue, Qt::Key cle, Qt::KeyboardModifiers modificateurs) {
    if (QWidget* cible = focus(dialogue))
        QTest::keyClick(cible, cle, modificateurs);
}

void PiloteDialogues::taper(QWidget* dialogue, const QString& texte) {
    if (QWidget* cible = focus(dialogue))
        QTest::keyClicks(cible, texte);
}

void PiloteDialogues::jouer(QWidget* dialogue, const QString& script) {
    for (const QString& jeton : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (jeton.startsWith(QLatin1Char(':'))) {
            taper(dialogue, jeton.mid(1));
            continue;
        }
        const QKeyCombination combinaison = QKeySequence::fromString(jeton)[0];
        touche(dialogue, combinaison.key(), combinaison.keyboardModifiers());
    }
}

void PiloteDialogues::doubleClic(QWidget* cible, QPoint point) {
    QTest::mousePress(cible, Qt::LeftButton, {}, point);
    QTest::mouseRelease(cible, Qt::LeftButton, {}, point);
    QTest::mousePress(cible, Qt::LeftButton, {}, point);
    QMouseEvent evenement(QEvent::MouseButtonDblClick, point, cible->mapToGlobal(point), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(cible, &evenement);
    QTest::mouseRelease(cible, Qt::LeftButton, {}, point);
}

namespace {
// How long a step waits for the window system to activate a window before taking it itself.
constexpr qint64 kAttenteActivationMs = 1000;

// The visible top-level window that holds a focus widget, the most recent one first.
QWidget* fenetreAvecFocus() {
    const QWidgetList fenetres = QApplication::topLevelWidgets();
    for (auto it = fenetres.crbegin(); it != fenetres.crend(); ++it)
        if ((*it)->isVisible() && (*it)->focusWidget())
            return *it;
    return nullptr;
}
} // namespace

void PiloteDialogues::tic() {
    if (m_enCours)
        return;
    const qint64 maintenant = QDateTime::currentMSecsSinceEpoch();
    const PageInterne* page = PageInterne::pageEnAttente();
    if (m_etapes.isEmpty()) {
        // A dialog or a page left waiting once every step has run would wait for ever: give it
        // the same time. Each one is timed on its own (another pilot may be driving pages).
        QWidget* modal = QApplication::activeModalWidget();
        const QObject* enAttente = modal ? static_cast<const QObject*>(modal) : page;
        if (!enAttente) {
            m_orphelin = nullptr;
            m_orphelinDepuis = -1;
            return;
        }
        if (enAttente != m_orphelin) {
            m_orphelin = enAttente;
            m_orphelinDepuis = maintenant;
        } else if (maintenant - m_orphelinDepuis > m_delaiMax) {
            m_orphelin = nullptr;
            m_orphelinDepuis = -1;
            abandonner(modal ? QStringLiteral("after step %1: a modal dialog \"%2\" is still open after %3 ms")
                                   .arg(m_numero)
                                   .arg(modal->windowTitle())
                                   .arg(m_delaiMax)
                             : QStringLiteral("after step %1: a page is still waiting after %2 ms")
                                   .arg(m_numero)
                                   .arg(m_delaiMax));
        }
        return;
    }
    m_orphelin = nullptr;
    m_orphelinDepuis = -1;
    EtapePrevue& etape = m_etapes.first();
    if (etape.debut < 0)
        etape.debut = maintenant;
    if (etape.cible == Cible::Page) {
        QWidget* fenetre = pageNouvelle();
        if (!fenetre) {
            if (maintenant - etape.debut > m_delaiMax)
                abandonner(QStringLiteral("step %1: no new page after %2 ms").arg(m_numero + 1).arg(m_delaiMax));
            return;
        }
        lancer(fenetre);
        return;
    }
    const bool pourFenetreActive = etape.cible == Cible::FenetreActive;
    QWidget* cible = pourFenetreActive ? QApplication::activeWindow() : QApplication::activeModalWidget();
    // A page waiting for keys is what a step for the active window drives, even while the
    // window that held the activation before (the home window, another host) still has it: the
    // window system hands activation over later, after this timer on a busy machine.
    if (pourFenetreActive && page && page->fenetre() && page->fenetre()->isVisible() && cible != page->fenetre() &&
        !QApplication::activeModalWidget()) {
        if (maintenant - etape.debut <= kAttenteActivationMs)
            return;
        cible = page->fenetre();
        QApplication::setActiveWindow(cible);
    }
    if (pourFenetreActive && !cible)
        cible = QApplication::activeModalWidget();
    // The window system does not always hand activation to a window shown a moment ago
    // (offscreen, busy machine): after a short wait, take the window that holds a focus widget.
    if (pourFenetreActive && !cible && maintenant - etape.debut > kAttenteActivationMs) {
        cible = fenetreAvecFocus();
        // Window shortcuts (Escape, Return on a page) only reach the active window.
        if (cible)
            QApplication::setActiveWindow(cible);
    }
    if (!cible || !cible->isVisible()) {
        if (maintenant - etape.debut > m_delaiMax)
            abandonner(QStringLiteral("step %1: no %2 after %3 ms")
                           .arg(m_numero + 1)
                           .arg(pourFenetreActive ? QStringLiteral("active window") : QStringLiteral("modal dialog"))
                           .arg(m_delaiMax));
        return;
    }
    lancer(cible);
}

void PiloteDialogues::lancer(QWidget* cible) {
    Etape action = std::move(m_etapes.first().action);
    m_etapes.removeFirst();
    ++m_numero;
    m_fenetres << cible;
    m_titres << cible->windowTitle();
    // Run from the event loop, not from this timer slot: Qt never fires a timer again while its
    // slot runs, and a step may open a dialog (or a page) that the next steps must drive.
    m_enCours = true;
    QPointer<QWidget> fenetre(cible);
    QMetaObject::invokeMethod(
        this,
        [this, action = std::move(action), fenetre] {
            m_enCours = false;
            if (fenetre)
                action(fenetre);
        },
        Qt::QueuedConnection);
}

void PiloteDialogues::abandonner(const QString& raison) {
    const bool fenetreActive = !m_etapes.isEmpty() && m_etapes.first().cible != Cible::Modal;
    m_erreurs << raison;
    m_etapes.clear();
    // Unblock the code under test: cancel every modal dialog, then the active window.
    for (int garde = 0; garde < 20; ++garde) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        if (auto* dialogue = qobject_cast<QDialog*>(modal))
            dialogue->done(QDialog::Rejected);
        else
            modal->close();
    }
    // A form page runs in a window of its own loop: end it as Escape would, then close the
    // active window for any other window a step waited for.
    PageInterne::terminerPageEnCours();
    if (!fenetreActive)
        return;
    if (QWidget* active = QApplication::activeWindow())
        active->close();
    else if (QWidget* fenetre = fenetreAvecFocus())
        fenetre->close();
}
