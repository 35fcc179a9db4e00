// The suggested sites come from their cache at creation and from the server on refresh, normalised, with failures kept
// apart from the cache.
#include "platform/Horloge.h"
#include "settings/SitesProposes.h"
#include "support/EnvironnementTest.h"
#include "support/FichiersTest.h"
#include "support/ServeurHttpTest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QUrlQuery>

namespace {
// The two constants hold the same sites in the two accepted shapes, an object with "sites" and a
// bare array. The padded name and the address without a scheme make normalisation visible:
// deuxSites() is what both must become.
const QByteArray kEnveloppe = "{\"version\": 3, \"sites\": [{\"name\": \" Météo \", \"url\": \"meteo.fr\"}, {\"name\": "
                              "\"Radio\", \"url\": \"https://radio.fr\"}]}";
const QByteArray kTableau =
    "[{\"name\": \" Météo \", \"url\": \"meteo.fr\"}, {\"name\": \"Radio\", \"url\": \"https://radio.fr\"}]";

QList<Site> deuxSites() {
    return {Site{QStringLiteral("Météo"), QStringLiteral("https://meteo.fr")},
            Site{QStringLiteral("Radio"), QStringLiteral("https://radio.fr")}};
}
} // namespace

// All tests share m_dossier, the folder where SitesProposes keeps its cache. A test that needs a
// cached list writes it before building the object, because the cache is read in the constructor.
class TestSitesProposes : public QObject {
    Q_OBJECT

    QString m_dossier;

    // The refresh callback writes here through a reference, so a Fin must stay alive until the
    // refresh has completed.
    struct Fin {
        // A count rather than a flag, so that a completion reported twice before the check is
        // caught.
        int appels = 0;
        bool change = false;
    };

    // Runs one refresh and waits for its single completion.
    static bool rafraichir(SitesProposes& proposes, Fin& fin) {
        proposes.rafraichirSitesProposes([&fin](bool change) {
            ++fin.appels;
            fin.change = change;
        });
        // Returns at once if the callback already ran inside the call. The test is on appels > 0,
        // so a Fin used again must first be reset, or the wait ends on the previous refresh.
        return QTest::qWaitFor([&] { return fin.appels > 0; }, 15000);
    }

    void ecrireCache(const QByteArray& contenu) {
        ecrireFichier(m_dossier + QStringLiteral("/sites-proposes.json"), contenu);
    }
    // A missing file must read as empty: proprietaireDisparu relies on that to show that no cache
    // was written.
    QByteArray lireCache() { return lireFichier(m_dossier + QStringLiteral("/sites-proposes.json")); }

private slots:
    // Qt Test runs this before every test function and every data row, so no cache passes from one
    // case to the next.
    void init() {
        m_dossier = EnvironnementTest::courant().racine() + QStringLiteral("/proposes");
        QDir(m_dossier).removeRecursively();
        QDir().mkpath(m_dossier);
    }

    void decodage_data() {
        QTest::addColumn<QByteArray>("corps");
        QTest::addColumn<int>("nombre"); // -1: unreadable
        QTest::newRow("enveloppe") << kEnveloppe << 2;
        QTest::newRow("tableau nu") << kTableau << 2;
        // Zero sites is a valid result, distinct from -1: a server may empty the list, and a
        // missing version is accepted.
        QTest::newRow("enveloppe sans version") << QByteArray("{\"sites\": []}") << 0;
        // A null version counts as absent, whereas the next two rows show that a version that is
        // present must be a whole number.
        QTest::newRow("version nulle") << QByteArray("{\"version\": null, \"sites\": [{\"url\": \"a.fr\"}]}") << 1;
        QTest::newRow("version texte") << QByteArray("{\"version\": \"3\", \"sites\": []}") << -1;
        QTest::newRow("version décimale") << QByteArray("{\"version\": 1.5, \"sites\": []}") << -1;
        QTest::newRow("sans sites") << QByteArray("{\"version\": 3}") << -1;
        // One entry without an address makes the whole body unreadable, even though the first
        // entry is good. An address that is present but unusable only drops its own entry, as in
        // the last row.
        QTest::newRow("entrée sans url") << QByteArray("[{\"url\": \"a.fr\"}, {\"name\": \"b\"}]") << -1;
        QTest::newRow("entrée non objet") << QByteArray("[{\"url\": \"a.fr\"}, 4]") << -1;
        QTest::newRow("pas du JSON") << QByteArray("<html>") << -1;
        QTest::newRow("texte JSON") << QByteArray("\"a\"") << -1;
        QTest::newRow("vide") << QByteArray() << -1;
        QTest::newRow("doublons et invalides")
            << QByteArray("[{\"name\": \"Un\", \"url\": \"a.fr\"}, {\"name\": \"Deux\", \"url\": \"https://a.fr\"}, "
                          "{\"name\": \"Ftp\", \"url\": \"ftp://b.fr\"}, {\"name\": \"Espace\", \"url\": \"c d.fr\"}, "
                          "{\"url\": \"http://c.fr\"}]")
            << 2;
    }
    void decodage() {
        QFETCH(QByteArray, corps);
        QFETCH(int, nombre);
        const auto liste = SitesProposes::decoderSitesProposes(corps);
        // Whether the body was readable is checked first, so the size is compared only when there
        // is a list.
        QCOMPARE(liste.has_value(), nombre >= 0);
        if (liste)
            QCOMPARE(liste->size(), nombre);
    }

