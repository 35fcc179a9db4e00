/*
 * Lists, words and edits the saved day files. chargerJours picks files by name, and estLigneCalcul
 * decides which of their lines count as calculations, so headers and blank lines drop out without
 * being parsed. supprimerLigne applies the same test to decide whether a file still deserves to
 * exist. Nothing is cached: each call reads the disk again, and a JourEnregistre loaded before a
 * deletion keeps its old lines.
 */
#include "calculator/JoursEnregistres.h"

#include "app/ErreurSysteme.h"
#include "app/Langue.h"
#include "app/Traduction.h"
#include "calculator/FormatCalcul.h"
#include "app/Graphemes.h"
#include "calculator/JournalCalculs.h"
#include "platform/EcritureFichier.h"
#include "platform/Horloge.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>

namespace JoursEnregistres {

namespace {
// A returned value is the error and nullopt means success, so callers test for failure. `texte` is
// filled before the later checks and must be ignored when an error comes back.
std::optional<QString> lireTexte(const QString& chemin, QString& texte) {
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::ReadOnly))
        return fichier.errorString();
    QStringDecoder decodeur(QStringConverter::Utf8);
    texte = decodeur(fichier.readAll());
    // readAll has no failure result of its own, so the file's error state is asked, and before the
    // decoder's: a read cut short could also end inside a character.
    if (fichier.error() != QFileDevice::NoError)
        return fichier.errorString();
    if (decodeur.hasError())
        return traduire("Le fichier n’est pas un texte UTF-8.");
    return std::nullopt;
}
} // namespace

// Positions are counted in whole characters, not UTF-16 units. "14:05  2" has seven starts and
// text after the seventh, so it passes; "14:05  " ends with the seventh and is refused.
bool estLigneCalcul(const QString& ligne) {
    Graphemes graphemes(ligne);
    qsizetype debuts[7];
    int nombre = 0;
    for (qsizetype i = 0; i < ligne.size(); i = graphemes.fin(i)) {
        if (nombre == 7)
            break;
        debuts[nombre++] = i;
    }
    // More than 7 characters: the loop stopped with text left after the seventh.
    if (nombre < 7 || graphemes.fin(debuts[6]) >= ligne.size())
        return false;
    // Gives 0 for a character longer than one unit, so a colon or blank carrying a combining mark
    // does not match.
    const auto seul = [&](int k) -> char16_t {
        const qsizetype fin = graphemes.fin(debuts[k]);
        return fin == debuts[k] + 1 ? ligne[debuts[k]].unicode() : char16_t(0);
    };
    const auto numerique = [&](int k) { return Graphemes::estNumerique(graphemes.premierPoint(debuts[k])); };
    return numerique(0) && numerique(1) && seul(2) == u':' && numerique(3) && numerique(4) && seul(5) == u' ';
}

QStringList lignesDuFichier(const QString& chemin) {
    QString texte;
    if (lireTexte(chemin, texte))
        return {};
    QStringList lignes;
    for (const QString& ligne : texte.split(QLatin1Char('\n')))
        if (estLigneCalcul(ligne))
            lignes.prepend(ligne);
    // The file runs oldest first; prepending reverses it.
    return lignes;
}

QList<JourEnregistre> chargerJours(const QString& dossier) {
    QList<JourEnregistre> jours;
    const QDir repertoire(dossier);
    const QString prefixe = QStringLiteral("Calculs du ");
    for (const QString& nom : repertoire.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!nom.endsWith(QLatin1String(".txt")) || !nom.startsWith(prefixe))
            continue;
        // The 4 is the length of ".txt": a 25-character name less the 11 of the prefix leaves the
        // 10 of "16-12-2026". Anything else between them fails the date check.
        const QString reste = nom.mid(prefixe.size(), nom.size() - prefixe.size() - 4);
        const QDate date = QDate::fromString(reste, QStringLiteral("dd-MM-yyyy"));
        if (!date.isValid())
            continue;
        const QString chemin = repertoire.filePath(nom);
        QStringList lignes = lignesDuFichier(chemin);
        if (lignes.isEmpty())
            continue;
        jours.append({chemin, date, std::move(lignes)});
    }
    std::stable_sort(jours.begin(), jours.end(),
                     [](const JourEnregistre& a, const JourEnregistre& b) { return a.date > b.date; });
    return jours;
}

QString libelleJour(const QDate& jour) {
    const QString texte = JournalCalculs::dateLongue(jour, localeCourante());
    const QDate aujourdhui = Horloge::courante().maintenant().date();
    if (jour == aujourdhui)
        return traduire("Aujourd’hui, %@", {texte});
    if (jour == aujourdhui.addDays(-1))
        return traduire("Hier, %@", {texte});
    if (texte.isEmpty())
        return texte;
    // Only the standalone form is capitalised; after "Aujourd’hui, " or "Hier, " the date keeps
    // the locale's own case.
    return texte.left(1).toUpper() + texte.mid(1);
}

QString libelleNombre(qsizetype nombre) {
    if (nombre == 1)
        return traduire("1 calcul");
    return traduire("%@ calculs", {QString::number(nombre)});
}

// Relies on the layout estLigneCalcul accepts, with the time in the first five units: "14:05"
// becomes "14 h 05", and the rest is trimmed before its signs are turned into words.
QString ligneParlee(const QString& ligne) {
    QString heure = ligne.left(5);
    heure.replace(QLatin1Char(':'), QStringLiteral(" h "));
    return heure + QStringLiteral(", ") + FormatCalcul::texteParle(ligne.mid(5).trimmed());
}

std::optional<QString> supprimerLigne(const QString& chemin, const QString& ligne) {
    QString texte;
    if (auto erreur = lireTexte(chemin, texte))
        return erreur;
    QStringList lignes = texte.split(QLatin1Char('\n'));
    const qsizetype index = lignes.lastIndexOf(ligne);
    if (index >= 0)
        lignes.removeAt(index);
    // Runs even when `ligne` was not found, which is not an error. With only a header and blank
    // lines left, the file is removed instead of rewritten.
    if (std::none_of(lignes.cbegin(), lignes.cend(), estLigneCalcul)) {
        QFile fichier(chemin);
        if (!fichier.remove())
            return fichier.errorString();
        return std::nullopt;
    }
    if (const int erreur = EcritureFichier::remplacer(chemin, lignes.join(QLatin1Char('\n')).toUtf8()))
        return phraseErreurSysteme(erreur);
    return std::nullopt;
}

} // namespace JoursEnregistres
