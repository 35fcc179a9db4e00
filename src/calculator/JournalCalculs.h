#pragma once

#include "calculator/LigneCalcul.h"

#include <QDate>
#include <QLocale>
#include <QString>

// The day files: one plain UTF-8 text per day in Documents/corvelune calculs, a header and
// one line per calculation, oldest first. Write failures are spoken once per calculator.
class JournalCalculs {
public:
    // The calculations folder (not created here).
    static QString dossier();
    // Creates the folder and its parents; 0, or the system's reason (errno).
    static int creerDossier();
    static QString fichierDuJour(const QDate& jour);
    // "08:15  2+3 = 5", without its line feed.
    static QString texteLigne(const LigneCalcul& ligne);
    // The first line of a new file and its empty line, in the interface language.
    static QString entete(const QDate& jour);
    // "mercredi 16 décembre 2026": weekday, day, month name and year as the locale writes them.
    static QString dateLongue(const QDate& jour, const QLocale& locale);

    void enregistrerLigne(const LigneCalcul& ligne);
    void retirerDuFichier(const LigneCalcul& ligne);
    // Speaks the system's reason (errno) the first time only.
    void signalerErreurFichier(int erreur);
    bool erreurFichierSignalee() const { return m_erreurFichierSignalee; }

private:
    bool m_erreurFichierSignalee = false;
};
