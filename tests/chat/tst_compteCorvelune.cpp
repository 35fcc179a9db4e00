// The account pages against the fake server: log-in, e-mail verification, forgotten password and
// sign-up, page by page, with their messages, focus, remembered address and token file; then
// the real pages once under keys.
#include "app/Traduction.h"
#include "app/widgets/DialoguesFenetres.h"
#include "app/widgets/PageInterne.h"
#include "chat/CompteCorvelune.h"
#include "chat/TrousseauChat.h"
#include "platform/Dialogues.h"
#include "platform/Dossiers.h"
#include "support/EnvironnementTest.h"
#include "support/PiloteDialogues.h"
#include "support/ServeurChatFactice.h"

#include <QMainWindow>
#include <QSettings>
#include <QTest>

using namespace CompteCorvelune;

namespace {
// Builds one scripted answer: the index of the action pressed, the field values in page order,
// then the state of the boxes. On the verification page, whose actions are "Valider", "Renvoyer le
// code", "Annuler", page(1, {""}) asks for the code again with the field left empty.
QVariant page(int choix, const QStringList& valeurs = {}, const QList<bool>& cases = {}) {
    return QVariant::fromValue(ResultatPage{choix, valeurs, cases});
}
// Pages are recorded in the order shown, so pages()[n] is the page that scripted answer n replied
// to, and the effect of that answer shows on pages()[n + 1].
const QList<DemandePage>& pages() {
    return Dialogues::courant().pages();
}
// An absent key reads as an empty string, which is the state init() leaves.
QString memorisee() {
    return Dossiers::reglages()->value("chat.email").toString();
}
// A refused log-in page puts its message and a space before this text, so the tests compare
// message + constant. The wording is the French one and holds only while the French texts are
// loaded.
const QString kConsigneConnexion = QStringLiteral(
    "Tapez l’adresse e-mail ou le pseudo de votre compte corvelune (c’est aussi votre compte du chat), puis "
    "Tabulation et votre mot de passe.");
} // namespace

