#pragma once

#include "platform/Attente.h"
#include "platform/Horloge.h"
#include "platform/MoteurVocal.h"
#include "platform/Sons.h"
#include "voice/PanneauVocal.h"

#include <QCoreApplication>
#include <QList>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

// The whole speech engine faked over a manual clock: each waiting step moves the clock by 0.05 s
// and runs the events of the current listen that are due. A test queues one script per listen
// (what the recogniser reports and when, the loudest sample); speech, tones and the panel are
// recorded. Install once per test with `installer()`.
class VoixFactice {
public:
    // One listen: events at seconds after the recogniser started.
    struct Ecoute {
        struct Evenement {
            double t;
            std::function<void(TranscriptBox&)> action;
        };
        QList<Evenement> evenements;
        float crete = 0.2f;     // loudest sample, full scale 1.0
        bool finAuFinal = true; // the recogniser delivers its final result when the audio ends
        // Seconds of audio the recogniser decodes per second of the clock: below 1, it falls
        // behind its microphone as on a busy processor.
        double vitesse = 1;
        EntreeAudio::Demarrage demarrage;
    };

    // The user says `texte`, understood half a second in; the recogniser then waits for the pause.
    static Ecoute dit(const QString& texte) {
        Ecoute e;
        e.evenements.append({0.5, [texte](TranscriptBox& b) { b.mettre(texte, false, maintenant()); }});
        return e;
    }
    // Sound but no words.
    static Ecoute bruit() { return Ecoute{}; }
    // Something happens at `t` (the panel's buttons, a quit request).
    static Ecoute pendant(double t, std::function<void()> action) {
        Ecoute e;
        e.evenements.append({t, [action](TranscriptBox&) { action(); }});
        return e;
    }

    struct Panneau : PanneauVocal {
        explicit Panneau(VoixFactice& v) : voix(v) {}
        void definirTitre(const QString& titre) override { voix.titrePanneau = titre; }
        void afficher() override { voix.panneauVisible = true, ++voix.panneauxAffiches; }
        void masquer() override { voix.panneauVisible = false; }
        void montrer(const QString& m, const QString& e) override {
            voix.lignesPanneau.append(m + QStringLiteral(" | ") + e);
            voix.validated = false;
        }
        bool cancelled() const override { return voix.cancelled; }
        bool validated() const override { return voix.validated; }
        bool prendreValidation() override { return std::exchange(voix.validated, false); }
        VoixFactice& voix;
    };

    static QDateTime maintenant() { return Horloge::courante().maintenant(); }

    void installer() {
        auto* horloge = new HorlogeManuelle(QDateTime(QDate(2026, 1, 5), QTime(10, 0), Qt::UTC));
        m_horloge = horloge;
        Horloge::installer(std::unique_ptr<Horloge>(horloge));
        Attente::installer(std::make_unique<Pas>(*this));
        auto synthese = std::make_unique<SyntheseFactice>(*this);
        m_synthese = synthese.get();
        Synthese::installer(std::move(synthese));
        Autorisations::installer(std::make_unique<AutorisationsFactices>(*this));
        Sons::installer(std::make_unique<SonsEnregistres>());
        EntreeAudio::installerFabrique([this] { return std::make_unique<Entree>(*this); });
        Reconnaisseur::installerFabrique([this](const QString&) -> std::unique_ptr<Reconnaisseur> {
            return std::make_unique<ReconnaisseurFactice>(*this);
        });
        PanneauVocal::installerFabrique([this] { return std::make_unique<Panneau>(*this); });
    }

    double secondes() const { return double(m_depart.msecsTo(maintenant())) / 1000.0; }
    void remettreChrono() { m_depart = maintenant(); }
    SonsEnregistres& sons() { return static_cast<SonsEnregistres&>(Sons::courant()); }

