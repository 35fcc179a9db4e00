// The directory client against local servers: server list, folder downloads, paging, search,
// click count and the blocking request's limits.
#include "platform/RequeteReseau.h"
#include "radio/AnnuaireRadio.h"
#include "support/EnFond.h"
#include "support/EnvironnementTest.h"
#include "support/ServeurHttpTest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>
#include <QtConcurrent>

#include <memory>

namespace {
using Reponse = ServeurHttpTest::Reponse;

// Host and port without a scheme, the form the directory's host fields take here; `init` sets the
// scheme apart, to plain http.
QString hote(const ServeurHttpTest& serveur) {
    return QStringLiteral("127.0.0.1:%1").arg(serveur.port());
}

Reponse json(const QByteArray& corps, int statut = 200) {
    return {statut, {{"Content-Type", "application/json"}}, corps};
}

// Identifiers, names and addresses follow the index, so pages built from successive offsets share
// no station: `stations(5000, 5000)` gives id5000 to id9999. The default country is not France
// because the world list leaves French stations out.
QByteArray stations(int debut, int nombre, const QString& pays = QStringLiteral("DE")) {
    QJsonArray tableau;
    for (int i = debut; i < debut + nombre; ++i)
        tableau.append(QJsonObject{{"stationuuid", QStringLiteral("id%1").arg(i)},
                                   {"name", QStringLiteral("Station %1").arg(i)},
                                   {"url_resolved", QStringLiteral("http://flux.test/%1").arg(i)},
                                   {"countrycode", pays},
                                   {"clickcount", i}});
    return QJsonDocument(tableau).toJson(QJsonDocument::Compact);
}

// Reads the offset from the raw request target; a request without one counts as offset 0, since an
// empty text converts to 0.
int decalage(const ServeurHttpTest::Requete& requete) {
    return QUrlQuery(QUrl::fromEncoded(requete.cible).query()).queryItemValue("offset").toInt();
}

// A full page of records that all decode (every field of a record may be missing).
QByteArray pagePleine() {
    QByteArray corps = "[";
    // The comma goes before each element but the first, which keeps the array valid JSON: 5,000
    // empty objects in 15,001 bytes.
    for (int i = 0; i < 5000; ++i)
        corps += i ? ",{}" : "{}";
    return corps + "]";
}
} // namespace

// `init` gives each test new local servers and a directory pointed at them. A test then programs
// the replies, runs a copy of the directory through `enFond`, and checks both the result and the
// requests received, which show which servers were asked and how often.
class TestAnnuaireRadio : public QObject {
    Q_OBJECT

    std::unique_ptr<ServeurHttpTest> m_tous;
    // Their order matters: `init` appends them to the fixed servers in this order, and the tests
    // rely on index 0 being asked first.
    std::unique_ptr<ServeurHttpTest> m_serveurs[3];
    AnnuaireRadio m_annuaire;

private slots:
    void init() {
        // Outside the `serveurs` test nothing is programmed on this server, so the directory gets
        // no usable server list and falls back to the fixed servers in their own order, without
        // the shuffle.
        m_tous = std::make_unique<ServeurHttpTest>();
        // Starts from a default object because the loop below appends: without this the hosts of
        // the previous test's destroyed servers would stay at the head of the list.
        m_annuaire = AnnuaireRadio();
        m_annuaire.schema = QStringLiteral("http");
        m_annuaire.hoteTousServeurs = hote(*m_tous);
        for (auto& serveur : m_serveurs) {
            serveur = std::make_unique<ServeurHttpTest>();
            m_annuaire.serveursFixes.append(hote(*serveur));
        }
        // The caches outlive a test, and an offline search reads them; lists left by an earlier
        // test would change its result.
        AnnuaireRadio::effacerListes();
    }
    // The floor is a static setting. Resetting it here, not at the end of the test that changes
    // it, covers the case where a failed check leaves that test early.
    void cleanup() { RequeteReseau::reglerPlancherPourTests(0, 0); }

