#pragma once

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QLineEdit;

// Makes Return in a one-line field move on: to `suivant` when it still exists and is shown,
// else a click on `bouton`. Return is always consumed, even when neither exists, so it never
// reaches another default button. Tab, arrows and Escape keep their usual behaviour.
//
//     new EntreeValide(champ, boutonValider);        // Return presses "Valider"
//     new EntreeValide(champNom, nullptr, champMail); // Return goes to the next field
//
// It is a child of the field and lives as long as the field.
class EntreeValide : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EntreeValide)

public:
    EntreeValide(QLineEdit* champ, QAbstractButton* bouton, QWidget* suivant = nullptr);

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    QPointer<QAbstractButton> m_bouton;
    QPointer<QWidget> m_suivant;
};
