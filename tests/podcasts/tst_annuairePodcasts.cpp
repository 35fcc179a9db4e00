// The podcast search against a local service: the request as sent, reading the answers, the
// theme search with its genre filter, duplicates and cap, and the 19 themes.
#include "app/Traduction.h"
#include "podcasts/AnnuairePodcasts.h"
#include "support/EnFond.h"
#include "support/EnvironnementTest.h"
#include "support/ServeurHttpTest.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>
#include <QtConcurrent>

namespace {
using Reponse = ServeurHttpTest::Reponse;

// The feed follows from the caller, the author from the title: "p0" gets "Auteur p0". Genre ids
// are written as JSON strings, the type the genreIds row of reponsesDuService_data shows to be
// required.
QJsonObject resultat(const QString& titre, const QString& flux, const QStringList& genres = {}) {
    return QJsonObject{{"collectionName", titre},
                       {"artistName", "Auteur " + titre},
                       {"feedUrl", flux},
                       {"genreIds", QJsonArray::fromStringList(genres)}};
}

QByteArray reponse(const QJsonArray& resultats) {
    return QJsonDocument(QJsonObject{{"resultCount", resultats.size()}, {"results", resultats}}).toJson();
}

// The prefix and index make both title and feed, so two series with the same prefix share feeds:
// serie("h", 5) and serie("h", 2) overlap on h0 and h1. The duplicate test relies on this.
QJsonArray serie(const QString& prefixe, int nombre, const QStringList& genres = {}) {
    QJsonArray tableau;
    for (int i = 0; i < nombre; ++i)
        tableau.append(resultat(prefixe + QString::number(i), "https://f/" + prefixe + QString::number(i), genres));
    return tableau;
}

// A missing answer and an empty one both come out as an empty list here, so a test that must tell
// them apart has to check the optional itself.
QStringList titres(const std::optional<QList<PodcastTrouve>>& podcasts) {
    QStringList t;
    for (const PodcastTrouve& p : podcasts.value_or(QList<PodcastTrouve>()))
        t << p.titre;
    return t;
}

// Answers each keyword ("term") from a table; a keyword missing from it gets a 500.
void repondreParMot(ServeurHttpTest& serveur, const QHash<QString, QByteArray>& parMot) {
    // The table is captured by value because the handler runs later, when a temporary passed by
    // the caller is already gone.
    serveur.repondreAvec("/search", [parMot](const ServeurHttpTest::Requete& requete) {
        const QString mot =
            QUrlQuery(QUrl::fromEncoded(requete.cible).query()).queryItemValue("term", QUrl::FullyDecoded);
        if (!parMot.contains(mot))
            return Reponse{500, {}, "panne"};
        return Reponse{200, {{"Content-Type", "application/json"}}, parMot.value(mot)};
    });
}
} // namespace

// Each test starts its own local server and points the search at it, so recorded requests and
// canned answers are not shared between tests.
class TestAnnuairePodcasts : public QObject {
    Q_OBJECT

    AnnuairePodcasts annuaire(const ServeurHttpTest& serveur) { return AnnuairePodcasts{serveur.adresse(QString())}; }

private slots:
    // Qt Test runs this after each test function and each data row, failed ones too, so a language
    // stored by requeteEnvoyee does not stay in place for what follows.
    void cleanup() { EnvironnementTest::stockerLangue(QString()); }