    // The server list: the answer's plain host names shuffled, then the fixed servers not listed.
    void serveurs_data() {
        QTest::addColumn<int>("statut");
        QTest::addColumn<QByteArray>("corps");
        QTest::addColumn<QStringList>("attendu");
        QTest::newRow("vide") << 200 << QByteArray("[]") << QStringList{"un.test", "deux.test", "trois.test"};
        // The body is well formed on purpose: x.test must stay out because of the status alone.
        QTest::newRow("aucune réponse") << 404 << QByteArray("[{\"name\":\"x.test\"}]")
                                        << QStringList{"un.test", "deux.test", "trois.test"};
        QTest::newRow("pas du json") << 200 << QByteArray("<html>")
                                     << QStringList{"un.test", "deux.test", "trois.test"};
        // The answer names deux.test twice and the fixed list has it too, yet it comes out once,
        // in the answer's place. With a single distinct name the shuffle cannot alter the expected
        // order.
        QTest::newRow("doublons") << 200
                                  << QByteArray("[{\"name\":\"deux.test\"},{\"name\":\"deux.test\",\"ip\":\"1\"}]")
                                  << QStringList{"deux.test", "un.test", "trois.test"};
        // One record without `name` discards the whole answer, so a.test is lost as well.
        QTest::newRow("sans name") << 200 << QByteArray("[{\"name\":\"a.test\"},{\"nom\":\"b.test\"}]")
                                   << QStringList{"un.test", "deux.test", "trois.test"};
        // Names that are empty or hold URL delimiters are dropped one by one, and b.test survives;
        // a missing `name`, in the row above, costs the whole answer.
        QTest::newRow("nom hostile") << 200
                                     << QByteArray(
                                            "[{\"name\":\"evil.test/x?y#\"},{\"name\":\"b.test\"},{\"name\":\"\"}]")
                                     << QStringList{"b.test", "un.test", "deux.test", "trois.test"};
    }
    void serveurs() {
        QFETCH(int, statut);
        QFETCH(QByteArray, corps);
        QFETCH(QStringList, attendu);
        m_tous->repondre("/json/servers", json(corps, statut));
        // These names are listed but not contacted, so they need no server behind them. Their
        // order is the one expected after the answer's names.
        m_annuaire.serveursFixes = {"un.test", "deux.test", "trois.test"};
        // The lambda captures its own copy, so the work passed to `enFond` does not touch the
        // member.
        const AnnuaireRadio annuaire = m_annuaire;
        QCOMPARE(enFond([annuaire] { return annuaire.serveurs(); }), attendu);
        // A refused or unreadable answer is not asked for again.
        QCOMPARE(m_tous->requetes().size(), 1);
        QCOMPARE(m_tous->requetes()[0].entetes.value("user-agent"), QByteArray("corvelune"));
    }

    // A 404 with a JSON body is no answer; a list whose records are all refused moves on too.
    void listeFrancaiseServeurSuivant() {
        // Three good French stations under a 404: if the status were ignored, the result would
        // have 3 entries, not 2.
        m_serveurs[0]->repondre("/json/stations/search", json(stations(0, 3, "FR"), 404));
        // These records decode, but `lastcheckok` at 0 gets them refused. A folder download left
        // with no station goes on to the next server, whereas a search accepts an empty answer.
        QJsonArray enPanne;
        for (int i = 0; i < 3; ++i)
            enPanne.append(QJsonObject{
                {"stationuuid", QString::number(i)}, {"name", "Panne"}, {"url", "http://p"}, {"lastcheckok", 0}});
        m_serveurs[1]->repondre("/json/stations/search", json(QJsonDocument(enPanne).toJson()));
        m_serveurs[2]->repondre("/json/stations/search", json(stations(10, 2, "FR")));
        const AnnuaireRadio annuaire = m_annuaire;
        const auto liste = enFond([annuaire] { return annuaire.telechargerListe(DossierRadio::france); });
        QVERIFY(liste);
        QCOMPARE(liste->size(), 2);
        for (const auto& serveur : m_serveurs)
            QCOMPARE(serveur->requetes().size(), 1);
        const QUrlQuery requete(QUrl::fromEncoded(m_serveurs[2]->requetes()[0].cible).query());
        QCOMPARE(requete.queryItemValue("countrycode"), QStringLiteral("FR"));
        // The French list is asked for in one request with a high limit, not page by page like the
        // world list.
        QCOMPARE(requete.queryItemValue("limit"), QStringLiteral("100000"));
    }

    // The world list pages by 5,000 until a short page; French stations are left out.
    void mondeParPages() {
        m_serveurs[0]->repondreAvec("/json/stations/search", [](const ServeurHttpTest::Requete& r) {
            const int debut = decalage(r);
            // Two full pages, then an empty one. A total that is an exact multiple of 5,000 costs
            // one more request, since a full page does not tell that it is the last: offsets 0,
            // 5,000 and 10,000 make 3 requests.
            return json(debut < 10000 ? stations(debut, 5000) : QByteArray("[]"));
        });
        const AnnuaireRadio annuaire = m_annuaire;
        const auto liste = enFond([annuaire] { return annuaire.listeMonde(); });
        QVERIFY(liste);
        QCOMPARE(liste->size(), 10000);
        QCOMPARE(m_serveurs[0]->requetes().size(), 3);
        QCOMPARE(decalage(m_serveurs[0]->requetes()[2]), 10000);
        QCOMPARE(m_serveurs[1]->requetes().size(), 0);
    }

