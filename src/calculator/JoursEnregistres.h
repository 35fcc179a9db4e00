#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One day of saved calculations, as the browser lists it.
struct JourEnregistre {
    QString chemin;
    QDate date;
    QStringList lignes; // calculation lines, newest first; never empty
};

// Reading and editing the day files for the saved-calculations browser.
namespace JoursEnregistres {

// "14:05  2+2 = 4": two digits, ":", two digits, a blank, and more.
bool estLigneCalcul(const QString& ligne);
// The calculation lines of a file, the last one first; empty when it cannot be read.
QStringList lignesDuFichier(const QString& chemin);
// Every "Calculs du dd-MM-yyyy.txt" with at least one calculation, newest day first.
QList<JourEnregistre> chargerJours(const QString& dossier);
// "Aujourd’hui, mercredi 16 décembre 2026", "Hier, …", or "Lundi 14 décembre 2026".
QString libelleJour(const QDate& jour);
QString libelleNombre(qsizetype nombre);
// "14 h 05, 2 plus 2 égale 4": the spoken form of a calculation line.
QString ligneParlee(const QString& ligne);
// Removes the last line equal to `ligne`; the file goes when no calculation remains.
// The error description when reading, writing or removing failed.
std::optional<QString> supprimerLigne(const QString& chemin, const QString& ligne);

} // namespace JoursEnregistres