    // Words are encoded whole ("+" and "&" included), the items in order, the country after the
    // interface language.
    void requeteEnvoyee() {
        ServeurHttpTest serveur;
        serveur.repondre("/search", {200, {}, reponse({})});
        EnvironnementTest::stockerLangue("en");
        // One object serves both searches: the second must send IT although the object was built
        // under "en", so the language has to be read at each call.
        const AnnuairePodcasts a = annuaire(serveur);
        // The expected value is an optional holding an empty list, which differs from nullopt: the
        // service did answer.
        QCOMPARE(enFond([a] { return a.rechercherPodcasts("C++ & co"); }), std::optional(QList<PodcastTrouve>()));
        EnvironnementTest::stockerLangue("it");
        enFond([a] { return a.rechercherPodcasts("é/?"); });
        QCOMPARE(serveur.requetes().size(), 2);
        // A bare "&" would end the term and a bare "+" can be read as a space, hence %26 and %2B.
        QCOMPARE(serveur.requetes()[0].cible,
                 QByteArray("/search?term=C%2B%2B%20%26%20co&media=podcast&entity=podcast&country=GB&limit=50"));
        QCOMPARE(serveur.requetes()[1].cible,
                 QByteArray("/search?term=%C3%A9%2F%3F&media=podcast&entity=podcast&country=IT&limit=50"));
        QCOMPARE(serveur.requetes()[0].entetes.value("user-agent"), QByteArray("corvelune"));
    }

    // A status other than 200 and an unreadable body give nothing; an empty result list is an
    // answer without matches.
    void reponsesDuService_data() {
        QTest::addColumn<int>("statut");
        QTest::addColumn<QByteArray>("corps");
        QTest::addColumn<bool>("reponse");
        QTest::addColumn<QStringList>("attendus");
        // The body is valid and holds two podcasts, so the status alone must cause the refusal.
        QTest::newRow("404") << 404 << reponse(serie("p", 2)) << false << QStringList();
        QTest::newRow("vide") << 200 << QByteArray("{\"results\":[]}") << true << QStringList();
        QTest::newRow("pas JSON") << 200 << QByteArray("<html>") << false << QStringList();
        QTest::newRow("sans results") << 200 << QByteArray("{\"resultCount\":0}") << false << QStringList();
        // A feed of the wrong type rejects the whole answer, whereas a missing feed, in the last
        // row below, drops just its own entry.
        QTest::newRow("feedUrl d'un autre type")
            << 200 << QByteArray("{\"results\":[{\"collectionName\":\"a\",\"feedUrl\":3}]}") << false << QStringList();
        QTest::newRow("genreIds d'un autre type")
            << 200 << QByteArray("{\"results\":[{\"collectionName\":\"a\",\"feedUrl\":\"f\",\"genreIds\":[1]}]}")
            << false << QStringList();
        // Seven entries leave two. Those without a feed or with an empty one go, and "second" goes
        // because "premier" already holds its feed.
        QTest::newRow("tri des résultats")
            << 200
            << QByteArray("{\"results\":[{\"collectionName\":\"sans flux\"},{\"collectionName\":\"flux "
                          "vide\",\"feedUrl\":\"\"},"
                          "{\"feedUrl\":\"https://sans-titre\"},{\"collectionName\":\"\",\"feedUrl\":\"https://vide\"},"
                          "{\"collectionName\":\"premier\",\"feedUrl\":\"https://meme\"},"
                          "{\"collectionName\":\"second\",\"feedUrl\":\"https://meme\"}, {\"x\":1}]}")
            << true << QStringList({"", "premier"});
    }
    void reponsesDuService() {
        QFETCH(int, statut);
        QFETCH(QByteArray, corps);
        QFETCH(bool, reponse);
        QFETCH(QStringList, attendus);
        ServeurHttpTest serveur;
        serveur.repondre("/search", {statut, {}, corps});
        const AnnuairePodcasts a = annuaire(serveur);
        const auto trouves = enFond([a] { return a.rechercherPodcasts("x"); });
        // Checked apart from the titles, since titres gives the same empty list for a refusal and
        // for no match.
        QCOMPARE(bool(trouves), reponse);
        QCOMPARE(titres(trouves), attendus);
        // The sorting row alone gets here. Its entry has no artistName, which must read as an
        // empty author and not reject the podcast.
        if (trouves && !trouves->isEmpty())
            QCOMPARE(trouves->constLast(), (PodcastTrouve{"premier", "", "https://meme"}));
    }

