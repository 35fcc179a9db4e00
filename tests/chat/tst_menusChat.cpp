// The chat's menus against the fake server, through scripted dialogs: the message menu of each
// view, own message, announcement and role, each action's request or effect, the report and the
// sanction; then one chain in the real window under real keys.
#include "app/ErreurSysteme.h"
#include "app/Traduction.h"
#include "app/widgets/DialoguesFenetres.h"
#include "chat/SessionChat.h"
#include "chat/TrousseauChat.h"
#include "chat/ui/ChampChat.h"
#include "chat/ui/Chat.h"
#include "chat/ui/TableChat.h"
#include "platform/Dialogues.h"
#include "platform/Dossiers.h"
#include "platform/Espace.h"
#include "platform/PressePapiers.h"
#include "support/EnvironnementTest.h"
#include "support/FichiersTest.h"
#include "support/PiloteDialogues.h"
#include "support/ServeurChatFactice.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

using Reponse = ServeurChatFactice::Reponse;

namespace {
// Compact bytes without spaces or line breaks, used here both as WebSocket frames and as bodies of
// the fake's HTTP answers.
QByteArray json(const QJsonObject& objet) {
    return QJsonDocument(objet).toJson(QJsonDocument::Compact);
}
// The date is the same for each message and is given in UTC. Tests that read a message whole
// expect "10:20", which holds because initTestCase sets the process's time zone to UTC.
QJsonObject message(const QString& id, const QString& texte, const QString& pseudo, bool moi = false,
                    bool annonce = false) {
    return {{"id", id},   {"texte", texte},    {"pseudo", pseudo}, {"date", "2024-03-05T10:20:00Z"},
            {"moi", moi}, {"annonce", annonce}};
}
// The room's history: Bob's m1, the user's own m2, an announcement m3.
QJsonArray historique() {
    // The order is relied on throughout: tests set the selection to a row number, so 0 is Bob's
    // message, 1 the user's own and 2 the announcement, whose pseudo is empty. Adding a message in
    // front would shift the selection of these tests, and ouvert and montrer both wait for exactly
    // three rows.
    return {message("m1", "Bonjour\ntout le monde", "Bob"), message("m2", "Salut", "Ana", true),
            message("m3", "Maintenance ce soir", "", false, true)};
}
// A reference to the live list, not a copy: a call made after an action sees what that action
// announced. The helpers below cast the const away to empty this same list between the preparation
// and the test.
const QStringList& annonces() {
    return EnvironnementTest::courant().annonces().annonces();
}
// Needs at least one question asked, since last() on an empty list is not allowed. The reference
// points into the recorded list, so read it again after the next dialog rather than keeping it.
const Dialogues::Question& derniere() {
    return Dialogues::courant().questions().last();
}

// A session in the room "fr" against the fake, with a window of its own in memory.
struct Banc {
    // The closures capture this, so a Banc must stay at one address for its whole life; ouvert
    // therefore builds it on the heap and hands out a unique_ptr. They stand in for the window:
    // what the session asks of its list and field is written to, or read from, the members below.
    Banc(ServeurChatFactice& faux, const QString& role) : session(faux.adresse()) {
        session.fenetre.focaliserListe = [this] { focus = QStringLiteral("liste"); };
        session.fenetre.focaliserChamp = [this] { focus = QStringLiteral("champ"); };
        session.fenetre.ligneSelectionnee = [this] { return selection; };
        session.fenetre.selectionnerLigne = [this](int ligne) { selection = ligne; };
        session.fenetre.texteChamp = [this] { return champ; };
        session.fenetre.definirTexteChamp = [this](const QString& texte) { champ = texte; };
        // The role is captured by value because the fake calls this closure later, when the
        // connection arrives and the constructor's parameter may be gone. This role is what the
        // session is told; the role of the fake's account is set apart, in ouvert.
        faux.definirAccueil([role](const QString&, const QString&) {
            return QList<QByteArray>{json({{"type", "bienvenue"},
                                           {"salon", "fr"},
                                           {"pseudo", "Ana"},
                                           {"role", role},
                                           {"historique", historique()}})};
        });
        // Comes last: the window's closures and the greeting have to be in place before the
        // session connects, or the welcome with its three messages would be missed. The token has
        // been saved by ouvert before this constructor runs.
        session.ouvrir();
    }
    SessionChat session;
    // Shared both ways: the session reads it as the selected row and may write it through
    // selectionnerLigne. Tests therefore set it after the session is open, just before the action
    // they try. -1 means no row.
    int selection = -1;
    // focus keeps just the last request, "liste" or "champ"; a test that wants to prove an action
    // moved the keyboard clears it first. champ is the text of the input field.
    QString focus, champ;
};
} // namespace

// Most tests script the dialogs: repondre queues answers, and each menu, text prompt or
// confirmation takes the next one, a null QVariant meaning cancelled. Messages shown by "informer"
// or "lireTexte" are recorded as questions but take no answer. When changing a menu, retrace the
// whole list of answers, since one item more or less shifts what the later answers mean.
class TestMenusChat : public QObject {
    Q_OBJECT

    std::unique_ptr<ServeurChatFactice> m_faux;

    // The fake's account has the same role as the session, unless told otherwise.
    std::unique_ptr<Banc> ouvert(const QString& role, const QString& roleServeur) {
        // The account is created and its token stored before the session exists. roleServeur
        // decides what the fake allows while role decides what the session shows, so
        // ouvert("modo", "") gives a user who sees the moderation items and is refused by the
        // server.
        TrousseauChat::enregistrerJeton(
            m_faux->ajouterCompte({"ana@exemple.fr", "MotDePasse1", "Ana", true, roleServeur}));
        auto banc = std::make_unique<Banc>(*m_faux, role);
        // QTRY_COMPARE leaves the enclosing function with a plain return when it fails, which
        // would not compile in a function returning a unique_ptr; the lambda gives it a void one.
        // A failure is still recorded, but leaves only the lambda, so the lines below run anyway.
        [&] { QTRY_COMPARE(banc->session.messages().size(), 3); }();
        // Opening the room has its own announcements and requests. Emptying the three records here
        // lets tests compare whole lists and take first() or index 0 as the result of their own
        // action.
        Dialogues::courant().oublierQuestions();
        const_cast<QStringList&>(annonces()).clear();
        m_faux->viderJournal();
        return banc;
    }
    // The usual case: the session and the account on the server agree about the role.
    std::unique_ptr<Banc> ouvert(const QString& role = QString()) { return ouvert(role, role); }

    // Opens Bob's private conversation (his p1, the user's p2) from the room.
    void ouvrirPrive(Banc& banc) {
        // Laid down before the conversation is opened, as the session fetches it with this
        // request. The canned answer stays in force until a test calls oublierReponses.
        m_faux->repondre("GET", "/api/prives/conversation",
                         Reponse{200, json({{"ok", true},
                                            {"avec", "Bob"},
                                            {"enLigne", true},
                                            {"messages", QJsonArray{QJsonObject{{"id", "p1"},
                                                                                {"texte", "Coucou"},
                                                                                {"de", "Bob"},
                                                                                {"date", "2024-03-05T10:20:00Z"}},
                                                                    QJsonObject{{"id", "p2"},
                                                                                {"texte", "Re"},
                                                                                {"de", "Ana"},
                                                                                {"moi", true},
                                                                                {"date", "2024-03-05T10:21:00Z"}}}}})});
        // The size is compared right after the call, without waiting: ouvrirConversation is
        // expected to have received its answer and filled the list by the time it returns. Row 0
        // is then p1 from Bob and row 1 is p2, the user's own.
        banc.session.ouvrirConversation(QStringLiteral("Bob"));
        QCOMPARE(banc.session.messages().size(), 2);
        // Same reset as in ouvert, so the conversation's request is not counted among those of the
        // test.
        Dialogues::courant().oublierQuestions();
        const_cast<QStringList&>(annonces()).clear();
        m_faux->viderJournal();
    }

    // The real window with its real dialogs, as `role`, on the room "fr": Bob's message selected,
    // the list focused, nothing heard or asked yet.
    void montrer(Chat& chat, const QString& role) {
        // Replaces the scripted dialogs by real ones before the window opens, so the keys of a
        // PiloteDialogues have widgets to go to. cleanup puts the scripted kind back for the next
        // test.
        Dialogues::installer(std::make_unique<DialoguesFenetres>());
        TrousseauChat::enregistrerJeton(m_faux->ajouterCompte({"ana@exemple.fr", "MotDePasse1", "Ana", true, role}));
        m_faux->definirAccueil([role](const QString&, const QString&) {
            return QList<QByteArray>{json({{"type", "bienvenue"},
                                           {"salon", "fr"},
                                           {"pseudo", "Ana"},
                                           {"role", role},
                                           {"historique", historique()}})};
        });
        // The token and the greeting are ready at this point, since showing the chat opens the
        // connection. The three rows arrive asynchronously, hence the waiting comparison below.
        chat.afficher();
        QVERIFY(QTest::qWaitForWindowActive(chat.fenetre()));
        QTRY_COMPARE(chat.table()->nombreLignes(), 3);
        // Opening may leave another row selected, so Bob's message is chosen explicitly. The focus
        // goes to the list because the tests send their first key to it.
        chat.table()->selectionnerLigne(0);
        chat.table()->setFocus();
        // Done after the selection and the focus, which may themselves be announced:
        // reglagesSousVraiesTouches compares the complete list of announcements.
        Dialogues::courant().oublierQuestions();
        const_cast<QStringList&>(annonces()).clear();
        m_faux->viderJournal();
    }

private slots:
    // Set once, before the first date is formatted. In a zone one hour ahead, 2024-03-05T10:20:00Z
    // would be shown as 11:20 and the expected sentences would not match.
    void initTestCase() { qputenv("TZ", "UTC"); }

