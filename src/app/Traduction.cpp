/*
 * Holds the translation table in force and turns French keys into finished texts. traduire looks
 * the key up, falls back to the key itself, then has remplirValeurs put the values in.
 * chargerTraductions builds the table from the JSON files of the current language's folder, and
 * the folder's path is remembered so that a second load can be skipped. The table is replaced
 * without a lock, so no other thread may be translating during a load.
 */
#include "app/Traduction.h"

#include "app/Langue.h"
#include "platform/Ressources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QTranslator>

namespace {
QHash<QString, QString>& table() {
    static QHash<QString, QString> traductionsChargees;
    return traductionsChargees;
}

// The folder the table in force was read from; empty when the table came from elsewhere.
QString& dossierCharge() {
    static QString dossier;
    return dossier;
}

QString dossierLangueCourante() {
    return Ressources::chemin(QStringLiteral("traductions/") + codeLangue(langueCourante()));
}
} // namespace

const QHash<QString, QString>& traductions() {
    return table();
}

void installerTraductions(QHash<QString, QString> nouvelles) {
    table() = std::move(nouvelles);
    // Forgetting the folder means the next chargerTraductionsSiAutreLangue reads the resources
    // again and replaces the table installed here.
    dossierCharge().clear();
}

QString remplirValeurs(const QString& texte, const QStringList& valeurs) {
    // With no values the text comes back as it is, its placeholders included; they are removed
    // only when at least one value is given.
    if (valeurs.isEmpty() || !texte.contains(QLatin1Char('%')))
        return texte;
    QString resultat;
    qsizetype place = texte.size();
    for (const QString& valeur : valeurs)
        place += valeur.size();
    resultat.reserve(place);
    // Only "%@" moves this counter, numbered placeholders leave it alone: "%2$@ %@" with "a" and
    // "b" gives "b a".
    qsizetype sequentiel = 0;
    const qsizetype taille = texte.size();
    const QChar* caracteres = texte.constData();
    // The text between two placeholders is copied in one piece (rows are filled by thousands).
    qsizetype debutCopie = 0;
    for (qsizetype i = 0; i < taille;) {
        const QString* valeur = nullptr;
        qsizetype longueurMarque = 0;
        if (caracteres[i] == QLatin1Char('%') && i + 1 < taille) {
            const QChar suivant = caracteres[i + 1];
            if (suivant == QLatin1Char('@')) {
                if (sequentiel < valeurs.size())
                    valeur = &valeurs.at(sequentiel);
                // Advances even once the values have run out. The extra placeholder then has no
                // value and disappears: "%@ / %@" with only "a" gives "a / ".
                ++sequentiel;
                longueurMarque = 2;
            } else if (suivant >= QLatin1Char('0') && suivant <= QLatin1Char('9') && i + 3 < taille &&
                       caracteres[i + 2] == QLatin1Char('$') && caracteres[i + 3] == QLatin1Char('@')) {
                // One digit only, so values 1 to 9 can be named; "%10$@" is not recognised and
                // stays as text. "%0$@", or a number beyond the list, is removed without a
                // replacement.
                const int numero = suivant.digitValue();
                if (numero >= 1 && numero <= valeurs.size())
                    valeur = &valeurs.at(numero - 1);
                longueurMarque = 4;
            }
        }
        // Not a placeholder, as the sign in "50 %": the character stays in the run waiting to be
        // copied.
        if (longueurMarque == 0) {
            ++i;
            continue;
        }
        resultat.append(caracteres + debutCopie, i - debutCopie);
        if (valeur)
            resultat += *valeur;
        i += longueurMarque;
        debutCopie = i;
    }
    resultat.append(caracteres + debutCopie, taille - debutCopie);
    return resultat;
}

QString traduire(const TexteTraduit& texte) {
    const auto& t = table();
    const auto trouve = t.constFind(texte.cle);
    QString base;
    if (trouve != t.constEnd()) {
        base = trouve.value();
    } else {
        // The lookup above used the whole key, note included, so the same French word can have
        // several translations. Only the fallback drops the note: "Ouvrir##menu" gives "Ouvrir".
        const qsizetype note = texte.cle.indexOf(QStringLiteral("##"));
        base = note < 0 ? texte.cle : texte.cle.left(note);
    }
    return remplirValeurs(base, texte.valeurs);
}

QString traduire(const char* cle, std::initializer_list<QString> valeurs) {
    return traduire(TexteTraduit(cle, valeurs));
}

bool lireTableTraductions(const QByteArray& contenu, QHash<QString, QString>& resultat) {
    resultat.clear();
    QJsonParseError erreur;
    const QJsonDocument document = QJsonDocument::fromJson(contenu, &erreur);
    if (erreur.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject objet = document.object();
    // Filled aside and moved out at the end, so that a member that is not text leaves `resultat`
    // empty, not half filled.
    QHash<QString, QString> lue;
    lue.reserve(objet.size());
    for (auto it = objet.constBegin(); it != objet.constEnd(); ++it) {
        if (!it.value().isString())
            return false;
        lue.insert(it.key(), it.value().toString());
    }
    resultat = std::move(lue);
    return true;
}

namespace {
// Qt's own messages (network errors shown as they stand) in the interface language.
void chargerTraductionsQt() {
    // The translator is owned by the application object and installed on it, so nothing can be
    // done before that exists.
    if (!QCoreApplication::instance())
        return;
    static QTranslator* traducteur = nullptr;
    if (!traducteur) {
        traducteur = new QTranslator(QCoreApplication::instance());
    } else {
        // Removed before the new load: if the new language has no Qt file, the former language's
        // messages must not stay in force.
        QCoreApplication::removeTranslator(traducteur);
    }
    if (traducteur->load(QStringLiteral("qtbase_") + codeLangue(langueCourante()),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(traducteur);
}
} // namespace

void chargerTraductions() {
    chargerTraductionsQt();
    table().clear();
    // Recorded before the files are read. After a failed load the table stays empty, and
    // chargerTraductionsSiAutreLangue does not try again while the language is the same.
    dossierCharge() = dossierLangueCourante();
    // Each subsystem ships its own part of a language's table; together they are the table.
    // One broken part and the whole language falls back to French, as a broken table would.
    const QDir dossier(dossierCharge());
    QHash<QString, QString> complete;
    for (const QString& nom : dossier.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile fichier(dossier.filePath(nom));
        if (!fichier.open(QIODevice::ReadOnly))
            return;
        QHash<QString, QString> partie;
        if (!lireTableTraductions(fichier.readAll(), partie))
            return;
        // Files come in name order and insert replaces existing keys, so for a key present in two
        // files the later file wins.
        complete.insert(partie);
    }
    table() = std::move(complete);
}

void chargerTraductionsSiAutreLangue() {
    if (dossierCharge().isEmpty() || dossierCharge() != dossierLangueCourante())
        chargerTraductions();
}
