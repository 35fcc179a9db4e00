#pragma once

#include "platform/LecteurFlux.h"

#include <QSet>

struct mpv_handle;
struct mpv_event_end_file;

// The stream engine over libmpv: one handle for the player's life, with mpv's own configuration,
// scripts, the yt-dlp hook, video and key bindings switched off and a finite network time-out.
// Commands go as argument arrays. A playlist address (.m3u, .pls) plays the entries it names as
// the same stream, and only those that are http or https addresses are ever opened. The audio
// output is `CORVELUNE_SORTIE_AUDIO` when set ("null" in tests), else mpv's default.
class LecteurMpv : public LecteurFlux {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LecteurMpv)

public:
    explicit LecteurMpv(QObject* parent = nullptr);
    ~LecteurMpv() override;

    bool charger(const QUrl& adresse) override;
    void mettreEnPause(bool pause) override;
    void arreter() override;
    void reglerVolume(double volume) override;
    double volume() const override;
    void chercher(double secondes, bool relatif) override;
    std::optional<double> position() const override;
    std::optional<double> duree() const override;
    void reglerVitesse(double vitesse) override;

private slots:
    void traiterEvenements();

private:
    std::optional<double> proprieteReelle(const char* nom) const;
    void terminerEntree(const mpv_event_end_file& finFichier);
    void verifierAvantOuverture(quint64 crochet);
    void abandonner();
    bool entreeDemarreeNotre() const { return m_entrees.contains(m_entreeDemarree); }

    mpv_handle* m_mpv = nullptr;
    // The playlist entries of the stream we loaded last: its own and those its playlists (.m3u,
    // .pls) inserted. Events of any other entry are old news.
    QSet<qint64> m_entrees;
    // Ours that were removed before opening (not an http or https address): their end is a failure.
    QSet<qint64> m_refusees;
    // Playlists opened for the stream loaded last: one that names itself would go on for ever.
    int m_redirections = 0;
    // The entry mpv started last: playback times belong to it.
    qint64 m_entreeDemarree = -1;
};
