/*
 * Records the commands given to each service as lines of text, so that a test can compare one list
 * with what it expects. The doubles can share that list, and calls to different services then
 * appear in the order they happened. They hold it by reference: it must outlive them. What a
 * double reports comes from a public field that the test sets, and some commands change that field
 * as well as writing their line. Plain queries write nothing.
 */
#pragma once

// Stand-ins for the shared players, the alarm, the sleep timer, the favourites and the updater.
// Each writes its calls into the test's journal; the players exist only once something asked
// for them with `creer` true, as the real shared objects are made on first access.

#include "app/contrats/ContratFavorisRadio.h"
#include "app/contrats/ContratLecteurPodcast.h"
#include "app/contrats/ContratLecteurRadio.h"
#include "app/contrats/ContratMiseAJour.h"
#include "app/contrats/ContratMiseEnVeille.h"
#include "app/contrats/ContratReveilRadio.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// Only arreterLecture forgets the station; arreter and basculerPause leave it loaded, so a test
// can tell a stop that unloads from one that does not.
class LecteurRadioFactice : public ContratLecteurRadio {
public:
    explicit LecteurRadioFactice(QStringList& journal) : m_journal(journal) {}
    std::optional<QString> stationEnCours() const override { return station; }
    void arreterLecture() override {
        m_journal << QStringLiteral("lecteurRadio.arreterLecture");
        station.reset();
    }
    void arreter() override { m_journal << QStringLiteral("lecteurRadio.arreter"); }
    void basculerPause() override { m_journal << QStringLiteral("lecteurRadio.basculerPause"); }
    void changerVolume(float delta) override {
        // Three significant digits hide the error of widening a float: 0.05f becomes about
        // 0.0500000007 as a double, yet is written "0.05".
        m_journal << QStringLiteral("lecteurRadio.changerVolume %1").arg(double(delta), 0, 'g', 3);
    }
    std::optional<QString> station;

private:
    QStringList& m_journal;
};

// Both libererLecteur and arreterPodcast unload the episode, and only their journal lines tell
// them apart. The other commands leave it as it is.
class LecteurPodcastFactice : public ContratLecteurPodcast {
public:
    explicit LecteurPodcastFactice(QStringList& journal) : m_journal(journal) {}
    bool episodeCharge() const override { return episode; }
    void memoriserPosition() override { m_journal << QStringLiteral("lecteurPodcast.memoriserPosition"); }
    void libererLecteur() override {
        m_journal << QStringLiteral("lecteurPodcast.libererLecteur");
        episode = false;
    }
    void arreterPodcast() override {
        m_journal << QStringLiteral("lecteurPodcast.arreterPodcast");
        episode = false;
    }
    void pauseOuReprise() override { m_journal << QStringLiteral("lecteurPodcast.pauseOuReprise"); }
    void deplacerLecture(double secondes) override {
        // The default format drops needless decimals: 30.0 is written "30" and -15.0 "-15".
        m_journal << QStringLiteral("lecteurPodcast.deplacerLecture %1").arg(secondes);
    }
    void ajusterVolume(float delta) override {
        m_journal << QStringLiteral("lecteurPodcast.ajusterVolume %1").arg(double(delta), 0, 'g', 3);
    }
    void signalerChangement() override { m_journal << QStringLiteral("lecteurPodcast.signalerChangement"); }
    // Fixed sentences that depend only on `episode`; moving the playback does not change the
    // position they give.
    QString ouEnEst() const override {
        return episode ? QStringLiteral("Épisode 3, 2 minutes sur 40.") : QStringLiteral("Aucun podcast en cours.");
    }
    bool episode = false;

private:
    QStringList& m_journal;
};

// Set `sonne` to make the alarm ring; the other commands do not touch it.
class ReveilFactice : public ContratReveilRadio {
public:
    explicit ReveilFactice(QStringList& journal) : m_journal(journal) {}
    void planifier() override { m_journal << QStringLiteral("reveil.planifier"); }
    bool arreterSonnerie() override {
        // When nothing rings, the call leaves no line in the journal, so a line there means that a
        // ringing alarm was really stopped. A second call in a row returns false.
        if (!sonne)
            return false;
        sonne = false;
        m_journal << QStringLiteral("reveil.arreterSonnerie");
        return true;
    }
    void menuReveil() override { m_journal << QStringLiteral("reveil.menuReveil"); }
    bool sonne = false;

private:
    QStringList& m_journal;
};

// Keeps no state: opening the menu leaves its line and does nothing else.
class VeilleFactice : public ContratMiseEnVeille {
public:
    explicit VeilleFactice(QStringList& journal) : m_journal(journal) {}
    void menuVeille() override { m_journal << QStringLiteral("veille.menuVeille"); }

private:
    QStringList& m_journal;
};

// Toggles the station loaded in the shared player.
class FavorisFactice : public ContratFavorisRadio {
public:
    // Takes a function rather than a station, so that each toggle asks which one is loaded at that
    // moment. Whatever the function captures must live as long as this object.
    FavorisFactice(QStringList& journal, std::function<std::optional<QString>()> stationEnCours)
        : m_journal(journal), m_stationEnCours(std::move(stationEnCours)) {}
    // Returns the new state: true once added, false once removed. Starting from an empty list, two
    // toggles of the same station return true then false and leave the list empty, with two
    // identical journal lines.
    std::optional<bool> basculerFavoriEnCours() override {
        const QString station = m_stationEnCours().value_or(QString());
        m_journal << QStringLiteral("favoris.basculer %1").arg(station);
        if (favoris.contains(station)) {
            favoris.removeAll(station);
            return false;
        }
        favoris << station;
        return true;
    }
    QStringList favoris;

private:
    QStringList& m_journal;
    std::function<std::optional<QString>()> m_stationEnCours;
};

// The flag only chooses between two journal lines, which lets a test tell a silent check from one
// the user asked for; no search takes place.
class MiseAJourFactice : public ContratMiseAJour {
public:
    explicit MiseAJourFactice(QStringList& journal) : m_journal(journal) {}
    void rechercher(bool silencieux) override {
        m_journal << (silencieux ? QStringLiteral("miseAJour.silencieuse") : QStringLiteral("miseAJour.rechercher"));
    }

private:
    QStringList& m_journal;
};