    // Runs before each test function and before each row of a data-driven one, so no row sees the
    // settings, the token or the accounts left by another.
    void init() {
        EnvironnementTest::courant().reinitialiser();
        // French is stored again for each test because lireCopierRepondre switches to English.
        // Storing alone is not enough: the translations are loaded from the stored language by the
        // next call.
        EnvironnementTest::stockerLangue(QStringLiteral("fr"));
        chargerTraductions();
        TrousseauChat::effacerJeton();
        // The three switches are removed rather than set to a value, since reglages checks what a
        // never-written setting counts as: reading aloud on, sound off, arrivals and departures
        // on.
        auto stockes = Dossiers::reglages();
        for (const char* cle : {"chat.son", "chat.lecture", "chat.passages"})
            stockes->remove(cle);
        // Destroying the settings object writes out its pending changes, so the removals are on
        // disk before a test opens the settings through another object.
        stockes.reset();
        // A new server per test: its accounts, canned answers, moderation lists and journal start
        // from their initial state.
        m_faux = std::make_unique<ServeurChatFactice>();
    }
    // Also runs when a test stops at a failed check. A session local to the test has been
    // destroyed by then, so the server goes after its client.
    void cleanup() {
        Dialogues::installer(std::make_unique<Dialogues>());
        m_faux.reset();
    }

    // ligne is a row of the room's history, or of Bob's private conversation when prive is true.
    // The expected lists also document the item numbers that other tests use as answers: in the
    // room on Bob's message, 3 copies, 4 reports and, for a moderator, 6 sanctions.
    void menus_data() {
        QTest::addColumn<bool>("prive");
        QTest::addColumn<int>("ligne");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("titre");
        QTest::addColumn<QStringList>("elements");
        // The two items shared by these menus; an announcement or one's own message offers nothing
        // more to an ordinary user.
        const QStringList lireCopier{"Lire le message en entier", "Copier le message"};
        QTest::newRow("autrui") << false << 0 << ""
                                << "Message de Bob"
                                << QStringList{"Lire le message en entier", "Répondre à Bob", "Écrire en privé à Bob",
                                               "Copier le message", "Signaler ce message"};
        // The role appends its two items at the end, so numbers 0 to 4 mean the same with and
        // without it.
        QTest::newRow("autrui, modérateur")
            << false << 0 << "modo"
            << "Message de Bob"
            << QStringList{"Lire le message en entier",   "Répondre à Bob",      "Écrire en privé à Bob",
                           "Copier le message",           "Signaler ce message", "Supprimer ce message (modération)",
                           "Sanctionner Bob (modération)"};
        QTest::newRow("le sien") << false << 1 << ""
                                 << "Votre message" << lireCopier;
        // A moderator may delete their own message but gets no sanction item against themselves.
        // Deletion is therefore item 2 here, against 5 on someone else's message.
        QTest::newRow("le sien, modérateur")
            << false << 1 << "modo"
            << "Votre message" << (lireCopier + QStringList{"Supprimer ce message (modération)"});
        // The announcement is tried as a moderator on purpose: even with the role it can be
        // neither deleted nor answered.
        QTest::newRow("annonce, modérateur") << false << 2 << "modo"
                                             << "Annonce de corvelune" << lireCopier;
        // The end of both private menus. On Bob's message the report comes before it, so deletion
        // is item 3 there and item 2 on one's own message.
        const QStringList fin{"Supprimer ce message, pour vous deux", "Supprimer toute la conversation avec Bob",
                              "Bloquer Bob"};
        QTest::newRow("privé, autrui") << true << 0 << ""
                                       << "Message de Bob" << (lireCopier + QStringList{"Signaler ce message"} + fin);
        // The role is "modo", yet no moderation item is expected: a private conversation does not
        // show them on this message.
        QTest::newRow("privé, le sien") << true << 1 << "modo"
                                        << "Votre message" << (lireCopier + fin);
    }
    // Each menu's title and items in order; cancelling gives the list the keyboard back.
    void menus() {
        QFETCH(bool, prive);
        QFETCH(int, ligne);
        QFETCH(QString, role);
        auto banc = ouvert(role);
        if (prive)
            ouvrirPrive(*banc);
        // Set after ouvrirPrive, because the session may move the selection while it loads the
        // conversation.
        banc->selection = ligne;
        // Cleared so that "liste" below can come from the cancelled menu and not from the opening
        // of the room.
        banc->focus.clear();
        // A null QVariant plays Escape: the menu is asked, then closed without a choice.
        Dialogues::courant().repondre({QVariant()});
        banc->session.actionsMessage();
        QCOMPARE(EnvironnementTest::questionsPosees().size(), 1);
        QCOMPARE(derniere().genre, QStringLiteral("choisir"));
        // QTEST compares with the named column of the current row, which is why titre and elements
        // are not fetched above.
        QTEST(derniere().titre, "titre");
        QTEST(derniere().choix, "elements");
        QCOMPARE(banc->focus, QStringLiteral("liste"));
        // Building the menu must cost no request; what it offers follows from what the session
        // already knows.
        QVERIFY(m_faux->requetes().isEmpty());
    }

    // No row selected, or a selection past the list: spoken, no menu.
    void sansMessage() {
        // With three messages the valid rows are 0 to 2, so 3 is the first value past the end and
        // -1 the usual "nothing selected".
        auto banc = ouvert();
        for (const int ligne : {-1, 3}) {
            banc->selection = ligne;
            banc->session.actionsMessage();
        }
        // Exactly two copies: the sentence is said once for each of the two passes, with nothing
        // else around it.
        QCOMPARE(annonces(), QStringList(2, "Aucun message. Tabulation pour écrire."));
        QVERIFY(Dialogues::courant().questions().isEmpty());
    }

    // Reading whole (long date in the interface language), copying, replying over a draft.
    void lireCopierRepondre() {
        // Overrides the French stored by init, before the session is created.
        EnvironnementTest::stockerLangue(QStringLiteral("en"));
        chargerTraductions();
        // A clipboard held in memory, so the test neither depends on the desktop's clipboard nor
        // changes it.
        PressePapiers::installer(std::make_unique<PressePapiersMemoire>());
        auto banc = ouvert();
        banc->selection = 0;
        banc->champ = QStringLiteral("brouillon");
        // One answer per call of actionsMessage: 0 reads, 3 copies, 1 replies. The text shown by
        // the first takes no answer, so 3 does go to the second menu.
        Dialogues::courant().repondre({0, 3, 1});
        banc->session.actionsMessage();
        QCOMPARE(derniere().genre, QStringLiteral("lireTexte"));
        QCOMPARE(derniere().titre, QStringLiteral("Message from Bob"));
        // The line break inside the message is kept, and the date follows after an empty line.
        QCOMPARE(derniere().texte, QStringLiteral("Bonjour\ntout le monde\n\nSent on 5 March 2024 at 10:20."));
        banc->session.actionsMessage();
        // Copying takes the message alone, without the date line that reading adds.
        QCOMPARE(PressePapiers::courant().texte(), QStringLiteral("Bonjour\ntout le monde"));
        QCOMPARE(annonces().last(), QStringLiteral("Message copied."));
        banc->session.actionsMessage();
        // The draft is replaced, not kept after the mention: "brouillon" is gone. The trailing
        // space lets the user type straight on.
        QCOMPARE(banc->champ, QStringLiteral("@Bob "));
        QCOMPARE(banc->focus, QStringLiteral("champ"));
        QCOMPARE(annonces().last(), QStringLiteral("Replying to Bob. Write your message, then Return."));
        QVERIFY(m_faux->requetes().isEmpty());
    }

    // The report: an empty reason goes as "motif" "", a typed one untrimmed; cancelled, nothing
    // leaves; a refusal is shown under "Signalement".
    void signaler() {
        auto banc = ouvert();
        banc->selection = 0;
        // This refusal meets the first report only, since oublierReponses is called before the
        // other two.
        m_faux->repondre("POST", "/api/signaler", Reponse{409, json({{"ok", false}, {"code", "deja_signale"}})});
        // Three pairs, each the report item followed by what is entered as the reason: empty,
        // cancelled, then " spam ". An empty text and a cancel are different answers, as the first
        // sends a report and the second does not.
        Dialogues::courant().repondre({4, QStringLiteral(""), 4, QVariant(), 4, QStringLiteral(" spam ")});
        banc->session.actionsMessage();
        QCOMPARE(derniere().titre, QStringLiteral("Signalement"));
        QCOMPARE(derniere().texte, QStringLiteral("Vous avez déjà signalé ce message."));
        // From here the fake answers by its own rules again, so the last report is accepted.
        m_faux->oublierReponses();
        banc->session.actionsMessage(); // cancelled
        banc->session.actionsMessage();
        QCOMPARE(annonces().last(), QStringLiteral("Merci : le message a été signalé aux modérateurs."));
        // Three menus but two requests: the refused report and the accepted one were sent, the
        // cancelled one was not.
        const auto envois = m_faux->requetes("/api/signaler");
        QCOMPARE(envois.size(), 2);
        QCOMPARE(envois[0].corps, (QJsonObject{{"messageId", "m1"}, {"motif", ""}}));
        QCOMPARE(envois[1].corps, (QJsonObject{{"messageId", "m1"}, {"motif", " spam "}}));
        QCOMPARE(envois[1].entetes.value("authorization").left(7), QByteArray("Bearer "));
        // Question 0 is the message menu and 1 the prompt for the reason, which is typed in clear,
        // unlike a password.
        const auto demande = Dialogues::courant().questions()[1];
        QCOMPARE(demande.titre, QStringLiteral("Signaler le message de Bob"));
        QVERIFY(!demande.secret);
    }