    void normalisation() {
        const auto liste = SitesProposes::decoderSitesProposes(
            "[{\"name\": \"Un\", \"url\": \" a.fr \"}, {\"name\": \"Deux\", \"url\": \"https://a.fr\"}, {\"name\": \"  "
            "\", \"url\": \"http://c.fr\"}, {\"url\": \"d.fr\"}, {\"name\": 5, \"url\": \"e.fr\"}]");
        QVERIFY(liste);
        const QList<Site> attendu{
            {"Un", "https://a.fr"}, {"http://c.fr", "http://c.fr"}, {"d.fr", "https://d.fr"}, {"e.fr", "https://e.fr"}};
        QCOMPARE(*liste, attendu);
        QCOMPARE(SitesProposes::decoderSitesProposes(kEnveloppe), SitesProposes::decoderSitesProposes(kTableau));
    }

    void cacheALaCreation() {
        ecrireCache(kEnveloppe);
        // The list is there as soon as the constructor returns, with no event loop run, and even
        // though no server is configured.
        QCOMPARE(SitesProposes(m_dossier, QString()).sites(), deuxSites());
        // A damaged cache counts as no cache: the list is empty and no problem is reported, since
        // dernierProbleme is for refreshes.
        ecrireCache("{corrompu");
        SitesProposes corrompu(m_dossier, QString());
        QVERIFY(corrompu.sites().isEmpty());
        QVERIFY(corrompu.dernierProbleme().isEmpty());
        QFile::remove(m_dossier + QStringLiteral("/sites-proposes.json"));
        QVERIFY(SitesProposes(m_dossier, QString()).sites().isEmpty());
    }

    void nonConfigure() {
        SitesProposes proposes(m_dossier, QString());
        QVERIFY(!proposes.estConfigure());
        // resultat starts as true so that the false checked below can only come from the callback.
        bool appele = false, resultat = true;
        proposes.rafraichirSitesProposes([&](bool change) {
            appele = true;
            resultat = change;
        });
        QVERIFY(appele); // synchronously, before any request
        QVERIFY(!resultat);
        QVERIFY(proposes.dernierProbleme().isEmpty());
    }

    // A base address that cannot give a usable address is a failure with a reason, never "up to date".
    void adresseInvalide_data() {
        QTest::addColumn<QString>("base");
        QTest::newRow("http distant") << "http://exemple.fr";
        QTest::newRow("autre schéma") << "ftp://exemple.fr";
        QTest::newRow("hôte vide") << "https://";
        QTest::newRow("espace") << "https://exe mple.fr";
    }
    void adresseInvalide() {
        QFETCH(QString, base);
        SitesProposes proposes(m_dossier, base);
        // Configured means that a base was given, not that it is usable; this is what separates
        // these cases from nonConfigure, where no problem is reported.
        QVERIFY(proposes.estConfigure());
        Fin fin;
        QVERIFY(rafraichir(proposes, fin));
        QCOMPARE(fin.appels, 1);
        QVERIFY(!fin.change);
        QCOMPARE(proposes.dernierProbleme(), QStringLiteral("l'adresse configurée est invalide."));
    }

    void requeteEtFormes_data() {
        QTest::addColumn<QByteArray>("corps");
        QTest::addColumn<bool>("gzip");
        QTest::addColumn<bool>("fragmente");
        QTest::newRow("enveloppe") << kEnveloppe << false << false;
        QTest::newRow("tableau nu gzip fragmenté") << kTableau << true << true;
    }
    void requeteEtFormes() {
        QFETCH(QByteArray, corps);
        QFETCH(bool, gzip);
        QFETCH(bool, fragmente);
        // A fixed clock makes the t parameter predictable: 1700000000 seconds must appear as
        // t=1700000000 in the recorded target.
        Horloge::installer(std::make_unique<HorlogeManuelle>(QDateTime::fromSecsSinceEpoch(1700000000)));
        ServeurHttpTest serveur;
        ServeurHttpTest::Reponse reponse{200, {{"Content-Type", "application/json"}}, corps};
        reponse.gzip = gzip;
        reponse.fragmente = fragmente;
        serveur.repondre(QStringLiteral("/base/api/contenu/sites"), reponse);
        // The base ends with a slash, and the expected target has a single one between "/base" and
        // "api".
        SitesProposes proposes(m_dossier, serveur.adresse(QStringLiteral("/base/")).toString());
        Fin fin;
        QVERIFY(rafraichir(proposes, fin));
        QCOMPARE(fin.appels, 1);
        QVERIFY(fin.change);
        QCOMPARE(proposes.sites(), deuxSites());
        QVERIFY(proposes.dernierProbleme().isEmpty());
        // In the gzip row this is the unpacked body, so the cache never depends on how the answer
        // was transferred.
        QCOMPARE(lireCache(), corps); // raw body, byte for byte
        QCOMPARE(serveur.requetes().size(), 1);
        QCOMPARE(serveur.requetes().first().cible, QByteArray("/base/api/contenu/sites?t=1700000000"));
        // Puts the system clock back for the tests that follow.
        Horloge::installer(std::make_unique<HorlogeSysteme>());
    }

