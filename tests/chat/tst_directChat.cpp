// The live channel against the fake server: frames in order whatever their kind, refusals with
// their status, losses as 0, the bound until connected, and nothing of an old connection after
// a new one or a close.
#include "chat/DirectChat.h"
#include "support/EnvironnementTest.h"
#include "support/ServeurChatFactice.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace {
QByteArray trame(const QJsonObject& objet) {
    return QJsonDocument(objet).toJson(QJsonDocument::Compact);
}

// A channel with its two closures writing into lists.
struct Banc {
    explicit Banc(const ServeurChatFactice& faux) : direct(faux.adresse()) {
        direct.surDonnees = [this](const QJsonObject& objet) { recus << objet; };
        direct.surCoupure = [this](int statut) { coupures << statut; };
    }
    DirectChat direct;
    QList<QJsonObject> recus;
    QList<int> coupures;
};
} // namespace

class TestDirectChat : public QObject {
    Q_OBJECT

private slots:
    // The address: ws for loopback http, wss for https, the room code fully encoded, nothing
    // for a base that is neither.
    void adresse_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("salon");
        QTest::addColumn<bool>("invisible");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("https") << "https://chat.exemple.fr"
                               << "fr" << false << "wss://chat.exemple.fr/api/direct?salon=fr";
        QTest::newRow("invisible") << "https://chat.exemple.fr"
                                   << "de" << true << "wss://chat.exemple.fr/api/direct?salon=de&invisible=1";
        QTest::newRow("boucle locale") << "http://127.0.0.1:8080"
                                       << "it" << false << "ws://127.0.0.1:8080/api/direct?salon=it";
        QTest::newRow("code hostile") << "https://chat.exemple.fr"
                                      << "fr&invisible=1#x y/é" << false
                                      << "wss://chat.exemple.fr/api/direct?salon=fr%26invisible%3D1%23x%20y%2F%C3%A9";
        QTest::newRow("http distant") << "http://chat.exemple.fr"
                                      << "fr" << false << "";
        QTest::newRow("vide") << ""
                              << "fr" << false << "";
    }
    void adresse() {
        QFETCH(QString, base);
        QFETCH(QString, salon);
        QFETCH(bool, invisible);
        QFETCH(QString, attendu);
        const auto adresse = DirectChat::adresseDirect(base, salon, invisible);
        QCOMPARE(adresse ? QString::fromLatin1(adresse->toEncoded()) : QString(), attendu);
    }

    // Text and binary objects arrive in order; arrays and broken JSON are skipped; the handshake
    // carries the token, the query and our user agent; frames sent before "connected" go once it is.
    void tramesDansLOrdre() {
        ServeurChatFactice faux;
        const QString jeton = faux.ajouterCompte({"ana@exemple.fr", "MotDePasse1", "Ana"});
        Banc banc(faux);
        banc.direct.connecter(jeton, QStringLiteral("fr"), false);
        QVERIFY(banc.direct.estConnecte());
        banc.direct.envoyer({{"type", "qui"}});
        QTRY_COMPARE(faux.connexionsDirect(), 1);
        QTRY_COMPARE(faux.tramesClient().size(), 1);
        QCOMPARE(faux.tramesClient().first(), (QJsonObject{{"type", "qui"}}));
        QCOMPARE(faux.requetesDirect(), QStringList{"salon=fr"});

        faux.pousser(trame({{"type", "message"}, {"n", 1}}));
        faux.pousser("[1,2]");
        faux.pousser("pas du json");
        faux.pousser(trame({{"type", "qui"}, {"pseudos", QJsonArray()}}), true);
        faux.pousser(trame({{"type", "message"}, {"n", 3}}));
        QTRY_COMPARE(banc.recus.size(), 3);
        QCOMPARE(banc.recus[0].value("n").toInt(), 1);
        QCOMPARE(banc.recus[1], (QJsonObject{{"type", "qui"}, {"pseudos", QJsonArray()}}));
        QCOMPARE(banc.recus[2].value("n").toInt(), 3);
        QVERIFY(banc.coupures.isEmpty());
    }

    // 10 000 frames pushed at once all arrive, in order.
    void rafale() {
        ServeurChatFactice faux;
        const QString jeton = faux.ajouterCompte({"ana@exemple.fr", "MotDePasse1", "Ana"});
        Banc banc(faux);
        banc.direct.connecter(jeton, QStringLiteral("fr"), false);
        QTRY_COMPARE(faux.connexionsDirect(), 1);
        QList<QByteArray> trames;
        for (int i = 0; i < 10000; ++i)
            trames << trame({{"type", "message"}, {"n", i}});
        faux.pousserRafale(trames);
        QTRY_COMPARE_WITH_TIMEOUT(banc.recus.size(), 10000, 20000);
        for (int i = 0; i < 10000; ++i)
            QCOMPARE(banc.recus[i].value("n").toInt(), i);
    }

    // A server sending faster than the main thread handles frames: what waits for the main
    // thread stays bounded (a call queued there meanwhile, as a key press or a worker's answer,
    // never waits behind more than the bound), yet every frame arrives, in order, and the
    // channel stays open.
    void inondation() {
        ServeurChatFactice faux;
        const QString jeton = faux.ajouterCompte({"ana@exemple.fr", "MotDePasse1", "Ana"});
        DirectChat direct(faux.adresse());
        std::atomic<qint64> traites{0};
        bool dansLOrdre = true;
        direct.surDonnees = [&](const QJsonObject& objet) {
            dansLOrdre = dansLOrdre && objet.value("n").toInteger() == traites;
            ++traites;
            QElapsedTimer travail; // a row and a sentence
            travail.start();
            while (travail.nsecsElapsed() < 100000) {
            }
        };
        QList<int> coupures;
        direct.surCoupure = [&](int statut) { coupures << statut; };
        direct.connecter(jeton, QStringLiteral("fr"), false);
        QTRY_COMPARE(faux.connexionsDirect(), 1);
        faux.inonder({{"type", "message"}, {"texte", QString(200, QLatin1Char('x'))}});

        QList<qint64> devant; // frames handled between each call's queuing and its turn
        QThread* autre = QThread::create([&] {
            for (int i = 0; i < 10; ++i) {
                QThread::msleep(100);
                const qint64 avant = traites;
                QMetaObject::invokeMethod(
                    &direct, [&devant, &traites, avant] { devant << traites - avant; }, Qt::QueuedConnection);
            }
        });
        autre->start();
        QTRY_COMPARE_WITH_TIMEOUT(devant.size(), 10, 30000);
        autre->wait();
        delete autre;
        faux.inonder({});
        QString detail;
        for (const qint64 nombre : std::as_const(devant))
            detail += QString::number(nombre) + QLatin1Char(' ');
        QVERIFY2(*std::max_element(devant.begin(), devant.end()) <= DirectChat::kTramesEnAttente,
                 qPrintable(QStringLiteral("frames ahead of each call: ") + detail));
        QTRY_COMPARE_WITH_TIMEOUT(qint64(traites), faux.tramesInondation(), 30000);
        QVERIFY(traites > 1000);
        QVERIFY(dansLOrdre);
        QVERIFY(coupures.isEmpty());
        QVERIFY(direct.estConnecte());
    }

    // Every way of losing the channel, and the status each reports.
    void coupures_data() {
        QTest::addColumn<QString>("cas");
        QTest::addColumn<int>("statut");
        QTest::newRow("refus 401") << "401" << 401;
        QTest::newRow("refus 403") << "403" << 403;
        QTest::newRow("refus 500") << "500" << 500;
        QTest::newRow("jeton inconnu") << "jeton" << 401;
        QTest::newRow("coupure TCP") << "tcp" << 0;
        QTest::newRow("fermeture 1000") << "fermeture" << 0;
        QTest::newRow("trame de plus de 1 Mio") << "gros" << 0;
        QTest::newRow("upgrade silencieux") << "silence" << 0;
    }
    void coupures() {
        QFETCH(QString, cas);
        QFETCH(int, statut);
        ServeurChatFactice faux;
        QString jeton = faux.ajouterCompte({"ana@exemple.fr", "MotDePasse1", "Ana"});
        if (cas.toInt() != 0)
            faux.refuserDirect(cas.toInt());
        if (cas == QLatin1String("jeton"))
            jeton = QStringLiteral("inconnu");
        if (cas == QLatin1String("silence"))
            faux.upgradeSilencieux(true);
        Banc banc(faux);
        banc.direct.definirDelaiConnexion(500);
        banc.direct.connecter(jeton, QStringLiteral("fr"), false);
        if (cas == QLatin1String("tcp") || cas == QLatin1String("fermeture") || cas == QLatin1String("gros")) {
            QTRY_COMPARE(faux.connexionsDirect(), 1);
            if (cas == QLatin1String("tcp"))
                faux.couperTcp();
            else if (cas == QLatin1String("fermeture"))
                faux.fermerDirect(1000);
            else
                faux.pousser("{\"type\":\"x\",\"t\":\"" + QByteArray(DirectChat::kTailleMax, 'a') + "\"}");
        }
        QTRY_COMPARE(banc.coupures.size(), 1);
        QCOMPARE(banc.coupures.first(), statut);
        QVERIFY(!banc.direct.estConnecte());
        QVERIFY(banc.recus.isEmpty());
        // Sending after a loss goes nowhere.
        banc.direct.envoyer({{"type", "qui"}});
        QTest::qWait(100);
        QVERIFY(faux.tramesClient().isEmpty());
        QCOMPARE(banc.coupures.size(), 1);
    }

    // After `connecter` again or `fermer`, nothing of the old connection arrives; the old socket
    // is closed first.
    void ancienneConnexionMuette() {
        ServeurChatFactice faux;
        const QString jeton = faux.ajouterCompte({"ana@exemple.fr", "MotDePasse1", "Ana"});
        faux.definirAccueil([](const QString&, const QString& requete) {
            return QList<QByteArray>{trame({{"type", "bienvenue"}, {"requete", requete}})};
        });
        Banc banc(faux);
        banc.direct.connecter(jeton, QStringLiteral("fr"), false);
        QTRY_COMPARE(banc.recus.size(), 1);
        faux.pousserRafale(QList<QByteArray>(200, trame({{"type", "message"}})));
        banc.direct.connecter(jeton, QStringLiteral("en"), true);
        QTRY_COMPARE(faux.requetesDirect().size(), 2);
        QTRY_COMPARE(banc.recus.size(), 2);
        QTest::qWait(200);
        QCOMPARE(banc.recus.size(), 2);
        QCOMPARE(banc.recus.last().value("requete").toString(), QStringLiteral("salon=en&invisible=1"));
        QTRY_COMPARE(faux.connexionsDirect(), 1);

        faux.pousserRafale(QList<QByteArray>(50, trame({{"type", "message"}})));
        banc.direct.fermer();
        QVERIFY(!banc.direct.estConnecte());
        QTRY_COMPARE(faux.connexionsDirect(), 0);
        QTest::qWait(100);
        QCOMPARE(banc.recus.size(), 2);
        QVERIFY(banc.coupures.isEmpty());
        banc.direct.envoyer({{"type", "qui"}});
        QTest::qWait(100);
        QVERIFY(faux.tramesClient().isEmpty());
    }

    void statutRefus() {
        QCOMPARE(DirectChat::statutRefus(
                     "QWebSocketPrivate::processHandshake: Unhandled http status code: 403 (Forbidden)."),
                 403);
        QCOMPARE(DirectChat::statutRefus("Connection refused"), 0);
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestDirectChat)
#include "tst_directChat.moc"