    // A long identifier goes back whole in the report, never cut with "…".
    void signalerIdentifiantLong() {
        auto banc = ouvert();
        // 104 characters, the last four of them recognisable: an identifier shortened anywhere on
        // its way through the session would no longer be equal in the request's body.
        const QString id = QString(100, QLatin1Char('x')) + QStringLiteral("-fin");
        m_faux->pousser(
            json({{"type", "message"}, {"message", QJsonObject{{"id", id}, {"texte", "Long"}, {"pseudo", "Bob"}}}}));
        QTRY_COMPARE(banc->session.messages().size(), 4);
        // The pushed message is the fourth, so it stands on row 3, after the three of the history.
        // The wait above is needed because the frame comes through the socket.
        banc->selection = 3;
        Dialogues::courant().repondre({4, QStringLiteral("")});
        banc->session.actionsMessage();
        const auto envois = m_faux->requetes("/api/signaler");
        QCOMPARE(envois.size(), 1);
        QCOMPARE(envois[0].corps, (QJsonObject{{"messageId", id}, {"motif", ""}}));
    }

    // The moderator's deletion: refused, nothing leaves; accepted, the id goes and the row stays
    // until the server's event; the server's own refusal is shown under "Modération".
    void supprimerModeration() {
        // The two roles differ so that the item is offered but the request refused: this is the
        // case of a moderator whose role was withdrawn while the session still shows it.
        auto banc = ouvert(QStringLiteral("modo"), QString());
        banc->selection = 1;
        // Item 2 of one's own message is the moderator's deletion. The first pair declines the
        // confirmation, the second accepts it.
        Dialogues::courant().repondre({2, false, 2, true});
        banc->session.actionsMessage();
        QVERIFY(m_faux->requetes().isEmpty());
        banc->session.actionsMessage();
        // The confirmation shows the text of the message about to go, so the user can check it
        // before answering. Questions 0 and 1 belong to the first, declined pass.
        QCOMPARE(Dialogues::courant().questions()[1].titre, QStringLiteral("Supprimer ce message ?"));
        QCOMPARE(Dialogues::courant().questions()[1].texte, QStringLiteral("Salut"));
        QCOMPARE(m_faux->requetes("/api/moderation/messages/supprimer").first().corps, (QJsonObject{{"id", "m2"}}));
        QCOMPARE(derniere().titre, QStringLiteral("Modération"));
        QCOMPARE(derniere().texte, QStringLiteral("Cette action ne vous est pas permise."));
        QCOMPARE(banc->session.messages().size(), 3);

        // The session goes before the server it is connected to; otherwise it would see the
        // replacement as a lost connection. The records are emptied again by the second ouvert.
        banc.reset();
        m_faux = std::make_unique<ServeurChatFactice>();
        auto modo = ouvert(QStringLiteral("modo"));
        modo->selection = 1;
        Dialogues::courant().repondre({2, true});
        modo->session.actionsMessage();
        QCOMPARE(annonces().last(), QStringLiteral("Message supprimé."));
        // The deletion succeeded and was announced, yet the list still has three rows: the session
        // does not remove the row on the strength of the answer. No deletion event is pushed here.
        QCOMPARE(modo->session.messages().size(), 3);
    }

    // duree is the row chosen in the list of durations and heures what must be sent for it: 2
    // gives 7 × 24 = 168, 3 gives 30 × 24 = 720, and the permanent exclusion is sent as 0.
    // connexion and messages are answers too, 0 for no and 1 for yes.
    void sanction_data() {
        QTest::addColumn<int>("duree");
        QTest::addColumn<int>("heures");
        QTest::addColumn<int>("connexion");
        QTest::addColumn<int>("messages");
        QTest::addColumn<QString>("motif");
        QTest::addColumn<QString>("resume");
        // Answer 0 throughout is what pressing Return everywhere gives: the shortest exclusion,
        // with no ban of the connection and no deletion. The summary then has no sentence about
        // either.
        QTest::newRow("1 heure, Entrée partout") << 0 << 1 << 0 << 0 << ""
                                                 << "Bob sera exclu : 1 heure.";
        QTest::newRow("24 heures, connexion") << 1 << 24 << 1 << 0 << ""
                                              << "Bob sera exclu : 24 heures. Sa connexion sera bannie.";
        QTest::newRow("7 jours, messages, motif")
            << 2 << 168 << 0 << 1 << "Insultes"
            << "Bob sera exclu : 7 jours. Ses messages seront supprimés. Motif : Insultes";
        QTest::newRow("30 jours") << 3 << 720 << 0 << 0 << ""
                                  << "Bob sera exclu : 30 jours.";
        // The reason starts with a space, which is kept: the summary has two spaces after the
        // colon, one of its own and one typed.
        QTest::newRow("définitivement, tout")
            << 4 << 0 << 1 << 1 << " x"
            << "Bob sera exclu : Définitivement. Sa connexion sera bannie. Ses messages seront supprimés. Motif :  x";
    }
    // From the room's menu: the author's account found by its message, then the sanction's
    // questions and the exclusion's body.
    void sanction() {
        QFETCH(int, duree);
        QFETCH(int, connexion);
        QFETCH(int, messages);
        QFETCH(QString, motif);
        auto banc = ouvert(QStringLiteral("modo"));
        banc->selection = 0;
        // Six answers for six questions: the sanction item, the duration, the connection, the
        // messages, the reason, the confirmation. They are checked below at the same indexes, 0 to
        // 5.
        Dialogues::courant().repondre({6, duree, connexion, messages, motif, true});
        banc->session.actionsMessage();
        // The room's message carries no account identifier, so the session first asks the
        // moderation list of this room and looks up the message there. The "c-bob" sent further
        // down comes from that answer.
        QCOMPARE(m_faux->requetes("/api/moderation/messages").first().cible,
                 QByteArray("/api/moderation/messages?salon=fr"));
        const auto& questions = Dialogues::courant().questions();
        QCOMPARE(questions[1].titre, QStringLiteral("Exclure Bob pendant"));
        QCOMPARE(questions[1].choix, (QStringList{"1 heure", "24 heures", "7 jours", "30 jours", "Définitivement"}));
        // The two yes or no questions are alerts whose first choice is the one without
        // consequence.
        QCOMPARE(questions[2].genre, QStringLiteral("alerte"));
        QCOMPARE(questions[2].choix, (QStringList{"Non", "Oui, bannir la connexion"}));
        QCOMPARE(questions[3].choix, (QStringList{"Non", "Oui, supprimer ses messages"}));
        QCOMPARE(questions[4].texte, QStringLiteral("Il sera montré à Bob."));
        QCOMPARE(questions[5].titre, QStringLiteral("Confirmer la sanction ?"));
        QTEST(questions[5].texte, "resume");
        const auto envois = m_faux->requetes("/api/moderation/comptes/exclure");
        QCOMPARE(envois.size(), 1);
        QCOMPARE(envois.first().corps.value("id").toString(), QStringLiteral("c-bob"));
        // The default of -1 tells a missing member from the 0 of a permanent exclusion; with the
        // usual default of 0 the last row would pass even if nothing were sent.
        QTEST(envois.first().corps.value("dureeHeures").toInt(-1), "heures");
        // Compared as JSON values, so the member has to be a true boolean: the number 1 or an
        // absent member would fail.
        QCOMPARE(envois.first().corps.value("bannirIP"), QJsonValue(connexion == 1));
        QCOMPARE(envois.first().corps.value("supprimerMessages"), QJsonValue(messages == 1));
        QCOMPARE(envois.first().corps.value("motif").toString(), motif);
        QCOMPARE(annonces().last(), QStringLiteral("Bob est sanctionné."));
    }

    // No exclusion without the author's account, after any cancel or a refused confirmation;
    // an odd room code stays one value of the query.
    void sanctionSansSuite() {
        auto banc = ouvert(QStringLiteral("modo"));
        banc->selection = 0;
        // The message is found but names no account. The chain stops with an information instead
        // of going on to the duration, so the sanction item is the one answer needed.
        m_faux->definirListe("messages", QJsonArray{QJsonObject{{"id", "m1"}}});
        Dialogues::courant().repondre({6});
        banc->session.actionsMessage();
        m_faux->definirListe("messages", QJsonArray{QJsonObject{{"id", "m1"}, {"compteId", "c-bob"}}});
        // Three passes: cancelled at the duration, cancelled at the reason after three answers,
        // then filled in to the end and declined at the confirmation.
        Dialogues::courant().repondre({6, QVariant(), 6, 0, 0, 0, QVariant(), 6, 0, 0, 0, QStringLiteral(""), false});
        for (int i = 0; i < 3; ++i)
            banc->session.actionsMessage();
        // No answer left means each pass stopped exactly where its cancel stands. One question too
        // few in a pass would leave an answer over, or give it to the wrong dialog.
        QCOMPARE(Dialogues::courant().reponsesRestantes(), 0);
        QCOMPARE(EnvironnementTest::questionsPosees().at(1), QStringLiteral("informer:Modération"));
        QCOMPARE(Dialogues::courant().questions().at(1).texte, QStringLiteral("Ce message n’existe plus."));
        QVERIFY(m_faux->requetes("/api/moderation/comptes/exclure").isEmpty());

        // The list is emptied because only the request's address matters next. The frame is handed
        // to the session directly, as if it had just entered a room with this code.
        m_faux->definirListe("messages", QJsonArray{});
        banc->session.traiterDirect({{"type", "bienvenue"}, {"salon", "a&b=c d"}, {"historique", historique()}});
        banc->selection = 0;
        m_faux->viderJournal();
        Dialogues::courant().repondre({6});
        banc->session.actionsMessage();
        // The & and = of the code are encoded as %26 and %3D. Left as they are, they would cut the
        // room off after "a" and add a second parameter "b".
        QCOMPARE(m_faux->requetes("/api/moderation/messages").first().cible,
                 QByteArray("/api/moderation/messages?salon=a%26b%3Dc%20d"));
        // The body is not JSON, so there is no code from which to choose a sentence: the general
        // one for a server error is expected.
        m_faux->repondre("GET", "/api/moderation/messages", Reponse{500, "panne"});
        Dialogues::courant().repondre({6});
        banc->session.actionsMessage();
        QCOMPARE(derniere().texte, QStringLiteral("Le chat a répondu par une erreur. Réessayez plus tard."));
    }

