#pragma once

class QWidget;

// Keeps a parentless dialog above the window that was active when it opened, without tying
// the dialog's life to that window: a window closed (and deleted) while one of its questions
// is open must not take the dialog, which its caller still holds, with it.
void superposerALaFenetreActive(QWidget* dialogue);
