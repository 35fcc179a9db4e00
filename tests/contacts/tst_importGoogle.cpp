// The Google import against fakes on 127.0.0.1: the PKCE values and the authorisation address,
// the form body, the listener's request parser and page, the whole flow (consent page, browser
// oddities, token, pages, revocation), each way it fails, and the decoding and mapping of people.
#include "app/Traduction.h"
#include "contacts/ImportGoogle.h"
#include "contacts/ReponsesGoogle.h"
#include "platform/Dossiers.h"
#include "support/EnvironnementTest.h"
#include "support/NavigateurFactice.h"
#include "support/ServeurHttpTest.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QUrlQuery>

// Declared before the data tables use it as a column type.
Q_DECLARE_METATYPE(ServeurHttpTest::Reponse)

namespace {
using Reponse = ServeurHttpTest::Reponse;
using Requete = ServeurHttpTest::Requete;

const QString kCheminConsentement = QStringLiteral("/o/oauth2/v2/auth");
const QString kCheminJeton = QStringLiteral("/token");
const QString kCheminRevocation = QStringLiteral("/revoke");
const QString kCheminContacts = QStringLiteral("/v1/people/me/connections");
const QString kSecret = QStringLiteral("secret-de-test-42");
const QString kJeton = QStringLiteral("ya29.jeton-de-test");

// The status comes last, with 200 by default, because most error replies here differ from a
// success by their body first.
Reponse json(const QJsonObject& objet, int statut = 200) {
    return {statut, {{"Content-Type", "application/json"}}, QJsonDocument(objet).toJson(QJsonDocument::Compact)};
}

// `nombre` people named Nom<rang>, each with a mobile and a landline number and two addresses.
QJsonArray personnes(int premier, int nombre) {
    QJsonArray liste;
    // The bounds are a first rank and a count: personnes(1000, 1000) gives Nom1000 to Nom1999, so
    // pages can be chained without overlap. The landline is listed before the mobile, so the
    // import has to sort numbers by type and not by position; the second address is there to be
    // left out.
    for (int i = premier; i < premier + nombre; ++i)
        liste.append(QJsonObject{
            {"resourceName", QStringLiteral("people/c%1").arg(i)},
            {"names", QJsonArray{QJsonObject{{"familyName", QStringLiteral("Nom%1").arg(i)}, {"givenName", "Ana"}}}},
            {"phoneNumbers", QJsonArray{QJsonObject{{"value", "01 23 45 67 89"}, {"type", "home"}},
                                        QJsonObject{{"value", "06 12 34 56 78"}, {"type", "mobile"}}}},
            {"emailAddresses", QJsonArray{QJsonObject{{"value", QStringLiteral("n%1@exemple.fr").arg(i)}},
                                          QJsonObject{{"value", "autre@exemple.fr"}}}},
        });
    return liste;
}

// Tries to connect and reports failure as closed. On the local machine a port without a listener
// refuses at once, so the two seconds are a ceiling and not the usual cost.
bool portFerme(quint16 port) {
    QTcpSocket sonde;
    sonde.connectToHost(QHostAddress::LocalHost, port);
    return !sonde.waitForConnected(2000);
}
} // namespace

// Each test runs a real ImportGoogle over local sockets: the fake browser opens the authorisation
// address, follows the redirect to the import's own listener, and m_google answers the four
// endpoints. init() sets up a flow that succeeds, and a test then changes the one part it is
// about.
class TestImportGoogle : public QObject {
    Q_OBJECT

    std::unique_ptr<ServeurHttpTest> m_google;
    // A plain pointer kept to adjust and inspect the fake browser. Espace::installer() receives
    // the ownership, so this class must not delete it.
    NavigateurFactice* m_navigateur = nullptr;
    // Outlives the imports that use it. The revocation still has to go out after an ImportGoogle
    // is deleted, as lectureImpossible() and destructionEnCours() check, and it could not if the
    // network manager went with the import. init() replaces it, which also ends what a previous
    // test left pending.
    QNetworkAccessManager* m_reseau = nullptr;
    // What the consent page puts in the redirect, from the authorisation address's query.
    std::function<QString(const QUrlQuery&)> m_consentement;

    // The addresses are built at each call because init() creates a new server, whose address is
    // known once it exists.
    ParametresGoogle parametres() const {
        ParametresGoogle p;
        p.identifiantClient = QStringLiteral("123-test.apps.googleusercontent.com");
        p.secretClient = kSecret;
        p.adresseAutorisation = m_google->adresse(kCheminConsentement);
        p.adresseJeton = m_google->adresse(kCheminJeton);
        p.adresseRevocation = m_google->adresse(kCheminRevocation);
        p.adresseContacts = m_google->adresse(kCheminContacts);
        return p;
    }