    // In a private conversation: deleting one message for both, the whole conversation, blocking.
    void actionsPrivees() {
        auto banc = ouvert();
        ouvrirPrive(*banc);
        banc->selection = 1;
        // The first deletion is refused, which checks the title used for errors in private
        // conversations. The same action is then repeated against the fake's own behaviour.
        m_faux->repondre("POST", "/api/prives/supprimer", Reponse{404, json({{"ok", false}, {"code", "introuvable"}})});
        // On one's own private message, item 2 is the deletion for both people, and true confirms
        // it.
        Dialogues::courant().repondre({2, true});
        banc->session.actionsMessage();
        QCOMPARE(Dialogues::courant().questions()[1].texte, QStringLiteral("Il sera effacé pour vous et pour Bob."));
        QCOMPARE(derniere().titre, QStringLiteral("Messages privés"));
        // The identifier is that of the selected row, p2, the user's own message.
        QCOMPARE(m_faux->requetes("/api/prives/supprimer").first().corps, (QJsonObject{{"id", "p2"}}));
        m_faux->oublierReponses();
        Dialogues::courant().repondre({2, true});
        banc->session.actionsMessage();
        QCOMPARE(annonces().last(), QStringLiteral("Message supprimé."));
        // As in the room, success does not remove the row by itself: both messages are still
        // listed.
        QCOMPARE(banc->session.messages().size(), 2);
        // Item 4 is the last one of this menu, the blocking.
        Dialogues::courant().repondre({4, true});
        banc->session.actionsMessage();
        QCOMPARE(m_faux->requetes("/api/prives/bloquer").first().corps,
                 (QJsonObject{{"pseudo", "Bob"}, {"bloquer", true}}));
        // Blocking also leaves the conversation: the session has none open afterwards.
        QVERIFY(!banc->session.conversation());
    }

    // The settings list: each action, then the list again on the same row with the new values.
    // Retention 15 offers three rows, the second current; the never-written defaults toggle from
    // their defaults; the private messages and the retention go to the account.
    void reglages() {
        auto banc = ouvert();
        // Fifteen days is neither the first nor the last duration offered, so the preselected row
        // below has to follow the account's value.
        banc->session.appliquerCompte({{"pseudo", "Ana"}, {"conservationJours", 15}});
        // 0 opens the durations and 2 takes "10 jours" there. 1, 2, 3 and 4 are then given to the
        // settings list, shown again after each change, and the cancel closes it. Question 0 is
        // the first list, 1 the durations, and 2 to 6 are the lists after each change.
        Dialogues::courant().repondre({0, 2, 1, 2, 3, 4, QVariant()});
        banc->focus.clear();
        banc->session.reglagesChat();
        const auto& q = Dialogues::courant().questions();
        QCOMPARE(q[0].titre, QStringLiteral("Réglages du chat"));
        QCOMPARE(q[0].choix,
                 (QStringList{"Durée de conservation de vos messages : 15 jours",
                              "Lire les nouveaux messages à voix haute : oui", "Son à chaque nouveau message : non",
                              "Annoncer les arrivées et les départs : oui", "Messages privés : acceptés",
                              "Personnes bloquées", "Votre pseudo : Ana. Demander un nouveau pseudo",
                              "Changer le mot de passe de votre compte corvelune", "Lire les règles du chat",
                              "Se déconnecter de votre compte corvelune", "Supprimer votre compte corvelune"}));
        QCOMPARE(q[0].selection, 0);
        QCOMPARE(q[1].titre, QStringLiteral("Effacer mes messages au bout de"));
        QCOMPARE(q[1].choix, (QStringList{"30 jours", "15 jours, réglage actuel", "10 jours"}));
        QCOMPARE(q[1].selection, 1);
        // Just the member that changes is sent, so the other settings of the account are left as
        // they are.
        QCOMPARE(m_faux->requetes("/api/compte/reglages")[0].corps, (QJsonObject{{"conservationJours", 10}}));
        QCOMPARE(banc->session.conservation(), 10);
        // Each list is checked against the answer given just before it: question 2 shows the new
        // retention with row 0 selected, question 3 the reading switched off with row 1 selected,
        // and so on.
        QCOMPARE(q[2].choix[0], QStringLiteral("Durée de conservation de vos messages : 10 jours"));
        QCOMPARE(q[2].selection, 0);
        QCOMPARE(q[3].choix[1], QStringLiteral("Lire les nouveaux messages à voix haute : non"));
        QCOMPARE(q[3].selection, 1);
        QCOMPARE(q[4].choix[2], QStringLiteral("Son à chaque nouveau message : oui"));
        QCOMPARE(q[5].choix[3], QStringLiteral("Annoncer les arrivées et les départs : non"));
        QCOMPARE(q[6].choix[4], QStringLiteral("Messages privés : refusés"));
        QCOMPARE(q[6].selection, 4);
        // The second request of the whole run: the three switches between the retention and the
        // private messages are local and send nothing.
        QCOMPARE(m_faux->requetes("/api/compte/reglages")[1].corps, (QJsonObject{{"refusePrives", true}}));
        QCOMPARE(
            annonces(),
            (QStringList{"Vos messages seront effacés au bout de 10 jours, y compris ceux déjà écrits.",
                         "Les nouveaux messages ne seront plus lus.", "Un son accompagnera chaque nouveau message.",
                         "Les arrivées et les départs ne seront plus annoncés.",
                         "Plus personne ne peut vous écrire en privé."}));
        // Read through a new settings object, so this checks what was stored and not a value kept
        // by the session.
        auto stockes = Dossiers::reglages();
        QCOMPARE(stockes->value("chat.lecture").toBool(), false);
        QCOMPARE(stockes->value("chat.son").toBool(), true);
        QCOMPARE(stockes->value("chat.passages").toBool(), false);
        QVERIFY(!banc->session.reglageActif("chat.lecture"));
        QCOMPARE(banc->focus, QStringLiteral("liste"));
    }

    // On a full disk a chat setting that cannot be written is said once with the system's reason,
    // nothing claims it changed, and it keeps its value.
    void reglageDisquePlein() {
        auto banc = ouvert();
        const QString fichier = Dossiers::reglages()->fileName();
        // The value is written first so the file exists with a known content. The temporary object
        // is destroyed at the end of the statement, which saves it before the file is read below.
        Dossiers::reglages()->setValue("chat.son", false);
        const QByteArray avant = lireFichier(fichier);
        Dialogues::courant().repondre({2, QVariant()});
        {
            // The limit lasts as long as this object, hence the inner braces: the checks after
            // them run with ordinary writing restored.
            const DisquePresquePlein disque(fichier, 0);
            banc->session.reglagesChat();
        }
        // The failed change is followed by the list again, as a successful one is; the information
        // between the two is the sole difference.
        QCOMPARE(
            EnvironnementTest::questionsPosees(),
            (QStringList{"choisir:Réglages du chat", "informer:Sauvegarde impossible", "choisir:Réglages du chat"}));
        // The sentence names the file and gives the system's reason for EFBIG, the error of a
        // write that passes the allowed file size.
        QCOMPARE(Dialogues::courant().questions()[1].texte,
                 QStringLiteral("Le fichier %1 n’a pas pu être écrit. %2").arg(fichier, phraseErreurSysteme(EFBIG)));
        QCOMPARE(Dialogues::courant().questions()[2].choix[2], QStringLiteral("Son à chaque nouveau message : non"));
        QVERIFY(annonces().isEmpty());
        // The file is compared byte for byte: a failed write must leave neither a truncated file
        // nor a partial new value.
        QCOMPARE(lireFichier(fichier), avant);
        QCOMPARE(Dossiers::reglages()->value("chat.son").toBool(), false);
    }

