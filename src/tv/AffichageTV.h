#pragma once

#include "tv/LectureGuide.h"
#include "tv/ModeleTV.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// What the TV window shows for a guide, a TV day and an open channel: the day's programmes, the
// evening programme of each channel, day labels, times, every row and the two text lines. A TV
// day runs from 05:00 to 05:00 the next calendar day, local time. Time comes from
// `Horloge::courante()`, words and formats from the interface language. Main thread.
class AffichageTV {
public:
    AffichageTV();
    ~AffichageTV();
    AffichageTV(const AffichageTV&) = delete;
    AffichageTV& operator=(const AffichageTV&) = delete;

    GuideTV guide;
    ChoixTV choixAffiche = ChoixTV::tnt();
    std::optional<int> chaineOuverte;
    int jour = 0;
    // Titles and summaries as shown (the translation when there is one).
    std::function<QString(const QString&)> traduction;

    bool listeDesChaines() const;
    const ChaineTV* chaineAffichee() const;

    // The channel's programmes of TV day `jour`, by start.
    QList<const EmissionTV*> emissionsDuJour(const QString& identifiant) const;
    int dernierJour() const;
    // "ce soir, mercredi 17 décembre" (soirée) or "aujourd’hui, mercredi 17 décembre".
    QString libelleJourTV(int decalage, bool soiree) const;
    // The programme starting first between 21:00 and 23:00, else the one running at 21:00.
    const EmissionTV* emissionDeLaSoiree(const QString& identifiant) const;
    QString formatHeure(const QDateTime& instant) const;
    QString plageHoraire(const EmissionTV& emission) const;

    int nombreLignes() const;
    QStringList lignes() const;
    QString texteLigne(int ligne) const;
    // What typing in the list matches: "13. BFM TV" for a numbered channel.
    QStringList textesRecherche() const;
    QString titre() const;
    QString consigne() const;

    // The texts the window hands to the translator.
    QStringList titresDeLaSoiree() const;
    QStringList textesDeLaJournee() const;

private:
    struct Formats;
    QDateTime maintenant() const;
    QDateTime debutSoiree() const;
    const EmissionTV* emissionDeLaSoiree(const QString& identifiant, const QDateTime& debutSoiree) const;
    // The rows take the formats once: the interface language is read from the settings file.
    QString formatHeure(const QDateTime& instant, const Formats& f) const;
    QString plageHoraire(const EmissionTV& emission, const Formats& f) const;
    QString texteLigneChaine(const ChaineTV& chaine, const QDateTime& debutSoiree, const Formats& f) const;
    QString texteLigneEmission(const EmissionTV& emission, const Formats& f) const;
    QString texteAffiche(const QString& texte) const { return traduction ? traduction(texte) : texte; }
    Formats& formats() const;

    mutable std::unique_ptr<Formats> m_formats;
};

// "5. France 5", or the name alone.
QString partieNom(const ChaineTV& chaine);

// The spoken progress rule: a report is spoken when its 20 % step (1 = 20 % … 5 = 100 %) passes
// the last one spoken. Gives the new last step, or none when nothing is spoken. A report of 0
// starts over (the last step becomes 0), silently.
struct EtapeProgression {
    int derniere;
    bool parler;
};
EtapeProgression etapePourcent(int derniere, int pourcent);
// Without a known size: 2, 4, 6 and 8 megabytes are spoken, nothing after.
EtapeProgression etapeMegaoctets(int derniere, qint64 megaoctets);