// The page functions return only when their whole path has ended, so each test queues its answers
// first, makes one call, then reads what is left behind: the pages recorded, the requests the fake
// server received, the remembered address and the token. The last test swaps the scripted dialogs
// for the real ones and queues keystrokes instead.
class TestCompteCorvelune : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row, so no language, address or
    // token passes from one case to the next. It stores the language but does not reload the
    // translations: a test that loads others must put them back itself.
    void init() {
        EnvironnementTest::courant().reinitialiser();
        EnvironnementTest::stockerLangue(QStringLiteral("fr"));
        Dossiers::reglages()->remove("chat.email");
        TrousseauChat::effacerJeton();
    }

    // Log-in: empty fields refused with their message and focus; a wrong password keeps the
    // identifier and empties the password; a pseudo goes under "email", trimmed, the password as
    // typed; success stores the token and remembers the account's address.
    void connexionParPseudo() {
        ServeurChatFactice faux;
        faux.ajouterCompte({"ana@exemple.fr", "MotDePasse1", "Ana"});
        // An older address shows both sides of the memory: it fills the first page, then gives way
        // to the address of the account that logs in.
        Dossiers::reglages()->setValue("chat.email", "vieux@exemple.fr");
        // In order: no password, a blank identifier, a password with a leading space, the right
        // pair. The first two are refused before any request, so the server sees two log-ins.
        Dialogues::courant().repondre({page(0, {"  Ana\t", ""}), page(0, {"  ", "x"}), page(0, {"Ana", " MotDePasse1"}),
                                       page(0, {"Ana", "MotDePasse1"})});
        QVERIFY(connexion(ServeurChat(faux.adresse())));

        QCOMPARE(pages().size(), 4);
        QCOMPARE(pages()[0].titre, QStringLiteral("Se connecter"));
        QCOMPARE(pages()[0].consigne, kConsigneConnexion);
        QCOMPARE(pages()[0].champs[0].valeur, QStringLiteral("vieux@exemple.fr"));
        QVERIFY(pages()[0].champs[1].secret);
        QCOMPARE(pages()[1].consigne, "Tapez votre mot de passe. " + kConsigneConnexion);
        // champInitial is the index of the field that takes the focus: 1 for the password here, 0
        // for the identifier two pages later.
        QCOMPARE(pages()[1].champInitial, std::optional<int>(1));
        QCOMPARE(pages()[1].champs[0].valeur, QStringLiteral("Ana"));
        QCOMPARE(pages()[2].consigne,
                 "Tapez l’adresse e-mail ou le pseudo de votre compte corvelune. " + kConsigneConnexion);
        // The identifier "  " is empty once trimmed, so it counts as missing although a password
        // was given.
        QCOMPARE(pages()[2].champInitial, std::optional<int>(0));
        QCOMPARE(pages()[3].consigne, "Adresse e-mail, pseudo ou mot de passe incorrect. " + kConsigneConnexion);
        QCOMPARE(pages()[3].champInitial, std::optional<int>(1));
        QCOMPARE(pages()[3].champs[0].valeur, QStringLiteral("Ana"));
        QCOMPARE(pages()[3].champs[1].valeur, QString());

        const auto envois = faux.requetes("/api/connexion");
        QCOMPARE(envois.size(), 2);
        // The leading space is what makes this password wrong. Were it trimmed, the third answer
        // would already log in and the fourth page would not appear.
        QCOMPARE(envois[0].corps, (QJsonObject{{"email", "Ana"}, {"motDePasse", " MotDePasse1"}}));
        QVERIFY(!envois[0].entetes.contains("authorization"));
        // Only "Ana" was typed, so this address can't come from the field: it is the one of the
        // account the server let in.
        QCOMPARE(memorisee(), QStringLiteral("ana@exemple.fr"));
        QVERIFY(faux.jetons().contains(TrousseauChat::lireJeton().value_or(QString())));
        const QStringList annonces = EnvironnementTest::courant().annonces().annonces();
        // One announcement for each request sent; the two attempts refused on the page add none.
        QCOMPARE(annonces.count(QStringLiteral("Connexion…")), 2);
        QCOMPARE(annonces.last(), QStringLiteral("Vous êtes connecté à votre compte corvelune."));
    }

    // Other refusals end the log-in on a message page with the account wording.
    void connexionEchouee_data() {
        // An empty body stands for a server that cannot be reached; the other rows are answered by
        // the fake server.
        QTest::addColumn<QByteArray>("corps");
        QTest::addColumn<QString>("message");
        QTest::newRow("succès sans jeton")
            << QByteArray("{\"ok\":true}") << "Le chat a répondu par une erreur. Réessayez plus tard.";
        // The body carries nothing but the code, and the message then speaks of a permanent
        // exclusion.
        QTest::newRow("exclu") << QByteArray("{\"ok\":false,\"code\":\"exclu\"}")
                               << "Votre compte est exclu du chat. Exclusion définitive.";
        QTest::newRow("mineur") << QByteArray("{\"ok\":false,\"code\":\"mineur_interdit\"}")
                                << "corvelune est réservé aux personnes de 18 ans et plus.";
        QTest::newRow("réseau") << QByteArray()
                                << "Le serveur de corvelune ne répond pas. Vérifiez votre connexion à "
                                   "Internet, puis réessayez.";
    }
    void connexionEchouee() {
        QFETCH(QByteArray, corps);
        QFETCH(QString, message);
        ServeurChatFactice faux;
        ServeurChat serveur(faux.adresse());
        // This row leaves the fake server aside for a local port where no server is expected, so
        // the answer prepared just below is not reached.
        if (corps.isEmpty())
            serveur = ServeurChat(QStringLiteral("http://127.0.0.1:1"));
        // Each row gets the same 500 status, so the difference between the messages comes from the
        // body alone.
        faux.repondre("POST", "/api/connexion", {500, corps});
        // The second answer closes the message page; the path then ends with false and does not
        // return to the log-in form.
        Dialogues::courant().repondre({page(0, {"ana@exemple.fr", "MotDePasse1"}), page(0)});
        QVERIFY(!connexion(serveur));
        QCOMPARE(pages().size(), 2);
        QCOMPARE(pages()[1].titre, QStringLiteral("Connexion"));
        QCOMPARE(pages()[1].consigne, message);
        QCOMPARE(pages()[1].actions, QStringList{"OK"});
        QCOMPARE(TrousseauChat::lireJeton(), std::nullopt);
    }

    // An unverified address at log-in: a new code is asked for, then the verification page:
    // codes are sent as their digits, the remaining tries are told, "Renvoyer le code" twice says
    // it once.
    void connexionPuisVerification() {
        ServeurChatFactice faux;
        // The last member marks the address as not yet verified, which turns a correct password
        // into a request for a code.
        faux.ajouterCompte({"bob@exemple.fr", "MotDePasse1", "Bob", false});
        // Seven answers: log-in, the page offering a code, a wrong code, two requests for a new
        // one, the right code, the closing page.
        Dialogues::courant().repondre({page(0, {"bob@exemple.fr", "MotDePasse1"}), page(0), page(0, {"12-34ab"}),
                                       page(1, {""}), page(1, {""}), page(0, {"123 456"}), page(0)});
        QVERIFY(connexion(ServeurChat(faux.adresse())));
        QCOMPARE(pages()[1].titre, QStringLiteral("Adresse à vérifier"));
        const QString consigne = QStringLiteral("Tapez le code à 6 chiffres envoyé à bob@exemple.fr. Il est valable "
                                                "15 minutes. Pensez à regarder dans les courriers indésirables.");
        QCOMPARE(pages()[2].titre, QStringLiteral("Code de vérification"));
        QCOMPARE(pages()[2].consigne, consigne);
        QCOMPARE(pages()[2].actions, (QStringList{"Valider", "Renvoyer le code", "Annuler"}));
        // "12-34ab" goes out as "1234", which the server refuses, leaving 4 tries.
        QCOMPARE(pages()[3].consigne, "Code incorrect. Encore 4 essais. " + consigne);
        QCOMPARE(pages()[4].consigne, "Nouveau code envoyé. " + consigne);
        // The notice replaces the one before it instead of being added to it, so a second request
        // reads the same as the first.
        QCOMPARE(pages()[5].consigne, "Nouveau code envoyé. " + consigne);
        QCOMPARE(pages()[6].titre, QStringLiteral("Compte prêt"));
        // One code is asked for on leaving the "Adresse à vérifier" page, then one for each of the
        // two "Renvoyer le code".
        QCOMPARE(faux.requetes("/api/renvoyer-code").size(), 3);
        QCOMPARE(faux.requetes("/api/renvoyer-code").first().corps,
                 (QJsonObject{{"email", "bob@exemple.fr"}, {"but", "verification"}}));
        const auto codes = faux.requetes("/api/verifier-email");
        // Asking for a new code does not submit the field: of the four answers given on the code
        // page, only two reach the server.
        QCOMPARE(codes.size(), 2);
        QCOMPARE(codes[0].corps.value("code").toString(), QStringLiteral("1234"));
        QCOMPARE(codes[1].corps.value("code").toString(), QStringLiteral("123456"));
        QCOMPARE(memorisee(), QStringLiteral("bob@exemple.fr"));
        QVERIFY(TrousseauChat::lireJeton());
    }

    // Codes: any Unicode number character counts, everything else goes.
    void chiffres_data() {
        QTest::addColumn<QString>("saisie");
        QTest::addColumn<QString>("code");
        QTest::newRow("espace") << "123 456"
                                << "123456";
        QTest::newRow("tiret") << "123-456"
                               << "123456";
        QTest::newRow("lettres") << "abc"
                                 << "";
        // The digits are kept as typed, not turned into ASCII; a filter on '0' to '9' would return
        // an empty code here and in the next row.
        QTest::newRow("chiffres arabes") << "١٢٣"
                                         << "١٢٣";
        QTest::newRow("pleine chasse") << "１２"
                                       << "１２";
    }
    void chiffres() {
        QFETCH(QString, saisie);
        QFETCH(QString, code);
        QCOMPARE(chiffresCode(saisie), code);
    }

    // The new password's tests, in order, by user-perceived characters; a wrong code keeps the
    // form; success remembers the address.
    void motDePasseOublieComplet() {
        ServeurChatFactice faux;
        faux.ajouterCompte({"ana@exemple.fr", "MotDePasse1", "Ana"});
        // The thumb and its skin tone are two code points of two code units each. With the 8
        // letters that makes 12 code units or 10 code points, both enough for the minimum of 10;
        // only the count of perceived characters, 9, refuses it.
        const QString emoji = QStringLiteral("Aaaaaaaa👍🏽"); // 9 characters, 12 code units
        // After the address, each form fails one test later than the last: 9 letters, 9 perceived
        // characters, 10 without a capital, two entries that differ, a wrong code, then success.
        // "Éabcdefghi" has exactly 10 characters, and its accented capital is enough.
        Dialogues::courant().repondre({page(0, {" ana@exemple.fr\t"}), page(0, {"1", "Abcdefghi", "Abcdefghi"}),
                                       page(0, {"1", emoji, emoji}), page(0, {"1", "abcdefghij", "abcdefghij"}),
                                       page(0, {"1", "Éabcdefghi", "Éabcdefghx"}),
                                       page(0, {"000000", "Éabcdefghi", "Éabcdefghi"}),
                                       page(0, {"654 321", "Éabcdefghi", "Éabcdefghi"}), page(0)});
        QVERIFY(motDePasseOublie(ServeurChat(faux.adresse())));
        const QString consigne = QStringLiteral(
            "Tapez le code à 6 chiffres reçu par e-mail, puis votre nouveau mot de passe deux fois : au moins 10 "
            "caractères, dont une majuscule.");
        QCOMPARE(pages()[0].champs[0].titre, QStringLiteral("Mot de passe oublié"));
        QCOMPARE(pages()[1].consigne, "Si un compte corvelune existe avec cette adresse, un code vient d’y être "
                                      "envoyé. Pensez à regarder dans les courriers indésirables. " +
                                          consigne);
        QCOMPARE(pages()[2].consigne, "Il faut au moins 10 caractères. " + consigne);
        QCOMPARE(pages()[3].consigne, "Il faut au moins 10 caractères. " + consigne);
        QCOMPARE(pages()[4].consigne, "Il faut au moins une majuscule. " + consigne);
        QCOMPARE(pages()[5].consigne, "Les deux saisies diffèrent. Recommencez. " + consigne);
        QCOMPARE(pages()[6].consigne, "Code incorrect. Encore 4 essais. " + consigne);
        QCOMPARE(pages()[7].titre, QStringLiteral("Mot de passe changé"));
        QCOMPARE(faux.requetes("/api/mot-de-passe-oublie").first().corps, (QJsonObject{{"email", "ana@exemple.fr"}}));
        // The four forms refused for the password itself stay on the page, so their code "1" is
        // not sent and costs no try.
        QCOMPARE(faux.requetes("/api/mot-de-passe-reinitialiser").size(), 2);
        QCOMPARE(faux.compte("ana@exemple.fr")->motDePasse, QStringLiteral("Éabcdefghi"));
        QCOMPARE(memorisee(), QStringLiteral("ana@exemple.fr"));
        // A reset returns true but opens no session: the user still has to log in with the new
        // password.
        QCOMPARE(TrousseauChat::lireJeton(), std::nullopt);
    }

    void majuscules_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<bool>("majuscule");
        QTest::newRow("minuscules") << "abcdefghij" << false;
        // The capital is accented and comes second, so neither a test limited to A-Z nor one on
        // the first character would find it.
        QTest::newRow("É") << "éÉ" << true;
        QTest::newRow("chiffres") << "1234" << false;
        QTest::newRow("grec") << "Ωμέγα" << true;
        // A single character of Unicode's titlecase category, which is distinct from uppercase, so
        // it does not count as a capital.
        QTest::newRow("titre ǅ") << "ǅ" << false;
    }
    void majuscules() {
        QFETCH(QString, texte);
        QFETCH(bool, majuscule);
        QCOMPARE(contientMajuscule(texte), majuscule);
    }

    // Sign-up from the home page: the boxes named and kept, the address trimmed and tested, the
    // address-taken page, the password, the creation with the interface language, then the code.
    void inscriptionComplete() {
        ServeurChatFactice faux;
        faux.ajouterCompte({"pris@exemple.fr", "MotDePasse1", "Pris"});
        // The language must be stored before the texts are loaded; it is also the one sent with
        // the creation request.
        EnvironnementTest::stockerLangue(QStringLiteral("en"));
        chargerTraductions();
        Dialogues::courant().repondre({
            page(0),                               // home: create
            page(0, {}, {false, true}),            // terms: only the age box
            page(0, {}, {true, false}),            // only the terms box
            page(0, {}, {true, true}),             // both
            page(0, {"  moi@exemple \t"}),         // no "."
            page(0),                               // message page
            page(0, {"pris@exemple.fr"}),          // taken
            page(1),                               // type another address
            page(0, {"neuf@exemple.fr"}),          //
            page(0, {"Abcdefghij", "Abcdefghij"}), // password
            page(0, {"123456"}),                   // verification
            page(0),                               // account ready
        });
        QVERIFY(exigerCompte(ServeurChat(faux.adresse())));
        // French comes back before the comparisons, since a failing one leaves the function at
        // once and the next tests expect French. The recorded pages keep their English text.
        EnvironnementTest::stockerLangue(QStringLiteral("fr"));
        chargerTraductions();
        // The form comes back with the boxes as they were answered: terms unticked, age ticked.
        QCOMPARE(pages()[2].cases,
                 (QList<QPair<QString, bool>>{{"I have read and accept the corvelune terms of use", false},
                                              {"I certify that I am 18 or older", true}}));
        QVERIFY(pages()[2].consigne.startsWith("To create your account, tick the box: "));
        QVERIFY(pages()[3].consigne.startsWith("corvelune is only for people aged 18 and over."));
        QVERIFY(pages()[3].texte && pages()[3].texte->startsWith("CORVELUNE TERMS OF USE"));
        QCOMPARE(pages()[5].consigne, QStringLiteral("This e-mail address is not valid."));
        // The refused address is offered again for correction, already trimmed of its spaces and
        // tab.
        QCOMPARE(pages()[6].champs[0].valeur, QStringLiteral("moi@exemple"));
        QCOMPARE(pages()[7].actions, (QStringList{"Log in", "Type another address", "Cancel"}));
        // Only "pris" and "neuf" are looked up; "moi@exemple" is refused without asking the
        // server.
        QCOMPARE(faux.requetes("/api/compte/avant-creation").size(), 2);
        const auto creation = faux.requetes("/api/inscription");
        QCOMPARE(creation.size(), 1);
        QCOMPARE(creation[0].corps, (QJsonObject{{"email", "neuf@exemple.fr"},
                                                 {"motDePasse", "Abcdefghij"},
                                                 {"langue", "en"},
                                                 {"majeur", true},
                                                 {"conditions", true}}));
        QVERIFY(faux.compte("neuf@exemple.fr")->verifie);
        QCOMPARE(memorisee(), QStringLiteral("neuf@exemple.fr"));
        QVERIFY(TrousseauChat::lireJeton());
    }

    // A refused creation shows its message, then the step that can mend it; others end sign-up.
    void creationRefusee_data() {
        // An empty titreSuivant means that sign-up stops after the message page.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("titreSuivant");
        QTest::newRow("adresse prise") << "email_pris"
                                       << "Votre adresse e-mail";
        QTest::newRow("majuscule") << "mot_de_passe_majuscule"
                                   << "Choisissez votre mot de passe";
        QTest::newRow("conditions") << "conditions_non_acceptees"
                                    << "Conditions d’utilisation de corvelune";
        QTest::newRow("autre") << "service_indisponible"
                               << "";
    }
    void creationRefusee() {
        QFETCH(QString, code);
        QFETCH(QString, titreSuivant);
        ServeurChatFactice faux;
        // The prepared reply refuses the creation whatever the form holds, so the code in the body
        // alone decides which step follows.
        faux.repondre("POST", "/api/inscription", {409, ("{\"ok\":false,\"code\":\"" + code + "\"}").toUtf8()});
        // The last answer must fit whichever step comes back: two values cover the address and the
        // password forms, two boxes the terms. Its action 1 leaves sign-up, hence the false
        // result.
        Dialogues::courant().repondre({page(0, {}, {true, true}), page(0, {"neuf@exemple.fr"}),
                                       page(0, {"Abcdefghij", "Abcdefghij"}), page(0),
                                       page(1, {"", ""}, {false, false})});
        QVERIFY(!inscription(ServeurChat(faux.adresse())));
        QCOMPARE(pages()[3].titre, QStringLiteral("Création du compte"));
        if (titreSuivant.isEmpty()) {
            QCOMPARE(pages().size(), 4);
            return;
        }
        QCOMPARE(pages().size(), 5);
        QCOMPARE(pages()[4].titre, titreSuivant);
        // What can still serve is kept: the address is offered again for editing, while the terms
        // box comes back unticked and the password empty.
        if (code == QLatin1String("email_pris"))
            QCOMPARE(pages()[4].champs[0].valeur, QStringLiteral("neuf@exemple.fr"));
        if (code == QLatin1String("conditions_non_acceptees"))
            QCOMPARE(pages()[4].cases.value(0).second, false);
        if (code == QLatin1String("mot_de_passe_majuscule"))
            QCOMPARE(pages()[4].champs[0].valeur, QString());
    }

    // "Se connecter" on the address-taken page remembers the address and opens the log-in page
    // holding it; Escape on the home page gives up.
    void adressePriseVersConnexion() {
        ServeurChatFactice faux;
        faux.ajouterCompte({"pris@exemple.fr", "MotDePasse1", "Pris"});
        // Create, accept the terms, give a taken address, choose "Log in", leave that page, then
        // leave the home page by its fourth action.
        Dialogues::courant().repondre({page(0), page(0, {}, {true, true}), page(0, {"pris@exemple.fr"}), page(0),
                                       page(1, {"pris@exemple.fr", ""}), page(3)});
        QVERIFY(!exigerCompte(ServeurChat(faux.adresse())));
        QCOMPARE(pages()[4].titre, QStringLiteral("Se connecter"));
        QCOMPARE(pages()[4].champs[0].valeur, QStringLiteral("pris@exemple.fr"));
        // The address is remembered as soon as log-in is chosen, although no log-in succeeds here.
        QCOMPARE(memorisee(), QStringLiteral("pris@exemple.fr"));
        // Leaving the log-in page leads back to the home page; only leaving that one ends
        // exigerCompte() with false.
        QCOMPARE(pages()[5].titre, QStringLiteral("Compte corvelune"));
        QCOMPARE(pages()[5].actions.size(), 4);
    }

    // The real pages under keys: home, log-in with a wrong then a right password.
    void pagesAuClavier() {
        Dialogues::installer(std::make_unique<DialoguesFenetres>());
        QMainWindow hote;
        hote.resize(640, 480);
        hote.show();
        // The steps below act on the active window, so the host must be active before the first
        // page opens in it.
        QVERIFY(QTest::qWaitForWindowActive(&hote));
        PageInterne::fenetreHote = &hote;
        ServeurChatFactice faux;
        faux.ajouterCompte({"ana@exemple.fr", "MotDePasse1", "Ana"});
        PiloteDialogues pilote;
        // The steps are queued before exigerCompte(), which blocks until the pages are done.
        // "Down" goes from the first action, creating an account, to the second, logging in.
        pilote.surFenetreActive([](QWidget* f) { PiloteDialogues::jouer(f, "Down Return"); });
        pilote.surFenetreActive([](QWidget* f) { PiloteDialogues::jouer(f, ":ana@exemple.fr Tab :mauvais Return"); });
        // Only the password is typed: the page came back with the identifier kept, the password
        // emptied and the focus on it.
        pilote.surFenetreActive([](QWidget* f) { PiloteDialogues::jouer(f, ":MotDePasse1 Return"); });
        QVERIFY(exigerCompte(ServeurChat(faux.adresse())));
        VERIFIER_PILOTE(pilote);
        PageInterne::restaurerFenetreHote();
        // The pointer is static while hote is local to this test, so it must be cleared before the
        // window is destroyed.
        PageInterne::fenetreHote = nullptr;
        QVERIFY(EnvironnementTest::courant().annonces().annonces().contains(
            "Se connecter. Adresse e-mail, pseudo ou mot de passe incorrect. " + kConsigneConnexion));
        QCOMPARE(faux.requetes("/api/connexion").size(), 2);
        QVERIFY(TrousseauChat::lireJeton());

        // Sign-up's pages: the terms ticked with keys, the address, the password, the code.
        TrousseauChat::effacerJeton();
        PageInterne::fenetreHote = &hote;
        PiloteDialogues inscrire;
        inscrire.surFenetreActive([](QWidget* f) { PiloteDialogues::jouer(f, "Return"); });
        // Shift+Tab reaches the two boxes backwards, Space ticks each, and Return validates the
        // page.
        inscrire.surFenetreActive(
            [](QWidget* f) { PiloteDialogues::jouer(f, "Shift+Tab Space Shift+Tab Space Return"); });
        inscrire.surFenetreActive([](QWidget* f) { PiloteDialogues::jouer(f, "Ctrl+A :neuf@exemple.fr Return"); });
        // Return in the first field moves on to the second; only the Return in the second one
        // submits the pair.
        inscrire.surFenetreActive(
            [](QWidget* f) { PiloteDialogues::jouer(f, ":Abcdefghij Return :Abcdefghij Return"); });
        inscrire.surFenetreActive([](QWidget* f) { PiloteDialogues::jouer(f, ":123456 Return"); });
        // By now the account is verified, so closing the last page with Escape still lets
        // exigerCompte() return true.
        inscrire.surFenetreActive([](QWidget* f) { PiloteDialogues::jouer(f, "Esc"); });
        QVERIFY(exigerCompte(ServeurChat(faux.adresse())));
        VERIFIER_PILOTE(inscrire);
        PageInterne::restaurerFenetreHote();
        PageInterne::fenetreHote = nullptr;
        QVERIFY(faux.compte("neuf@exemple.fr")->verifie);
        QVERIFY(TrousseauChat::lireJeton());
        // Puts the scripted dialogs back in place of the real windows.
        Dialogues::installer(std::make_unique<Dialogues>());
    }
};

CORVELUNE_TEST_MAIN(TestCompteCorvelune)
#include "tst_compteCorvelune.moc"