    void requeteGardeSaRequete() {
        ServeurHttpTest serveur;
        serveur.repondre(QStringLiteral("/api/contenu/sites"), {200, {}, "[]"});
        // The endpoint is the base followed by the path; a query already in the base is kept.
        SitesProposes proposes(m_dossier, serveur.adresse(QStringLiteral("")).toString());
        Fin fin;
        QVERIFY(rafraichir(proposes, fin));
        // cible holds the encoded path and query without a host, which QUrl parses as a relative
        // address.
        const QUrlQuery requete(QUrl::fromEncoded(serveur.requetes().first().cible));
        QVERIFY(requete.hasQueryItem(QStringLiteral("t")));
        // No conditional header is sent, so a 304 is never a normal answer here; echecs treats it
        // as a failure.
        QVERIFY(!serveur.requetes().first().entetes.contains("if-none-match"));
    }

    // One object goes through four refreshes, and each result is judged against the list left by
    // the one before, so the order of the steps matters.
    void changements() {
        ServeurHttpTest serveur;
        const QString chemin = QStringLiteral("/api/contenu/sites");
        serveur.repondre(chemin, {200, {}, kTableau});
        SitesProposes proposes(m_dossier, serveur.adresse(QString()).toString());
        Fin fin;
        QVERIFY(rafraichir(proposes, fin));
        // init removed the cache, so the list goes from empty to two sites.
        QVERIFY(fin.change);

        // The same list again: unchanged, yet the cache takes the new body.
        const QByteArray memeListe = kEnveloppe;
        // The envelope differs from the bare array in bytes but decodes to the same sites: change
        // is decided on the decoded list, not on the body.
        serveur.repondre(chemin, {200, {}, memeListe});
        // Without this reset, rafraichir would see the old count and return before the new answer
        // arrives.
        fin = {};
        QVERIFY(rafraichir(proposes, fin));
        QVERIFY(!fin.change);
        QCOMPARE(lireCache(), memeListe);

        // Same sites, other order: a change.
        serveur.repondre(
            chemin,
            {200,
             {},
             "[{\"name\": \"Radio\", \"url\": \"https://radio.fr\"}, {\"name\": \"Météo\", \"url\": \"meteo.fr\"}]"});
        fin = {};
        QVERIFY(rafraichir(proposes, fin));
        QVERIFY(fin.change);
        QCOMPARE(proposes.sites().first().name, QStringLiteral("Radio"));

        // An empty list is a success and a change.
        serveur.repondre(chemin, {200, {}, "[]"});
        fin = {};
        QVERIFY(rafraichir(proposes, fin));
        QVERIFY(fin.change);
        QVERIFY(proposes.sites().isEmpty());
    }

