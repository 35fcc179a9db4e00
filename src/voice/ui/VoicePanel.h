#pragma once

#include "voice/PanneauVocal.h"

#include <QWidget>

class QLabel;
class QPushButton;

// The small window shown while a voice conversation or the microphone test runs: what is being
// dictated, what was understood, and two buttons. It is not modal (menus and the quit key keep
// working) and has no close or minimise button; a close request only asks the conversation to
// stop. Return validates, Escape stops.
class VoicePanel : public QWidget, public PanneauVocal {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VoicePanel)

public:
    VoicePanel();

    void definirTitre(const QString& titre) override { setWindowTitle(titre); }
    void afficher() override;
    void masquer() override;
    void montrer(const QString& message, const QString& entendu) override;
    bool cancelled() const override { return m_cancelled; }
    bool validated() const override { return m_validated; }
    bool prendreValidation() override { return std::exchange(m_validated, false); }

    void validate() { m_validated = true; }
    void stop() { m_cancelled = true; }

    QLabel* message() const { return m_message; }
    QLabel* heard() const { return m_heard; }
    QPushButton* boutonOui() const { return m_oui; }

protected:
    void closeEvent(QCloseEvent* evenement) override;
    void keyPressEvent(QKeyEvent* evenement) override;

private:
    QLabel* m_message;
    QLabel* m_heard;
    QPushButton* m_oui;
    QPushButton* m_annuler;
    bool m_cancelled = false;
    bool m_validated = false;
};
