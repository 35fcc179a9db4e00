// The shared download against local servers: each kind of failure ends with the program's own
// full sentence in the interface language, a transfer stops as soon as it passes its cap (by
// announced length or by bytes received) without Qt piling up more while the receiver is busy,
// a reply cut before its announced length is an error, a trickle ends at the overall deadline or,
// sooner, below the floor rate, and redirects are followed up to the cap, on the rule only.
#include "support/EnvironnementTest.h"
#include "support/FichiersTest.h"
#include "support/ServeurFlotTest.h"
#include "support/ServeurHttpTest.h"

#include "app/PhraseReseau.h"
#include "app/Traduction.h"
#include "platform/RequeteReseau.h"
#include "platform/TelechargementFichier.h"

#include <QDir>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>

namespace {
constexpr qint64 kMo = 1024 * 1024;

struct Resultat {
    RequeteReseau::Issue issue;
    qint64 recus = 0; // what the receiver was handed
};

Resultat telecharger(const QUrl& adresse, qint64 tailleMax, int pauseMs = 0) {
    QNetworkAccessManager reseau;
    RequeteReseau::Limites limites;
    limites.tailleMax = tailleMax;
    limites.inactiviteMs = 10'000;
    RequeteReseau requete(reseau, RequeteReseau::preparer(adresse, limites.inactiviteMs), limites);
    Resultat resultat;
    bool fini = false;
    requete.demarrer(
        [&](const char*, qint64 taille) {
            // A receiver busy on its first block (a slow disk, a busy main thread).
            if (resultat.recus == 0 && pauseMs > 0)
                QThread::msleep(pauseMs);
            resultat.recus += taille;
            return true;
        },
        [&](const RequeteReseau::Issue& issue) {
            resultat.issue = issue;
            fini = true;
        });
    if (!QTest::qWaitFor([&] { return fini; }, 30'000))
        resultat.issue.statut = -1; // never ended
    return resultat;
}
} // namespace

class TestRequeteReseau : public QObject {
    Q_OBJECT

    ServeurHttpTest m_serveur;

private slots:
    void init() {
        EnvironnementTest::stockerLangue(QStringLiteral("fr"));
        chargerTraductions();
        // Deadlines of a test: far longer than a loaded machine needs on loopback. The time-outs
        // themselves are tested with their own short ones.
        RequeteReseau::reglerDureesPourTests(20'000, 1'000'000'000);
    }
    void cleanup() {
        RequeteReseau::reglerDureesPourTests(0, 0);
        RequeteReseau::reglerPlancherPourTests(0, 0);
    }

    // A download into a file lands whole under its name only once accepted; one that is dropped
    // while it runs, or refused by its caller after its end, leaves the previous file as it was
    // and nothing beside it.
    void telechargementFichier() {
        const QString dossier = EnvironnementTest::courant().racine() + QStringLiteral("/fichier");
        const QString chemin = dossier + QStringLiteral("/donnees");
        const auto contenu = [&] { return QDir(dossier).entryList(QDir::Files | QDir::Hidden); };
        const auto ancien = [&] { return lireFichier(chemin, "<absent>"); };
        ecrireFichier(chemin, "ancien");
        QNetworkAccessManager reseau;
        RequeteReseau::Limites limites;
        limites.tailleMax = 64 * kMo;
        ServeurFlotTest sansFin(ServeurFlotTest::Flot{});
        auto abandonne = std::make_unique<TelechargementFichier>(
            reseau, RequeteReseau::preparer(sansFin.adresse(), 10'000), limites, chemin);
        qint64 vus = 0;
        abandonne->surBloc = [&](const QByteArray& bloc) {
            vus += bloc.size();
            return true;
        };
        abandonne->demarrer([](const RequeteReseau::Issue&) { QFAIL("no end after destruction"); });
        QTRY_VERIFY(vus > 2 * kMo);
        QCOMPARE(contenu().size(), 2); // the file being written beside the old one
        abandonne.reset();
        QCOMPARE(contenu(), QStringList{"donnees"});
        QCOMPARE(ancien(), QByteArray("ancien"));

        ServeurFlotTest entier(ServeurFlotTest::Flot{3 * kMo});
        for (const bool accepte : {false, true}) {
            TelechargementFichier telechargement(reseau, RequeteReseau::preparer(entier.adresse(), 10'000), limites,
                                                 chemin);
            std::optional<RequeteReseau::Issue> issue;
            telechargement.demarrer([&](const RequeteReseau::Issue& i) { issue = i; });
            QTRY_VERIFY(issue);
            QVERIFY(issue->reussie());
            QCOMPARE(ancien(), QByteArray("ancien"));
            if (accepte)
                QVERIFY(telechargement.accepter());
        }
        QCOMPARE(contenu(), QStringList{"donnees"});
        QCOMPARE(ancien(), QByteArray(3 * kMo, 'x'));
        QCOMPARE(modeFichier(chemin), 0600);
    }

    void echecs_data() {
        QTest::addColumn<QString>("cas");
        QTest::addColumn<int>("echec");
        QTest::addColumn<QString>("phrase");
        using E = RequeteReseau::Echec;
        QTest::newRow("connexion refusée") << "refus" << int(E::Refus) << "Le serveur a refusé la connexion.";
        QTest::newRow("serveur muet") << "muet" << int(E::Delai) << "Le serveur n’a pas répondu à temps.";
        QTest::newRow("goutte à goutte") << "goutte" << int(E::Delai) << "Le serveur n’a pas répondu à temps.";
        QTest::newRow("coupé avant la longueur annoncée")
            << "coupe" << int(E::Interrompue) << "Le téléchargement s’est interrompu avant la fin.";
        QTest::newRow("statut 500") << "500" << int(E::Statut) << "Le serveur a répondu avec le code 500.";
        QTest::newRow("longueur annoncée au-delà du plafond")
            << "annonce" << int(E::TropGrande) << "Le fichier à télécharger est trop gros.";
        QTest::newRow("sans longueur et sans fin")
            << "sansFin" << int(E::TropGrande) << "Le fichier à télécharger est trop gros.";
        QTest::newRow("corps compressé mal formé") << "gzip" << int(E::Aucune) << "";
    }
    void echecs() {
        QFETCH(QString, cas);
        QFETCH(int, echec);
        QFETCH(QString, phrase);
        // A third of a second plus the cap at 1 GB/s: the silent and the trickling servers miss it.
        RequeteReseau::reglerDureesPourTests(300, 1'000'000'000);
        const QByteArray corps(10'000, 'a');
        std::unique_ptr<ServeurFlotTest> flot;
        QUrl adresse = m_serveur.adresse("/" + cas);
        ServeurHttpTest::Reponse reponse{200, {}, corps};
        if (cas == "refus") {
            adresse = QUrl("http://127.0.0.1:1/");
        } else if (cas == "muet") {
            reponse.delaiMs = 5000;
        } else if (cas == "goutte") {
            reponse.goutteAGoutteMs = 20;
        } else if (cas == "coupe") {
            reponse.couperApres = 100;
        } else if (cas == "500") {
            reponse.statut = 500;
        } else if (cas == "annonce") {
            flot = std::make_unique<ServeurFlotTest>(ServeurFlotTest::Flot{10 * kMo});
        } else if (cas == "sansFin") {
            flot = std::make_unique<ServeurFlotTest>(ServeurFlotTest::Flot{});
        } else if (cas == "gzip") {
            // Said to be gzip though we asked for none: the bytes come as they are, never unpacked by Qt.
            reponse.entetes.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
        }
        if (flot)
            adresse = flot->adresse();
        m_serveur.repondre("/" + cas, reponse);

        const Resultat resultat = telecharger(adresse, kMo);
        QVERIFY(resultat.issue.statut != -1);
        QCOMPARE(int(resultat.issue.echec), echec);
        QCOMPARE(phraseReseau(resultat.issue), phrase);
        QVERIFY(resultat.recus <= kMo);
        if (cas == "gzip")
            QCOMPARE(resultat.recus, corps.size());
        if (cas == "annonce")
            QCOMPARE(resultat.recus, 0);
    }

    // Below the floor for a whole stretch a transfer ends, long before its deadline; one that
    // keeps above it, however slow, is never cut. The floor counts from the first byte of the
    // body: a server slower to answer than the floor's stretch, within what its caller allows, is
    // no slow transfer, though one that then trickles is.
    void plancher_data() {
        QTest::addColumn<int>("delaiMs");
        QTest::addColumn<int>("goutteMs");
        QTest::addColumn<int>("echec");
        // The test's own loop turns every 10 ms or so: the second server sends at most ~100 bytes a second.
        QTest::newRow("5 octets par seconde") << 0 << 200 << int(RequeteReseau::Echec::Delai);
        QTest::newRow("100 octets par seconde") << 0 << 1 << int(RequeteReseau::Echec::Aucune);
        QTest::newRow("réponse tardive") << 1500 << 0 << int(RequeteReseau::Echec::Aucune);
        QTest::newRow("réponse tardive puis goutte à goutte") << 1500 << 200 << int(RequeteReseau::Echec::Delai);
    }
    void plancher() {
        QFETCH(int, delaiMs);
        QFETCH(int, goutteMs);
        QFETCH(int, echec);
        RequeteReseau::reglerDureesPourTests(20'000, 1'000'000'000);
        RequeteReseau::reglerPlancherPourTests(25, 400);
        ServeurHttpTest::Reponse reponse{200, {}, QByteArray(60, 'a')};
        reponse.delaiMs = delaiMs;
        reponse.goutteAGoutteMs = goutteMs;
        m_serveur.repondre("/lent", reponse);
        QElapsedTimer chrono;
        chrono.start();
        const Resultat resultat = telecharger(m_serveur.adresse("/lent"), kMo);
        QCOMPARE(int(resultat.issue.echec), echec);
        if (echec == int(RequeteReseau::Echec::Delai)) {
            QCOMPARE(phraseReseau(resultat.issue), QStringLiteral("Le serveur n’a pas répondu à temps."));
            QVERIFY2(chrono.elapsed() < delaiMs + 3000, qPrintable(QString::number(chrono.elapsed())));
        } else {
            QCOMPARE(resultat.recus, 60);
        }
    }

    // Redirects, relative or not, are followed up to the cap, each on the rule: a longer chain or
    // a loop ends as a server that cannot be reached, a redirect down to plain http elsewhere too,
    // without a request to it.
    void redirections_data() {
        QTest::addColumn<int>("depart");
        QTest::addColumn<int>("echec");
        QTest::addColumn<int>("requetes");
        const int n = RequeteReseau::kRedirectionsMax;
        QTest::newRow("autant que permis") << 1 << int(RequeteReseau::Echec::Aucune) << n + 1;
        QTest::newRow("une de trop") << 0 << int(RequeteReseau::Echec::Injoignable) << n + 1;
        QTest::newRow("en boucle") << -1 << int(RequeteReseau::Echec::Injoignable) << n + 1;
        QTest::newRow("vers http ailleurs") << -2 << int(RequeteReseau::Echec::Injoignable) << 1;
    }
    void redirections() {
        QFETCH(int, depart);
        QFETCH(int, echec);
        QFETCH(int, requetes);
        const int n = RequeteReseau::kRedirectionsMax;
        // /r0 → /r1 → … → /r(n+1), which answers; each Location relative but the last.
        for (int i = 0; i <= n; ++i) {
            const QByteArray suivante =
                i < n ? "/r" + QByteArray::number(i + 1) : m_serveur.adresse(QString("/r%1").arg(i + 1)).toEncoded();
            m_serveur.repondre(QString("/r%1").arg(i), {302, {{"Location", suivante}}, ""});
        }
        m_serveur.repondre(QString("/r%1").arg(n + 1), {200, {}, "fin"});
        m_serveur.repondre("/boucle", {301, {{"Location", "/boucle"}}, ""});
        m_serveur.repondre("/ailleurs", {307, {{"Location", "http://exemple.org/r1"}}, ""});
        const QString chemin = depart == -1 ? "/boucle" : depart == -2 ? "/ailleurs" : QString("/r%1").arg(depart);
        const qsizetype avant = m_serveur.requetes().size();
        const Resultat resultat = telecharger(m_serveur.adresse(chemin), kMo);
        QCOMPARE(int(resultat.issue.echec), echec);
        QCOMPARE(m_serveur.requetes().size() - avant, requetes);
        if (echec == int(RequeteReseau::Echec::Aucune))
            QCOMPARE(resultat.recus, 3);
        else
            QCOMPARE(phraseReseau(resultat.issue), QStringLiteral("Le serveur est injoignable."));
    }

    // Credentials go to the first host only: a redirect to another port of this machine sends them
    // no further, not even when it comes back; one on the same host keeps them. Other headers stay.
    void identifiantsRedirections_data() {
        QTest::addColumn<QString>("chemin");
        QTest::addColumn<bool>("gardes");
        QTest::newRow("même hôte") << "/ici" << true;
        QTest::newRow("autre port") << "/ailleurs" << false;
        QTest::newRow("autre port puis retour") << "/aller" << false;
    }
    void identifiantsRedirections() {
        QFETCH(QString, chemin);
        QFETCH(bool, gardes);
        ServeurHttpTest autre;
        m_serveur.repondre("/ici", {302, {{"Location", "/fin"}}, ""});
        m_serveur.repondre("/ailleurs", {302, {{"Location", autre.adresse("/fin").toEncoded()}}, ""});
        m_serveur.repondre("/aller", {302, {{"Location", autre.adresse("/retour").toEncoded()}}, ""});
        autre.repondre("/retour", {302, {{"Location", m_serveur.adresse("/fin").toEncoded()}}, ""});
        m_serveur.repondre("/fin", {200, {}, "fin"});
        autre.repondre("/fin", {200, {}, "fin"});

        const qsizetype avant = m_serveur.requetes().size();
        QNetworkAccessManager reseau;
        QNetworkRequest demande = RequeteReseau::preparer(m_serveur.adresse(chemin), 10'000);
        demande.setRawHeader("Authorization", "Bearer secret");
        demande.setRawHeader("cookie", "session=secret");
        demande.setRawHeader("Proxy-Authorization", "Basic secret");
        demande.setRawHeader("User-Agent", "corvelune");
        RequeteReseau::Limites limites;
        limites.tailleMax = kMo;
        RequeteReseau requete(reseau, demande, limites);
        std::optional<RequeteReseau::Issue> issue;
        requete.demarrerEnMemoire([&](const RequeteReseau::Issue& i, const QByteArray&) { issue = i; });
        QTRY_VERIFY(issue);
        QVERIFY(issue->reussie());

        const ServeurHttpTest& dernier = chemin == "/ailleurs" ? autre : m_serveur;
        QCOMPARE(dernier.requetes().last().chemin, QStringLiteral("/fin"));
        const auto entetes = dernier.requetes().last().entetes;
        QCOMPARE(entetes.value("authorization"), gardes ? QByteArray("Bearer secret") : QByteArray());
        QCOMPARE(entetes.value("cookie"), gardes ? QByteArray("session=secret") : QByteArray());
        QCOMPARE(entetes.value("proxy-authorization"), gardes ? QByteArray("Basic secret") : QByteArray());
        QCOMPARE(entetes.value("user-agent"), QByteArray("corvelune"));
        // The first host had them in every case.
        QCOMPARE(m_serveur.requetes().at(avant).entetes.value("authorization"), QByteArray("Bearer secret"));
    }

    void regleDesRedirections_data() {
        QTest::addColumn<QString>("depuis");
        QTest::addColumn<QString>("cible");
        QTest::addColumn<bool>("suivie");
        QTest::newRow("https vers https") << "https://a.org/x"
                                          << "https://b.org/y" << true;
        QTest::newRow("https vers http") << "https://a.org/x"
                                         << "http://b.org/y" << false;
        QTest::newRow("https vers http local") << "https://a.org/x"
                                               << "http://127.0.0.1/y" << false;
        QTest::newRow("http local vers http local") << "http://127.0.0.1:1/x"
                                                    << "http://[::1]:2/y" << true;
        QTest::newRow("http local vers https") << "http://127.0.0.1/x"
                                               << "https://b.org/y" << true;
        QTest::newRow("http local vers http ailleurs") << "http://127.0.0.1/x"
                                                       << "http://b.org/y" << false;
        // A feed's own plain address may move to another plain one, never to another scheme.
        QTest::newRow("flux http vers http") << "http://a.org/flux"
                                             << "http://b.org/flux" << true;
        QTest::newRow("flux http vers ftp") << "http://a.org/flux"
                                            << "ftp://b.org/flux" << false;
        QTest::newRow("flux http vers fichier") << "http://a.org/flux"
                                                << "file:///etc/passwd" << false;
    }
    void regleDesRedirections() {
        QFETCH(QString, depuis);
        QFETCH(QString, cible);
        QFETCH(bool, suivie);
        QCOMPARE(RequeteReseau::redirectionAcceptable(QUrl(depuis), QUrl(cible)), suivie);
    }

    void phrasesTraduites() {
        // Each sentence in the interface language, a whole sentence of its own.
        EnvironnementTest::stockerLangue(QStringLiteral("en"));
        chargerTraductions();
        RequeteReseau::Issue issue;
        for (auto echec : {RequeteReseau::Echec::Delai, RequeteReseau::Echec::Refus, RequeteReseau::Echec::Injoignable,
                           RequeteReseau::Echec::Interrompue, RequeteReseau::Echec::TropGrande,
                           RequeteReseau::Echec::Illisible, RequeteReseau::Echec::Reception}) {
            issue.echec = echec;
            const QString phrase = phraseReseau(issue);
            QVERIFY2(phrase.endsWith('.') && phrase.at(0).isUpper() && !phrase.startsWith(QLatin1String("Le ")),
                     qPrintable(phrase));
        }
        issue.echec = RequeteReseau::Echec::Refus;
        QCOMPARE(phraseReseau(issue), QStringLiteral("The server refused the connection."));
    }

    void receveurOccupe() {
        // While the receiver is busy, Qt reads no further: what the server got rid of stays within
        // the cap plus the connection's own buffers, never the hundreds of megabytes it offers.
        RequeteReseau::reglerDureesPourTests(20'000, 1'000'000'000);
        ServeurFlotTest flot(ServeurFlotTest::Flot{});
        const Resultat resultat = telecharger(flot.adresse(), 4 * kMo, 500);
        QCOMPARE(resultat.issue.echec, RequeteReseau::Echec::TropGrande);
        QVERIFY(resultat.recus <= 4 * kMo);
        QVERIFY2(flot.envoyes() < 4 * kMo + 24 * kMo, qPrintable(QString::number(flot.envoyes())));
        qInfo() << "sent" << flot.envoyes();
    }

    void synchrone() {
        // On a worker: the whole body of an exact-length answer; an endless one stops at its cap.
        ServeurFlotTest exact(ServeurFlotTest::Flot{3 * kMo});
        ServeurFlotTest sansFin(ServeurFlotTest::Flot{});
        RequeteReseau::Limites limites;
        limites.tailleMax = 4 * kMo;
        auto lancer = [&](const QUrl& adresse) {
            return QtConcurrent::run([adresse, limites] {
                QByteArray corps;
                const auto issue =
                    RequeteReseau::telechargerSynchrone(RequeteReseau::preparer(adresse, 60'000), limites, corps);
                return std::pair(issue.echec, corps.size());
            });
        };
        auto premier = lancer(exact.adresse());
        auto second = lancer(sansFin.adresse());
        // Generous waits: beside the whole suite a busy machine can leave a server thread idle for seconds.
        QTRY_VERIFY_WITH_TIMEOUT(premier.isFinished() && second.isFinished(), 120'000);
        QCOMPARE(premier.result(), std::pair(RequeteReseau::Echec::Aucune, qsizetype(3 * kMo)));
        QCOMPARE(second.result(), std::pair(RequeteReseau::Echec::TropGrande, qsizetype(0)));
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestRequeteReseau)
#include "tst_requeteReseau.moc"
