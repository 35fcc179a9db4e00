// The podcast memory in the user settings: followed podcasts in title order, positions with their
// 1000-entry table, finished marks, the last episode, the speed, and the preferences reset.
#include "app/ErreurSysteme.h"
#include "platform/Dialogues.h"
#include "platform/Dossiers.h"
#include "podcasts/MemoirePodcasts.h"
#include "support/EnvironnementTest.h"
#include "support/FichiersTest.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>
#include <QTimeZone>

#include <cmath>

using namespace MemoirePodcasts;

namespace {
EpisodePodcast episode(const QString& adresse) {
    return EpisodePodcast{QStringLiteral("Titre"), adresse, std::nullopt, std::nullopt, QString()};
}

void ecrire(const QString& cle, const QVariant& valeur) {
    Dossiers::reglages()->setValue(cle, valeur);
}
} // namespace

class TestMemoirePodcasts : public QObject {
    Q_OBJECT

private slots:
    void init() { oublierPodcasts(); }

    // On a full disk following or unfollowing is said once, with the system's reason; the file and
    // the program keep the old list.
    void suivreDisquePlein() {
        QVERIFY(suivrePodcast({"A", "x", "https://a"}));
        const QString fichier = Dossiers::reglages()->fileName();
        const QByteArray avant = lireFichier(fichier);
        Dialogues::courant().oublierQuestions();
        {
            const DisquePresquePlein disque(fichier, 0);
            QVERIFY(!suivrePodcast({"B", "x", "https://b"}));
        }
        QCOMPARE(EnvironnementTest::questionsPosees(), QStringList{"informer:Sauvegarde impossible"});
        QCOMPARE(Dialogues::courant().questions().first().texte,
                 QStringLiteral("Le fichier %1 n’a pas pu être écrit. %2").arg(fichier, phraseErreurSysteme(EFBIG)));
        QCOMPARE(lireFichier(fichier), avant);
        QVERIFY(!estSuivi("https://b"));
        QVERIFY(nePlusSuivre("https://a"));
        QVERIFY(abonnements().isEmpty());
    }

    // Title order is case-insensitive and stable; a feed already followed is never added twice.
    void suivreEtNePlusSuivre() {
        suivrePodcast({"b", "x", "https://b"});
        suivrePodcast({"A", "x", "https://a"});
        suivrePodcast({"c", "x", "https://c"});
        suivrePodcast({"Autre titre", "y", "https://b"});
        suivrePodcast({"B", "", "https://b2"}); // equal to "b" ignoring case: goes after it
        QStringList titres;
        for (const PodcastTrouve& p : abonnements())
            titres << p.titre;
        QCOMPARE(titres, QStringList({"A", "b", "B", "c"}));
        QVERIFY(estSuivi("https://b"));
        QVERIFY(!estSuivi("https://B"));

        nePlusSuivre("https://inconnu");
        QCOMPARE(abonnements().size(), 4);
        nePlusSuivre("https://b");
        QVERIFY(!estSuivi("https://b"));
        QCOMPARE(abonnements().size(), 3);
    }

