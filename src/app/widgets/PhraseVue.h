#pragma once

#include <QString>

class QWidget;

// What a list says when it shows a new view (a folder opened, Escape back to a menu, a window
// opened): what the screen reader cannot know (the view's title, its count), then the list's
// current row. When a screen reader runs and the list has the keyboard, the reader reads that row
// itself from the list's focus event: the row is left out of our sentence, so it is heard once.
//
//     annoncerVue(traduire("Favoris. %@", {PhraseVue::ligne(m_table, ligneChoisie())}));
namespace PhraseVue {
// `texte` (the current row of `liste`), or nothing when the screen reader reads that row itself.
QString ligne(const QWidget* liste, const QString& texte);
// `phrase` without what an empty row left at its end (spaces, a comma or colon before it).
QString finir(const QString& phrase);
} // namespace PhraseVue

// Announces `phrase` once finished (PhraseVue::finir); nothing when nothing is left of it.
void annoncerVue(const QString& phrase);
