#pragma once

#include <QPointer>

#include <functional>

class QLabel;
class QVBoxLayout;
class QWidget;

// How the tool windows lay out their parts, in one place so that they all look alike.

// A column laid on `hote` with the tool windows' margins.
QVBoxLayout* colonneOutil(QWidget* hote, int espacement);

// A window's title line: bold, `agrandissement` points larger than the text around it.
void mettreEnTitre(QLabel* titre, qreal agrandissement = 2);

// What a tool's window calls when it is closed: the controller's own `surFermeture`, as long
// as the controller still exists.
template <class Controleur> std::function<void()> relaisFermeture(Controleur* controleur) {
    return [moi = QPointer<Controleur>(controleur)] {
        if (moi && moi->surFermeture)
            moi->surFermeture();
    };
}