    // Blocked people, the pseudo request (sent as typed; an empty one sends nothing; pending:
    // only told), the rules page (https only) and a refused setting.
    void reglagesComptes() {
        auto banc = ouvert();
        banc->session.menus().adresseRegles = QStringLiteral("https://exemple.fr/regles-du-chat.html");
        m_faux->definirListe("bloques", QJsonArray{"Zed", "Yan"});
        // 5 then 1 unblocks Yan, the second of the list. The first 6 is given an empty pseudo and
        // the second " Anaïs ". The third 6 asks for nothing, since a request is now pending, so 8
        // goes to the settings list and opens the rules.
        Dialogues::courant().repondre({5, 1, 6, QStringLiteral(""), 6, QStringLiteral(" Anaïs "), 6, 8, QVariant()});
        banc->session.reglagesChat();
        QCOMPARE(m_faux->requetes("/api/prives/bloquer").first().corps,
                 (QJsonObject{{"pseudo", "Yan"}, {"bloquer", false}}));
        // One request for three uses of the item: the empty entry and the pending state both stop
        // before the server.
        QCOMPARE(m_faux->requetes("/api/compte/pseudo").size(), 1);
        QCOMPARE(m_faux->requetes("/api/compte/pseudo").first().corps, (QJsonObject{{"pseudo", " Anaïs "}}));
        QStringList attendues{"choisir:Réglages du chat",    "choisir:Personnes bloquées. Entrée pour débloquer",
                              "choisir:Réglages du chat",    "demanderTexte:Nouveau pseudo",
                              "choisir:Réglages du chat",    "demanderTexte:Nouveau pseudo",
                              "informer:Demande envoyée",    "choisir:Réglages du chat",
                              "informer:Demande en attente", "choisir:Réglages du chat",
                              "choisir:Réglages du chat"};
        QCOMPARE(EnvironnementTest::questionsPosees(), attendues);
        // The list shown after the request has the pending pseudo on its row, with the spaces as
        // typed.
        QCOMPARE(Dialogues::courant().questions()[9].choix[6],
                 QStringLiteral("Votre pseudo : Ana. Demande en attente :  Anaïs "));
        QCOMPARE(EnvironnementTest::courant().espace().m_adresses,
                 QStringList{"https://exemple.fr/regles-du-chat.html"});

        // Neither the fake's own address nor an empty one is opened: the count stays at the single
        // page opened above.
        MenusChat::lireRegles(m_faux->adresse() + "/regles-du-chat.html");
        MenusChat::lireRegles(QString());
        QCOMPARE(EnvironnementTest::courant().espace().m_adresses.size(), 1);

        Dialogues::courant().oublierQuestions();
        m_faux->definirListe("bloques", QJsonArray{});
        // The status is 200 and "ok" is true, but nothing else is in the answer. This counts as a
        // refused setting: the user is told and the value stays as it was.
        m_faux->repondre("POST", "/api/compte/reglages", Reponse{200, json({{"ok", true}})});
        Dialogues::courant().repondre({5, 4, QVariant()});
        banc->session.reglagesChat();
        // With nobody blocked there is no list to choose from, just an information, so 4 is given
        // to the settings list that follows.
        QCOMPARE(Dialogues::courant().questions()[1].texte, QStringLiteral("Vous n’avez bloqué personne."));
        QCOMPARE(Dialogues::courant().questions()[3].titre, QStringLiteral("Réglages du chat"));
        QCOMPARE(Dialogues::courant().questions()[3].genre, QStringLiteral("informer"));
        QVERIFY(!banc->session.refusePrives());
    }

    // saisies holds what is typed at each prompt in turn, refus the titles of the refusals met on
    // the way, and resultat the password finally returned, empty when the user gave up.
    void motDePasse_data() {
        QTest::addColumn<QVariantList>("saisies");
        QTest::addColumn<QStringList>("refus");
        QTest::addColumn<QString>("resultat");
        // Nine characters is one short of the minimum; the refusal asks for the password again,
        // and ten characters with a capital pass.
        QTest::newRow("9 caractères avec majuscule") << QVariantList{"Abcdefghi", "Abcdefghij", "Abcdefghij"}
                                                     << QStringList{"Mot de passe trop court"} << "Abcdefghij";
        QTest::newRow("10 minuscules") << QVariantList{"abcdefghij", QVariant()}
                                       << QStringList{"Mot de passe sans majuscule"} << "";
        // "Étéétéété" has 9 characters but 15 bytes in UTF-8, so counting bytes would wrongly
        // accept it. The second entry has 11 characters, and its only capital is the accented É.
        QTest::newRow("É compte, é aussi") << QVariantList{"Étéétéété", "Étéétééétée", "Étéétééétée"}
                                           << QStringList{"Mot de passe trop court"} << "Étéétééétée";
        // After a mismatch the password itself is asked again, not just its confirmation: both
        // entries of the second round are new.
        QTest::newRow("confirmation différente") << QVariantList{"Abcdefghij", "Abcdefghik", "Bbcdefghij", "Bbcdefghij"}
                                                 << QStringList{"Les deux saisies diffèrent"} << "Bbcdefghij";
    }
    // The new password: user-perceived characters, a capital by the account pages' rule.
    void motDePasse() {
        QFETCH(QVariantList, saisies);
        QFETCH(QStringList, refus);
        QFETCH(QString, resultat);
        Dialogues::courant().repondre(saisies);
        const auto mot = MenusChat::choisirMotDePasse();
        // A cancelled choice returns no value, turned here into an empty string to be compared
        // with the empty column.
        QCOMPARE(mot.value_or(QString()), resultat);
        QStringList informations;
        // Every dialog is one of two kinds: an information, kept in order for the comparison, or a
        // prompt that must hide what is typed.
        for (const auto& question : Dialogues::courant().questions()) {
            if (question.genre == QLatin1String("informer"))
                informations << question.titre;
            else
                QVERIFY(question.secret);
        }
        QCOMPARE(informations, refus);
    }

    // Changing the password: the current one, then the new one twice; the server's refusal.
    void changerMotDePasse() {
        auto banc = ouvert();
        // Two full rounds: item 7, the current password, the new one and its confirmation. The
        // first gives a wrong current password, which is noticed only after the new one was typed
        // twice, as the server is the one that checks it.
        Dialogues::courant().repondre({7, QStringLiteral("Faux"), QStringLiteral("Nouveau1234"),
                                       QStringLiteral("Nouveau1234"), 7, QStringLiteral("MotDePasse1"),
                                       QStringLiteral("Nouveau1234"), QStringLiteral("Nouveau1234"), QVariant()});
        banc->session.reglagesChat();
        QCOMPARE(EnvironnementTest::questionsPosees().filter("informer:"),
                 (QStringList{"informer:Mot de passe", "informer:Mot de passe changé"}));
        // Looks at the account held by the fake, to prove the change took effect on its side and
        // was not merely announced.
        QCOMPARE(m_faux->compte("ana@exemple.fr")->motDePasse, QStringLiteral("Nouveau1234"));
        QCOMPARE(m_faux->requetes("/api/compte/mot-de-passe").last().corps,
                 (QJsonObject{{"actuel", "MotDePasse1"}, {"nouveau", "Nouveau1234"}}));
    }

    // Log-out with the server gone: the token still goes, the chat closes.
    void deconnexion() {
        auto banc = ouvert();
        int fermetures = 0;
        banc->session.surFermeture = [&] { ++fermetures; };
        // The server is destroyed while the session is connected, so nothing can answer the
        // log-out.
        m_faux.reset();
        // The first pair declines and comes back to the settings list. The second accepts, and the
        // list is not shown again: four questions in all.
        Dialogues::courant().repondre({9, false, 9, true});
        banc->session.reglagesChat();
        QCOMPARE(EnvironnementTest::questionsPosees(),
                 (QStringList{"choisir:Réglages du chat", "confirmer:Se déconnecter de votre compte corvelune ?",
                              "choisir:Réglages du chat", "confirmer:Se déconnecter de votre compte corvelune ?"}));
        // Checked in both places: the stored token, which would log the user in at the next start,
        // and the copy held by the session.
        QVERIFY(!TrousseauChat::lireJeton());
        QVERIFY(!banc->session.jeton());
        QVERIFY(!banc->session.actif());
        QCOMPARE(fermetures, 1);
        QCOMPARE(annonces().last(), QStringLiteral("Vous êtes déconnecté de votre compte corvelune."));
        m_faux = std::make_unique<ServeurChatFactice>();
    }

    // Deletion: refused or its password cancelled, everything stays; a wrong password is told;
    // confirmed, the window is hidden, the channel closed and the token gone.
    void suppression() {
        auto banc = ouvert();
        int fermetures = 0, masquee = 0;
        banc->session.surFermeture = [&] { ++fermetures; };
        banc->session.fenetre.masquer = [&] { ++masquee; };
        // Three attempts: declined at the confirmation, cancelled at the password, then sent with
        // a wrong password. The final cancel closes the settings list, which came back after each.
        Dialogues::courant().repondre({10, false, 10, true, QVariant(), 10, true, QStringLiteral("Faux"), QVariant()});
        banc->session.reglagesChat();
        // One request: the first two attempts ended before anything was sent.
        QVERIFY(m_faux->requetes("/api/compte/supprimer").size() == 1);
        // The last question is the settings list shown again; the one before it is the refusal of
        // the wrong password.
        QCOMPARE(EnvironnementTest::questionsPosees().last(2).first(),
                 QStringLiteral("informer:Suppression du compte"));
        QVERIFY(TrousseauChat::lireJeton());
        QVERIFY(banc->session.direct().estConnecte());
        QCOMPARE(fermetures + masquee, 0);

        // No cancel at the end: once the account is deleted the settings list must not come back,
        // and a further question would find no answer.
        Dialogues::courant().repondre({10, true, QStringLiteral("MotDePasse1")});
        banc->session.reglagesChat();
        QVERIFY(!m_faux->compte("ana@exemple.fr"));
        QCOMPARE(EnvironnementTest::questionsPosees().last(), QStringLiteral("informer:Compte supprimé"));
        QVERIFY(!TrousseauChat::lireJeton());
        QVERIFY(!banc->session.jeton());
        QVERIFY(!banc->session.direct().estConnecte());
        QVERIFY(!banc->session.actif());
        QCOMPARE(masquee, 1);
        QCOMPARE(fermetures, 1);
        // The password was asked for and used, so no answer is left over.
        QCOMPARE(Dialogues::courant().reponsesRestantes(), 0);
    }