    // One undecodable element makes a short page: paging ends there.
    void mondeElementIllisible() {
        m_serveurs[0]->repondreAvec("/json/stations/search", [](const ServeurHttpTest::Requete& r) {
            QJsonArray tableau = QJsonDocument::fromJson(stations(decalage(r), 5000)).array();
            // `toObject` returns a copy, so the changed record has to be put back into the array
            // below.
            QJsonObject abime = tableau[7].toObject();
            // Text where a number is expected makes this one record undecodable, unlike a missing
            // field, which is accepted.
            abime["clickcount"] = "beaucoup";
            tableau[7] = abime;
            return json(QJsonDocument(tableau).toJson());
        });
        const AnnuaireRadio annuaire = m_annuaire;
        const auto liste = enFond([annuaire] { return annuaire.listeMonde(); });
        // 5,000 records less the damaged one leave 4,999, below a full page. The server would
        // answer further offsets too, so continued paging would show up as a second request.
        QCOMPARE(liste.value().size(), 4999);
        QCOMPARE(m_serveurs[0]->requetes().size(), 1);
    }

    // A server that is still giving full pages at offset 395,000 fails; the next one is asked.
    void mondeSansFin() {
        const QByteArray pleine = pagePleine();
        // The offset is ignored, so this server never gives a short page.
        m_serveurs[0]->repondreAvec("/json/stations/search", [pleine](const auto&) { return json(pleine); });
        m_serveurs[1]->repondre("/json/stations/search", json(stations(0, 3)));
        const AnnuaireRadio annuaire = m_annuaire;
        const auto liste = enFond([annuaire] { return annuaire.listeMonde(); });
        // The three stations are the second server's; nothing from the first server's 80 pages is
        // kept.
        QCOMPARE(liste.value().size(), 3);
        // Offsets 0 to 395,000 in steps of 5,000: 395,000 / 5,000 + 1 = 80 requests.
        QCOMPARE(m_serveurs[0]->requetes().size(), 80);
        QCOMPARE(decalage(m_serveurs[0]->requetes().last()), 395000);
    }

    // A page answered later than the floor rate's stretch, yet within the page's own time-out,
    // is taken: the floor counts from the first byte of the body.
    void mondeReponseTardive() {
        RequeteReseau::reglerPlancherPourTests(1024, 400);
        Reponse tardive = json(stations(0, 3));
        // Chosen between the two limits: beyond the 400 ms stretch set above, well under the 5 s
        // page time-out set below.
        tardive.delaiMs = 1500;
        m_serveurs[0]->repondre("/json/stations/search", tardive);
        AnnuaireRadio annuaire = m_annuaire;
        annuaire.delais.pageMonde = 5;
        const auto liste = enFond([annuaire] { return annuaire.listeMonde(); });
        // `value_or` turns a failed download into a size mismatch that the check reports, where
        // `value` would throw.
        QCOMPARE(liste.value_or(QList<StationRadio>()).size(), 3);
        QCOMPARE(m_serveurs[0]->requetes().size(), 1);
        // If the floor counted from the sending of the request, the first server would be dropped
        // and this one asked.
        QCOMPARE(m_serveurs[1]->requetes().size(), 0);
    }

    // A server that never answers is given up at its time-out plus 3 s, and the next one asked.
    void serveurMuet() {
        Reponse muette = json(stations(0, 2, "FR"));
        // Far longer than the bound checked at the end, so waiting for this answer cannot pass.
        muette.delaiMs = 30000;
        m_serveurs[0]->repondre("/json/stations/search", muette);
        m_serveurs[1]->repondre("/json/stations/search", json(stations(0, 2, "FR")));
        AnnuaireRadio annuaire = m_annuaire;
        annuaire.delais.serveurs = 0.5;
        annuaire.delais.france = 0.5;
        QElapsedTimer chrono;
        chrono.start();
        const auto liste = enFond([annuaire] { return annuaire.telechargerListe(DossierRadio::france); });
        QCOMPARE(liste.value().size(), 2);
        // 5,500 ms in all: two time-outs of 0.5 s, the 3 s of grace, and 1.5 s of slack for a slow
        // machine.
        QVERIFY2(chrono.elapsed() < 0.5 * 2 * 1000 + 3000 + 1500, qPrintable(QString::number(chrono.elapsed())));
    }