    // Script and state, public for the tests.
    std::deque<Ecoute> ecoutes;
    QStringList dits;        // every text spoken, in order
    QStringList voixDesDits; // the voice each was spoken in, empty for the default one
    // The voices the speech server lists, this many seconds after it was first asked (none: never).
    QList<VoixInstallee> voixInstallees;
    std::optional<double> listeApres = 0;
    QStringList lignesPanneau; // every `montrer`, "message | entendu"
    bool panneauVisible = false;
    int panneauxAffiches = 0;
    bool cancelled = false;
    bool validated = false;
    bool reconnaisseurDisponible = true;
    bool muette = false; // the speech server never starts speaking
    double dureeParole = 0.5;
    // The speech server begins our speech this long after it came (a screen reader speaks first).
    double attenteAvantParole = 0;
    QString titrePanneau;
    // A listen began while a prompt of ours was still waiting or being said.
    bool ecouteSurParole = false;
    int arrets = 0; // Voice::arreter
    int ecoutesCommencees = 0;
    Autorisations::Statut micro = Autorisations::Statut::autorise;
    Autorisations::Statut reconnaissance = Autorisations::Statut::autorise;
    std::optional<bool> reponseMicro; // what the user answers when asked (none: never answers)
    bool reconnaissanceDemandee = false;
    std::function<void()> aChaquePas;

private:
    struct Pas : Attente {
        explicit Pas(VoixFactice& v) : voix(v) {}
        void pas() override {
            // The recogniser's thread takes the microphone's block at once in the fake's time,
            // however late it runs in the machine's.
            for (int i = 0; i < 10000 && voix.m_blocsDecodes->load() < voix.m_blocsCaptes; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            voix.m_horloge->regler(voix.m_horloge->maintenant().addMSecs(50));
            voix.echeances();
            if (voix.aChaquePas)
                voix.aChaquePas();
            QCoreApplication::processEvents();
        }
        VoixFactice& voix;
    };
    struct SyntheseFactice : Synthese {
        explicit SyntheseFactice(VoixFactice& v) : f(v) {}
        void parler(const QString& texte, const QString&, const std::optional<VoixInstallee>& voix) override {
            f.dits.append(texte);
            f.voixDesDits.append(voix ? voix->nom : QString());
            m_debut = maintenant().addMSecs(qint64(f.attenteAvantParole * 1000));
            m_fin = m_debut.addMSecs(qint64(f.dureeParole * 1000));
        }
        bool parle() override { return !f.muette && m_debut <= maintenant() && maintenant() < m_fin; }
        bool enCours() const { return !f.muette && m_fin.isValid() && maintenant() < m_fin; }
        void arreter() override { ++f.arrets, m_fin = maintenant(); }
        std::optional<QList<VoixInstallee>> voix() override {
            if (!m_liste.isValid())
                m_liste = maintenant();
            if (!f.listeApres || maintenant() < m_liste.addMSecs(qint64(*f.listeApres * 1000)))
                return std::nullopt;
            return f.voixInstallees;
        }
        VoixFactice& f;
        QDateTime m_liste; // when the list was first asked
        QDateTime m_debut;
        QDateTime m_fin;
    };
    struct AutorisationsFactices : Autorisations {
        explicit AutorisationsFactices(VoixFactice& v) : voix(v) {}
        Statut micro() override { return voix.micro; }
        void demanderMicro(std::function<void(bool)> fin) override {
            if (voix.reponseMicro) {
                voix.micro = *voix.reponseMicro ? Statut::autorise : Statut::refuse;
                fin(*voix.reponseMicro);
            }
        }
        Statut reconnaissance() override { return voix.reconnaissance; }
        void demanderReconnaissance(std::function<void(bool)> fin) override {
            voix.reconnaissanceDemandee = true;
            voix.reconnaissance = Statut::autorise;
            fin(true);
        }
        VoixFactice& voix;
    };
    struct Entree : EntreeAudio {
        explicit Entree(VoixFactice& v) : voix(v) {}
        Demarrage demarrer(std::function<void(const qint16*, int)> bloc) override {
            if (voix.m_ecoute.demarrage.etat != Demarrage::ok)
                return voix.m_ecoute.demarrage;
            // Rounded up, so that a peak of 0.005 stays at least 0.005.
            QList<qint16> echantillons(kBloc, qint16(std::ceil(voix.m_ecoute.crete * 32768.0f)));
            ++voix.m_blocsCaptes;
            bloc(echantillons.constData(), int(echantillons.size()));
            return {};
        }
        void arreter() override {}
        VoixFactice& voix;
    };
    struct ReconnaisseurFactice : Reconnaisseur {
        explicit ReconnaisseurFactice(VoixFactice& v) : voix(v) {}
        bool disponible() override { return voix.reconnaisseurDisponible; }
        void commencer(std::shared_ptr<TranscriptBox> boite) override {
            ++voix.ecoutesCommencees;
            if (voix.m_synthese && voix.m_synthese->enCours())
                voix.ecouteSurParole = true;
            voix.m_ecoute = voix.ecoutes.empty() ? bruit() : voix.ecoutes.front();
            if (!voix.ecoutes.empty())
                voix.ecoutes.pop_front();
            voix.m_boite = std::move(boite);
            voix.m_debutEcoute = maintenant();
        }
        void traiter(const qint16*, int) override { ++*voix.m_blocsDecodes; }
        void finirAudio() override {
            if (voix.m_ecoute.finAuFinal && voix.m_boite) {
                const auto etat = voix.m_boite->lire();
                if (!etat.finished)
                    voix.m_boite->mettre(etat.text, true, maintenant());
            }
        }
        void annuler() override {
            if (voix.m_boite)
                voix.m_boite->terminer();
            voix.m_boite.reset();
        }
        VoixFactice& voix;
    };

    void echeances() {
        if (!m_boite)
            return;
        const double t = double(m_debutEcoute.msecsTo(maintenant())) / 1000.0;
        m_boite->avancer(qint64(t * m_ecoute.vitesse * EntreeAudio::kTaux));
        while (!m_ecoute.evenements.isEmpty() && m_ecoute.evenements.first().t <= t + 1e-9) {
            const auto action = m_ecoute.evenements.takeFirst().action;
            action(*m_boite);
        }
    }

    HorlogeManuelle* m_horloge = nullptr;
    SyntheseFactice* m_synthese = nullptr;
    QDateTime m_depart;
    QDateTime m_debutEcoute;
    Ecoute m_ecoute;
    std::shared_ptr<TranscriptBox> m_boite;
    int m_blocsCaptes = 0;
    std::shared_ptr<std::atomic<int>> m_blocsDecodes = std::make_shared<std::atomic<int>>(0);
};
