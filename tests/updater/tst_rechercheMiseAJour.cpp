// The update check against a local server: silent unless a newer version is offered, every
// failure of the manual check ends in "Recherche impossible", a busy updater says so, an
// unconfigured build sends nothing, and an older notice played back is no notice.
#include "OutilsMiseAJour.h"
#include "app/widgets/DialoguesFenetres.h"
#include "platform/Dossiers.h"
#include "platform/Horloge.h"
#include "support/AuditAccessibilite.h"
#include "support/EnvironnementTest.h"
#include "support/PiloteDialogues.h"
#include "support/ServeurHttpTest.h"
#include "updater/ui/MiseAJour.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QUrlQuery>

namespace {
// Signed notices are served from a local HTTP server to the updater, and what the user would get
// back is checked: questions asked, spoken announcements, stored settings and requests sent. A
// typical test scripts the answer with servir(), builds a MiseAJour from parametres(), runs it to
// its end with verifier() and compares the recorded questions. The server and the key outlive a
// test, while init() resets the recorded questions, two settings and the clock. Within a test, the
// served notice and the scripted reply must be in place before the check starts, and
// reinitialiser() must separate checks whose questions are read apart.
const QString kChemin = QStringLiteral("/api/mise-a-jour-2");
// The notice needs a digest of the right shape, but no test here accepts an offer, so no archive
// is compared with it.
const QString kEmpreinte = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
const QString kImpossible = QStringLiteral("Recherche impossible");
} // namespace

class TestRechercheMiseAJour : public QObject {
    Q_OBJECT

    CleTest m_cle;
    std::unique_ptr<ServeurHttpTest> m_serveur; // one for the program: rows are built before init()
    // Length of the server's request list when init() last ran. The server is shared by the whole
    // run, so requetes() counts from this mark instead of from zero.
    qsizetype m_requetesAvant = 0;

    // The requests received by the server since this test (row) began.
    qsizetype requetes() const { return m_serveur->requetes().size() - m_requetesAvant; }

    // Settings that make the updater accept this server: its address, the public half of the key
    // that annonce() signs with, and a test identifier. Tests change their own copy to set limits
    // or remove a value.
    ParametresMiseAJour parametres() const {
        ParametresMiseAJour p = ParametresMiseAJour::pourServeur(m_serveur->adresse(QString()).toString());
        p.cleAnnonce = m_cle.publiqueBase64();
        p.identifiant = QStringLiteral("corvelune.test");
        return p;
    }

    // Builds a notice whose signature matches parametres(). The download address starts with the
    // prefix taken from those same settings, and each note adds a "nouveaute" line. The signature
    // covers the fields as given here, so a test that wants a badly signed notice edits the
    // returned text afterwards.
    QString annonce(const QString& version, const QStringList& notes = {}) const {
        QStringList champs{QStringLiteral("version ") + version,
                           QStringLiteral("adresse ") + parametres().prefixeTelechargement + QStringLiteral("c.zip"),
                           QStringLiteral("sha256 ") + kEmpreinte, QStringLiteral("taille 52428800")};
        for (const QString& note : notes)
            champs << QStringLiteral("nouveaute ") + note;
        return annonceSignee(m_cle, champs);
    }

    // Sets the answer of the notice address. A second call replaces the first, which lets one test
    // serve 1.2 and then 1.3. A delay in milliseconds holds the answer back, to reach a time limit
    // or keep a check running.
    void servir(const QByteArray& corps, int statut = 200, int delaiMs = 0) {
        ServeurHttpTest::Reponse reponse{statut, {{"Content-Type", "text/plain; charset=utf-8"}}, corps};
        reponse.delaiMs = delaiMs;
        m_serveur->repondre(kChemin, reponse);
    }

    // Runs one check to its end; the questions asked, as "genre:titre".
    static QStringList verifier(MiseAJour& maj, bool silencieux) {
        // The check goes on after this call returns, hence the wait on enCours() below. After 20
        // seconds the helper returns a text that no test expects, so a stuck check shows up in the
        // failed comparison.
        maj.rechercher(silencieux);
        if (!QTest::qWaitFor([&] { return !maj.enCours(); }, 20000))
            return {QStringLiteral("still running")};
        // This is the list recorded since the last reinitialiser(), not just the questions of this
        // call.
        return EnvironnementTest::questionsPosees();
    }