    // The genre keeps a keyword's matching podcasts; with 4 or fewer, the whole answer counts.
    // Failing keywords are skipped, duplicates keep their first place, 150 at most.
    void theme() {
        ServeurHttpTest serveur;
        // Three entries match genre 1303, under the limit of 4, so the two of genre 26 must stay
        // as well.
        QJsonArray melange = serie("g", 3, {"1303"});
        for (const QJsonValue& v : serie("autre", 2, {"26"}))
            melange.append(v);
        // Five matches are just enough for the filter to apply, so "hors genre", which has no
        // genre, is dropped.
        QJsonArray filtre = serie("h", 5, {"1303", "26"});
        filtre.append(resultat("hors genre", "https://f/hors"));
        QJsonArray doublons = serie("h", 2, {"1303"});
        doublons.append(resultat("neuf", "https://f/neuf", {"1303"}));
        for (const QJsonValue& v : serie("n", 2, {"1303"}))
            doublons.append(v);
        repondreParMot(serveur, {{"etroit", reponse(melange)},
                                 {"filtre", reponse(filtre)},
                                 {"doublons", reponse(doublons)},
                                 {"cent", reponse(serie("a", 100))},
                                 {"centbis", reponse(serie("b", 100))},
                                 {"vide", reponse({})}});
        const AnnuairePodcasts a = annuaire(serveur);
        auto chercher = [&](QStringList mots, std::optional<QString> genre) {
            const ThemePodcast theme{"T", mots, genre};
            return enFond([a, theme] { return a.podcastsDuTheme(theme); });
        };

        QCOMPARE(titres(chercher({"etroit"}, "1303")), QStringList({"g0", "g1", "g2", "autre0", "autre1"}));
        // "panne" is not in the table and gets a 500. "filtre" gives h0 to h4, then "doublons"
        // adds only the feeds not yet seen.
        QCOMPARE(titres(chercher({"panne", "filtre", "doublons"}, "1303")),
                 QStringList({"h0", "h1", "h2", "h3", "h4", "neuf", "n0", "n1"}));
        // Without a genre nothing is filtered: the five of the series plus "hors genre" make 6.
        QCOMPARE(titres(chercher({"filtre"}, std::nullopt)).size(), 6);
        // The cap applies to the merged list: all 100 of the first keyword, then b0 to b49 of the
        // second.
        const auto cent = chercher({"cent", "centbis"}, std::nullopt);
        QCOMPARE(cent->size(), 150);
        QCOMPARE(cent->at(99).titre, QString("a99"));
        QCOMPARE(cent->at(100).titre, QString("b0"));
        QCOMPARE(cent->last().titre, QString("b49"));
        // Nothing is returned only when no keyword got an answer, as here or with an empty keyword
        // list; answers without podcasts give an empty list.
        QCOMPARE(chercher({"panne", "autre panne"}, "1"), std::nullopt);
        QCOMPARE(chercher({"vide", "vide"}, "1"), std::optional(QList<PodcastTrouve>()));
        QCOMPARE(chercher({}, "1"), std::nullopt);
        // Theme requests ask for 200 results, against 50 for a search by words.
        const QByteArray limite = serveur.requetes().constLast().cible;
        QVERIFY2(limite.endsWith("&limit=200"), limite.constData());
    }

    void themes() {
        // The first and last entries are checked by position, so reordering the list breaks this
        // test. The last has no genre, so its keywords' answers are taken unfiltered.
        const QList<ThemePodcast>& liste = AnnuairePodcasts::themesPodcasts();
        QCOMPARE(liste.size(), 19);
        QCOMPARE(liste[0].titre, QString("Actualité et information"));
        QCOMPARE(liste[0].mots, QStringList({"actualité", "info"}));
        QCOMPARE(liste[0].genre, std::optional<QString>("1489"));
        QCOMPARE(liste[18].mots, QStringList({"handicap", "malvoyant", "accessibilité"}));
        QCOMPARE(liste[18].genre, std::nullopt);
    }
};

CORVELUNE_TEST_MAIN(TestAnnuairePodcasts)
#include "tst_annuairePodcasts.moc"
