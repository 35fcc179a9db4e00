// The chat server client: what a request carries, how every kind of answer (or none) is read,
// the French wording of every failure, the server's dates and the session token's file.
#include "app/Traduction.h"
#include "chat/DatesChat.h"
#include "chat/ServeurChat.h"
#include "chat/TrousseauChat.h"
#include "support/EnvironnementTest.h"
#include "support/ServeurChatFactice.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSemaphore>
#include <QTcpServer>
#include <QThreadPool>
#include <QTimer>

#include <sys/stat.h>

using Reponse = ServeurChatFactice::Reponse;

// Drives the chat client against a scripted HTTP server on this machine, then checks the parts
// that need no server: error sentences, date parsing and the token file. A network test builds its
// own fake server, gives its address to a client, sends a request and passes the reply to the
// static readers, which turn status and JSON into success, code or sentence. Qt Test runs a slot
// once per row of the slot with the same name ending in _data. The stored language, the time zone
// and the token file outlive a single test, so a test that switches to English puts French back at
// its end.
class TestServeurChat : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once, before the other slots. The expected sentences are French and show
    // a date sent as 10:20:30Z as 10:20, so both language and zone are fixed first.
    void initTestCase() {
        qputenv("TZ", "UTC");
        EnvironnementTest::stockerLangue(QStringLiteral("fr"));
    }

    // A request carries the method, the path, the JSON body and the headers the server expects,
    // and the caller's thread runs no event loop while it waits.
    void requeteEnvoyeeEnEntier() {
        ServeurChatFactice faux;
        const ServeurChat serveur(faux.adresse());
        bool minuteurPasse = false;
        // A zero timer fires at the first pass of this thread's event loop. If the request waited
        // in a nested loop, the flag would already be true when it returns, so it is checked
        // before anything else can process events.
        QTimer::singleShot(0, [&minuteurPasse] { minuteurPasse = true; });
        const ReponseChat reponse =
            serveur.requete("POST", "/api/connexion", QJsonObject{{"email", "ana@exemple.fr"}, {"motDePasse", "é x"}},
                            QStringLiteral("jeton-1"));
        QVERIFY(!minuteurPasse);
        // The fake has no account yet, so the login is refused with its own code: the answer comes
        // from the login route and not from a failure to connect.
        QCOMPARE(reponse.statut, 401);
        QCOMPARE(ServeurChat::codeErreur(reponse), QStringLiteral("identifiants_faux"));
        const auto requetes = faux.requetes();
        QCOMPARE(requetes.size(), 1);
        const auto& requete = requetes.first();
        QCOMPARE(requete.methode, QByteArray("POST"));
        QCOMPARE(requete.chemin, QStringLiteral("/api/connexion"));
        QCOMPARE(requete.entetes.value("content-type"), QByteArray("application/json"));
        QCOMPARE(requete.entetes.value("user-agent"), QByteArray("corvelune"));
        QCOMPARE(requete.entetes.value("authorization"), QByteArray("Bearer jeton-1"));
        // The accented letter checks that the body survives its encoding. The extra parentheses
        // are needed because the preprocessor would split the macro's arguments at the commas
        // inside the braces.
        QCOMPARE(requete.corps, (QJsonObject{{"email", "ana@exemple.fr"}, {"motDePasse", "é x"}}));

        // Without a token: no Authorization header; a GET with its query as given.
        serveur.requete("GET", "/api/moderation/comptes?recherche=a%20b");
        // Same key as the lookup that found the token above, so its absence here means the header
        // was not sent.
        QVERIFY(!faux.requetes().last().entetes.contains("authorization"));
        // Compared as raw bytes: the %20 must be neither decoded to a space nor escaped again to
        // %2520.
        QCOMPARE(faux.requetes().last().cible, QByteArray("/api/moderation/comptes?recherche=a%20b"));
    }

    // Every kind of answer, and no answer at all, gives the reply the callers expect.
    void reponses_data() {
        // The last column tells whether the body gave a non-empty JSON object; the status is
        // expected to be kept even when the body is unusable.
        QTest::addColumn<Reponse>("script");
        QTest::addColumn<int>("statut");
        QTest::addColumn<bool>("succes");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("jsonVide");

        // Success depends on "ok" being true in the JSON, not on the HTTP status: the next row
        // succeeds with a 500. The code is "inconnu" whenever the body gives none, even on a
        // success, so it means something only after succes() has returned false.
        QTest::newRow("ok") << Reponse{200, "{\"ok\":true,\"n\":1}"} << 200 << true << "inconnu" << false;
        QTest::newRow("ok malgré 500") << Reponse{500, "{\"ok\":true}"} << 500 << true << "inconnu" << false;
        QTest::newRow("ok false sans code") << Reponse{200, "{\"ok\":false}"} << 200 << false << "inconnu" << false;
        // The text "true" is not the boolean true, so this is no success.
        QTest::newRow("ok texte") << Reponse{200, "{\"ok\":\"true\"}"} << 200 << false << "inconnu" << false;
        QTest::newRow("code") << Reponse{429, "{\"ok\":false,\"code\":\"trop_de_demandes\"}"} << 429 << false
                              << "trop_de_demandes" << false;
        QTest::newRow("page HTML 502") << Reponse{502,
                                                  "<html><body>Bad gateway</body></html>",
                                                  0,
                                                  {{"Content-Type", "text/html"}}}
                                       << 502 << false << "inconnu" << true;
        // Valid JSON, but an array at the top level: the "ok" inside its first element is not
        // looked for.
        QTest::newRow("tableau JSON") << Reponse{200, "[{\"ok\":true}]"} << 200 << false << "inconnu" << true;
        QTest::newRow("corps vide") << Reponse{204, {}} << 204 << false << "inconnu" << true;
        // The filler alone reaches the cap and the JSON around it adds 18 bytes, so the body is
        // just over. It is well formed and says ok, so only its size can make the reply fail.
        const QByteArray gros = "{\"ok\":true,\"x\":\"" + QByteArray(ServeurChat::kCorpsMax, 'a') + "\"}";
        QTest::newRow("au-delà de 4 Mio") << Reponse{200, gros} << 200 << false << "inconnu" << true;
    }
    void reponses() {
        QFETCH(Reponse, script);
        QFETCH(int, statut);
        QFETCH(bool, succes);
        QFETCH(QString, code);
        QFETCH(bool, jsonVide);
        ServeurChatFactice faux;
        faux.repondre("GET", "/api/compte", script);
        const ReponseChat reponse = ServeurChat(faux.adresse()).requete("GET", "/api/compte");
        QCOMPARE(reponse.statut, statut);
        QCOMPARE(ServeurChat::succes(reponse), succes);
        QCOMPARE(ServeurChat::codeErreur(reponse), code);
        QCOMPARE(reponse.json.isEmpty(), jsonVide);
    }

    // No answer in time, nobody listening, an address we never call: statut 0, "reseau".
    void sansReponse() {
        ServeurChatFactice faux;
        // The answer is held back for 3000 ms. Returning in under 2500 ms therefore shows that the
        // client gave up by itself.
        faux.repondre("GET", "/api/lent", Reponse{200, "{\"ok\":true}", 3000});
        ServeurChat attente(faux.adresse());
        // The first delay bounds the wait, the second the transfer. One is 300 ms and the other
        // 10000, longer than the fake's 3000, so only the short one can end the request; the
        // second case swaps them.
        attente.definirDelais(300, 10000);
        QElapsedTimer chrono;
        chrono.start();
        ReponseChat reponse = attente.requete("GET", "/api/lent");
        QVERIFY(chrono.elapsed() < 2500);
        QCOMPARE(reponse.statut, 0);
        QCOMPARE(ServeurChat::codeErreur(reponse), QStringLiteral("reseau"));
        QCOMPARE(
            ServeurChat::texteErreur(reponse),
            QStringLiteral("Le serveur du chat ne répond pas. Vérifiez votre connexion à Internet, puis réessayez."));

        // The transfer's own time-out ends it earlier than the wait.
        ServeurChat transfert(faux.adresse());
        transfert.definirDelais(10000, 300);
        chrono.restart();
        reponse = transfert.requete("GET", "/api/lent");
        QVERIFY(chrono.elapsed() < 2500);
        QCOMPARE(reponse.statut, 0);

        // Port 0 lets the system pick a free port. Closing the listener at once leaves a port
        // number where a connection should be refused.
        QTcpServer ferme;
        ferme.listen(QHostAddress::LocalHost, 0);
        const quint16 port = ferme.serverPort();
        ferme.close();
        QCOMPARE(ServeurChat(QStringLiteral("http://127.0.0.1:%1").arg(port)).requete("GET", "/api/compte").statut, 0);

        // Plain http to another machine, another scheme, a broken base, no base: no traffic at all.
        faux.viderJournal();
        for (const QString& base :
             {QStringLiteral("ftp://127.0.0.1:%1").arg(faux.port()), QStringLiteral("http://exemple.invalid"),
              QStringLiteral("https://exe mple.fr"), QString()}) {
            // The clock restarts for each base, so a slow refusal cannot hide behind quick ones.
            // Under a second means the client did not wait for a time-out.
            chrono.restart();
            QCOMPARE(ServeurChat(base).requete("GET", "/api/compte", {}, QStringLiteral("secret")).statut, 0);
            QVERIFY(chrono.elapsed() < 1000);
        }
        // The log was emptied just before the loop, so the slow requests above do not count here.
        QVERIFY(faux.requetes().isEmpty());
    }

    // A redirect to another origin is never followed: the second server (and the token) get nothing.
    void redirectionAilleurs() {
        // Both servers run on the same machine; the different port alone makes the second one
        // another origin.
        ServeurChatFactice premier, second;
        premier.repondre("GET", "/api/compte",
                         Reponse{302, {}, 0, {{"Location", (second.adresse() + "/api/compte").toUtf8()}}});
        const ReponseChat reponse =
            ServeurChat(premier.adresse()).requete("GET", "/api/compte", {}, QStringLiteral("j"));
        QVERIFY(!ServeurChat::succes(reponse));
        QVERIFY(reponse.json.isEmpty());
        // Gives a stray request time to arrive. Reading the second log at once could find it empty
        // too early.
        QTest::qWait(100);
        QVERIFY(second.requetes().isEmpty());
    }

    // A request from a pool thread works like one from the main thread.
    void depuisUnFilDuPool() {
        ServeurChatFactice faux;
        // Adding an account returns a token that is already valid, so no login request is needed.
        const QString jeton = faux.ajouterCompte({"ana@exemple.fr", "MotDePasse1", "Ana"});
        const ServeurChat serveur(faux.adresse());
        ReponseChat reponse;
        QSemaphore fini;
        // The reply is stored before the semaphore is released, so the main thread reads it only
        // once it is complete. The lambda uses this function's locals by reference, which is why
        // the test waits for it.
        QThreadPool::globalInstance()->start([&] {
            reponse = serveur.requete("GET", "/api/compte", {}, jeton);
            fini.release();
        });
        // This blocks the main thread without running its event loop, so the request has to finish
        // without any help from that loop.
        QVERIFY(fini.tryAcquire(1, 10000));
        QVERIFY(ServeurChat::succes(reponse));
        QCOMPARE(reponse.json.value("compte").toObject().value("pseudo").toString(), QStringLiteral("Ana"));
    }

    // The sentence for each code, with the counts and the exclusion's parts.
    void texteErreur_data() {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<int>("statut");
        QTest::addColumn<QString>("texte");
        // Builds an error body as the server sends it. An empty detail is left out altogether, so
        // the rows without one test a missing key and not an empty object.
        auto code = [](const char* c, QJsonObject detail = {}) {
            QJsonObject objet{{"ok", false}, {"code", QString::fromUtf8(c)}};
            if (!detail.isEmpty())
                objet.insert("detail", detail);
            return objet;
        };
        // The singular sentence is also the fallback: a count of 0, a text, a missing detail or an
        // unusable number all give it.
        const QString unEssai = QStringLiteral("Code incorrect. Encore 1 essai.");
        QTest::newRow("code_faux 3") << code("code_faux", {{"essaisRestants", 3}}) << 400
                                     << "Code incorrect. Encore 3 essais.";
        QTest::newRow("code_faux 1") << code("code_faux", {{"essaisRestants", 1}}) << 400 << unEssai;
        QTest::newRow("code_faux 0") << code("code_faux", {{"essaisRestants", 0}}) << 400 << unEssai;
        QTest::newRow("code_faux texte") << code("code_faux", {{"essaisRestants", "3"}}) << 400 << unEssai;
        QTest::newRow("code_faux sans détail") << code("code_faux") << 400 << unEssai;
        // 1e300 is a valid JSON number but fits no integer type, and 2.5 is not whole. Such counts
        // are replaced by one try instead of being converted.
        QTest::newRow("code_faux 1e300") << code("code_faux", {{"essaisRestants", 1e300}}) << 400 << unEssai;
        QTest::newRow("code_faux -1e300") << code("code_faux", {{"essaisRestants", -1e300}}) << 400 << unEssai;
        QTest::newRow("code_faux 2,5") << code("code_faux", {{"essaisRestants", 2.5}}) << 400 << unEssai;
        // No end date means a permanent exclusion, and no motive leaves out the "Motif" part.
        QTest::newRow("exclu sans détail")
            << code("exclu") << 403 << "Votre compte est exclu du chat. Exclusion définitive.";
        // With both parts present the order is sentence, end date, motive; the date stops at the
        // minute, so 10:20:30.123 shows as 10:20.
        QTest::newRow("ip_bannie") << code("ip_bannie", {{"jusqua", "2024-03-05T10:20:30.123Z"}, {"motif", "Spam"}})
                                   << 403
                                   << "Votre connexion Internet est bannie du chat. Jusqu’au 5 mars 2024 à 10:20. "
                                      "Motif : Spam";
        // An unreadable end date counts as none, and an empty motive adds no "Motif" label.
        QTest::newRow("exclu date illisible") << code("exclu", {{"jusqua", "demain"}, {"motif", ""}}) << 403
                                              << "Votre compte est exclu du chat. Exclusion définitive.";
        // The motive is server text like any other: control characters go, the length is capped.
        QTest::newRow("motif hostile")
            << code("exclu", {{"motif", QStringLiteral("Spam\u0007 \u202Erépété") + QString(300000, QLatin1Char('x'))}})
            << 403
            << QStringLiteral("Votre compte est exclu du chat. Exclusion définitive. Motif : Spam répété") +
                   QString(1000 - 11, QLatin1Char('x')) + QChar(0x2026);
        QTest::newRow("privé") << code("prive_refuse") << 403 << "Cette personne ne reçoit pas de messages privés.";
        QTest::newRow("session") << code("session_expiree") << 401
                                 << "Votre connexion au chat a expiré. Reconnectez-vous.";
        // An unknown code and a missing one share the general sentence, whether the status is 400
        // or 500.
        QTest::newRow("inconnu") << code("autre_chose") << 400
                                 << "Le chat a répondu par une erreur. Réessayez plus tard.";
        QTest::newRow("sans code") << QJsonObject{{"ok", false}} << 500
                                   << "Le chat a répondu par une erreur. Réessayez plus tard.";
    }
    void texteErreur() {
        QFETCH(QJsonObject, json);
        QFETCH(int, statut);
        QFETCH(QString, texte);
        // The reply is built by hand from status and JSON, so no server is involved.
        QCOMPARE(ServeurChat::texteErreur({statut, json}), texte);
    }

    void texteErreurPriveEtDecision() {
        QCOMPARE(ServeurChat::texteErreurPrive("prive_soi_meme"),
                 std::optional<QString>(QStringLiteral("Vous ne pouvez pas vous écrire à vous-même.")));
        // No value means the code has no sentence of its own here, which a caller can tell apart
        // from an empty text.
        QCOMPARE(ServeurChat::texteErreurPrive("trop_rapide"), std::nullopt);
        QCOMPARE(ServeurChat::texteDecision("auteur exclu"), QStringLiteral("auteur exclu"));
        // A decision that is not a known label comes back unchanged, tags included.
        QCOMPARE(ServeurChat::texteDecision("<b>autre</b>"), QStringLiteral("<b>autre</b>"));
        EnvironnementTest::stockerLangue(QStringLiteral("en"));
        // The translations are loaded again after each change of the stored language, here and on
        // the way back to French.
        chargerTraductions();
        QCOMPARE(ServeurChat::texteDecision("message supprimé"), QStringLiteral("message deleted"));
        QCOMPARE(ServeurChat::texteErreurPrive("prive_soi_meme"),
                 std::optional<QString>(QStringLiteral("You cannot write to yourself.")));
        EnvironnementTest::stockerLangue(QStringLiteral("fr"));
        chargerTraductions();
    }

    void dateServeur_data() {
        QTest::addColumn<QJsonValue>("valeur");
        QTest::addColumn<QString>("utc"); // empty: no date
        QTest::newRow("millisecondes Z") << QJsonValue("2024-03-05T10:20:30.123Z") << "2024-03-05T10:20:30Z";
        // The offset is subtracted to reach UTC, 10:20:30 minus one hour giving 09:20:30, and the
        // half second is dropped.
        QTest::newRow("fraction et décalage") << QJsonValue("2024-03-05T10:20:30.5+01:00") << "2024-03-05T09:20:30Z";
        QTest::newRow("Z") << QJsonValue("2024-03-05T10:20:30Z") << "2024-03-05T10:20:30Z";
        // A negative offset is added: 23:20:30 plus 2 h 30 passes midnight and gives 01:50:30 on
        // the next day.
        QTest::newRow("décalage négatif") << QJsonValue("2024-03-05T23:20:30-02:30") << "2024-03-06T01:50:30Z";
        QTest::newRow("fraction longue") << QJsonValue("2024-03-05T10:20:30.123456789-00:30") << "2024-03-05T10:50:30Z";
        // The part from the dot up to the next sign is dropped even inside the date, so ".xx"
        // disappears and the rest reads normally.
        QTest::newRow("point dans la date") << QJsonValue("2024.xx-03-05T10:20:30Z") << "2024-03-05T10:20:30Z";
        // The instant is 60.1 seconds before the epoch. Dropping the fraction has to give
        // 23:58:59, that is -61 seconds; cutting towards zero would give -60 and 23:59:00.
        QTest::newRow("avant 1970") << QJsonValue("1969-12-31T23:59:59.9+00:01") << "1969-12-31T23:58:59Z";
        // Without a zone the instant is unknown, so there is no date; local time is not assumed.
        QTest::newRow("sans zone") << QJsonValue("2024-03-05T10:20:30.123") << "";
        QTest::newRow("trop long") << QJsonValue("2024-03-05T10:20:30+01:00Z") << "";
        QTest::newRow("sans zone ni fraction") << QJsonValue("2024-03-05T10:20:30") << "";
        QTest::newRow("date seule") << QJsonValue("2024-03-05") << "";
        QTest::newRow("30 février") << QJsonValue("2024-02-30T10:20:30Z") << "";
        QTest::newRow("heure 24") << QJsonValue("2024-03-05T24:00:00Z") << "";
        QTest::newRow("espace") << QJsonValue("2024-03-05 10:20:30Z") << "";
        QTest::newRow("nombre") << QJsonValue(1709634030) << "";
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << "";
    }
    void dateServeur() {
        QFETCH(QJsonValue, valeur);
        QFETCH(QString, utc);
        const auto date = ServeurChat::dateServeur(valeur);
        // Missing dates become an empty text, which matches the empty column. Converting to UTC
        // first lets results with different offsets be compared as text.
        QCOMPARE(date ? date->toUTC().toString(Qt::ISODate) : QString(), utc);
    }

    // The token file: 0600 from its creation, the token alone, read back trimmed, never
    // followed through a link, ignored when blank or oversized.
    void fichierJeton() {
        const QString chemin = TrousseauChat::chemin();
        TrousseauChat::effacerJeton();
        QCOMPARE(TrousseauChat::lireJeton(), std::nullopt);

        TrousseauChat::enregistrerJeton(QStringLiteral("abc.déf"));
        struct stat infos {};
        // lstat describes the path itself, where stat would follow a link. The mask keeps the
        // permission bits only, and the cast gives both sides of the comparison the same type.
        QCOMPARE(::lstat(QFile::encodeName(chemin).constData(), &infos), 0);
        QCOMPARE(int(infos.st_mode & 0777), 0600);
        QFile fichier(chemin);
        QVERIFY(fichier.open(QIODevice::ReadOnly));
        QCOMPARE(fichier.readAll(), QStringLiteral("abc.déf").toUtf8());
        fichier.close();
        QCOMPARE(TrousseauChat::lireJeton(), std::optional<QString>(QStringLiteral("abc.déf")));

        // Writes raw bytes past the keyring's own saving code. The file closes when the lambda
        // ends, so the bytes are on disk before the next read.
        auto ecrire = [&](const QByteArray& octets) {
            QFile f(chemin);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(octets);
        };
        ecrire("jeton\n");
        QCOMPARE(TrousseauChat::lireJeton(), std::optional<QString>(QStringLiteral("jeton")));
        ecrire("   \n ");
        QCOMPARE(TrousseauChat::lireJeton(), std::nullopt);
        // An oversized file is ignored as a whole; its beginning is not taken as a token.
        ecrire(QByteArray(5000, 'a'));
        QCOMPARE(TrousseauChat::lireJeton(), std::nullopt);

        // A link put in its place is neither read nor written through.
        TrousseauChat::effacerJeton();
        const QString cible = EnvironnementTest::courant().racine() + QStringLiteral("/cible");
        QFile c(cible);
        QVERIFY(c.open(QIODevice::WriteOnly));
        c.write("secret-d-ailleurs");
        c.close();
        // The link takes the token's place, which the erasure above left free: creating a link
        // fails when the name already exists.
        QVERIFY(QFile::link(cible, chemin));
        QCOMPARE(TrousseauChat::lireJeton(), std::nullopt);
        TrousseauChat::enregistrerJeton(QStringLiteral("nouveau"));
        // Saving must replace the link with a regular file. The target keeps its old bytes, and
        // the new token is read from the path itself.
        QVERIFY(c.open(QIODevice::ReadOnly));
        QCOMPARE(c.readAll(), QByteArray("secret-d-ailleurs"));
        QVERIFY(!QFileInfo(chemin).isSymLink());
        QCOMPARE(TrousseauChat::lireJeton(), std::optional<QString>(QStringLiteral("nouveau")));

        TrousseauChat::effacerJeton();
        QVERIFY(!QFile::exists(chemin));
        TrousseauChat::effacerJeton(); // no file: silent
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included below; without
// it the meta-object code would be missing at link time.
CORVELUNE_TEST_GUILESS_MAIN(TestServeurChat)
#include "tst_serveurChat.moc"
