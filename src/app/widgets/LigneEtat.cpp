/*
 * Builds the status label, empty or with its text given.
 */
#include "app/widgets/LigneEtat.h"

LigneEtat::LigneEtat(QWidget* parent) : QLabel(parent) {}

LigneEtat::LigneEtat(const QString& texte, QWidget* parent) : QLabel(texte, parent) {}
