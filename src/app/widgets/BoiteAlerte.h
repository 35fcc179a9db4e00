#pragma once

#include <QDialog>
#include <QList>

class BoutonClavier;

// The modal alert behind informer, confirmer, demanderTexte and alerte: a title, a text, an
// optional control under them and a row of buttons. Each button is reached by Tab and pressed
// by Return or Space when focused; Return elsewhere presses the default button; Escape and the
// close button answer `indexEchap`. The title and the text are spoken once when it opens,
// unless a screen reader runs (it reads the dialog itself).
class BoiteAlerte : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BoiteAlerte)

public:
    BoiteAlerte(const QString& titre, const QString& texte, QWidget* parent = nullptr);

    // Adds a button at the end of the row; its index.
    int ajouterBouton(const QString& texte);
    BoutonClavier* bouton(int index) const { return m_boutons.value(index); }
    // The button Return presses when the focus is not on another button.
    void definirDefaut(int index);
    // What Escape and the close button answer (any value, -1 by default).
    void definirEchap(int index) { m_indexEchap = index; }
    // A control shown between the text and the buttons (a text field…).
    void definirAccessoire(QWidget* accessoire);
    // Shows `texte` as a read-only text to read with the arrows, named by the title, as the
    // control to give the keyboard to; Return presses the default button, Escape answers
    // `indexEchap`. Without a screen reader the text is spoken with the title when it opens.
    QWidget* definirTexteALire(const QString& texte);

    // Shows the alert with the focus on `focus` (the default button when null) and waits; the
    // index of the button pressed, or `indexEchap`.
    int executer(QWidget* focus = nullptr);

    void reject() override;

private:
    QString m_titre;
    QString m_texte;
    QList<BoutonClavier*> m_boutons;
    QWidget* m_zoneBoutons = nullptr;
    QWidget* m_zoneAccessoire = nullptr;
    int m_indexEchap = -1;
    int m_defaut = -1;
    int m_reponse = -1;
};