    // The console: a non-moderator only hears the refusal; the summary's counts (missing: 0);
    // the visibility item sends the opposite value, changes nothing and leaves.
    void console() {
        auto simple = ouvert();
        simple->session.moderation();
        QCOMPARE(annonces(), QStringList{"La modération est réservée aux modérateurs du chat."});
        QVERIFY(m_faux->requetes().isEmpty());
        QVERIFY(Dialogues::courant().questions().isEmpty());
        // The first session is closed before its server is replaced, as in supprimerModeration.
        simple.reset();
        m_faux = std::make_unique<ServeurChatFactice>();

        auto banc = ouvert(QStringLiteral("modo"));
        // The cancel is for the first opening of the console and 4, the visibility item, for the
        // second.
        Dialogues::courant().repondre({QVariant(), 4});
        banc->focus.clear();
        banc->session.moderation();
        QCOMPARE(derniere().titre, QStringLiteral("Modération du chat"));
        QCOMPARE(derniere().choix,
                 (QStringList{"Signalements : 1 en attente", "Comptes du chat", "Bannissements de connexion",
                              "Demandes de pseudo : 1 en attente", "Devenir invisible dans ce salon"}));
        QCOMPARE(banc->focus, QStringLiteral("liste"));
        // An accepted answer without the counts: the rows must still show a number, 0.
        m_faux->repondre("GET", "/api/moderation/resume", Reponse{200, json({{"ok", true}})});
        banc->session.moderation();
        QCOMPARE(derniere().choix[0], QStringLiteral("Signalements : 0 en attente"));
        QCOMPARE(derniere().choix[3], QStringLiteral("Demandes de pseudo : 0 en attente"));
        // The frame goes through the socket after the call has returned, so its arrival has to be
        // waited for.
        QTRY_COMPARE(m_faux->tramesClient().size(), 1);
        QCOMPARE(m_faux->tramesClient().last(), (QJsonObject{{"type", "visibilite"}, {"invisible", true}}));
        // The session keeps its old state after sending: nothing from the server has confirmed the
        // change yet.
        QVERIFY(!banc->session.invisible());

        // When the summary itself is refused, the console does not open: the last dialog is the
        // information.
        m_faux->repondre("GET", "/api/moderation/resume", Reponse{403, json({{"ok", false}, {"code", "interdit"}})});
        banc->session.moderation();
        QCOMPARE(derniere().titre, QStringLiteral("Modération"));
        QCOMPARE(derniere().texte, QStringLiteral("Cette action ne vous est pas permise."));
    }

    // Reports: the rows, the actions each report offers, reading whole, closing, deleting the
    // reported message, and the row kept (clamped) when the list shrinks.
    void signalements() {
        auto banc = ouvert(QStringLiteral("modo"));
        // Menu: reports; s1: read; s2: its actions cancelled; s2 (list of one): close is not
        // offered, read; cancel the list, cancel the menu.
        Dialogues::courant().repondre({0, 0, 0, 1, QVariant(), QVariant(), QVariant()});
        // The questions come out as 0 the console, 1 the reports, 2 the actions of the first, 3
        // its text, 4 the reports, 5 the actions of the second, 6 the reports and 7 the console.
        // The text at 3 takes no answer.
        banc->session.moderation();
        const auto& q = Dialogues::courant().questions();
        QCOMPARE(q[1].titre, QStringLiteral("Signalements"));
        QCOMPARE(q[1].choix, (QStringList{"Bob : Idiot. Motif : insulte",
                                          "Message privé de Zed : Achète. Traité : message supprimé"}));
        QCOMPARE(q[2].titre, QStringLiteral("Signalement de Bob"));
        // A report still waiting offers four actions. The second one, already handled, is left
        // with reading alone, as question 5 shows.
        QCOMPARE(q[2].choix, (QStringList{"Lire le signalement en entier", "Supprimer le message", "Sanctionner Bob",
                                          "Classer sans suite"}));
        QCOMPARE(q[3].genre, QStringLiteral("lireTexte"));
        QCOMPARE(q[3].texte, QStringLiteral("Message de Bob : Idiot\nÉcrit le 5 mars 2024 à 10:20.\nSignalé par "
                                            "Cleo.\nMotif : insulte"));
        // After an action the list comes back on the row it was called from: 0 after the first
        // report, 1 after the second.
        QCOMPARE(q[4].selection, 0);
        QCOMPARE(q[5].choix, QStringList{"Lire le signalement en entier"});
        QCOMPARE(q[6].selection, 1);
    }

    // Deleting and closing from a report, then the list preselects its last row when it shrank.
    void signalementsActions() {
        auto banc = ouvert(QStringLiteral("modo"));
        // Report 0, action 1 and true delete the message. The list comes back with the same
        // report, where action 3 closes it. Deleting the message does not close its report by
        // itself, otherwise the second 0 would pick another one.
        Dialogues::courant().repondre({0, 0, 1, true, 0, 3, QVariant(), QVariant()});
        banc->session.moderation();
        QCOMPARE(m_faux->requetes("/api/moderation/messages/supprimer").first().corps, (QJsonObject{{"id", "m1"}}));
        QCOMPARE(m_faux->requetes("/api/moderation/signalements/classer").first().corps, (QJsonObject{{"id", "s1"}}));
        QCOMPARE(annonces(), (QStringList{"Message supprimé.", "Signalement classé sans suite."}));
        // Question 6 is the list after the closing: of the two reports, the handled one remains.
        QCOMPARE(Dialogues::courant().questions().at(6).choix.size(), 1);

        // The fifth of five handled, the list has four: the fourth is preselected.
        QJsonArray cinq;
        // These reports carry no message identifier, so their menu has no deletion and closing
        // becomes item 2 instead of 3.
        for (int i = 1; i <= 5; ++i)
            cinq.append(QJsonObject{{"id", QString::number(i)}, {"auteurPseudo", "Bob"}, {"texteMessage", "x"}});
        m_faux->definirListe("signalements", cinq);
        Dialogues::courant().oublierQuestions();
        // 4 picks the fifth report and 2 closes it. Row 4 no longer exists in a list of four rows,
        // numbered 0 to 3, so the selection has to fall back to 3.
        Dialogues::courant().repondre({0, 4, 2, QVariant(), QVariant()});
        banc->session.moderation();
        const auto& q = Dialogues::courant().questions();
        QCOMPARE(q[2].choix, (QStringList{"Lire le signalement en entier", "Sanctionner Bob", "Classer sans suite"}));
        QCOMPARE(q[3].choix.size(), 4);
        QCOMPARE(q[3].selection, 3);
    }

    // Bans: rows (until, ended, permanent), an ended ban only announces, lifting a permanent one.
    void bannissements() {
        auto banc = ouvert(QStringLiteral("modo"));
        // In the console 2 opens the bans. Row 1 has ended and is only announced, with no
        // confirmation. Row 2 is then tried twice, declined and accepted; the two cancels leave
        // the list and the console.
        Dialogues::courant().repondre({2, 1, 2, false, 2, true, QVariant(), QVariant()});
        banc->session.moderation();
        const auto& q = Dialogues::courant().questions();
        // The three wordings side by side: a date for a ban that runs, a mention that it has
        // ended, and a permanent one. A ban with no account is named by its connection.
        QCOMPARE(q[1].choix, (QStringList{"Bob, jusqu’au 1 janvier 2030 à 10:00. Motif : spam",
                                          "connexion sans compte, terminé", "Zed, définitif"}));
        QCOMPARE(annonces().first(), QStringLiteral("Ce bannissement est déjà terminé."));
        QCOMPARE(q[2].selection, 1);
        QCOMPARE(q[3].titre, QStringLiteral("Lever ce bannissement ?"));
        QCOMPARE(q[3].texte, QStringLiteral("Zed, définitif"));
        // A single request: neither the ended ban nor the declined confirmation sent anything.
        QCOMPARE(m_faux->requetes("/api/moderation/bannissements/lever").size(), 1);
        QCOMPARE(m_faux->requetes("/api/moderation/bannissements/lever").first().corps, (QJsonObject{{"id", "b3"}}));
        QCOMPARE(annonces().last(), QStringLiteral("Bannissement levé."));
    }

    // Pseudo requests: the decision cancelled shows the list again on its first row.
    void pseudos() {
        auto banc = ouvert(QStringLiteral("modo"));
        // The request is opened twice: its decision is cancelled the first time, and 1 refuses it
        // the second time. Question 3 is the list between the two.
        Dialogues::courant().repondre({3, 0, QVariant(), 0, 1, QVariant(), QVariant()});
        banc->session.moderation();
        const auto& q = Dialogues::courant().questions();
        QCOMPARE(q[1].choix, QStringList{"Bob veut s’appeler Robert"});
        QCOMPARE(q[2].titre, QStringLiteral("Bob veut s’appeler Robert"));
        QCOMPARE(q[2].choix, (QStringList{"Accepter", "Refuser"}));
        QCOMPARE(q[3].selection, 0);
        // Refusing is sent as accepter false to the same address that accepting uses, so the
        // boolean carries the decision.
        QCOMPARE(m_faux->requetes("/api/moderation/pseudos/decider").first().corps,
                 (QJsonObject{{"id", "d1"}, {"accepter", false}}));
        QCOMPARE(annonces(), QStringList{"Demande refusée."});
    }