    // Values that cannot be read give the defaults rather than a half-read state.
    void valeursIllisibles_data() {
        QTest::addColumn<QString>("cle");
        QTest::addColumn<QVariant>("valeur");
        QTest::newRow("abonnements pas JSON") << "podcast.abonnements" << QVariant(QByteArray("[{"));
        QTest::newRow("abonnement sans auteur")
            << "podcast.abonnements" << QVariant(QByteArray("[{\"titre\":\"t\",\"flux\":\"f\"}]"));
        QTest::newRow("positions texte") << "podcast.positions" << QVariant(QStringLiteral("x"));
        QTest::newRow("position non numérique")
            << "podcast.positions" << QVariant(QVariantMap{{"https://e", QStringLiteral("abc")}});
        QTest::newRow("dernier sans resume")
            << "podcast.dernier"
            << QVariant(QByteArray("{\"episode\":{\"titre\":\"t\",\"adresse\":\"https://e\"},"
                                   "\"podcast\":{\"titre\":\"t\",\"auteur\":\"\",\"flux\":\"f\"}}"));
        QTest::newRow("vitesse texte") << "podcast.vitesse" << QVariant(QStringLiteral("vite"));
        QTest::newRow("vitesse nulle") << "podcast.vitesse" << QVariant(0.0);
        QTest::newRow("vitesse négative") << "podcast.vitesse" << QVariant(-2.0);
        QTest::newRow("vitesse infinie") << "podcast.vitesse" << QVariant(QStringLiteral("inf"));
        QTest::newRow("vitesse nan") << "podcast.vitesse" << QVariant(QStringLiteral("nan"));
    }
    void valeursIllisibles() {
        QFETCH(QString, cle);
        QFETCH(QVariant, valeur);
        ecrire(cle, valeur);
        QVERIFY(abonnements().isEmpty());
        QCOMPARE(positionEpisode(episode("https://e")), 0.0);
        QVERIFY(!derniereEcoute());
        QCOMPARE(vitesseLecture(), 1.0f);
    }

    void vitesseEnregistree() {
        ecrireVitesseLecture(1.5f);
        QCOMPARE(vitesseLecture(), 1.5f);
    }

    // A position above 0 is kept, 0 or less forgets it; a full table makes room for a new
    // episode by dropping one other, and an update in a full table drops nothing.
    void positions() {
        const EpisodePodcast e = episode("https://e/1");
        positionEpisode(e, 720);
        QCOMPARE(positionEpisode(e), 720.0);
        positionEpisode(e, 0);
        QCOMPARE(positionEpisode(e), 0.0);
        positionEpisode(e, 12);
        positionEpisode(e, -3);
        QCOMPARE(positionEpisode(e), 0.0);

        QVariantMap table;
        for (int i = 0; i < kPositionsMax; ++i)
            table.insert(QStringLiteral("https://plein/%1").arg(i), double(i + 1));
        ecrire("podcast.positions", table);
        const EpisodePodcast ancien = episode("https://plein/500");
        positionEpisode(ancien, 42);
        QCOMPARE(Dossiers::reglages()->value("podcast.positions").toMap().size(), kPositionsMax);
        QCOMPARE(positionEpisode(ancien), 42.0);

        const EpisodePodcast nouveau = episode("https://nouveau");
        positionEpisode(nouveau, 30);
        const QVariantMap apres = Dossiers::reglages()->value("podcast.positions").toMap();
        QCOMPARE(apres.size(), kPositionsMax);
        QCOMPARE(positionEpisode(nouveau), 30.0);
        QCOMPARE(positionEpisode(ancien), 42.0);
    }

    // Finishing forgets the position (and unfinishing does not bring it back); the list keeps the
    // 3000 most recently marked.
    void termines() {
        const EpisodePodcast e = episode("https://e/fin");
        positionEpisode(e, 300);
        marquerTermine(e, true);
        QVERIFY(estTermine(e));
        QCOMPARE(positionEpisode(e), 0.0);
        marquerTermine(e, false);
        QVERIFY(!estTermine(e));
        QCOMPARE(positionEpisode(e), 0.0);

        QStringList liste;
        for (int i = 0; i < kTerminesMax; ++i)
            liste << QStringLiteral("https://t/%1").arg(i);
        ecrire("podcast.termines", liste);
        marquerTermine(episode("https://t/0"), true); // moved to the end, nothing lost
        QVERIFY(estTermine(episode("https://t/1")));
        marquerTermine(episode("https://t/nouveau"), true);
        QVERIFY(!estTermine(episode("https://t/1")));
        QVERIFY(estTermine(episode("https://t/0")));
        QVERIFY(estTermine(episode("https://t/nouveau")));
        QCOMPARE(Dossiers::reglages()->value("podcast.termines").toStringList().size(), kTerminesMax);
    }