    // Runs one import to its end; `import` stays alive for inspection unless `detruire`.
    IssueImportGoogle importer(const ParametresGoogle& p, quint16* port = nullptr, bool detruire = false) {
        auto* import = new ImportGoogle(p, m_reseau);
        std::optional<IssueImportGoogle> issue;
        int fins = 0;
        // With `detruire` the emitter is deleted inside its own signal, so ImportGoogle must not
        // touch its members once it has emitted. The outcome is copied first, since the reference
        // received may point into the object about to go. The pointer is captured by value, the
        // rest by reference, which holds because this function waits for the signal.
        connect(import, &ImportGoogle::termine, this, [&, import](const IssueImportGoogle& i) {
            issue = i;
            ++fins;
            if (detruire)
                delete import;
        });
        import->importer();
        if (port)
            *port = import->port();
        // The QtTest macros leave the enclosing function with a bare return, which does not
        // compile in one that returns a value. The lambda gives them a void function to leave. A
        // failure is still recorded, but the rest of importer() goes on, hence the value_or() at
        // the end.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(issue.has_value(), 15000); }();
        // Leaves the event loop time to deliver a second end, which the count would then show.
        QTest::qWait(50);
        [&] { QCOMPARE(fins, 1); }();
        if (!detruire)
            delete import;
        return issue.value_or(IssueImportGoogle{});
    }

    QList<Requete> requetes(const QString& chemin) const {
        QList<Requete> trouvees;
        for (const Requete& requete : m_google->requetes())
            if (requete.chemin == chemin)
                trouvees << requete;
        return trouvees;
    }

    // Empty for a success and also for a network failure, which is carried by `transport` while
    // `erreur` stays unset. An empty text is therefore not enough to prove that an import worked.
    static QString texteErreur(const IssueImportGoogle& issue) {
        return issue.erreur ? messageErreurGoogle(*issue.erreur) : QString();
    }

private slots:
    void initTestCase() { chargerTraductions(); }

    void init() {
        EnvironnementTest::courant().reinitialiser();
        m_google = std::make_unique<ServeurHttpTest>();
        m_navigateur = new NavigateurFactice;
        Espace::installer(std::unique_ptr<Espace>(m_navigateur));
        delete m_reseau;
        m_reseau = new QNetworkAccessManager(this);
        // The user's consent by default: a code containing a slash, which has to be encoded again
        // in the token request, and the state in the encoded form in which it was received.
        m_consentement = [](const QUrlQuery& q) {
            return "code=4/code-de-test&state=" + q.queryItemValue("state", QUrl::FullyEncoded);
        };
        // The handler looks up m_consentement when the request arrives, so a test can replace that
        // function after init() without registering the address again. The redirect address is
        // decoded because it becomes the Location itself.
        m_google->repondreAvec(kCheminConsentement, [this](const Requete& requete) {
            const QUrlQuery q(QUrl::fromEncoded(requete.cible));
            const QByteArray retour =
                q.queryItemValue("redirect_uri", QUrl::FullyDecoded).toUtf8() + '?' + m_consentement(q).toUtf8();
            return Reponse{302, {{"Location", retour}}, {}};
        });
        m_google->repondre(kCheminJeton, json({{"access_token", kJeton}, {"expires_in", 3599}}));
        m_google->repondre(kCheminRevocation, {200, {}, {}});
        m_google->repondre(kCheminContacts, json({{"connections", personnes(0, 2)}}));
        // adresseAutorisation() writes both the language and the choice of an English page into
        // the settings. They are put back here, then the texts are loaded again, so that the
        // French sentences expected elsewhere do not depend on the order of the tests.
        auto reglages = Dossiers::reglages();
        reglages->remove(QStringLiteral("google.pageEnAnglais"));
        EnvironnementTest::stockerLangue(QString());
        chargerTraductions();
    }

