#pragma once

#include "app/ErreurVideo.h"
#include "platform/RequeteReseau.h"
#include "tv/ModeleTV.h"
#include "tv/SourceTV.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

// The listings cache in the program folder's "tv" folder and the downloads that fill it: the
// operators' channel lists (cached beside "tv"), the day's programme file (gzip, unpacked to
// "programme.xml") and the stamp "choix.txt" naming the choice it belongs to. Runs on the main
// thread; the unpacking goes to the pool. One download at a time (the window sees to it).
class ArchiveTV : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ArchiveTV)

public:
    // Percentage 0..100, megabyte mode, megabytes received.
    using Progression = std::function<void(int pourcent, bool megaoctets, qint64 mo)>;
    // The location of "programme.xml", or the error to show.
    using FinProgramme = std::function<void(const std::optional<QString>& chemin, const ErreurVideo& erreur)>;
    using FinChaines = std::function<void(const std::optional<QSet<QString>>& chaines)>;

    static constexpr qint64 kProgrammeMax = 200'000'000;
    static constexpr qint64 kChainesMax = 2 * 1024 * 1024;
    static constexpr qint64 kNumerosMax = 256 * 1024;
    static constexpr int kDelaiInactifMs = 60'000;
    static constexpr int kDureeProgrammeMaxMs = 15 * 60'000;

    explicit ArchiveTV(SourceTV source = SourceTV::parDefaut(), QObject* parent = nullptr);
    ~ArchiveTV() override;

    const SourceTV& source() const { return m_source; }

    static QString dossierTV();
    static QString fichierChaines(OperateurTV operateur);
    static QString cleTaille(const ChoixTV& choix) { return QStringLiteral("tv.taille.") + choix.valeur(); }

    // "programme.xml" when it was fetched today, less than 12 hours ago, for this very choice.
    static std::optional<QString> programmeEnCache(const ChoixTV& choix);
    static std::optional<QSet<QString>> chainesEnCache(OperateurTV operateur);
    // A channel-list document: the member names of a JSON object with at least one member.
    static std::optional<QSet<QString>> lireListeChaines(const QByteArray& contenu);

    // The operator's channel list, fresh when possible, else cached, else none.
    void chargerChainesOperateur(OperateurTV operateur, FinChaines fin);
    // Empties "tv", downloads and unpacks the programme; progress and the end come on this
    // thread, the end exactly once unless `annuler` came first.
    void telechargerProgramme(const QString& adresse, const ChoixTV& choix, Progression progression, FinProgramme fin);
    // Stops the download in progress; its end callback is never called.
    void annuler();
    bool occupe() const { return m_enCours != nullptr; }
    // The programme size cap and overall deadline (tests lower them).
    void definirTailleMax(qint64 octets) { m_tailleMax = octets; }
    void definirDureeMax(int ms) { m_dureeMaxMs = ms; }

private:
    struct Telechargement;
    struct Lecture;

    // A small body (channel list, line-up): complete, status 200, within its cap; else none.
    void telechargerPetit(const QUrl& adresse, qint64 maximum, std::function<void(std::optional<QByteArray>)> fin);
    void chargerNumeros(OperateurTV operateur, std::function<void()> ensuite);
    bool recevoirOctets(qint64 taille);
    void terminerFlux(Telechargement& t, const RequeteReseau::Issue& issue);
    void echouer(const ErreurVideo& erreur);
    // Ends the download in progress and removes what it left; it is given back for its `fin`.
    std::unique_ptr<Telechargement> arreter();
    void viderDossier();

    SourceTV m_source;
    QNetworkAccessManager* m_reseau = nullptr;
    std::unique_ptr<Telechargement> m_enCours;
    qint64 m_tailleMax = kProgrammeMax;
    int m_dureeMaxMs = kDureeProgrammeMaxMs;
};