    // The last episode reads back equal, with and without date and length; a length JSON cannot
    // hold removes the key.
    void derniere() {
        const PodcastTrouve podcast{"P", "A", "https://p"};
        EpisodePodcast simple = episode("https://e/simple");
        memoriserDerniere(Derniere{simple, podcast});
        QCOMPARE(derniereEcoute(), std::optional<Derniere>(Derniere{simple, podcast}));
        QVERIFY(!Dossiers::reglages()->value("podcast.dernier").toByteArray().contains("date"));
        QVERIFY(!Dossiers::reglages()->value("podcast.dernier").toByteArray().contains("duree"));

        EpisodePodcast complet = simple;
        complet.date = QDateTime(QDate(2024, 3, 5), QTime(9, 0, 0, 250), QTimeZone::utc());
        complet.duree = 3725.5;
        memoriserDerniere(Derniere{complet, podcast});
        QCOMPARE(derniereEcoute(), std::optional<Derniere>(Derniere{complet, podcast}));
        // Seconds since 1 January 2001 UTC.
        QVERIFY(Dossiers::reglages()->value("podcast.dernier").toByteArray().contains("731322000.25"));

        complet.duree = std::nan("");
        memoriserDerniere(Derniere{complet, podcast});
        QVERIFY(!Dossiers::reglages()->contains("podcast.dernier"));
        memoriserDerniere(Derniere{simple, podcast});
        memoriserDerniere(std::nullopt);
        QVERIFY(!derniereEcoute());
    }

    // Feed copies are named after the podcast's own address; the reset leaves no key and no folder.
    void copiesEtOubli() {
        const PodcastTrouve podcast{"P", "", "http://exemple.test/flux"};
        QVERIFY(fichierCacheFlux(podcast).endsWith(
            "/podcasts/" + QCryptographicHash::hash("http://exemple.test/flux", QCryptographicHash::Sha256).toHex() +
            ".xml"));
        QVERIFY(QDir().mkpath(dossierCacheFlux()));
        QFile copie(fichierCacheFlux(podcast));
        QVERIFY(copie.open(QIODevice::WriteOnly));
        copie.close();
        suivrePodcast(podcast);
        positionEpisode(episode("https://e"), 5);
        marquerTermine(episode("https://f"), true);
        memoriserDerniere(Derniere{episode("https://e"), podcast});
        ecrireVitesseLecture(2);

        oublierPodcasts();
        const auto reglages = Dossiers::reglages();
        for (const char* cle :
             {"podcast.abonnements", "podcast.positions", "podcast.termines", "podcast.dernier", "podcast.vitesse"})
            QVERIFY2(!reglages->contains(cle), cle);
        QVERIFY(!QDir(dossierCacheFlux()).exists());
        oublierPodcasts(); // nothing left to delete: no harm
    }

    // Dated runs newest first with ties in feed order; undated episodes stay where the feed put them.
    void ordreDesEpisodes() {
        auto e = [](const char* titre, int jour) {
            EpisodePodcast ep{titre, titre, std::nullopt, std::nullopt, {}};
            if (jour)
                ep.date = QDateTime(QDate(2024, 3, jour), QTime(10, 0), QTimeZone::utc());
            return ep;
        };
        auto titres = [](const QList<EpisodePodcast>& liste) {
            QStringList t;
            for (const auto& ep : liste)
                t << ep.titre;
            return t.join(' ');
        };
        QList<EpisodePodcast> liste{e("1mars", 1), e("3mars", 3), e("2mars", 2), e("2marsbis", 2)};
        ordonnerEpisodes(liste);
        QCOMPARE(titres(liste), QString("3mars 2mars 2marsbis 1mars"));
        liste = {e("a", 0), e("b", 0)};
        ordonnerEpisodes(liste);
        QCOMPARE(titres(liste), QString("a b"));
        liste = {e("1", 1), e("3", 3), e("sans", 0), e("2", 2), e("5", 5)};
        ordonnerEpisodes(liste);
        QCOMPARE(titres(liste), QString("3 1 sans 5 2"));
    }
};

CORVELUNE_TEST_MAIN(TestMemoirePodcasts)
#include "tst_memoirePodcasts.moc"
