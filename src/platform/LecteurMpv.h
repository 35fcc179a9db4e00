#pragma once

#include "platform/LecteurFlux.h"

struct mpv_handle;
struct mpv_event_end_file;

// The stream engine over libmpv: one handle for the player's life, with mpv's own configuration,
// scripts, the yt-dlp hook, video and key bindings switched off and a finite network time-out.
// Commands go as argument arrays. The audio output is `CORVELUNE_SORTIE_AUDIO` when set ("null"
// in tests), else mpv's default.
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

    mpv_handle* m_mpv = nullptr;
    // The playlist entry of the stream we loaded last: events of other entries are old news.
    qint64 m_entree = -1;
    // The entry mpv started last: playback times belong to it.
    qint64 m_entreeDemarree = -1;
};