    // A missing key gives an invalid QVariant, which manuelleImpossible() uses to tell that
    // nothing was written.
    static QVariant reglage(const QString& cle) { return Dossiers::reglages()->value(cle); }

private slots:
    // The _data functions call annonce(), which reads the server's address, so the server must
    // exist before the first row is built.
    void initTestCase() { m_serveur = std::make_unique<ServeurHttpTest>(); }

    void init() {
        EnvironnementTest::courant().reinitialiser();
        m_requetesAvant = m_serveur->requetes().size();
        auto reglages = Dossiers::reglages();
        // reinitialiser() keeps these two settings, as rejeu() relies on, so they are removed by
        // hand. Otherwise the 1.3 announced at the end of offre() would turn the 1.2 served by
        // offreAuClavier() into an older notice, and no alert would open.
        reglages->remove(QStringLiteral("maj.derniereVerification"));
        reglages->remove(QStringLiteral("maj.versionAnnoncee"));
        // With the clock held at 9:30 UTC, the time sent in the request and the stored time of the
        // last check can be compared exactly.
        Horloge::installer(std::make_unique<HorlogeManuelle>(QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC)));
    }

    // The launch check stays silent unless a newer version exists.
    void silencieuse_data() {
        QTest::addColumn<QByteArray>("corps");
        QTest::addColumn<int>("statut");
        QTest::newRow("même version") << annonce(QStringLiteral("1.0.0")).toUtf8() << 200;
        QTest::newRow("version plus ancienne") << annonce(QStringLiteral("0.9.9")).toUtf8() << 200;
        // The body offers a newer version and is properly signed, so the silence of this row can
        // come only from the status 500.
        QTest::newRow("erreur serveur") << annonce(QStringLiteral("2.0")).toUtf8() << 500;
        QByteArray mauvaise = annonce(QStringLiteral("2.0")).toUtf8();
        // Edited after signing: the notice still reads as a newer version, but its signature no
        // longer matches its text.
        mauvaise.replace("version 2.0", "version 3.0");
        QTest::newRow("mal signée") << mauvaise << 200;
    }
    void silencieuse() {
        QFETCH(QByteArray, corps);
        QFETCH(int, statut);
        servir(corps, statut);
        MiseAJour maj(parametres());
        QCOMPARE(verifier(maj, true), QStringList());
        // One request proves that the check really ran; without this, a check that never started
        // would also pass as silent.
        QCOMPARE(requetes(), 1);
        QVERIFY(EnvironnementTest::courant().annonces().annonces().isEmpty());
    }

    // The request: the endpoint with the time in seconds as its only query.
    void requete() {
        servir(annonce(QStringLiteral("1.0.0")).toUtf8());
        MiseAJour maj(parametres());
        verifier(maj, true);
        QCOMPARE(requetes(), 1);
        const auto& requete = m_serveur->requetes().last();
        QCOMPARE(requete.chemin, kChemin);
        const QUrlQuery requeteUrl(QUrl::fromEncoded(requete.cible));
        // The whole list is compared, so an extra parameter fails the test as surely as a wrong
        // time.
        QCOMPARE(requeteUrl.queryItems(),
                 (QList<QPair<QString, QString>>{
                     {"t", QString::number(QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC).toSecsSinceEpoch())}}));
    }

    void manuelleAJour() {
        servir(annonce(QStringLiteral("1.0.0")).toUtf8());
        MiseAJour maj(parametres());
        QCOMPARE(verifier(maj, false), QStringList{"informer:corvelune est à jour"});
        QCOMPARE(Dialogues::courant().questions().first().texte,
                 QStringLiteral("Vous avez la dernière version : 1.0.0."));
        // Only the manual check speaks when it starts; silencieuse() expects this list to be
        // empty.
        QCOMPARE(EnvironnementTest::courant().annonces().annonces(), QStringList{"Recherche des mises à jour."});
        QCOMPARE(reglage(QStringLiteral("maj.derniereVerification")).toDateTime(),
                 QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC));
    }

    void manuelleImpossible_data() {
        QTest::addColumn<QByteArray>("corps");
        QTest::addColumn<int>("statut");
        QTest::addColumn<int>("delaiMs");
        // A valid offer of a newer version, so the rows that reuse it unchanged fail because of
        // the status or the delay alone. The accented note serves the encoding and signature rows.
        const QByteArray bonne = annonce(QStringLiteral("2.0"), {QStringLiteral("Café")}).toUtf8();
        QTest::newRow("304") << bonne << 304 << 0;
        QTest::newRow("500") << bonne << 500 << 0;
        QTest::newRow("corps vide") << QByteArray() << 200 << 0;
        // In Latin-1 the "é" is a single byte that is not valid UTF-8, although the server
        // declares the body as UTF-8.
        QTest::newRow("latin-1") << annonce(QStringLiteral("2.0"), {QStringLiteral("Café")}).toLatin1() << 200 << 0;
        // The padding alone is exactly 1 MiB, so the notice in front of it takes the body past
        // that size.
        QTest::newRow("plus d'un Mio") << bonne + QByteArray(1024 * 1024, '\n') << 200 << 0;
        QTest::newRow("réponse trop lente") << bonne << 200 << 3000;
        QByteArray mauvaise = bonne;
        mauvaise.replace("Café", "Cafe");
        QTest::newRow("mal signée") << mauvaise << 200 << 0;
    }
    void manuelleImpossible() {
        QFETCH(QByteArray, corps);
        QFETCH(int, statut);
        QFETCH(int, delaiMs);
        servir(corps, statut, delaiMs);
        ParametresMiseAJour p = parametres();
        // Short enough for the row delayed by 3000 ms to time out quickly; the other rows are
        // answered without delay.
        p.delaiTransfertMs = 300;
        MiseAJour maj(p);
        QCOMPARE(verifier(maj, false), QStringList{"informer:" + kImpossible});
        QCOMPARE(Dialogues::courant().questions().first().texte,
                 QStringLiteral("Les mises à jour n’ont pas pu être vérifiées. Vérifiez votre connexion à Internet, "
                                "puis réessayez."));
        // init() removed the key, so an invalid value means that a failed check does not count as
        // a check made.
        QVERIFY(!reglage(QStringLiteral("maj.derniereVerification")).isValid());
    }

    // A server that keeps the request open is given up at the overall limit, whatever the
    // transfer time-out.
    void limiteGlobale() {
        servir(annonce(QStringLiteral("2.0")).toUtf8(), 200, 5000);
        ParametresMiseAJour p = parametres();
        // Set far above the server's 5 seconds, so that the overall limit of 300 ms is the one
        // that ends the check.
        p.delaiTransfertMs = 60000;
        p.delaiMaxMs = 300;
        MiseAJour maj(p);
        QElapsedTimer chrono;
        chrono.start();
        QCOMPARE(verifier(maj, false), QStringList{"informer:" + kImpossible});
        // The bound lies between the 300 ms limit and the 5000 ms answer: ending below it shows
        // that the check did not wait for the server.
        QVERIFY2(chrono.elapsed() < 3000, qPrintable(QString::number(chrono.elapsed())));
    }

    // Redirects stay on the rule: to this machine in tests, never down to plain http elsewhere.
    void redirections() {
        servir(annonce(QStringLiteral("1.0.0")).toUtf8());
        m_serveur->repondre(QStringLiteral("/ailleurs"),
                            {302, {{"Location", "http://10.255.255.1/api/mise-a-jour-2"}}, QByteArray()});
        m_serveur->repondre(QStringLiteral("/ici"),
                            {302, {{"Location", m_serveur->adresse(kChemin).toEncoded()}}, QByteArray()});
        // The title tells whether the redirect was followed: "/ici" leads to the notice of 1.0.0
        // and so to "à jour", while the refused "/ailleurs" ends as a failed check.
        for (const auto& [chemin, titre] :
             QList<QPair<QString, QString>>{{"/ici", "corvelune est à jour"}, {"/ailleurs", kImpossible}}) {
            EnvironnementTest::courant().reinitialiser();
            ParametresMiseAJour p = parametres();
            p.adresseAnnonce = m_serveur->adresse(chemin).toString();
            MiseAJour maj(p);
            QCOMPARE(verifier(maj, false), QStringList{"informer:" + titre});
        }
    }

    // The offer names the version, the running one, the notes and the size; "Plus tard" ends it.
    void offre() {
        servir(
            annonce(QStringLiteral("1.2"), {QStringLiteral("Radio plus rapide"), QStringLiteral("Un oubli")}).toUtf8());
        MiseAJour maj(parametres());
        // Replies are indexes into the question's choices, so 1 is "Plus tard". It must be queued
        // before the check that opens the alert.
        Dialogues::courant().repondre({1});
        QCOMPARE(verifier(maj, true), QStringList{"alerte:corvelune 1.2 est disponible"});
        const Dialogues::Question question = Dialogues::courant().questions().first();
        // The size is shown in decimal units: 52428800 bytes divided by 1000000 gives 52,4 Mo.
        QCOMPARE(question.texte,
                 QStringLiteral("Vous avez la version 1.0.0.\n\nNouveautés :\n• Radio plus rapide\n• Un "
                                "oubli\n\nTaille du téléchargement : 52,4 Mo.\nLa mise à jour ne touche "
                                "ni à vos réglages ni à vos sites."));
        QCOMPARE(question.choix, (QStringList{"Installer", "Plus tard"}));
        QVERIFY(!maj.enCours());
        QCOMPARE(requetes(), 1); // "Plus tard" downloads nothing

        EnvironnementTest::courant().reinitialiser();
        // The version has to rise here: 1.2 was announced above and init() does not run again
        // within a test, so a lower one would count as an older notice. Without notes, the
        // "Nouveautés" block disappears from the text.
        servir(annonce(QStringLiteral("1.3")).toUtf8());
        Dialogues::courant().repondre({1});
        verifier(maj, false);
        QCOMPARE(Dialogues::courant().questions().first().texte,
                 QStringLiteral("Vous avez la version 1.0.0.\n\nTaille du téléchargement : 52,4 Mo.\nLa mise à jour ne "
                                "touche ni à vos réglages ni à vos sites."));
    }

    // The real alert, driven by keys: the audit passes and Escape is "Plus tard".
    void offreAuClavier() {
        Dialogues::installer(std::make_unique<DialoguesFenetres>());
        servir(annonce(QStringLiteral("1.2")).toUtf8());
        MiseAJour maj(parametres());
        PiloteDialogues pilote;
        QStringList problemes;
        // The steps are registered before the check starts, because verifier() returns only once
        // the alert has been answered.
        pilote.apres([&](QWidget* d) {
            problemes << AuditAccessibilite::auditer(d, PiloteDialogues::focus(d));
            QCOMPARE(AuditAccessibilite::nomAccessible(PiloteDialogues::focus(d)), QStringLiteral("Installer"));
            PiloteDialogues::jouer(d, "Esc");
        });
        verifier(maj, true);
        QTRY_VERIFY(pilote.termine());
        VERIFIER_PILOTE(pilote);
        QVERIFY2(problemes.isEmpty(), qPrintable(problemes.join('\n')));
        QCOMPARE(requetes(), 1);
        // Puts the recording dialogues back, since the tests that follow read their questions from
        // them.
        Dialogues::installer(std::make_unique<Dialogues>());
    }

    // A manual check while the launch check runs is refused in an alert and sends nothing.
    void occupe() {
        servir(annonce(QStringLiteral("1.0.0")).toUtf8(), 200, 300);
        MiseAJour maj(parametres());
        // Called directly because verifier() would wait for the end. The 300 ms delay keeps this
        // check running while the two calls below arrive.
        maj.rechercher(true);
        QVERIFY(maj.enCours());
        maj.rechercher(false);
        maj.rechercher(true);
        // A single entry for two refused calls: the manual one gets the alert, the silent one asks
        // nothing.
        QCOMPARE(EnvironnementTest::questionsPosees(), QStringList{"informer:Mise à jour en cours"});
        QCOMPARE(Dialogues::courant().questions().first().texte,
                 QStringLiteral("Une recherche ou un téléchargement est déjà en cours."));
        QTRY_VERIFY(!maj.enCours());
        QCOMPARE(requetes(), 1);
        QCOMPARE(EnvironnementTest::questionsPosees(), QStringList{"informer:Mise à jour en cours"});
    }

    // Without a server address or a key nothing is sent; the manual check says why.
    void nonConfigure() {
        // A newer version is on offer, so a request sent by mistake would also show as an alert.
        servir(annonce(QStringLiteral("2.0")).toUtf8());
        ParametresMiseAJour sansServeur = ParametresMiseAJour::pourServeur(QString());
        sansServeur.cleAnnonce = m_cle.publiqueBase64();
        ParametresMiseAJour sansCle = parametres();
        sansCle.cleAnnonce.clear();
        // Plain http to another host gives an empty address, the same state as no server at all,
        // although the local test server is accepted over http.
        QVERIFY(ParametresMiseAJour::pourServeur(QStringLiteral("http://exemple.fr")).adresseAnnonce.isEmpty());
        for (const ParametresMiseAJour& p : {sansServeur, sansCle}) {
            EnvironnementTest::courant().reinitialiser();
            MiseAJour maj(p);
            QCOMPARE(verifier(maj, true), QStringList());
            QCOMPARE(verifier(maj, false), QStringList{"informer:" + kImpossible});
            QCOMPARE(Dialogues::courant().questions().first().texte,
                     QStringLiteral("Les mises à jour ne sont pas configurées dans cette version de corvelune."));
        }
        // Leaves a stray request time to reach the server before the count is read.
        QTest::qWait(50);
        QCOMPARE(requetes(), 0);
    }

    // Once a version was announced, a genuine notice of an older one offers nothing, and the
    // manual check says so without blaming the connection; the launch check stays silent.
    void rejeu() {
        MiseAJour maj(parametres());
        servir(annonce(QStringLiteral("1.3")).toUtf8());
        Dialogues::courant().repondre({1});
        QCOMPARE(verifier(maj, false), QStringList{"alerte:corvelune 1.3 est disponible"});
        // The version is stored as soon as it is offered, even though the answer was "Plus tard".
        QCOMPARE(reglage(QStringLiteral("maj.versionAnnoncee")).toString(), QStringLiteral("1.3"));

        // One hour later, a check that wrote its time would store 10:30. The 9:30 still found
        // after the loop shows that older notices leave that setting alone.
        static_cast<HorlogeManuelle&>(Horloge::courante()).avancer(3600);
        // 1.2 is newer than the running 1.0.0 but below the announced 1.3, so it is not offered.
        // 1.0.0 equals the running version, yet the reply is not "à jour", because 1.3 is known to
        // exist.
        for (const QString& ancienne : {QStringLiteral("1.2"), QStringLiteral("1.0.0")}) {
            EnvironnementTest::courant().reinitialiser();
            servir(annonce(ancienne).toUtf8());
            QCOMPARE(verifier(maj, false), QStringList{"informer:Pas de nouvelle version"});
            QCOMPARE(
                Dialogues::courant().questions().first().texte,
                QStringLiteral("Aucune nouvelle version n’est proposée pour le moment. Vous avez la version 1.0.0."));
            EnvironnementTest::courant().reinitialiser();
            QCOMPARE(verifier(maj, true), QStringList());
        }
        QCOMPARE(reglage(QStringLiteral("maj.versionAnnoncee")).toString(), QStringLiteral("1.3"));
        QCOMPARE(reglage(QStringLiteral("maj.derniereVerification")).toDateTime(),
                 QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC));

        EnvironnementTest::courant().reinitialiser();
        // A notice equal to the announced version is still offered, so a user who chose "Plus
        // tard" is asked again. This check counts, and its time of 10:30 is stored.
        servir(annonce(QStringLiteral("1.3")).toUtf8());
        Dialogues::courant().repondre({1});
        QCOMPARE(verifier(maj, true), QStringList{"alerte:corvelune 1.3 est disponible"});
        QCOMPARE(reglage(QStringLiteral("maj.derniereVerification")).toDateTime(),
                 QDateTime(QDate(2026, 3, 1), QTime(10, 30), Qt::UTC));
    }

    // The version announced last is the one running: an older notice played back finds it up to date.
    void rejeuAJour() {
        Dossiers::reglages()->setValue(QStringLiteral("maj.versionAnnoncee"), QStringLiteral("1.0.0"));
        servir(annonce(QStringLiteral("0.9")).toUtf8());
        MiseAJour maj(parametres());
        QCOMPARE(verifier(maj, false), QStringList{"informer:corvelune est à jour"});
        QCOMPARE(Dialogues::courant().questions().first().texte,
                 QStringLiteral("Vous avez la dernière version : 1.0.0."));
        // The older notice must not lower the stored version to 0.9, or versions between the two
        // would be accepted again.
        QCOMPARE(reglage(QStringLiteral("maj.versionAnnoncee")).toString(), QStringLiteral("1.0.0"));
    }
};

CORVELUNE_TEST_MAIN(TestRechercheMiseAJour)
#include "tst_rechercheMiseAJour.moc"
