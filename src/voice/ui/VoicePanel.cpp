/*
 * Shows the conversation's two lines of text and turns clicks, keys and close requests into two
 * flags. Nothing here calls the conversation: it reads the flags between its waits, so a handler
 * only sets one and returns. The window is hidden and shown again rather than closed.
 */
#include "voice/ui/VoicePanel.h"

#include "app/Traduction.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

VoicePanel::VoicePanel()
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_message(new QLabel(this)),
      m_heard(new QLabel(this)), m_oui(new QPushButton(traduire("Oui, c’est ça"), this)),
      m_annuler(new QPushButton(traduire("Annuler"), this)) {
    setWindowTitle(traduire("Ajout vocal d'un site"));
    // PanneauVocal::creer hands panels out in a unique_ptr, so Qt must not delete the window
    // itself: it would be destroyed twice.
    setAttribute(Qt::WA_DeleteOnClose, false);
    QFont gras = m_message->font();
    gras.setPointSize(15);
    gras.setWeight(QFont::DemiBold);
    m_message->setFont(gras);
    m_message->setWordWrap(true);
    m_heard->setWordWrap(true);
    m_heard->setForegroundRole(QPalette::PlaceholderText);
    m_oui->setAccessibleName(traduire("Oui, c’est ça"));
    m_annuler->setAccessibleName(traduire("Annuler l’ajout vocal"));
    m_oui->setAutoDefault(false);
    m_annuler->setAutoDefault(false);
    connect(m_oui, &QPushButton::clicked, this, [this] { validate(); });
    connect(m_annuler, &QPushButton::clicked, this, [this] { stop(); });

    auto* boutons = new QHBoxLayout;
    boutons->setSpacing(10);
    boutons->addWidget(m_oui);
    boutons->addWidget(m_annuler);
    boutons->addStretch();
    auto* colonne = new QVBoxLayout(this);
    colonne->setSpacing(12);
    colonne->setContentsMargins(20, 20, 20, 20);
    colonne->addWidget(m_message);
    colonne->addWidget(m_heard);
    colonne->addLayout(boutons);
    resize(480, 170);
}

void VoicePanel::afficher() {
    show();
    raise();
    activateWindow();
    // With the focus on this button the space bar answers yes without the mouse.
    m_oui->setFocus(Qt::ActiveWindowFocusReason);
}

void VoicePanel::masquer() {
    hide();
}

void VoicePanel::montrer(const QString& message, const QString& entendu) {
    m_message->setText(message);
    m_heard->setText(entendu);
    // Only the yes is cleared, because it belongs to the text that was showing. A cancel stays set
    // for the life of the panel, so one made just before new text is not lost.
    m_validated = false;
}

void VoicePanel::closeEvent(QCloseEvent* evenement) {
    // The window stays: the conversation notices the request at its next check and ends.
    stop();
    evenement->ignore();
}

void VoicePanel::keyPressEvent(QKeyEvent* evenement) {
    switch (evenement->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        validate();
        return;
    case Qt::Key_Escape:
        stop();
        return;
    default:
        QWidget::keyPressEvent(evenement);
    }
}
