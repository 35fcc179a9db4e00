#pragma once

#include "settings/Site.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// The suggested sites: a read-only list published on the maker's server. The last list received
// is kept byte for byte in "sites-proposes.json", read once at creation, so the lists are filled
// before any answer arrives. One object per run, owned by the application.
//
//     SitesProposes proposes(Dossiers::programme());
//     proposes.rafraichirSitesProposes([](bool change) { ... });
//
// Every list (cache or server) is normalised: valid addresses only, in normalised form, the
// first of several entries with one address kept, names trimmed (the address when blank).
class SitesProposes : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SitesProposes)

public:
    // The request fails after 12 s without a byte, and in any case after 60 s: a server that
    // sends a byte now and then must not keep "Mise à jour en cours…" for ever.
    static constexpr int kDelaiMs = 12000;
    static constexpr int kDelaiTotalMs = 60000;
    static constexpr qint64 kTailleMax = 1024 * 1024;
    static constexpr int kRedirectionsMax = 5;

    // `adresseServeur` is the maker's server base address; empty means not configured.
    explicit SitesProposes(const QString& dossier, const QString& adresseServeur = adresseServeurParDefaut(),
                           QObject* parent = nullptr);
    // The build setting CORVELUNE_ADRESSE_SERVEUR.
    static QString adresseServeurParDefaut();
    ~SitesProposes() override;

    const QList<Site>& sites() const { return m_sites; }
    // Why the last refresh failed, as a sentence for the user; empty after a success.
    const QString& dernierProbleme() const { return m_dernierProbleme; }
    bool estConfigure() const { return !m_adresseServeur.isEmpty(); }
    QString fichier() const { return m_fichier; }
    // The list's endpoint: the base address followed by "/api/contenu/sites".
    QString adresseSitesProposes() const;

    // Starts one refresh and returns at once. `fin` is called once on this thread: false on every
    // failure; on success, whether the new list differs from the previous one (order counts).
    // Failures found before any request call it before this returns. When this object is
    // destroyed first, the request is aborted and `fin` is never called.
    void rafraichirSitesProposes(std::function<void(bool)> fin);

    // Tests shorten the overall deadline.
    void definirDelaiTotal(int millisecondes) { m_delaiTotalMs = millisecondes; }

    // Either {"version": int?, "sites": [...]} or a bare array of sites; nothing when unreadable.
    static std::optional<QList<Site>> decoderSitesProposes(const QByteArray& donnees);
    static QList<Site> normaliserSitesProposes(const QList<Site>& liste);

private:
    void traiterReponse(QNetworkReply* reponse, const QByteArray& corps, bool tropGros,
                        const std::function<void(bool)>& fin);

    QString m_fichier;
    QString m_adresseServeur;
    QList<Site> m_sites;
    QString m_dernierProbleme;
    QNetworkAccessManager* m_reseau = nullptr;
    int m_delaiTotalMs = kDelaiTotalMs;
};
