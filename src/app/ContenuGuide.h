#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One chapter of the built-in manual: its title and its lines in reading order.
struct ChapitreGuide {
    QString titre;
    QStringList lignes;
};

// Every chapter, each text translated into the interface language; built at first use and kept
// for the run (a change of language restarts the program).
const QList<ChapitreGuide>& chapitresGuide();
// The chapters this build shows (without the Contacts chapter when the tool is left out).
const QList<ChapitreGuide>& chapitresVisibles();

// Builds the whole table afresh in the current language.
QList<ChapitreGuide> construireChapitresGuide();
// The chapters shown with or without the Contacts tool: without it, the Contacts chapter goes,
// the two "9" shortcut lines go and the tool lists lose Contacts.
QList<ChapitreGuide> filtrerChapitres(const QList<ChapitreGuide>& chapitres, bool avecContacts);
// Whether this build shows the Contacts tool.
bool guideAvecContacts();