    // Every failure leaves the list and the cache file as they were, with its own reason.
    void echecs_data() {
        QTest::addColumn<int>("statut");
        QTest::addColumn<QByteArray>("corps");
        // -1 means that the answer is not cut.
        QTest::addColumn<int>("coupure");
        QTest::addColumn<QString>("probleme"); // empty: the platform's own sentence
        // The body is a readable empty list, so accepting it would clear the sites: the status
        // must be judged before the body.
        QTest::newRow("404") << 404 << QByteArray("[]") << -1 << "le serveur a répondu 404.";
        QTest::newRow("500") << 500 << QByteArray("[]") << -1 << "le serveur a répondu 500.";
        QTest::newRow("304") << 304 << QByteArray() << -1 << "le serveur a répondu 304.";
        // 204 gets past the status check and fails on its empty body, hence the reason about the
        // content and not about the code.
        QTest::newRow("204 vide") << 204 << QByteArray() << -1
                                  << "le fichier en ligne n'est pas une liste de sites lisible.";
        QTest::newRow("illisible") << 200 << QByteArray("<html></html>") << -1
                                   << "le fichier en ligne n'est pas une liste de sites lisible.";
        // Spaces alone are not JSON either, so the expected reason shows that the size limit is
        // applied before decoding.
        QTest::newRow("trop gros") << 200 << QByteArray(SitesProposes::kTailleMax + 10, ' ') << -1
                                   << "le fichier en ligne est trop volumineux.";
        QTest::newRow("coupé") << 200 << kTableau << 10 << "";
    }
    void echecs() {
        QFETCH(int, statut);
        QFETCH(QByteArray, corps);
        QFETCH(int, coupure);
        QFETCH(QString, probleme);
        // Written before the object is built, so it starts with two sites that a failure could
        // wrongly replace.
        ecrireCache(kEnveloppe);
        ServeurHttpTest serveur;
        ServeurHttpTest::Reponse reponse{statut, {}, corps};
        reponse.couperApres = coupure;
        serveur.repondre(QStringLiteral("/api/contenu/sites"), reponse);
        SitesProposes proposes(m_dossier, serveur.adresse(QString()).toString());
        Fin fin;
        QVERIFY(rafraichir(proposes, fin));
        QCOMPARE(fin.appels, 1);
        QVERIFY(!fin.change);
        QCOMPARE(proposes.sites(), deuxSites());
        QCOMPARE(lireCache(), kEnveloppe);
        // The wording for a cut connection is left open; it only has to be present.
        if (probleme.isEmpty())
            QVERIFY(!proposes.dernierProbleme().isEmpty());
        else
            QCOMPARE(proposes.dernierProbleme(), probleme);
    }

    void serveurAbsent() {
        quint16 port;
        {
            // The server lives only in this block. Its port was valid a moment ago and nothing
            // listens on it afterwards, so the connection is refused at once instead of timing
            // out.
            ServeurHttpTest eteint;
            port = eteint.port();
        }
        SitesProposes proposes(m_dossier, QStringLiteral("http://127.0.0.1:%1").arg(port));
        Fin fin;
        QVERIFY(rafraichir(proposes, fin));
        QVERIFY(!fin.change);
        // Said in the program's words, not Qt's "Connection refused".
        QCOMPARE(proposes.dernierProbleme(), QStringLiteral("Le serveur a refusé la connexion."));
    }

    // A server that sends one byte now and then never trips the idle time-out; the overall
    // deadline ends the refresh as a time-out, and the list and its cache stay as they were.
    void serveurGouteAGoutte() {
        ecrireCache(kEnveloppe);
        ServeurHttpTest serveur;
        ServeurHttpTest::Reponse lente{200, {}, kTableau};
        // The body is 88 bytes in UTF-8, so at one byte every 100 ms it would take about 8.8 s,
        // far beyond the 800 ms deadline set below.
        lente.goutteAGoutteMs = 100;
        serveur.repondre(QStringLiteral("/api/contenu/sites"), lente);
        SitesProposes proposes(m_dossier, serveur.adresse(QString()).toString());
        proposes.definirDelaiTotal(800);
        QElapsedTimer chrono;
        chrono.start();
        Fin fin;
        QVERIFY(rafraichir(proposes, fin));
        // 5 s is below those 8.8 s, so passing shows that the deadline ended the refresh and not
        // the end of the body. The margin above 800 ms allows for a slow machine.
        QVERIFY2(chrono.elapsed() < 5000, qPrintable(QString::number(chrono.elapsed())));
        QCOMPARE(fin.appels, 1);
        QVERIFY(!fin.change);
        QCOMPARE(proposes.dernierProbleme(), QStringLiteral("le serveur n'a pas répondu à temps."));
        QCOMPARE(proposes.sites(), deuxSites());
        QCOMPARE(lireCache(), kEnveloppe);
    }

    // An answer that arrives after its owner is gone calls nothing and writes nothing.
    void proprietaireDisparu() {
        ServeurHttpTest serveur;
        ServeurHttpTest::Reponse lente{200, {}, kTableau};
        // The 300 ms delay leaves time to destroy the owner between the request and its answer.
        lente.delaiMs = 300;
        serveur.repondre(QStringLiteral("/api/contenu/sites"), lente);
        // Declared outside the block so that the callback's reference would still be valid if it
        // were wrongly called later.
        int appels = 0;
        {
            SitesProposes proposes(m_dossier, serveur.adresse(QString()).toString());
            proposes.rafraichirSitesProposes([&appels](bool) { ++appels; });
            // Waits until the server has the request; otherwise the owner could go before anything
            // was sent, and the test would prove nothing.
            QTRY_COMPARE(serveur.requetes().size(), 1);
        }
        // 600 ms is twice the answer's delay, so a late callback or cache write would have
        // happened by now.
        QTest::qWait(600);
        QCOMPARE(appels, 0);
        QVERIFY(lireCache().isEmpty());
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestSitesProposes)
#include "tst_sitesproposes.moc"
