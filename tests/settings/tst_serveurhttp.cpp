// The local test server delivers exactly what a test scripts (plain, chunked, gzip, late, cut) and records requests.
#include "support/EnvironnementTest.h"
#include "support/ServeurHttpTest.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

// Each test starts its own server, scripts answers by path and reads them back through a real
// QNetworkAccessManager, so the checks cover what a Qt client sees after decoding.
class TestServeurHttp : public QObject {
    Q_OBJECT

    struct Resultat {
        QNetworkReply::NetworkError erreur;
        int statut;
        QByteArray corps;
    };

    // Blocks on one GET by running a local event loop until the reply finishes. The reply is
    // declared after the manager, so it is destroyed before its parent.
    Resultat recevoir(const QUrl& adresse) {
        QNetworkAccessManager reseau;
        QNetworkRequest requete(adresse);
        // Sent in mixed case; formes looks it up as "x-essai", so lookup must work with the
        // lower-case name.
        requete.setRawHeader("X-Essai", "oui");
        std::unique_ptr<QNetworkReply> reponse(reseau.get(requete));
        QSignalSpy fin(reponse.get(), &QNetworkReply::finished);
        // A silent server gives status 0 and TimeoutError after 60 s, so the caller's checks fail
        // instead of hanging.
        if (!fin.wait(60000))
            return {QNetworkReply::TimeoutError, 0, {}};
        return {reponse->error(), reponse->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                reponse->readAll()};
    }

private slots:
    void formes_data() {
        QTest::addColumn<bool>("fragmente");
        QTest::addColumn<bool>("gzip");
        QTest::addColumn<int>("delai");
        QTest::newRow("longueur") << false << false << 0;
        QTest::newRow("fragmenté") << true << false << 0;
        QTest::newRow("gzip") << false << true << 0;
        QTest::newRow("gzip fragmenté en retard") << true << true << 150;
    }
    void formes() {
        QFETCH(bool, fragmente);
        QFETCH(bool, gzip);
        QFETCH(int, delai);
        ServeurHttpTest serveur;
        // 22 bytes repeated 40 times make 880 bytes. The whole is not valid JSON, which is fine
        // because only bytes are compared.
        const QByteArray corps = QByteArray("[{\"url\":\"exemple.fr\"}]").repeated(40);
        ServeurHttpTest::Reponse reponse{200, {{"Content-Type", "application/json"}}, corps};
        reponse.fragmente = fragmente;
        reponse.gzip = gzip;
        reponse.delaiMs = delai;
        serveur.repondre(QStringLiteral("/liste"), reponse);

        // The answer is scripted under "/liste" but asked for with a query: matching ignores the
        // query, while cible keeps it.
        const Resultat resultat = recevoir(serveur.adresse(QStringLiteral("/liste?t=12")));
        QCOMPARE(resultat.erreur, QNetworkReply::NoError);
        QCOMPARE(resultat.statut, 200);
        // The request sets no Accept-Encoding, so Qt unpacks gzip itself and every row must give
        // the plain body.
        QCOMPARE(resultat.corps, corps);
        QCOMPARE(serveur.requetes().size(), 1);
        QCOMPARE(serveur.requetes().first().chemin, QStringLiteral("/liste"));
        QCOMPARE(serveur.requetes().first().cible, QByteArray("/liste?t=12"));
        QCOMPARE(serveur.requetes().first().entetes.value("x-essai"), QByteArray("oui"));
    }

    void inconnuEtCoupure() {
        ServeurHttpTest serveur;
        const Resultat absent = recevoir(serveur.adresse(QStringLiteral("/rien")));
        QCOMPARE(absent.statut, 404);

        // The cut at 100 falls well short of the 4000-byte body, so the client must report an
        // error rather than accept a partial answer.
        ServeurHttpTest::Reponse coupee{200, {}, QByteArray(4000, 'x')};
        coupee.couperApres = 100;
        serveur.repondre(QStringLiteral("/coupe"), coupee);
        const Resultat resultat = recevoir(serveur.adresse(QStringLiteral("/coupe")));
        QVERIFY(resultat.erreur != QNetworkReply::NoError);
        // The unscripted path counts too: a request answered 404 is still recorded.
        QCOMPARE(serveur.requetes().size(), 2);
        QVERIFY(serveur.adresse().host() == QStringLiteral("127.0.0.1"));
    }
};

CORVELUNE_TEST_MAIN(TestServeurHttp)
#include "tst_serveurhttp.moc"