    // The verifier and challenge are 43 unpadded base64url characters, the state 22; the
    // challenge is the SHA-256 of the verifier; each import draws new values.
    void pkce() {
        const auto a = ImportGoogle::valeursPkce();
        const auto b = ImportGoogle::valeursPkce();
        // The values are optional and checked before use. Base64 carries six bits per character,
        // so 32 bytes give 43 characters without padding (256 / 6, rounded up) and 16 bytes give
        // 22. The challenge is a SHA-256 digest of 32 bytes, hence the same length as the
        // verifier.
        QVERIFY(a && b);
        const QRegularExpression alphabet(QStringLiteral("^[A-Za-z0-9_-]+$"));
        for (const QString& valeur : {a->verificateur, a->defi, a->etat})
            QVERIFY2(alphabet.match(valeur).hasMatch(), qPrintable(valeur));
        QCOMPARE(a->verificateur.size(), 43);
        QCOMPARE(a->defi.size(), 43);
        QCOMPARE(a->etat.size(), 22);
        // The digest is taken over the verifier's characters as sent, not over the bytes they
        // encode; a server comparing the two would refuse the other reading.
        const QByteArray attendu = QCryptographicHash::hash(a->verificateur.toLatin1(), QCryptographicHash::Sha256)
                                       .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        QCOMPARE(a->defi.toLatin1(), attendu);
        QVERIFY(a->verificateur != b->verificateur && a->etat != b->etat);
        // RFC 7636, appendix B.
        QCOMPARE(ImportGoogle::base64URL(QCryptographicHash::hash("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk",
                                                                  QCryptographicHash::Sha256)),
                 QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    }

    // The nine items in order; "hl" follows the interface unless Google's page is asked in English.
    void adresseAutorisation_data() {
        QTest::addColumn<QString>("langue");
        QTest::addColumn<bool>("enAnglais");
        QTest::addColumn<QString>("hl");
        QTest::newRow("français") << "" << false << "fr";
        QTest::newRow("italien") << "it" << false << "it";
        QTest::newRow("allemand, page en anglais") << "de" << true << "en";
    }
    void adresseAutorisation() {
        QFETCH(QString, langue);
        QFETCH(bool, enAnglais);
        QFETCH(QString, hl);
        EnvironnementTest::stockerLangue(langue);
        Dossiers::reglages()->setValue(QStringLiteral("google.pageEnAnglais"), enAnglais);
        const QUrl adresse = ImportGoogle::adresseAutorisation(parametres(), "http://127.0.0.1:4242", "DEFI", "ETAT");
        QCOMPARE(adresse.path(), kCheminConsentement);
        // Lists are compared, so the order counts as well as the content. DEFI and ETAT must come
        // through untouched: the function places the values it is given and does not compute them.
        const QList<QPair<QString, QString>> attendus{{"client_id", "123-test.apps.googleusercontent.com"},
                                                      {"redirect_uri", "http://127.0.0.1:4242"},
                                                      {"response_type", "code"},
                                                      {"scope", "https://www.googleapis.com/auth/contacts.readonly"},
                                                      {"code_challenge", "DEFI"},
                                                      {"code_challenge_method", "S256"},
                                                      {"state", "ETAT"},
                                                      {"prompt", "select_account"},
                                                      {"hl", hl}};
        QCOMPARE(QUrlQuery(adresse).queryItems(QUrl::FullyDecoded), attendus);
        // The listener's page keeps the interface's language.
        const QByteArray page = ImportGoogle::reponseHttp("200 OK", "x");
        // The two languages are independent: with German and the English page, the address carries
        // hl=en while the listener's page says lang="de".
        QVERIFY(page.contains("<html lang=\"" + (langue.isEmpty() ? QByteArray("fr") : langue.toLatin1()) + "\">"));
    }

    // Sorted fields, names raw, letters of every script kept, everything else as %XX of UTF-8.
    void formulaire() {
        // The fields are given out of order and come back sorted. In the values a space becomes
        // %20, not a plus sign, while a real plus becomes %2B; the hyphen, dot, underscore and
        // tilde stay bare. The Arabic digit and the accented or Japanese letters are kept, and the
        // emoji, which is neither letter nor digit, becomes its four UTF-8 bytes.
        QCOMPARE(ImportGoogle::formulaire({{"redirect_uri", "http://127.0.0.1:5123"},
                                           {"code", "4/0Ab_x-y.z~"},
                                           {"a b", "é ü 東京 ٣"},
                                           {"t", "a+b&c=d%e😀"}}),
                 QByteArray("a b=é%20ü%20東京%20٣&code=4%2F0Ab_x-y.z~&redirect_uri=http%3A%2F%2F127.0.0.1%3A5123"
                            "&t=a%2Bb%26c%3Dd%25e%F0%9F%98%80"));
        // A value that is not valid Unicode is written empty.
        QCOMPARE(ImportGoogle::formulaire({{"x", QString(QChar(0xD800)) + "a"}, {"y", "b"}}), QByteArray("x=&y=b"));
    }

    void analyserRequete_data() {
        QTest::addColumn<QByteArray>("requete");
        QTest::addColumn<bool>("acceptee");
        QTest::addColumn<QString>("code");
        QTest::newRow("redirection") << QByteArray("GET /?state=e&code=4%2Fab HTTP/1.1\r\nHost: x\r\n\r\n") << true
                                     << "4/ab";
        QTest::newRow("chemin vide") << QByteArray("GET ?code=c HTTP/1.1\r\n") << true << "c";
        // The last value wins. importComplet() relies on the same rule through a whole import,
        // with a code sent twice.
        QTest::newRow("deux codes") << QByteArray("GET /?code=premier&code=second HTTP/1.1\r\n") << true << "second";
        QTest::newRow("plus gardé") << QByteArray("GET /?code=a+b HTTP/1.1\r\n") << true << "a+b";
        QTest::newRow("sans valeur") << QByteArray("GET /?code HTTP/1.1\r\n") << true << "";
        // The doubled space, the absence of a protocol version and the missing line end are all
        // accepted: the method and the target are enough.
        QTest::newRow("sans CRLF") << QByteArray("GET  /?code=c") << true << "c";
        QTest::newRow("icône") << QByteArray("GET /favicon.ico HTTP/1.1\r\n\r\n") << false << "";
        QTest::newRow("POST") << QByteArray("POST /?code=c HTTP/1.1\r\n\r\n") << false << "";
        QTest::newRow("get minuscule") << QByteArray("get /?code=c HTTP/1.1\r\n") << false << "";
        QTest::newRow("sans requête") << QByteArray("GET / HTTP/1.1\r\n") << false << "";
        // A question mark with nothing after it is refused, while a bare "code" is accepted with
        // an empty value and left to the flow to judge.
        QTest::newRow("requête vide") << QByteArray("GET /? HTTP/1.1\r\n") << false << "";
        QTest::newRow("une pièce") << QByteArray("GET\r\n") << false << "";
        QTest::newRow("rien") << QByteArray() << false << "";
        QTest::newRow("UTF-8 invalide") << QByteArray("GET /?code=\xff HTTP/1.1\r\n") << false << "";
        // The second line would be accepted by itself, so the refusal shows that the first line
        // alone is read.
        QTest::newRow("ligne suivante ignorée") << QByteArray("GET /x HTTP/1.1\r\nGET /?code=c\r\n") << false << "";
    }
    void analyserRequete() {
        QFETCH(QByteArray, requete);
        QFETCH(bool, acceptee);
        QFETCH(QString, code);
        const auto parametres = ImportGoogle::analyserRequete(requete);
        QCOMPARE(parametres.has_value(), acceptee);
        if (acceptee)
            QCOMPARE(parametres->value("code"), code);
    }

    // Content-Length counts bytes, and the page text is escaped.
    void pageDuNavigateur() {
        const QByteArray page = ImportGoogle::reponseHttp("200 OK", "Connexion réussie <b>&");
        const qsizetype finTete = page.indexOf("\r\n\r\n");
        const QByteArray corps = page.mid(finTete + 4);
        QVERIFY(page.startsWith("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"));
        QVERIFY(page.contains("\r\nContent-Length: " + QByteArray::number(corps.size()) + "\r\nConnection: close\r\n"));
        // Guards the check above. Accented letters take two bytes in UTF-8, so bytes and
        // characters differ in this page; with plain ASCII text a length counted in characters
        // would pass unnoticed.
        QVERIFY(corps.size() > QString::fromUtf8(corps).size());
        QVERIFY(corps.contains("<p>Connexion réussie &lt;b&gt;&amp;</p>"));
    }

    // 2 500 people in three pages, through a browser that first asks for the site's icon, posts,
    // keeps one connection silent, sends its redirect's request line in two pieces and repeats
    // "code": the token request carries the second code, the pages chain their tokens, the token
    // is revoked and the listener is gone at the end.
    void importComplet() {
        // Raw requests sent before the redirect. Each must get a 404 and leave the listener
        // waiting, or the import would end before the real return.
        m_navigateur->m_avant = {"GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
                                 "POST /?code=x&state=y HTTP/1.1\r\nContent-Length: 0\r\n\r\n"};
        m_navigateur->m_connexionMuette = true;
        m_navigateur->m_pauseMs = 300;
        // The state sits between the two codes to show that their order alone decides. The second
        // is 4%2Fsecond in the address, is decoded to 4/second by analyserRequete(), and is
        // encoded again as 4%2Fsecond by formulaire(), which the body check below expects.
        m_consentement = [](const QUrlQuery& q) {
            return "code=premier&state=" + q.queryItemValue("state", QUrl::FullyEncoded) + "&code=4%2Fsecond";
        };
        // The token found in the request selects the page: none gives 1000 people, p2 another
        // 1000, p3 the last 500. The third reply carries no further token, and this ends the loop.
        m_google->repondreAvec(kCheminContacts, [](const Requete& requete) {
            const QString jeton = QUrlQuery(QUrl::fromEncoded(requete.cible)).queryItemValue("pageToken");
            if (jeton.isEmpty())
                return json({{"connections", personnes(0, 1000)}, {"nextPageToken", "p2"}});
            if (jeton == "p2")
                return json({{"connections", personnes(1000, 1000)}, {"nextPageToken", "p3"}, {"totalPeople", 2500}});
            return json({{"connections", personnes(2000, 500)}});
        });
        quint16 port = 0;
        const IssueImportGoogle issue = importer(parametres(), &port);
        QVERIFY2(issue.reussie(), qPrintable(texteErreur(issue)));
        QCOMPARE(issue.contacts.size(), 2500);
        QCOMPARE(issue.contacts.first(), (Contact{"Nom0", "Ana", "06 12 34 56 78", "01 23 45 67 89", "n0@exemple.fr"}));
        QCOMPARE(issue.contacts.last().nom, QStringLiteral("Nom2499"));

        // The browser: 404 for the icon and the POST, the success page for the redirect.
        const QString redirection = QStringLiteral("http://127.0.0.1:%1").arg(port);
        QCOMPARE(m_navigateur->m_adresses.size(), 1);
        QCOMPARE(QUrlQuery(QUrl(m_navigateur->m_adresses.first())).queryItemValue("redirect_uri"), redirection);
        QCOMPARE(m_navigateur->m_pages.size(), 3);
        QVERIFY(m_navigateur->m_pages.at(0).startsWith("HTTP/1.1 404 Not Found\r\n"));
        QVERIFY(m_navigateur->m_pages.at(1).startsWith("HTTP/1.1 404 Not Found\r\n"));
        QVERIFY(m_navigateur->m_pages.at(2).startsWith("HTTP/1.1 200 OK\r\n"));
        QVERIFY(m_navigateur->m_pages.at(2).contains(
            "<p>Connexion réussie. corvelune importe vos contacts. Vous pouvez fermer cette page et revenir à "
            "corvelune.</p>"));

        // The token request: exactly the six sorted fields, the redirect encoded.
        const QList<Requete> jetons = requetes(kCheminJeton);
        QCOMPARE(jetons.size(), 1);
        QCOMPARE(jetons.first().methode, QByteArray("POST"));
        QCOMPARE(jetons.first().entetes.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
        // The verifier is drawn at random, so it is read back from the body and put into the
        // expected text. The rest of the body can then be compared byte for byte, which also
        // proves that there are no other fields.
        const QString verificateur =
            QUrlQuery(QString::fromUtf8(jetons.first().corps)).queryItemValue("code_verifier", QUrl::FullyDecoded);
        QCOMPARE(verificateur.size(), 43);
        QCOMPARE(jetons.first().corps,
                 ("client_id=123-test.apps.googleusercontent.com&client_secret=" + kSecret +
                  "&code=4%2Fsecond&code_verifier=" + verificateur +
                  "&grant_type=authorization_code&redirect_uri=http%3A%2F%2F127.0.0.1%3A" + QString::number(port))
                     .toUtf8());

        // Three pages, the token as third query item from the second on.
        const QList<Requete> pages = requetes(kCheminContacts);
        QCOMPARE(pages.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const auto elements = QUrlQuery(QUrl::fromEncoded(pages.at(i).cible)).queryItems();
            QCOMPARE(elements.value(0), (QPair<QString, QString>{"personFields", "names,phoneNumbers,emailAddresses,"
                                                                                 "organizations"}));
            QCOMPARE(elements.value(1), (QPair<QString, QString>{"pageSize", "1000"}));
            QCOMPARE(elements.size(), i == 0 ? 2 : 3);
            if (i > 0)
                QCOMPARE(elements.value(2), (QPair<QString, QString>{"pageToken", i == 1 ? "p2" : "p3"}));
            QCOMPARE(pages.at(i).entetes.value("authorization"), ("Bearer " + kJeton).toUtf8());
        }
        QTRY_COMPARE(requetes(kCheminRevocation).size(), 1);
        QCOMPARE(requetes(kCheminRevocation).first().corps, QByteArray("token=ya29.jeton-de-test"));
        QVERIFY(portFerme(port));
        QTRY_COMPARE(m_navigateur->m_fermeesSansReponse, 1); // the silent connection, dropped at the end
    }

    // What the browser comes back with decides the outcome; the listener closes every time.
    void retours_data() {
        QTest::addColumn<QString>("retour");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("page");
        const QByteArray refusee = "autorisé. Vous pouvez fermer cette page";
        const QByteArray reussie = "Connexion réussie.";
        // A refusal is recognised before the state is compared, so it gets its own text even with
        // a foreign state. The other rows show that the page depends on the presence of "error",
        // while the state and the code decide the outcome of the import.
        QTest::newRow("refus, quel que soit l’état") << "error=access_denied&state=autre"
                                                     << "L’accès à vos contacts n’a pas été autorisé dans la page de "
                                                        "Google."
                                                     << refusee;
        QTest::newRow("autre état") << "code=c&state=autre"
                                    << "La connexion à Google a été annulée." << reussie;
        QTest::newRow("sans état") << "code=c"
                                   << "La connexion à Google a été annulée." << reussie;
        QTest::newRow("code vide") << "code=&state=ETAT"
                                   << "La connexion à Google a été annulée." << reussie;
        QTest::newRow("sans code") << "state=ETAT"
                                   << "La connexion à Google a été annulée." << reussie;
    }
    void retours() {
        QFETCH(QString, retour);
        QFETCH(QString, message);
        QFETCH(QByteArray, page);
        // The marker ETAT is replaced by the real state, unknown until the request arrives; a row
        // without the marker keeps its wrong or absent state. `retour` is captured by value
        // because the function is stored in a member and outlives this test's locals.
        m_consentement = [retour](const QUrlQuery& q) {
            return QString(retour).replace("ETAT", q.queryItemValue("state", QUrl::FullyEncoded));
        };
        quint16 port = 0;
        const IssueImportGoogle issue = importer(parametres(), &port);
        QCOMPARE(texteErreur(issue), message);
        QTRY_VERIFY(m_navigateur->m_pages.value(0).contains(page));
        QVERIFY(requetes(kCheminJeton).isEmpty());
        QVERIFY(portFerme(port));
    }

    // Nobody comes back: the wait ends with its own text and the listener closes.
    void delaiDepasse() {
        m_navigateur->m_absent = true;
        ParametresGoogle p = parametres();
        // Shortens the wait to 200 ms for the test. The sentence expected below still speaks of
        // five minutes, because its text is fixed and not computed from this value.
        p.attenteRetourMs = 200;
        quint16 port = 0;
        const IssueImportGoogle issue = importer(p, &port);
        QCOMPARE(texteErreur(issue),
                 QStringLiteral("Google n’a pas répondu dans les 5 minutes. Recommencez l’import."));
        QVERIFY(portFerme(port));
    }

    // Eight connections at most are read at a time: a ninth is closed at once, unanswered; a
    // connection that stays silent is answered 404 after five seconds and the wait goes on.
    void connexionsBornees() {
        m_navigateur->m_absent = true;
        ImportGoogle import(parametres(), m_reseau);
        QSignalSpy fins(&import, &ImportGoogle::termine);
        import.importer();
        std::vector<std::unique_ptr<QTcpSocket>> clients;
        // The bound is inclusive, so one client more than the limit connects. The pause after each
        // lets the event loop accept them in turn; otherwise several could be waiting together,
        // and the one turned away would not surely be the last.
        for (int i = 0; i <= ImportGoogle::kConnexionsMax; ++i) {
            clients.push_back(std::make_unique<QTcpSocket>());
            clients.back()->connectToHost(QHostAddress::LocalHost, import.port());
            QVERIFY(clients.back()->waitForConnected(2000));
            QTest::qWait(20); // accepted one by one, in order
        }
        QTRY_COMPARE_WITH_TIMEOUT(clients.back()->state(), QAbstractSocket::UnconnectedState, 2000);
        QVERIFY(clients.back()->readAll().isEmpty());
        for (int i = 0; i < ImportGoogle::kConnexionsMax; ++i)
            QCOMPARE(clients.at(size_t(i))->state(), QAbstractSocket::ConnectedState);
        // The wait is the listener's own limit plus two seconds of margin. Either bytes or a
        // disconnection ends it, and the check that follows then requires the 404 page.
        QTRY_VERIFY_WITH_TIMEOUT(clients.front()->bytesAvailable() > 0 ||
                                     clients.front()->state() == QAbstractSocket::UnconnectedState,
                                 ImportGoogle::kDelaiRequeteMs + 2000);
        QVERIFY(clients.front()->readAll().startsWith("HTTP/1.1 404 Not Found\r\n"));
        QCOMPARE(fins.size(), 0);
        QVERIFY(import.port() != 0);
    }

    // Addresses this program may not call (plain http elsewhere than here) prepare nothing.
    void serveurLocal() {
        ParametresGoogle p = parametres();
        p.adresseJeton = QUrl("http://exemple.fr/token");
        const IssueImportGoogle issue = importer(p);
        QCOMPARE(texteErreur(issue),
                 QStringLiteral("corvelune n’a pas pu préparer la connexion à Google. Recommencez l’import."));
        QVERIFY(m_navigateur->m_adresses.isEmpty());
    }

    // The token reply's status is not looked at; its body decides, strictly.
    void jeton_data() {
        QTest::addColumn<Reponse>("reponse");
        QTest::addColumn<QString>("texte");
        QTest::newRow("400 avec error") << json({{"error", "invalid_grant"}}, 400) << "invalid_grant";
        QTest::newRow("description d’abord")
            << json({{"error", "invalid_client"}, {"error_description", "Unauthorized"}}, 401) << "Unauthorized";
        QTest::newRow("HTML") << Reponse{200, {{"Content-Type", "text/html"}}, "<html>Oups</html>"}
                              << "connexion refusée";
        QTest::newRow("jeton vide") << json({{"access_token", ""}}) << "connexion refusée";
        QTest::newRow("jeton d’un autre type") << json({{"access_token", 42}}) << "connexion refusée";
        // The target is set up below with a usable token, so that a followed redirect would be
        // noticed by the request it leaves there as well as by the outcome.
        QTest::newRow("redirection non suivie")
            << Reponse{302, {{"Location", "/ailleurs"}}, "Moved"} << "connexion refusée";
        // The body is valid JSON and does hold a token, so its length is the one thing that can
        // have it refused: 70 KB is past what the import accepts for this reply.
        QTest::newRow("trop long") << Reponse{200,
                                              {},
                                              "{\"access_token\":\"x\",\"p\":\"" + QByteArray(70 * 1024, 'a') + "\"}"}
                                   << "connexion refusée";
    }
    void jeton() {
        QFETCH(Reponse, reponse);
        QFETCH(QString, texte);
        m_google->repondre(kCheminJeton, reponse);
        m_google->repondre("/ailleurs", json({{"access_token", "volé"}}));
        const IssueImportGoogle issue = importer(parametres());
        QVERIFY(requetes("/ailleurs").isEmpty());
        QCOMPARE(texteErreur(issue), QStringLiteral("Google a renvoyé une erreur : %1. Vérifiez votre connexion "
                                                    "Internet, puis recommencez.")
                                         .arg(texte));
        QVERIFY(requetes(kCheminContacts).isEmpty());
        QTest::qWait(100);
        QVERIFY(requetes(kCheminRevocation).isEmpty()); // no token, nothing to revoke
    }

    // A failed listing drops what came before, and the token is still revoked, even when the
    // import object is destroyed as soon as it ends.
    void lectureImpossible_data() {
        QTest::addColumn<int>("cas");
        QTest::addColumn<int>("pagesDemandees");
        QTest::newRow("401") << 0 << 1;
        // The first request carries no token and gets 1, the second sends 1 and gets 2, the third
        // sends 2 and gets 2 again. A token equal to the one just used would loop for ever, so
        // reading stops there, after three requests.
        QTest::newRow("jeton répété") << 1 << 3;
        // Here the token is new at each page, so the comparison of case 1 cannot stop the reading;
        // the limit on the number of pages does.
        QTest::newRow("pages sans fin") << 2 << ImportGoogle::kPagesMax;
        // The first page is good and brings two people, the second has text where a list belongs.
        // The empty list checked afterwards shows that the two are not handed over as a partial
        // import.
        QTest::newRow("type inattendu") << 3 << 2;
        QTest::newRow("JSON cassé") << 4 << 1;
    }
    void lectureImpossible() {
        QFETCH(int, cas);
        QFETCH(int, pagesDemandees);
        m_google->repondreAvec(kCheminContacts, [cas](const Requete& requete) {
            const QString jeton = QUrlQuery(QUrl::fromEncoded(requete.cible)).queryItemValue("pageToken");
            const int rang = jeton.isEmpty() ? 0 : jeton.toInt();
            switch (cas) {
            case 0:
                return json({{"error", QJsonObject{{"code", 401}}}}, 401);
            case 1:
                return json({{"connections", personnes(0, 3)}, {"nextPageToken", rang == 0 ? "1" : "2"}});
            case 2:
                return json({{"connections", personnes(0, 1)}, {"nextPageToken", QString::number(rang + 1)}});
            case 3:
                if (rang == 0)
                    return json({{"connections", personnes(0, 2)}, {"nextPageToken", "1"}});
                return json({{"connections", QJsonArray{QJsonObject{{"names", "pas une liste"}}}}});
            default:
                return Reponse{200, {}, "{\"connections\": ["};
            }
        });
        // The last argument deletes the import inside its own end signal, so the revocation
        // awaited below has to survive the object that asked for it.
        const IssueImportGoogle issue = importer(parametres(), nullptr, true);
        QCOMPARE(texteErreur(issue), QStringLiteral("Google a renvoyé une erreur : lecture des contacts impossible. "
                                                    "Vérifiez votre connexion Internet, puis recommencez."));
        QVERIFY(issue.contacts.isEmpty());
        QCOMPARE(requetes(kCheminContacts).size(), pagesDemandees);
        QTRY_COMPARE(requetes(kCheminRevocation).size(), 1);
        QCOMPARE(requetes(kCheminRevocation).first().corps, QByteArray("token=ya29.jeton-de-test"));
    }

    // A network that fails is passed on as it is, not as Google's answer.
    void erreurTransport() {
        ParametresGoogle p = parametres();
        quint16 libre = 0;
        {
            // Takes a port from the system and frees it at the end of the block, so the address
            // made from it is well formed but has nobody behind it.
            ServeurHttpTest passager;
            libre = passager.port();
        }
        p.adresseJeton = QUrl(QStringLiteral("http://127.0.0.1:%1/token").arg(libre));
        const IssueImportGoogle issue = importer(p);
        QVERIFY(!issue.erreur);
        QCOMPARE(issue.transport, std::optional(QNetworkReply::ConnectionRefusedError));

        // A page cut short is a transport error too, and the token goes back.
        m_google->repondre(kCheminContacts, Reponse{200, {}, QByteArray(4000, ' '), false, 7, false, 0, 100});
        const IssueImportGoogle coupee = importer(parametres());
        QVERIFY(coupee.transport.has_value());
        // The first import failed before it had a token, so the single revocation belongs to the
        // second, which had one when its page was cut.
        QTRY_COMPARE(requetes(kCheminRevocation).size(), 1);
    }

    // The import object destroyed while a page is on its way (the contacts tool was reset):
    // nothing is reported, the token is revoked and the listener is gone.
    void destructionEnCours() {
        Reponse lente = json({{"connections", personnes(0, 2)}});
        // Two seconds hold the reply back while the test acts. Waiting for the request to be
        // recorded ensures that the token has been obtained, so there is something to revoke when
        // the object is deleted.
        lente.delaiMs = 2000;
        m_google->repondre(kCheminContacts, lente);
        auto* import = new ImportGoogle(parametres(), m_reseau);
        QSignalSpy fins(import, &ImportGoogle::termine);
        import->importer();
        const quint16 port = import->port();
        QTRY_COMPARE(requetes(kCheminContacts).size(), 1);
        delete import;
        QTRY_COMPARE(requetes(kCheminRevocation).size(), 1);
        QVERIFY(portFerme(port));
    }

    // The page is read as a JSON document would be (the JSON syntax itself is the text reader's own
    // test): absent or null members, other types, repeated members.
    void decodage_data() {
        QTest::addColumn<QByteArray>("corps");
        QTest::addColumn<int>("personnes"); // -1: the whole page fails
        QTest::addColumn<QString>("nom");   // the first person's first family name, when there is one
        QTest::newRow("vide") << QByteArray("{}") << 0 << QString();
        QTest::newRow("nuls") << QByteArray(R"({"connections":null,"nextPageToken":null})") << 0 << QString();
        QTest::newRow("inconnus ignorés")
            << QByteArray(R"({"connections":[{"x":1,"names":[{"y":[]}]}],"z":2})") << 1 << QString();
        QTest::newRow("jeton numérique") << QByteArray(R"({"nextPageToken":3})") << -1 << QString();
        QTest::newRow("élément nul") << QByteArray(R"({"connections":[null]})") << -1 << QString();
        QTest::newRow("valeur numérique")
            << QByteArray(R"({"connections":[{"phoneNumbers":[{"value":6}]}]})") << -1 << QString();
        QTest::newRow("tableau") << QByteArray("[]") << -1 << QString();
        // The type is judged on the value that counts. The numeric token, the numeric family name
        // and the whole first list are replaced by later ones, so the page is good: 2 people, the
        // second without a name, the first named A. The next row is the reverse, a good list
        // replaced by a number, and it fails.
        QTest::newRow("clé répétée : la dernière compte")
            << QByteArray(R"({"nextPageToken":3,"connections":[{"names":[{"familyName":1,"familyName":"B"}]}],
                              "connections":[{"names":[{"familyName":"A"}]},{}],"nextPageToken":"p"})")
            << 2 << QStringLiteral("A");
        QTest::newRow("clé répétée : la dernière est fausse")
            << QByteArray(R"({"connections":[{}],"connections":7})") << -1 << QString();
    }
    void decodage() {
        QFETCH(QByteArray, corps);
        QFETCH(int, personnes);
        QFETCH(QString, nom);
        const auto page = decoderPageGoogle(corps);
        QCOMPARE(page ? int(page->connections.size()) : -1, personnes);
        if (!nom.isEmpty())
            QCOMPARE(page->connections.first().names.first().familyName, nom);
    }

    // One person as the address book gets it.
    void versContact_data() {
        QTest::addColumn<QByteArray>("personne");
        QTest::addColumn<QStringList>("attendu"); // nom, prénom, portable, fixe, e-mail; empty: none
        QTest::newRow("nom rogné") << QByteArray(R"({"names":[{"familyName":" \u00a0Durand\t "}]})")
                                   << QStringList{"Durand", "", "", "", ""};
        // The second entry is not used to complete the first: the family name stays empty although
        // B is available.
        QTest::newRow("seul le premier nom")
            << QByteArray(R"({"names":[{"givenName":"A"},{"familyName":"B"}]})") << QStringList{"", "A", "", "", ""};
        // The displayed name is the first fallback, before the organisation, and it goes whole
        // into the family name, without being split. The row after this one shows the organisation
        // used when the name is blank.
        QTest::newRow("nom affiché") << QByteArray(R"({"names":[{"displayName":" Dr Who "}],
                                                        "organizations":[{"name":"Tardis"}]})")
                                     << QStringList{"Dr Who", "", "", "", ""};
        QTest::newRow("organisation") << QByteArray(R"({"names":[{"familyName":" "}],
                                                         "organizations":[{"name":"Mairie"},{"name":"X"}]})")
                                      << QStringList{"Mairie", "", "", "", ""};
        // With neither name nor organisation, the number itself becomes the name, so that the
        // contact can be found in the list. Without a type it is filed as a mobile; the next row
        // files the same number as a landline because its type is home.
        QTest::newRow("portable sans genre") << QByteArray(R"({"phoneNumbers":[{"value":"+33 6 12 34 56 78"}]})")
                                             << QStringList{"+33 6 12 34 56 78", "", "+33 6 12 34 56 78", "", ""};
        QTest::newRow("domicile") << QByteArray(R"({"phoneNumbers":[{"value":"+33 6 12 34 56 78","type":"home"}]})")
                                  << QStringList{"+33 6 12 34 56 78", "", "", "+33 6 12 34 56 78", ""};
        // The two faxes, the pager and the number of two digits are passed over, although they
        // come first. Then the first of each kind wins: 0601 over 0602 for the mobile, 0143 over
        // 0144 for the landline. The last entry has a type but no value and must not disturb the
        // result.
        QTest::newRow("fax, bip, deux chiffres")
            << QByteArray(R"({"names":[{"givenName":"Z"}],"phoneNumbers":[{"value":"0140","type":"homeFax"},
                 {"value":"0141","type":"workFax"},{"value":"0142","type":"pager"},{"value":"12","type":"work"},
                 {"value":"0601","type":"workMobile"},{"value":"0143","type":"work"},{"value":"0602","type":"mobile"},
                 {"value":"0144","type":"main"},{"type":"home"}]})")
            << QStringList{"", "Z", "0601", "0143", ""};
        // The empty and the absent value are skipped. The address serves as the name as well, for
        // want of anything better, and its leading space is kept in both places, unlike the spaces
        // around a name.
        QTest::newRow("premier e-mail non vide")
            << QByteArray(R"({"emailAddresses":[{"value":""},{},{"value":" a@b.fr"},{"value":"c@d.fr"}]})")
            << QStringList{" a@b.fr", "", "", "", " a@b.fr"};
        QTest::newRow("rien d’utile") << QByteArray(R"({"emailAddresses":[{"value":""}]})") << QStringList{};
    }
    void versContact() {
        QFETCH(QByteArray, personne);
        QFETCH(QStringList, attendu);
        const auto page = decoderPageGoogle("{\"connections\":[" + personne + "]}");
        QVERIFY(page && page->connections.size() == 1);
        const auto contact = page->connections.first().versContact();
        QCOMPARE(contact.has_value(), !attendu.isEmpty());
        if (contact)
            QCOMPARE((QStringList{contact->nom, contact->prenom, contact->portable, contact->fixe, contact->email}),
                     attendu);
    }
};

// Nothing here opens a window. The flow needs an event loop for its sockets and timers, and the
// interface of the import is tested through the address book window.
CORVELUNE_TEST_GUILESS_MAIN(TestImportGoogle)
#include "tst_importGoogle.moc"
