#include "calculator/JournalCalculs.h"

#include "app/Alertes.h"
#include "app/Langue.h"
#include "app/Traduction.h"
#include "platform/Dossiers.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringDecoder>

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

#include <filesystem>
#include <memory>
#include <system_error>

namespace {
QString depuisIcu(const icu::UnicodeString& texte) {
    return QString(reinterpret_cast<const QChar*>(texte.getBuffer()), texte.length());
}
} // namespace

QString JournalCalculs::dossier() {
    return Dossiers::documents() + QStringLiteral("/corvelune calculs");
}

QString JournalCalculs::creerDossier() {
    std::error_code erreur;
    const std::filesystem::path chemin(dossier().toStdString());
    std::filesystem::create_directories(chemin, erreur);
    if (!erreur && !std::filesystem::is_directory(chemin, erreur) && !erreur)
        erreur = std::make_error_code(std::errc::not_a_directory);
    return erreur ? QString::fromStdString(erreur.message()) : QString();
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
    if (!formateur) {
        UErrorCode statut = U_ZERO_ERROR;
        const icu::Locale icuLocale(nom.toUtf8().constData());
        std::unique_ptr<icu::DateTimePatternGenerator> generateur(
            icu::DateTimePatternGenerator::createInstance(icuLocale, statut));
        if (U_FAILURE(statut))
            return locale.toString(jour, QLocale::LongFormat);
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
    const QString erreurDossier = creerDossier();
    if (!erreurDossier.isEmpty()) {
        signalerErreurFichier(erreurDossier);
        return;
    }
    const QString chemin = fichierDuJour(ligne.date.date());
    const QByteArray texte = (texteLigne(ligne) + QLatin1Char('\n')).toUtf8();
    if (QFileInfo::exists(chemin)) {
        QFile fichier(chemin);
        if (!fichier.open(QIODevice::WriteOnly | QIODevice::Append)) {
            signalerErreurFichier(fichier.errorString());
            return;
        }
        if (fichier.write(texte) != texte.size() || !fichier.flush()) {
            const QString description = fichier.errorString();
            fichier.close();
            signalerErreurFichier(description);
        }
        return;
    }
    QSaveFile fichier(chemin);
    if (!fichier.open(QIODevice::WriteOnly)) {
        signalerErreurFichier(fichier.errorString());
        return;
    }
    const QByteArray contenu = entete(ligne.date.date()).toUtf8() + texte;
    if (fichier.write(contenu) != contenu.size() || !fichier.commit())
        signalerErreurFichier(fichier.errorString());
}

void JournalCalculs::retirerDuFichier(const LigneCalcul& ligne) {
    const QString chemin = fichierDuJour(ligne.date.date());
    QFile lecture(chemin);
    if (!lecture.open(QIODevice::ReadOnly))
        return;
    QStringDecoder decodeur(QStringConverter::Utf8);
    const QString texte = decodeur(lecture.readAll());
    lecture.close();
    if (decodeur.hasError())
        return;
    QStringList morceaux = texte.split(QLatin1Char('\n'));
    const QString cherche = texteLigne(ligne);
    const qsizetype index = morceaux.lastIndexOf(cherche);
    if (index < 0)
        return;
    morceaux.removeAt(index);
    QSaveFile ecriture(chemin);
    const QByteArray contenu = morceaux.join(QLatin1Char('\n')).toUtf8();
    if (!ecriture.open(QIODevice::WriteOnly) || ecriture.write(contenu) != contenu.size() || !ecriture.commit())
        signalerErreurFichier(ecriture.errorString());
}

void JournalCalculs::signalerErreurFichier(const QString& description) {
    if (m_erreurFichierSignalee)
        return;
    m_erreurFichierSignalee = true;
    annoncer(traduire("Attention : les calculs ne peuvent pas être enregistrés dans Documents. %@", {description}));
}