    // The account search: Return alone lists everyone; the rows; the list again after each
    // action on the same row; "a&b c" stays one value.
    void comptes() {
        auto banc = ouvert(QStringLiteral("modo"));
        // 1 opens the search and "" lists everyone. Row 1 is Zed, whose single action 0 is
        // confirmed by true. Row 1 is then opened again and its actions cancelled, and the last
        // two cancels leave the list and the console.
        Dialogues::courant().repondre({1, QStringLiteral(""), 1, 0, true, 1, QVariant(), QVariant(), QVariant()});
        banc->session.moderation();
        const auto& q = Dialogues::courant().questions();
        // The parameter is present even when empty.
        QCOMPARE(m_faux->requetes("/api/moderation/comptes").first().cible,
                 QByteArray("/api/moderation/comptes?recherche="));
        QCOMPARE(q[2].titre, QStringLiteral("Comptes du chat"));
        QCOMPARE(q[2].choix, (QStringList{"Bob", "Zed, exclu jusqu’au 1 janvier 2030 à 10:00",
                                          "Modo, modérateur, en ligne", "a&b c, exclu définitivement"}));
        QCOMPARE(q[3].choix, QStringList{"Réintégrer Zed"});
        QCOMPARE(q[4].titre, QStringLiteral("Réintégrer Zed ?"));
        QCOMPARE(m_faux->requetes("/api/moderation/comptes/reintegrer").first().corps, (QJsonObject{{"id", "c-zed"}}));
        QCOMPARE(annonces().first(), QStringLiteral("Zed est réintégré."));
        // Question 5 is the list after the reinstatement and 7 the one after the cancelled
        // actions; both come back on Zed's row.
        QCOMPARE(q[5].selection, 1);
        QCOMPARE(q[7].selection, 1);
        // Three fetches for three showings of the list: it is loaded again each time, so a row
        // shows the account's current state.
        QCOMPARE(m_faux->requetes("/api/moderation/comptes").size(), 3);

        Dialogues::courant().oublierQuestions();
        m_faux->viderJournal();
        // A search with an ampersand and a space, which must reach the server as one value and
        // find the account of that very name.
        Dialogues::courant().repondre({1, QStringLiteral("a&b c"), QVariant(), QVariant()});
        banc->session.moderation();
        QCOMPARE(m_faux->requetes("/api/moderation/comptes").first().cible,
                 QByteArray("/api/moderation/comptes?recherche=a%26b%20c"));
        QCOMPARE(Dialogues::courant().questions()[2].choix, QStringList{"a&b c, exclu définitivement"});
    }

    // menu tells which entry point to call, and reponses leads to the failing request and then out
    // again. A refused list goes straight back to the menu above, so one cancel is enough; a
    // refused action comes back to its list first, so two are needed.
    void echecs_data() {
        QTest::addColumn<QByteArray>("methode");
        QTest::addColumn<QString>("chemin");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QVariantList>("reponses");
        QTest::addColumn<QString>("titre");
        QTest::newRow("personnes bloquées") << QByteArray("GET") << "/api/prives"
                                            << "reglages" << QVariantList{5, QVariant()} << "Personnes bloquées";
        QTest::newRow("nouveau pseudo") << QByteArray("POST") << "/api/compte/pseudo"
                                        << "reglages" << QVariantList{6, "Robert", QVariant()} << "Nouveau pseudo";
        QTest::newRow("liste des signalements") << QByteArray("GET") << "/api/moderation/signalements"
                                                << "moderation" << QVariantList{0, QVariant()} << "Signalements";
        QTest::newRow("liste des bannissements")
            << QByteArray("GET") << "/api/moderation/bannissements"
            << "moderation" << QVariantList{2, QVariant()} << "Bannissements de connexion";
        // The list itself is answered normally and only the lifting is refused, which is why the
        // title is that of moderation in general and not that of the bans.
        QTest::newRow("lever un bannissement")
            << QByteArray("POST") << "/api/moderation/bannissements/lever"
            << "moderation" << QVariantList{2, 0, true, QVariant(), QVariant()} << "Modération";
        QTest::newRow("liste des demandes") << QByteArray("GET") << "/api/moderation/pseudos"
                                            << "moderation" << QVariantList{3, QVariant()} << "Demandes de pseudo";
        QTest::newRow("décision de pseudo")
            << QByteArray("POST") << "/api/moderation/pseudos/decider"
            << "moderation" << QVariantList{3, 0, 0, QVariant(), QVariant()} << "Demandes de pseudo";
        QTest::newRow("recherche de comptes") << QByteArray("GET") << "/api/moderation/comptes"
                                              << "moderation" << QVariantList{1, "", QVariant()} << "Comptes du chat";
        QTest::newRow("réintégration") << QByteArray("POST") << "/api/moderation/comptes/reintegrer"
                                       << "moderation" << QVariantList{1, "", 1, 0, true, QVariant(), QVariant()}
                                       << "Modération";
        // No cancel at the end: the message menu does not come back after a sanction, accepted or
        // refused.
        QTest::newRow("exclusion") << QByteArray("POST") << "/api/moderation/comptes/exclure"
                                   << "message" << QVariantList{6, 0, 0, 0, "", true} << "Modération";
    }
    // A refused request is told once, under the title of what failed, in the server's wording;
    // the chain then goes on as before (every scripted answer used, nothing more asked).
    void echecs() {
        QFETCH(QByteArray, methode);
        QFETCH(QString, chemin);
        QFETCH(QString, menu);
        QFETCH(QVariantList, reponses);
        // The moderator's role is given for all rows, as most of them need the console or the
        // sanction item; the settings do not depend on it.
        auto banc = ouvert(QStringLiteral("modo"));
        banc->selection = 0;
        // Only this method and path are refused. The other requests of the chain get the fake's
        // usual answers, so the failure happens at the intended step.
        m_faux->repondre(methode, chemin, Reponse{403, json({{"ok", false}, {"code", "interdit"}})});
        Dialogues::courant().repondre(reponses);
        if (menu == QLatin1String("reglages"))
            banc->session.reglagesChat();
        else if (menu == QLatin1String("moderation"))
            banc->session.moderation();
        else
            banc->session.actionsMessage();
        // Proves that the chain went on after the refusal and ended where the row says.
        QCOMPARE(Dialogues::courant().reponsesRestantes(), 0);
        QList<Dialogues::Question> informations;
        for (const auto& question : Dialogues::courant().questions())
            if (question.genre == QLatin1String("informer"))
                informations << question;
        QCOMPARE(informations.size(), 1);
        QTEST(informations.first().titre, "titre");
        QCOMPARE(informations.first().texte, QStringLiteral("Cette action ne vous est pas permise."));
        // A single request: a refusal is not followed by a second try.
        QCOMPARE(m_faux->requetes(chemin).size(), 1);
    }

    // The objects are given as raw JSON so that members can have the wrong type or be absent.
    void libelles_data() {
        QTest::addColumn<QByteArray>("objet");
        QTest::addColumn<QString>("compte");
        QTest::addColumn<QString>("bannissement");
        QTest::newRow("vide") << QByteArray("{}") << ""
                              << "connexion sans compte, définitif";
        // A number is no pseudo, the text "oui" is not true, and "demain" is no date: the account
        // gets an empty label and the ban reads as permanent with no reason. A mistyped actif does
        // not make it read as ended.
        QTest::newRow("types faux") << QByteArray(R"({"pseudo":3,"exclu":"oui","actif":1,"fin":"demain","motif":[]})")
                                    << ""
                                    << "connexion sans compte, définitif";
        // An unreadable end date counts as no end: the row says permanent rather than showing a
        // broken date.
        QTest::newRow("date illisible") << QByteArray(R"({"pseudo":"Zed","exclu":true,"excluJusqua":"x","fin":"x"})")
                                        << "Zed, exclu définitivement"
                                        << "Zed, définitif";
    }
    // Rows of mistyped or missing members count them as empty or false.
    void libelles() {
        // Both labels are static functions of the object alone, so neither a session nor the
        // server is involved.
        QFETCH(QByteArray, objet);
        const QJsonObject o = QJsonDocument::fromJson(objet).object();
        QTEST(MenusChat::libelleCompte(o), "compte");
        QTEST(MenusChat::libelleBannissement(o), "bannissement");
    }

    // The real window: Return on Bob's message, Down and Return in the menu: the field reads
    // "@Bob " with the cursor at its end and has the keyboard.
    void sousVraiesTouches() {
        Chat chat(m_faux->adresse());
        montrer(chat, QString());
        // A draft that the reply has to replace.
        chat.champ()->setPlainText(QStringLiteral("ancien"));
        PiloteDialogues pilote;
        // The steps are laid down before the key that opens the menu. Down goes from the first
        // item to "Répondre à Bob".
        pilote.apres([](QWidget* d) { PiloteDialogues::jouer(d, "Down Return"); });
        QTest::keyClick(chat.table(), Qt::Key_Return);
        QTRY_VERIFY(pilote.termine());
        QCOMPARE(pilote.titres(), QStringList{"Message de Bob"});
        QCOMPARE(chat.champ()->toPlainText(), QStringLiteral("@Bob "));
        // 5 is the length of "@Bob ", so the cursor stands after the space and typing continues
        // the reply.
        QCOMPARE(chat.champ()->textCursor().position(), 5);
        QTRY_COMPARE(chat.fenetre()->focusWidget(), static_cast<QWidget*>(chat.champ()));
    }

