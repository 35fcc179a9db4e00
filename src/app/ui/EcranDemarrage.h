#pragma once

#include <QColor>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class FenetreDemarrage;

// The small animated window shown once while the program starts: night sky, twinkling stars,
// the glowing logo, the name, the version and a filling bar. It speaks the loading text with
// the version, takes no input, fades out and then hands over to the rest of the launch:
//
//     ecran.afficher([this] { finirLancement(); }); // `fin` runs once, after the fade-out
//
// CORVELUNE_SANS_ECRAN_DEMARRAGE=1 skips it (benchmarks, scripted runs);
// CORVELUNE_ECHELLE_DEMARRAGE=0.05 plays its whole timeline twenty times faster.
class EcranDemarrage : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EcranDemarrage)

public:
    static constexpr double kDureeParDefaut = 4.0;

    explicit EcranDemarrage(QObject* parent = nullptr);
    ~EcranDemarrage() override;

    // Shows the screen for `duree` seconds (bar full then), starts fading out 0.1 s later and
    // calls `fin` once, on the main thread, when it is gone. Returns at once.
    void afficher(double duree, std::function<void()> fin);
    void afficher(std::function<void()> fin) { afficher(kDureeParDefaut, std::move(fin)); }

    // The start-up window while it is shown, else null.
    QWidget* fenetre() const;
    bool annonceFaite() const { return m_annonceFaite; }
    // The spoken text: "Chargement de corvelune, version 1.0.0." (translated).
    QString texteAnnonce() const;

    // The version shown and spoken ("0.0" for an empty one); the program's own by default.
    void definirVersion(const QString& version);
    QString version() const { return m_version; }
    // Multiplies every delay and duration (1 = real time).
    void definirEchelle(double echelle);
    double echelle() const { return m_echelle; }
    // Tells whether the program is the active application (the desktop's answer by default).
    void definirApplicationActive(std::function<bool()> active);

    static QColor nuit();
    static QColor ciel();
    static QColor lueur();

private:
    int millisecondes(double secondes) const;
    void tenterAnnonce();
    void fermer(std::function<void()> fin);

    std::unique_ptr<FenetreDemarrage> m_fenetre;
    bool m_annonceFaite = false;
    QString m_version;
    QString m_texteAnnonce;
    double m_echelle = 1.0;
    std::function<bool()> m_applicationActive;
    std::function<void()> m_finEnAttente;
};
