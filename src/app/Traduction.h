#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <initializer_list>

// A text shown or spoken to the user, written in French: the French text is its own
// translation key. Each embedded value is "%@" in the key and its text in `valeurs`, in order.
// A "##" in a key starts a translator's note that the French text leaves out.
struct TexteTraduit {
    QString cle;
    QStringList valeurs;

    TexteTraduit(const char* litteral) : cle(QString::fromUtf8(litteral)) {}
    TexteTraduit(const char* litteral, std::initializer_list<QString> vals)
        : cle(QString::fromUtf8(litteral)), valeurs(vals) {}
    TexteTraduit(QString c, QStringList vals = {}) : cle(std::move(c)), valeurs(std::move(vals)) {}
};

// The text in the current language, values filled in.
QString traduire(const TexteTraduit& texte);
QString traduire(const char* cle, std::initializer_list<QString> valeurs);

// Fills "%@" (values in order) and "%N$@" (value N, counted from 1) in one pass: a value
// that itself holds a placeholder is never filled again.
QString remplirValeurs(const QString& texte, const QStringList& valeurs);

// (Re)loads the table of the current language from the resources "traductions/<code>/*.json".
// French loads its platform wording table. A missing or broken table leaves French texts.
void chargerTraductions();
// The same, unless the table in force was already read for the current language (the launch
// reads it before the first window, then again only if the language has changed since).
void chargerTraductionsSiAutreLangue();

// Parses one table; false (and an empty table) unless it is a JSON object of text members.
bool lireTableTraductions(const QByteArray& contenu, QHash<QString, QString>& table);

// The table in force (read-only after start, so any thread may read it).
const QHash<QString, QString>& traductions();
void installerTraductions(QHash<QString, QString> table);

// Marks a literal as a translation key without translating it yet (lists of keys, tables).
constexpr const char* cleTraduction(const char* cle) { return cle; }