    // Ctrl+R in the real window: retention set to 15 days, then the sound switched on, each time
    // back on the list at the row chosen with its new value; Escape gives the list the keyboard.
    void reglagesSousVraiesTouches() {
        Chat chat(m_faux->adresse());
        montrer(chat, QString());
        PiloteDialogues pilote;
        // One step per dialog, four in all. Return opens the retention on row 0, and Down goes
        // from 30 to 15 days. The list comes back on row 0, so two Downs reach the sound on row 2.
        // Had the selection not been kept, the third step would change another setting.
        pilote.apres([](QWidget* d) { PiloteDialogues::jouer(d, "Return"); })
            .apres([](QWidget* d) { PiloteDialogues::jouer(d, "Down Return"); })
            .apres([](QWidget* d) { PiloteDialogues::jouer(d, "Down Down Return"); })
            .apres([](QWidget* d) { PiloteDialogues::jouer(d, "Escape"); });
        QTest::keyClick(chat.table(), Qt::Key_R, Qt::ControlModifier);
        QTRY_VERIFY(pilote.termine());
        VERIFIER_PILOTE(pilote);
        QCOMPARE(pilote.titres(), (QStringList{"Réglages du chat", "Effacer mes messages au bout de",
                                               "Réglages du chat", "Réglages du chat"}));
        const auto& q = Dialogues::courant().questions();
        QCOMPARE(q.size(), 4);
        // The account has no retention of its own yet, and 30 days is shown as the current one;
        // the preselected row is what the single Down starts from.
        QCOMPARE(q[1].choix, (QStringList{"30 jours, réglage actuel", "15 jours", "10 jours"}));
        QCOMPARE(q[2].choix[0], QStringLiteral("Durée de conservation de vos messages : 15 jours"));
        QCOMPARE(q[2].selection, 0);
        QCOMPARE(q[3].choix[2], QStringLiteral("Son à chaque nouveau message : oui"));
        QCOMPARE(q[3].selection, 2);
        // One request: the retention belongs to the account, the sound to this computer.
        QCOMPARE(m_faux->requetes("/api/compte/reglages").size(), 1);
        QCOMPARE(m_faux->requetes("/api/compte/reglages").first().corps, (QJsonObject{{"conservationJours", 15}}));
        QCOMPARE(m_faux->compte("ana@exemple.fr")->autres.value("conservationJours").toInt(), 15);
        QCOMPARE(chat.session().conservation(), 15);
        // The real dialogs announce their title when they open, so the four titles come between
        // the two sentences that tell of a change.
        QCOMPARE(annonces(),
                 (QStringList{"Réglages du chat", "Effacer mes messages au bout de",
                              "Vos messages seront effacés au bout de 15 jours, y compris ceux déjà écrits.",
                              "Réglages du chat", "Un son accompagnera chaque nouveau message.", "Réglages du chat"}));
        // The file is read directly, without going through the settings class, to prove that the
        // switch reached the disk under the expected name.
        QFile fichier(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                      "/corvelune/corvelune.conf");
        QVERIFY(fichier.open(QIODevice::ReadOnly));
        QVERIFY(fichier.readAll().contains("chat.son=true"));
        QTRY_COMPARE(chat.fenetre()->focusWidget(), static_cast<QWidget*>(chat.table()));
    }

    // Ctrl+Shift+M in the real window as a moderator: the summary, Bob's report closed from the
    // reports list, then Zed found and reinstated through the account search; Escape twice
    // leaves and the list has the keyboard again.
    void consoleSousVraiesTouches() {
        Chat chat(m_faux->adresse());
        montrer(chat, QStringLiteral("modo"));
        PiloteDialogues pilote;
        // Eleven steps, one per dialog, in the order of the titles below. End reaches the last
        // action of the report, closing it. In ":ze Return" the part after the colon is typed into
        // the search field. Tab before Return is needed in the confirmation, where Return alone
        // would not accept.
        pilote.apres([](QWidget* d) { PiloteDialogues::jouer(d, "Return"); })
            .apres([](QWidget* d) { PiloteDialogues::jouer(d, "Return"); })
            .apres([](QWidget* d) { PiloteDialogues::jouer(d, "End Return"); })
            .apres([](QWidget* d) { PiloteDialogues::jouer(d, "Escape"); })
            .apres([](QWidget* d) { PiloteDialogues::jouer(d, "Down Return"); })
            .apres([](QWidget* d) { PiloteDialogues::jouer(d, ":ze Return"); })
            .apres([](QWidget* d) { PiloteDialogues::jouer(d, "Return"); })
            .apres([](QWidget* d) { PiloteDialogues::jouer(d, "Return"); })
            .apres([](QWidget* d) { PiloteDialogues::jouer(d, "Tab Return"); })
            .apres([](QWidget* d) { PiloteDialogues::jouer(d, "Escape"); })
            .apres([](QWidget* d) { PiloteDialogues::jouer(d, "Escape"); });
        QTest::keyClick(chat.table(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(pilote.termine());
        VERIFIER_PILOTE(pilote);
        QCOMPARE(pilote.titres(),
                 (QStringList{"Modération du chat", "Signalements", "Signalement de Bob", "Signalements",
                              "Modération du chat", "Rechercher un compte", "Comptes du chat", "Zed",
                              "Réintégrer Zed ?", "Comptes du chat", "Modération du chat"}));
        const auto& q = Dialogues::courant().questions();
        QCOMPARE(q[0].choix[0], QStringLiteral("Signalements : 1 en attente"));
        // The closed report has left the list; the one already handled stays.
        QCOMPARE(q[3].choix, QStringList{"Message privé de Zed : Achète. Traité : message supprimé"});
        // Back in the console the summary is up to date: 1 before the closing, 0 after it.
        QCOMPARE(q[4].choix[0], QStringLiteral("Signalements : 0 en attente"));
        QCOMPARE(q[4].selection, 0);
        QCOMPARE(q[6].choix, QStringList{"Zed, exclu jusqu’au 1 janvier 2030 à 10:00"});
        // The console comes back on the account search, the item it was left by.
        QCOMPARE(q[10].selection, 1);
        QCOMPARE(m_faux->requetes("/api/moderation/signalements/classer").size(), 1);
        QCOMPARE(m_faux->requetes("/api/moderation/signalements/classer").first().corps, (QJsonObject{{"id", "s1"}}));
        QCOMPARE(m_faux->requetes("/api/moderation/comptes").first().cible,
                 QByteArray("/api/moderation/comptes?recherche=ze"));
        QCOMPARE(m_faux->requetes("/api/moderation/comptes/reintegrer").size(), 1);
        QCOMPARE(m_faux->requetes("/api/moderation/comptes/reintegrer").first().corps, (QJsonObject{{"id", "c-zed"}}));
        QVERIFY(annonces().contains("Signalement classé sans suite."));
        // A confirmation is announced as one sentence, its title followed by its text.
        QVERIFY(annonces().contains("Réintégrer Zed ? Son compte et ses bannissements de connexion seront levés."));
        QVERIFY(annonces().contains("Zed est réintégré."));
        QTRY_COMPARE(chat.fenetre()->focusWidget(), static_cast<QWidget*>(chat.table()));
    }

    // The sanction from Bob's message in the real window: 7 days, Return on the connection
    // question (no ban), the deletion chosen, a motive, the summary confirmed.
    void sanctionSousVraiesTouches() {
        Chat chat(m_faux->adresse());
        montrer(chat, QStringLiteral("modo"));
        PiloteDialogues pilote;
        // End takes the last item, the sanction. Two Downs go from 1 hour to 7 days. Return alone
        // answers no to the ban of the connection, while Tab first moves to yes for the deletion.
        // The reason is typed, and the confirmation again needs Tab.
        pilote.apres([](QWidget* d) { PiloteDialogues::jouer(d, "End Return"); })
            .apres([](QWidget* d) { PiloteDialogues::jouer(d, "Down Down Return"); })
            .apres([](QWidget* d) { PiloteDialogues::jouer(d, "Return"); })
            .apres([](QWidget* d) { PiloteDialogues::jouer(d, "Tab Return"); })
            .apres([](QWidget* d) { PiloteDialogues::jouer(d, ":Insultes Return"); })
            .apres([](QWidget* d) { PiloteDialogues::jouer(d, "Tab Return"); });
        QTest::keyClick(chat.table(), Qt::Key_Return);
        QTRY_VERIFY(pilote.termine());
        VERIFIER_PILOTE(pilote);
        QCOMPARE(
            pilote.titres(),
            (QStringList{"Message de Bob", "Exclure Bob pendant", "Bannir aussi sa connexion Internet ?",
                         "Supprimer aussi tous ses messages ?", "Motif de la sanction", "Confirmer la sanction ?"}));
        QCOMPARE(m_faux->requetes("/api/moderation/messages").first().cible,
                 QByteArray("/api/moderation/messages?salon=fr"));
        const auto envois = m_faux->requetes("/api/moderation/comptes/exclure");
        QCOMPARE(envois.size(), 1);
        // The whole body is compared, so a member too many would fail as well. 168 is 7 days of 24
        // hours.
        QCOMPARE(envois.first().corps, (QJsonObject{{"id", "c-bob"},
                                                    {"motif", "Insultes"},
                                                    {"dureeHeures", 168},
                                                    {"bannirIP", false},
                                                    {"supprimerMessages", true}}));
        QVERIFY(annonces().contains(
            "Confirmer la sanction ? Bob sera exclu : 7 jours. Ses messages seront supprimés. Motif : Insultes"));
        QCOMPARE(annonces().last(), QStringLiteral("Bob est sanctionné."));
        QTRY_COMPARE(chat.fenetre()->focusWidget(), static_cast<QWidget*>(chat.table()));
    }
};

// The main with a graphical application: the last four tests open the chat's window and send it
// keys.
CORVELUNE_TEST_MAIN(TestMenusChat)
#include "tst_menusChat.moc"