    // The typed words travel as one value; the first server's "[]" wins.
    void rechercheEncodeeEtPremiereReponse() {
        // For a search an empty array is a real answer, so the second server's three stations must
        // not appear.
        m_serveurs[0]->repondre("/json/stations/search", json("[]"));
        m_serveurs[1]->repondre("/json/stations/search", json(stations(0, 3)));
        const AnnuaireRadio annuaire = m_annuaire;
        // Left raw, `&` and `#` would cut the value short, and `+` could be read back as a space.
        const auto resultat = enFond([annuaire] { return annuaire.chercher(QStringLiteral("Rock & Roll=1+2 #3")); });
        QVERIFY(resultat.isEmpty());
        QCOMPARE(m_serveurs[0]->requetes().size(), 1);
        QCOMPARE(m_serveurs[1]->requetes().size(), 0);
        // Compared as raw bytes, because decoding the query first would hide how the words were
        // encoded.
        const QByteArray cible = m_serveurs[0]->requetes()[0].cible;
        QVERIFY2(cible.endsWith("/json/stations/search?name=Rock%20%26%20Roll%3D1%2B2%20%233"
                                "&hidebroken=true&order=clickcount&reverse=true&limit=300"),
                 cible.constData());

        // No letter or digit: nothing is asked.
        QVERIFY(enFond([annuaire] { return annuaire.chercher(QStringLiteral("!!!")); }).isEmpty());
        // Still 1, the request of the earlier search.
        QCOMPARE(m_serveurs[0]->requetes().size(), 1);
    }

    // Without the directory, both caches are searched and French stations come first.
    void rechercheHorsLigne() {
        auto station = [](const QString& id, const QString& nom) {
            return StationRadio{id, nom, "http://flux.test/" + id, {}, std::nullopt};
        };
        // Stored without a country, and no server has a search reply programmed, so the result can
        // come from the caches alone. "Classique" is there to be left out.
        AnnuaireRadio::enregistrerListe({station("f1", "Jazz Radio"), station("f2", "Classique")},
                                        DossierRadio::france);
        AnnuaireRadio::enregistrerListe({station("d1", "Jazz FM"), station("d2", "Radio Jazz Club")},
                                        DossierRadio::divers);
        const AnnuaireRadio annuaire = m_annuaire;
        const auto resultat = enFond([annuaire] { return annuaire.chercher(QStringLiteral("JAZZ")); });
        QStringList ordre;
        for (const StationRadio& s : resultat)
            ordre.append(s.id + QLatin1Char('/') + s.pays.value_or(QStringLiteral("-")));
        // f1 comes back with FR although its record had no country: the French folder supplies it.
        // Stations from the other folder stay without one.
        QCOMPARE(ordre, (QStringList{"f1/FR", "d1/-", "d2/-"}));
        for (const auto& serveur : m_serveurs)
            QCOMPARE(serveur->requetes().size(), 1);
    }

    // The click count puts the identifier in the path as one encoded segment.
    void compterClic() {
        m_serveurs[0]->repondre("/json/url/a/b?c", json("{}"));
        const AnnuaireRadio annuaire = m_annuaire;
        enFond([annuaire] {
            // Unencoded, the slash would start a new path segment, `?` a query and `#` a fragment
            // that is not sent to the server.
            annuaire.compterClic(QStringLiteral("a/b?c#d"));
            return 0;
        });
        QCOMPARE(m_serveurs[0]->requetes().size(), 1);
        QCOMPARE(m_serveurs[0]->requetes()[0].cible, QByteArray("/json/url/a%2Fb%3Fc%23d"));
    }

    // The body of a 200 only, empty included; nothing beyond the size cap.
    void requeteSynchroneLimites() {
        // An empty body under a 200 must come back as a present but empty value, distinct from the
        // absent value that means failure.
        m_serveurs[0]->repondre("/vide", {200, {}, {}});
        Reponse longue{200, {}, QByteArray(5000, 'x')};
        longue.fragmente = true;
        m_serveurs[0]->repondre("/longue", longue);
        // The addresses are taken out first so that the lambdas capture plain URLs and not the
        // server objects.
        const QUrl vide = m_serveurs[0]->adresse("/vide");
        const QUrl longueAdresse = m_serveurs[0]->adresse("/longue");
        const QUrl absente = m_serveurs[0]->adresse("/absente");
        QCOMPARE(enFond([vide] { return AnnuaireRadio::requeteSynchrone(vide, 5); }), std::optional(QByteArray()));
        // 5,000 bytes against a cap of 1,000: the answer is refused whole, not cut to size. The
        // same address without the explicit cap then gives all 5,000, which shows the cap caused
        // the refusal.
        QCOMPARE(enFond([longueAdresse] { return AnnuaireRadio::requeteSynchrone(longueAdresse, 5, 1000); }),
                 std::optional<QByteArray>());
        QCOMPARE(enFond([longueAdresse] { return AnnuaireRadio::requeteSynchrone(longueAdresse, 5); })->size(), 5000);
        QCOMPARE(enFond([absente] { return AnnuaireRadio::requeteSynchrone(absente, 5); }),
                 std::optional<QByteArray>());
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestAnnuaireRadio)
#include "tst_annuaireRadio.moc"
