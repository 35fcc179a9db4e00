/*
 * Keeps a day's text file in step with the calculator: a calculation is appended when recorded,
 * and its line is taken out again on removal. Both paths rebuild the file name from the
 * calculation's own date and the text from texteLigne, so that format is also the key by which a
 * line is found later. Failed writes end in signalerErreurFichier, whose flag is the object's only
 * state; the date formatters are shared between objects.
 */
#include "calculator/JournalCalculs.h"

#include "app/Alertes.h"
#include "app/ErreurSysteme.h"
#include "app/Langue.h"
#include "app/Traduction.h"
#include "platform/Dossiers.h"
#include "platform/EcritureFichier.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

#include <memory>

namespace {
// Both types hold UTF-16, so the buffer is reinterpreted, not converted; the length is passed
// because ICU's buffer need not end in a zero.
QString depuisIcu(const icu::UnicodeString& texte) {
    return QString(reinterpret_cast<const QChar*>(texte.getBuffer()), texte.length());
}
} // namespace

QString JournalCalculs::dossier() {
    return Dossiers::documents() + QStringLiteral("/corvelune calculs");
}

int JournalCalculs::creerDossier() {
    return EcritureFichier::creerDossier(dossier());
}

QString JournalCalculs::fichierDuJour(const QDate& jour) {
    return dossier() + QStringLiteral("/Calculs du ") + jour.toString(QStringLiteral("dd-MM-yyyy")) +
           QStringLiteral(".txt");
}

QString JournalCalculs::texteLigne(const LigneCalcul& ligne) {
    return ligne.date.time().toString(QStringLiteral("HH:mm")) + QStringLiteral("  ") + ligne.calcul +
           QStringLiteral(" = ") + ligne.resultat;
}

QString JournalCalculs::dateLongue(const QDate& jour, const QLocale& locale) {
    // Pattern generators are slow to build: one per locale for the run.
    static QHash<QString, std::shared_ptr<icu::SimpleDateFormat>> formateurs;
    const QString nom = locale.name();
    auto& formateur = formateurs[nom];
    // The entry is null on first use and stays null when ICU fails below, so a later call for that
    // locale tries again.
    if (!formateur) {
        UErrorCode statut = U_ZERO_ERROR;
        const icu::Locale icuLocale(nom.toUtf8().constData());
        std::unique_ptr<icu::DateTimePatternGenerator> generateur(
            icu::DateTimePatternGenerator::createInstance(icuLocale, statut));
        if (U_FAILURE(statut))
            return locale.toString(jour, QLocale::LongFormat);
        // The skeleton only names the wanted fields; the locale decides their order and
        // punctuation. A failed status passes through the constructor below, so one check covers
        // both steps.
        const icu::UnicodeString modele = generateur->getBestPattern(icu::UnicodeString(u"EEEEdMMMMyyyy"), statut);
        auto nouveau = std::make_shared<icu::SimpleDateFormat>(modele, icuLocale, statut);
        if (U_FAILURE(statut))
            return locale.toString(jour, QLocale::LongFormat);
        formateur = std::move(nouveau);
    }
    // Noon local time: the day cannot slip across a daylight-saving change.
    const UDate instant = UDate(QDateTime(jour, QTime(12, 0)).toMSecsSinceEpoch());
    icu::UnicodeString sortie;
    formateur->format(instant, sortie);
    return depuisIcu(sortie);
}

QString JournalCalculs::entete(const QDate& jour) {
    return traduire("Calculs corvelune du %@\n\n", {dateLongue(jour, localeCourante())});
}

void JournalCalculs::enregistrerLigne(const LigneCalcul& ligne) {
    if (const int erreur = creerDossier()) {
        signalerErreurFichier(erreur);
        return;
    }
    const QString chemin = fichierDuJour(ligne.date.date());
    const QByteArray texte = (texteLigne(ligne) + QLatin1Char('\n')).toUtf8();
    // An existing day file only grows; a new one appears whole, with its header.
    const int erreur = QFileInfo::exists(chemin)
                           ? EcritureFichier::ajouter(chemin, texte)
                           : EcritureFichier::remplacer(chemin, entete(ligne.date.date()).toUtf8() + texte);
    if (erreur)
        signalerErreurFichier(erreur);
}

void JournalCalculs::retirerDuFichier(const LigneCalcul& ligne) {
    const QString chemin = fichierDuJour(ligne.date.date());
    QFile lecture(chemin);
    if (!lecture.open(QIODevice::ReadOnly))
        return;
    QStringDecoder decodeur(QStringConverter::Utf8);
    const QString texte = decodeur(lecture.readAll());
    lecture.close();
    // Undecodable bytes leave the file as it is: rewriting it from the decoded text would lose
    // them.
    if (decodeur.hasError())
        return;
    // The split keeps the empty piece after the last line feed, so the join restores it:
    // "H\n\nA\n" gives H, "", A, "", and without A becomes "H\n\n". The header stays even when no
    // calculation is left.
    QStringList morceaux = texte.split(QLatin1Char('\n'));
    const QString cherche = texteLigne(ligne);
    // The same calculation can occur twice within a minute; the latest copy goes.
    const qsizetype index = morceaux.lastIndexOf(cherche);
    if (index < 0)
        return;
    morceaux.removeAt(index);
    if (const int erreur = EcritureFichier::remplacer(chemin, morceaux.join(QLatin1Char('\n')).toUtf8()))
        signalerErreurFichier(erreur);
}

void JournalCalculs::signalerErreurFichier(int erreur) {
    if (m_erreurFichierSignalee)
        return;
    m_erreurFichierSignalee = true;
    annoncer(traduire("Attention : les calculs ne peuvent pas être enregistrés dans Documents. %@",
                      {phraseErreurSysteme(erreur)}));
}
