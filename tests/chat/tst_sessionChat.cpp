// The chat session against the fake server and its frames: opening (account pages, first pseudo,
// the room), the live events, sending, the room change, the people present, private
// conversations, losses with their delays, refusals and the server's end of the session.
#include "app/Traduction.h"
#include "chat/SessionChat.h"
#include "chat/TrousseauChat.h"
#include "platform/Dialogues.h"
#include "platform/Dossiers.h"
#include "platform/Sons.h"
#include "support/EnvironnementTest.h"
#include "support/ServeurChatFactice.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using Reponse = ServeurChatFactice::Reponse;

namespace {
// Compact output keeps a frame or an HTTP body on one line with no spaces. The same helper feeds
// the welcome frames and the scripted replies.
QByteArray json(const QJsonObject& objet) {
    return QJsonDocument(objet).toJson(QJsonDocument::Compact);
}
// A room message in the server's shape. Every message carries the same date, so the tests tell
// them apart by id and text; "moi" marks the user's own message.
QJsonObject message(const QString& id, const QString& texte, const QString& pseudo = QStringLiteral("Bob"),
                    bool moi = false) {
    return {{"id", id}, {"texte", texte}, {"pseudo", pseudo}, {"date", "2024-03-05T10:20:00Z"}, {"moi", moi}};
}
// A private message names its author under "de", where a room message uses "pseudo".
QJsonObject prive(const QString& id, const QString& texte, const QString& de, bool moi = false) {
    return {{"id", id}, {"texte", texte}, {"de", de}, {"date", "2024-03-05T10:20:00Z"}, {"moi", moi}};
}
// Gives the recorder's own list, not a copy, so that a test can clear it and later reads see new
// announcements. The recorder exposes it as const, hence the cast.
QStringList& annonces() {
    return const_cast<QStringList&>(EnvironnementTest::courant().annonces().annonces());
}
// The cast is unchecked: it relies on initTestCase having installed the recording sounds before
// any test runs.
QStringList sonsJoues() {
    return static_cast<SonsEnregistres&>(Sons::courant()).joues;
}
// A scripted answer to an account page: the number of the choice, then the texts of the fields in
// order.
QVariant page(int choix, const QStringList& valeurs = {}) {
    return QVariant::fromValue(ResultatPage{choix, valeurs, {}});
}

// A session with a window of its own in memory: field text, selection, status, key window.
struct Banc {
    // The callbacks capture "this", so a bench must stay where it was built; ouvert() therefore
    // hands it over through a pointer. The five delays are milliseconds, short enough for a test
    // to go through all of them, and further attempts reuse the last one, 300.
    explicit Banc(const QString& adresse) : session(adresse) {
        session.definirDelaisReconnexion({20, 50, 100, 200, 300});
        session.fenetre.montrer = [this] { ++montree; };
        session.fenetre.masquer = [this] { ++masquee; };
        session.fenetre.estActive = [this] { return active; };
        session.fenetre.focaliserListe = [this] { focus = QStringLiteral("liste"); };
        session.fenetre.focaliserChamp = [this] { focus = QStringLiteral("champ"); };
        session.fenetre.ligneSelectionnee = [this] { return selection; };
        session.fenetre.selectionnerLigne = [this](int ligne) { selection = ligne; };
        session.fenetre.texteChamp = [this] { return champ; };
        session.fenetre.definirTexteChamp = [this](const QString& texte) { champ = texte; };
        session.fenetre.nomListeChange = [this](const QString& nom) { nomListe = nom; };
        session.surFermeture = [this] { ++fermetures; };
    }
    SessionChat session;
    // The counters record how many times the session called each callback. The selection is
    // shared: a test sets it to simulate the user, the session moves it, and -1 stands for no row.
    int montree = 0, masquee = 0, fermetures = 0, selection = -1;
    bool active = true;
    QString focus, champ, nomListe;
};

// Builds a welcome frame. The room and the nickname get the defaults "fr" and "Ana" only when the
// caller gave none, while "type" and "historique" always replace what "autres" holds. With
// {"salon", "en"} passed in, the frame keeps "en" and still gets "Ana".
QJsonObject bienvenue(const QJsonArray& historique = {}, QJsonObject autres = {}) {
    autres.insert("type", "bienvenue");
    if (!autres.contains("salon"))
        autres.insert("salon", "fr");
    if (!autres.contains("pseudo"))
        autres.insert("pseudo", "Ana");
    autres.insert("historique", historique);
    return autres;
}
} // namespace

// Each test starts from a fresh fake server and cleared settings, and usually gets its session
// from ouvert(). Some frames go through the fake's socket and must be awaited with QTRY; others
// are handed straight to traiterDirect(), whose effects are checked on the next line. A bench is
// local to its test, so it is gone before cleanup() destroys the server it talks to.
class TestSessionChat : public QObject {
    Q_OBJECT

    std::unique_ptr<ServeurChatFactice> m_faux;
    // The token of Ana's account on the current fake server, renewed by init() because each server
    // issues its own.
    QString m_jeton;

    // An open session in the room "fr" against the fake, its welcome received.
    std::unique_ptr<Banc> ouvert(const QJsonObject& accueil = bienvenue()) {
        // The welcome is captured by value because the server uses it again after this helper has
        // returned, for instance when the session reconnects.
        m_faux->definirAccueil([accueil](const QString&, const QString&) { return QList<QByteArray>{json(accueil)}; });
        // The token must be stored before ouvrir(): without one, the session would start with the
        // account pages.
        TrousseauChat::enregistrerJeton(m_jeton);
        auto banc = std::make_unique<Banc>(m_faux->adresse());
        banc->session.ouvrir();
        // On failure the QTRY macros execute a plain "return;", which does not compile in a
        // function returning a pointer, so each sits in a lambda. A failure is recorded but leaves
        // only the lambda, not this helper.
        [&] { QTRY_VERIFY(banc->session.direct().estConnecte() && m_faux->connexionsDirect() == 1); }();
        [&] { QTRY_COMPARE(banc->session.pseudo(), QStringLiteral("Ana")); }();
        // Leaves time for the announcements of the opening to arrive, so that the clear below
        // removes them and a test starts with an empty record.
        QTest::qWait(50);
        annonces().clear();
        return banc;
    }

private slots:
    void initTestCase() {
        // Dates are shown in local time. With UTC, the "10:20:30Z" used in fin() reads 10:20 on
        // any machine.
        qputenv("TZ", "UTC");
        Sons::installer(std::make_unique<SonsEnregistres>());
    }

    void init() {
        EnvironnementTest::courant().reinitialiser();
        // The language has to be stored before the translations are loaded, since loading follows
        // the stored choice. The expected texts of most tests are French.
        EnvironnementTest::stockerLangue(QStringLiteral("fr"));
        chargerTraductions();
        auto reglages = Dossiers::reglages();
        // Settings outlive a test: messagesDuSalon() writes "chat.son" and "chat.lecture", and
        // salonsEtPresents() writes "chat.salon". Without this removal the result of a test would
        // depend on those run before it.
        for (const char* cle : {"chat.salon", "chat.son", "chat.lecture", "chat.passages", "chat.email"})
            reglages->remove(cle);
        reglages.reset();
        static_cast<SonsEnregistres&>(Sons::courant()).joues.clear();
        TrousseauChat::effacerJeton();
        // A new server also forgets the scripted replies, refusals, revoked tokens and recorded
        // frames of the previous test.
        m_faux = std::make_unique<ServeurChatFactice>();
        // E-mail, password, nickname. The nickname is the "Ana" that bienvenue() uses by default,
        // so account and welcome agree.
        m_jeton = m_faux->ajouterCompte({"ana@exemple.fr", "MotDePasse1", "Ana"});
    }
    void cleanup() { m_faux.reset(); }

    // No server address: one alert, then home; no token read, no page, no request.
    void nonConfigure() {
        // A token is stored on purpose: the empty jeton() at the end then shows that the session
        // did not read it, and not merely that there was none.
        TrousseauChat::enregistrerJeton(QStringLiteral("x"));
        Banc banc{QString()};
        banc.session.ouvrir();
        // Comparing the whole list, and not just its last entry, proves that nothing else was
        // asked.
        QCOMPARE(EnvironnementTest::questionsPosees(), QStringList{"informer:Chat"});
        QCOMPARE(Dialogues::courant().questions().first().texte,
                 QStringLiteral("Le chat n’est pas configuré dans cette version."));
        QCOMPARE(banc.fermetures, 1);
        QVERIFY(!banc.session.jeton());
    }

    // No token: the account pages, then the first pseudo, then the room of the interface
    // language; the welcome fills the list and speaks the room, the unread and moderation parts.
    void premiereOuverture() {
        // The empty nickname is what makes the session ask for a first one after the login.
        m_faux->ajouterCompte({"neuf@exemple.fr", "MotDePasse1", "", true, "modo"});
        EnvironnementTest::stockerLangue(QStringLiteral("en"));
        chargerTraductions();
        QJsonArray historique{message("m1", "Hello"), message("m2", "Hi\nthere", "Cleo")};
        // The request reads "salon=en", so mid(6, 2) takes the two letters after "salon=" and the
        // welcome confirms whichever room the session asked for.
        m_faux->definirAccueil([&](const QString&, const QString& requete) {
            return QList<QByteArray>{json(bienvenue(historique, {{"salon", requete.mid(6, 2)},
                                                                 {"pseudo", "Neuf"},
                                                                 {"role", "modo"},
                                                                 {"presents", 3},
                                                                 {"privesNonLus", 2},
                                                                 {"moderation", QJsonObject{{"signalements", 1}}}}))};
        });
        // Answers are used in order: choice 1 on the first page, e-mail and password on the
        // second, then two tries at a nickname.
        Dialogues::courant().repondre(
            {page(1), page(0, {"neuf@exemple.fr", "MotDePasse1"}), QStringLiteral("ab"), QStringLiteral("  Neuf ")});
        Banc banc(m_faux->adresse());
        int restaurations = 0;
        banc.session.fenetre.restaurerHote = [&] { ++restaurations; };
        banc.session.ouvrir();
        QVERIFY(TrousseauChat::lireJeton());
        QCOMPARE(restaurations, 1);
        const auto pseudos = m_faux->requetes("/api/compte/pseudo");
        // Both tries reach the server, so "ab" is not turned down locally; the session asks again
        // and trims the spaces around "Neuf" before sending it.
        QCOMPARE(pseudos.size(), 2);
        QCOMPARE(pseudos.last().corps.value("pseudo").toString(), QStringLiteral("Neuf"));
        // No room is stored under "chat.salon", so the choice falls back on the interface
        // language, set to English above.
        QCOMPARE(banc.session.salon(), QStringLiteral("en"));
        QCOMPARE(banc.montree, 1);
        QCOMPARE(banc.focus, QStringLiteral("liste"));
        // The history comes with the welcome over the socket, after ouvrir() has returned, so it
        // has to be awaited.
        QTRY_COMPARE(banc.session.messages().size(), 2);
        QCOMPARE(m_faux->requetesDirect(), QStringList{"salon=en"});
        // The newest message is selected: of two rows, the one at index 1.
        QCOMPARE(banc.selection, 1);
        // The welcome gave only "signalements", so the missing count of nickname requests is
        // spoken as 0. The line break inside Cleo's message is kept.
        QTRY_VERIFY(annonces().contains(
            "Chat, English room. 3 people connected. Last message: Cleo: Hi\nthere 2 unread private messages. Ctrl+D "
            "to read them. Moderation: 1 reports and 0 nickname requests waiting."));
        QVERIFY(annonces().contains("Your nickname is Neuf."));
        QCOMPARE(Dialogues::courant().questions()[3].titre, QStringLiteral("Nickname"));
        EnvironnementTest::stockerLangue(QStringLiteral("fr"));
        chargerTraductions();
    }

    // A welcome with an empty history, after a reconnection, and in a private conversation.
    void bienvenues() {
        auto banc = ouvert();
        SessionChat& s = banc->session;
        // A second welcome on a session already open. A count of 0 gives the sentence about nobody
        // else being there, and an empty "moderation" object adds no sentence, even for a
        // moderator.
        s.traiterDirect(bienvenue({}, {{"presents", 0}, {"role", "modo"}, {"moderation", QJsonObject{}}}));
        QCOMPARE(annonces().last(), QStringLiteral("Chat, Salon Français. Personne d’autre n’est connecté. Aucun "
                                                   "message pour l’instant. Tabulation pour écrire."));
        QCOMPARE(s.etat(), QStringLiteral("Salon Français, Personne d’autre n’est connecté."));
    }

    // Room messages: one's own says "Envoyé." even when the window is not key; another's is
    // heard only while it is, with "Tink" when the sound is on; the 501st removes row 0 in one
    // removal; in a private conversation the room list is capped and its new messages counted.
    void messagesDuSalon() {
        auto banc = ouvert();
        SessionChat& s = banc->session;
        banc->active = false;
        s.traiterDirect({{"type", "message"}, {"message", message("a", "Bonjour", "Ana", true)}});
        QCOMPARE(annonces(), QStringList{"Envoyé."});
        s.traiterDirect({{"type", "message"}, {"message", message("b", "Salut")}});
        // Still one announcement: Bob's message entered the list without being spoken, because the
        // window is not active.
        QCOMPARE(annonces().size(), 1);
        banc->active = true;
        Dossiers::reglages()->setValue("chat.son", true);
        s.traiterDirect({{"type", "message"}, {"message", message("c", "Ça va ?")}});
        QCOMPARE(annonces().last(), QStringLiteral("Bob : Ça va ?"));
        // Exactly one sound in the whole test so far: the earlier messages came before the setting
        // was turned on.
        QCOMPARE(sonsJoues(), QStringList{"Tink"});
        Dossiers::reglages()->setValue("chat.lecture", false);
        s.traiterDirect({{"type", "message"}, {"message", message("d", "muet")}});
        // The count stays at "Envoyé." and "Bob : Ça va ?": with "chat.lecture" off, a message is
        // listed but not spoken, even in an active window.
        QCOMPARE(annonces().size(), 2);
        Dossiers::reglages()->setValue("chat.lecture", true);

        QList<MessageChat> cinqCents;
        // Messages a, b, c and d are already in the list, so 496 more bring it to exactly 500, the
        // cap, with nothing removed yet.
        for (int i = 0; i < 496; ++i)
            s.traiterDirect({{"type", "message"}, {"message", message(QString::number(i), "x")}});
        QCOMPARE(s.messages().size(), 500);
        // Created once the list is full, so that the spy counts only the removal caused by the
        // next message.
        QSignalSpy retraits(&s.messages(), &QAbstractItemModel::rowsRemoved);
        s.traiterDirect({{"type", "message"}, {"message", message("501", "de trop")}});
        QCOMPARE(s.messages().size(), 500);
        QCOMPARE(retraits.size(), 1);
        // "a" was the oldest and has left, which makes "b" the first row.
        QCOMPARE(s.messages().messages().first().id, QStringLiteral("b"));
        QCOMPARE(s.messages().messages().last().id, QStringLiteral("501"));
    }

    // Deleted messages: the selected one gives its place to the next, or the last.
    // Live events arriving together are each heard whole, in order, and a state (the user's own
    // message sent) waits behind them; a key silences what plays and what waits.
    void evenementsEntendusEnEntier() {
        auto banc = ouvert();
        SessionChat& s = banc->session;
        AnnonceurEnregistreur& parole = EnvironnementTest::courant().annonces();
        // Empties the whole speech record, so the comparisons below cover only the events of this
        // test.
        parole.vider();
        s.traiterDirect({{"type", "message"}, {"message", message("b", "Salut")}});
        s.traiterDirect({{"type", "presents"}, {"nombre", 3}, {"arrivee", "Cleo"}});
        // Spoken in its turn among the room events, but not added to the room list, which ends
        // with b, c and d.
        s.traiterDirect({{"type", "prive"}, {"avec", "Cleo"}, {"message", prive("p", "Tu es là ?", "Cleo")}});
        s.traiterDirect({{"type", "message"}, {"message", message("c", "Ça va ?")}});
        s.traiterDirect({{"type", "message"}, {"message", message("d", "Oui", "Ana", true)}});
        const QStringList attendu{"Bob : Salut", "Cleo arrive dans le salon.",
                                  "Message privé de Cleo : Tu es là ?. Contrôle D pour répondre.", "Bob : Ça va ?",
                                  "Envoyé."};
        // Nothing has been interrupted yet, so texts still waiting count as heard, in order of
        // arrival.
        QCOMPARE(parole.entendues(), attendu);
        QVERIFY(parole.coupees().isEmpty());
        // Drops both the text being spoken and the queue: "Bob : Ça va ?" moves to the cut texts
        // and "Envoyé." no longer counts as heard.
        Annonceur::interrompre();
        QVERIFY(!parole.parle());
        QVERIFY(parole.coupees().contains("Bob : Ça va ?"));
        QVERIFY(!parole.entendues().contains("Envoyé."));
        // The messages stay in their list to be read.
        QCOMPARE(s.messages().size(), 3);
    }

    void suppressions() {
        auto banc = ouvert(bienvenue({message("1", "a"), message("2", "b"), message("3", "c")}));
        SessionChat& s = banc->session;
        QTRY_COMPARE(s.messages().size(), 3);
        // Row 2 is the last one. Once it is deleted there is no next row to take over, so the
        // selection falls back to row 1.
        banc->selection = 2;
        s.traiterDirect({{"type", "supprime"}, {"id", "3"}});
        QCOMPARE(s.messages().size(), 2);
        QCOMPARE(banc->selection, 1);
        s.traiterDirect({{"type", "supprime"}, {"id", "inconnu"}});
        // A numeric id is not converted to text: 1 must not delete the message whose id is "1".
        s.traiterDirect({{"type", "supprime"}, {"id", 1}});
        s.traiterDirect({{"type", "prive_supprime"}, {"id", "1"}}); // room view: ignored
        QCOMPARE(s.messages().size(), 2);
    }

    // Two identifiers that differ only after their 64th character are two messages: deleting
    // one leaves the other.
    void identifiantsLongs() {
        // Seventy shared characters put the only difference at the 71st, so cutting ids at 64
        // would make the two messages look the same.
        const QString commun(70, QLatin1Char('m'));
        auto banc = ouvert(bienvenue({message(commun + "1", "premier"), message(commun + "2", "second")}));
        SessionChat& s = banc->session;
        QTRY_COMPARE(s.messages().size(), 2);
        s.traiterDirect({{"type", "supprime"}, {"id", commun + "1"}});
        QCOMPARE(s.messages().size(), 1);
        QCOMPARE(s.messages().messages().first().id, commun + "2");
        QCOMPARE(s.messages().messages().first().texte, QStringLiteral("second"));
    }

    // Events that change state, and frames that must change nothing.
    void evenements() {
        auto banc = ouvert();
        SessionChat& s = banc->session;
        // "ANA" is the user's own nickname in capitals. Names are compared without regard to case,
        // so this arrival is not spoken and Bob's departure is the last announcement.
        s.traiterDirect({{"type", "presents"}, {"nombre", 4}, {"arrivee", "ANA"}, {"depart", "Bob"}});
        QCOMPARE(s.presents(), 4);
        QCOMPARE(annonces().last(), QStringLiteral("Bob a quitté le salon."));
        // No "nombre" in this frame: the arrival is spoken but the count stays at 4, as the status
        // shows below.
        s.traiterDirect({{"type", "presents"}, {"arrivee", "Cleo"}});
        QCOMPARE(annonces().last(), QStringLiteral("Cleo arrive dans le salon."));
        QCOMPARE(s.etat(), QStringLiteral("Salon Français, 4 personnes connectées."));

        s.traiterDirect({{"type", "role"}, {"role", "modo"}});
        s.traiterDirect({{"type", "visibilite"}, {"invisible", true}});
        QVERIFY(s.invisible());
        s.traiterDirect({{"type", "moderation"}, {"quoi", "pseudo"}});
        QCOMPARE(annonces().last(), QStringLiteral("Modération : une demande de pseudo attend."));
        // A role frame without a role takes the role away. Invisibility goes with it, otherwise
        // the user would stay hidden, and unable to write, with no role left.
        s.traiterDirect({{"type", "role"}});
        QVERIFY(!s.invisible());
        QCOMPARE(s.role(), QString());
        QCOMPARE(annonces().last(), QStringLiteral("Vous n’êtes plus modérateur du chat."));
        // Taken after the loss of the role, to show that a moderation event then adds no
        // announcement.
        const int avant = int(annonces().size());
        s.traiterDirect({{"type", "moderation"}});
        QCOMPARE(annonces().size(), avant);

        s.traiterDirect({{"type", "pseudo"}, {"accepte", true}, {"pseudo", "Anabelle"}});
        QCOMPARE(s.pseudo(), QStringLiteral("Anabelle"));
        // Only a JSON true accepts the request. The text "oui" counts as a refusal and leaves the
        // nickname as it was.
        s.traiterDirect({{"type", "pseudo"}, {"accepte", "oui"}, {"pseudo", "Autre"}});
        QCOMPARE(s.pseudo(), QStringLiteral("Anabelle"));
        QCOMPARE(annonces().last(), QStringLiteral("Votre demande de nouveau pseudo a été refusée."));

        // Unknown types, wrong field kinds, floods: nothing beyond the Part.
        const QString etat = s.etat();
        const int n = int(annonces().size());
        // The frames cover an unknown, a numeric and an absent type, a message that is text and
        // not an object, a private message without "avec", and errors with an unknown or no code.
        // Announcements, status and list are compared once, after all of them.
        for (const QJsonObject& objet :
             {QJsonObject{{"type", "inconnu"}}, QJsonObject{{"type", 3}}, QJsonObject{},
              QJsonObject{{"type", "message"}, {"message", "texte"}},
              QJsonObject{{"type", "prive"}, {"message", prive("p", "x", "Bob")}},
              QJsonObject{{"type", "erreur"}, {"code", "inconnu"}}, QJsonObject{{"type", "erreur"}}})
            s.traiterDirect(objet);
        QCOMPARE(annonces().size(), n);
        QCOMPARE(s.etat(), etat);
        QCOMPARE(s.messages().size(), 0);
    }

    // Sending refuses empty text, 1 001 scalars, no connection and invisibility, keeping the
    // field; a message goes as one frame and empties the field.
    void envoi() {
        auto banc = ouvert();
        SessionChat& s = banc->session;
        // Blanks, line breaks and tabs are trimmed before the test for emptiness, so this field
        // counts as empty.
        banc->champ = QStringLiteral("  \n\t ");
        s.envoyerMessage();
        QCOMPARE(annonces().last(), QStringLiteral("Le message est vide."));
        // 999 letters and an emoji with its skin tone make 1001 scalars, one over the limit. The
        // same text is 999 + 4 = 1003 UTF-16 units, which is what size() gives below, so the
        // spoken number shows that scalars are counted.
        banc->champ = QString(999, QLatin1Char('a')) + QStringLiteral("👍🏽"); // 2 scalars
        s.envoyerMessage();
        QCOMPARE(annonces().last(), QStringLiteral("Message trop long : 1001 caractères, 1000 au plus."));
        QCOMPARE(banc->champ.size(), 1003);
        banc->champ = QStringLiteral("  Bonjour\nà tous  ");
        s.traiterDirect({{"type", "visibilite"}, {"invisible", true}});
        s.envoyerMessage();
        QCOMPARE(annonces().last(),
                 QStringLiteral("Vous êtes invisible : redevenez visible pour écrire, avec Contrôle Majuscule M."));
        // Once visible again, the same text goes out without being typed a second time, because
        // the refusal left it in the field.
        s.traiterDirect({{"type", "visibilite"}, {"invisible", false}});
        s.envoyerMessage();
        QCOMPARE(banc->champ, QString());
        // One frame in all: none of the refused attempts sent anything.
        QTRY_COMPARE(m_faux->tramesClient().size(), 1);
        // The spaces at both ends are removed, but the line break inside the message is kept.
        QCOMPARE(m_faux->tramesClient().first(), (QJsonObject{{"type", "message"}, {"texte", "Bonjour\nà tous"}}));
        s.direct().fermer();
        banc->champ = QStringLiteral("gardé");
        s.envoyerMessage();
        QCOMPARE(annonces().last(), QStringLiteral("Pas de connexion au chat pour l’instant. Votre message est gardé : "
                                                   "réessayez dans un instant."));
        QCOMPARE(banc->champ, QStringLiteral("gardé"));
    }

    // Ctrl+L: the room list, the frame and "chat.salon"; the current room changes nothing.
    // Ctrl+I: "qui"; the answer lists the others, then writes or blocks.
    void salonsEtPresents() {
        auto banc = ouvert();
        SessionChat& s = banc->session;
        // One answer for each Ctrl+L: 0 picks the current room, 3 picks "de".
        Dialogues::courant().repondre({0, 3});
        QVERIFY(s.raccourci(Qt::Key_L, Qt::ControlModifier));
        QCOMPARE(Dialogues::courant().questions().last().choix.first(), QStringLiteral("Salon Français, salon actuel"));
        // The keypad modifier is ignored, while Alt or Shift, tried below, makes it another
        // shortcut that the session does not take.
        QVERIFY(s.raccourci(Qt::Key_L, Qt::ControlModifier | Qt::KeypadModifier));
        QCOMPARE(s.salon(), QStringLiteral("de"));
        QCOMPARE(Dossiers::reglages()->value("chat.salon").toString(), QStringLiteral("de"));
        QCOMPARE(annonces().last(), QStringLiteral("Ouverture : Salon Deutsch…"));
        QVERIFY(!s.raccourci(Qt::Key_L, Qt::ControlModifier | Qt::AltModifier));
        QVERIFY(!s.raccourci(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier));
        QVERIFY(s.raccourci(Qt::Key_I, Qt::ControlModifier));
        // Two frames, not three: choosing the current room sent none.
        QTRY_COMPARE(m_faux->tramesClient().size(), 2);
        QCOMPARE(m_faux->tramesClient()[0], (QJsonObject{{"type", "salon"}, {"salon", "de"}}));
        QCOMPARE(m_faux->tramesClient()[1], (QJsonObject{{"type", "qui"}}));

        m_faux->repondre("POST", "/api/prives/bloquer", Reponse{200, "{\"ok\":true}"});
        // Answers for the list of people, then the actions, then the confirmation: 1 is Cleo, 1 is
        // blocking, true confirms.
        Dialogues::courant().repondre({1, 1, true});
        // "ana" is the user whatever the case, and 4 is not text. Both are left out before the
        // list is shown, so index 1 means Cleo and not "Bob".
        s.traiterDirect({{"type", "qui"}, {"pseudos", QJsonArray{"ana", "Bob", "Cleo", 4}}});
        // Questions 0 and 1 were the two room lists; 2 is the list of people and 3 the actions for
        // the chosen person.
        QCOMPARE(Dialogues::courant().questions()[2].choix, (QStringList{"Bob", "Cleo"}));
        QCOMPARE(Dialogues::courant().questions()[3].titre, QStringLiteral("Cleo"));
        QCOMPARE(m_faux->requetes("/api/prives/bloquer").first().corps,
                 (QJsonObject{{"pseudo", "Cleo"}, {"bloquer", true}}));
        QCOMPARE(annonces().last(), QStringLiteral("Blocage enregistré pour Cleo."));
        s.traiterDirect({{"type", "qui"}, {"pseudos", QJsonArray{"ANA"}}});
        QCOMPARE(Dialogues::courant().questions().last().texte, QStringLiteral("Personne d’autre n’est connecté."));
    }

    // Ctrl+D → a conversation: the room held and its new messages counted, "prive" frames, the
    // draft put back after "prive_hors_ligne", Escape says how many room messages came.
    void conversationPrivee() {
        auto banc = ouvert(bienvenue({message("1", "salon")}));
        SessionChat& s = banc->session;
        QTRY_COMPARE(s.messages().size(), 1);
        m_faux->repondre(
            "GET", "/api/prives",
            Reponse{200,
                    json({{"ok", true},
                          {"conversations",
                           QJsonArray{QJsonObject{
                               {"avec", "Jean-Luc é"}, {"enLigne", true}, {"nonLus", 1}, {"dernier", "Coucou"}}}}})});
        m_faux->repondre("GET", "/api/prives/conversation",
                         Reponse{200, json({{"ok", true},
                                            {"avec", "Jean-Luc é"},
                                            {"enLigne", true},
                                            {"messages", QJsonArray{prive("p1", "Coucou", "Jean-Luc é")}}})});
        // Row 0 always offers to write to someone connected, so the first existing conversation is
        // row 1.
        Dialogues::courant().repondre({1});
        QVERIFY(s.raccourci(Qt::Key_D, Qt::ControlModifier));
        QCOMPARE(Dialogues::courant().questions().first().choix,
                 (QStringList{"Écrire à quelqu’un de connecté…",
                              "Jean-Luc é, dans le chat, 1 non lu. Dernier message : Coucou"}));
        const auto lectures = m_faux->requetes("/api/prives/conversation");
        QCOMPARE(lectures.size(), 1);
        // On the wire the space becomes %20 and "é" its two UTF-8 bytes, %C3%A9.
        QCOMPARE(lectures.first().cible, QByteArray("/api/prives/conversation?avec=Jean-Luc%20%C3%A9"));
        QCOMPARE(s.conversation(), std::optional<QString>(QStringLiteral("Jean-Luc é")));
        // messages() now shows the conversation, while the room keeps its own list behind it,
        // reached through messagesSalon().
        QCOMPARE(s.messagesSalon().size(), 1);
        QCOMPARE(banc->nomListe, QStringLiteral("Conversation privée avec Jean-Luc é"));
        QVERIFY(annonces().last().startsWith("Conversation privée avec Jean-Luc é. Jean-Luc é est dans le chat. "
                                             "Dernier message : Jean-Luc é : Coucou."));
        QCOMPARE(banc->focus, QStringLiteral("liste"));

        for (int i = 0; i < 3; ++i)
            s.traiterDirect({{"type", "message"}, {"message", message(QString("s%1").arg(i), "salon")}});
        // The user's own message joins the room list but not the count of new ones, which stays at
        // Bob's three.
        s.traiterDirect({{"type", "message"}, {"message", message("moi", "salon", "Ana", true)}});
        QCOMPARE(s.messages().size(), 1);
        QCOMPARE(s.nouveauxSalon(), 3);

        banc->champ = QStringLiteral("Tu es là ?");
        s.envoyerMessage();
        QTRY_COMPARE(m_faux->tramesClient().size(), 1);
        QCOMPARE(m_faux->tramesClient().first(),
                 (QJsonObject{{"type", "prive"}, {"a", "Jean-Luc é"}, {"texte", "Tu es là ?"}}));
        // The text has left the field but is held as a draft until its fate is known. The error
        // below puts it back in the field and drops the draft.
        QCOMPARE(s.brouillonPrive(), std::optional<QString>(QStringLiteral("Tu es là ?")));
        s.traiterDirect({{"type", "erreur"}, {"code", "prive_hors_ligne"}});
        QCOMPARE(banc->champ, QStringLiteral("Tu es là ?"));
        QVERIFY(!s.brouillonPrive());

        // The name matches the open conversation without regard to case, accented letters
        // included, so the message joins the list on screen.
        s.traiterDirect({{"type", "prive"}, {"avec", "jean-luc É"}, {"message", prive("p2", "Oui", "Jean-Luc é")}});
        QCOMPARE(s.messages().size(), 2);
        QCOMPARE(annonces().last(), QStringLiteral("Jean-Luc é, en privé : Oui"));
        // A message arriving in the open conversation makes the session request that conversation
        // again, hence a second request.
        QTRY_COMPARE(m_faux->requetes("/api/prives/conversation").size(), 2);
        // Zoe's conversation is not the open one, so the announcement names her and tells how to
        // answer, with a sound other than the room's "Tink".
        s.traiterDirect({{"type", "prive"}, {"avec", "Zoe"}, {"message", prive("z", "Hé", "Zoe")}});
        QCOMPARE(sonsJoues().last(), QStringLiteral("Glass"));
        QCOMPARE(annonces().last(), QStringLiteral("Message privé de Zoe : Hé. Contrôle D pour répondre."));

        s.echap();
        QVERIFY(!s.conversation());
        // The first message, Bob's three and the user's own: all reached the room list while the
        // conversation was on screen.
        QCOMPARE(s.messages().size(), 5);
        QCOMPARE(annonces().last(), QStringLiteral("Retour au salon : Salon Français. 3 nouveaux messages."));
        QCOMPARE(s.nouveauxSalon(), 0);
        QCOMPARE(banc->nomListe, QStringLiteral("Messages"));
        // Escape goes back one level at a time: the first left the conversation, this one closes
        // the chat and its connection.
        s.echap();
        QVERIFY(!s.actif());
        QCOMPARE(banc->fermetures, 1);
        QTRY_COMPARE(m_faux->connexionsDirect(), 0);
    }

    // Six losses wait 2, 5, 10, 20, 30, 30 (scaled down); only the first is announced; the next
    // welcome says "Reconnecté au chat.".
    void reconnexions() {
        auto banc = ouvert();
        SessionChat& s = banc->session;
        // The refusal must be in place before the cut, otherwise the first attempt could succeed
        // and end the series.
        m_faux->refuserDirect(500);
        QElapsedTimer chrono;
        chrono.start();
        m_faux->couperTcp();
        QList<qint64> instants;
        while (instants.size() < 6 && chrono.elapsed() < 10000) {
            QTest::qWait(5);
            // The first recorded request is the opening itself, so one is taken off to count only
            // the attempts that follow the loss.
            const int n = int(m_faux->requetesDirect().size()) - 1;
            if (n > instants.size())
                instants << chrono.elapsed();
        }
        QCOMPARE(instants.size(), 6);
        const QList<int> attendus{20, 50, 100, 200, 300, 300};
        qint64 precedent = 0;
        for (int i = 0; i < 6; ++i) {
            // Each gap runs from the previous attempt, not from the loss. The 5 ms below allow for
            // the polling step, the 150 ms above for a slow machine: a delay of 100 passes from 95
            // to 249.
            const qint64 ecart = instants[i] - precedent;
            QVERIFY2(ecart >= attendus[i] - 5 && ecart < attendus[i] + 150,
                     qPrintable(QStringLiteral("attempt %1 after %2 ms").arg(i + 1).arg(ecart)));
            precedent = instants[i];
        }
        QCOMPARE(annonces().count("Connexion au chat perdue. Nouvelle tentative…"), 1);
        // Zero lifts the refusal, so the next attempt succeeds and brings a welcome.
        m_faux->refuserDirect(0);
        QTRY_VERIFY_WITH_TIMEOUT(annonces().contains("Reconnecté au chat."), 5000);
        // The welcome sets the counter back to zero.
        QCOMPARE(s.essaisReconnexion(), 0);
        QCOMPARE(annonces().count("Connexion au chat perdue. Nouvelle tentative…"), 1);
    }

    // A channel refused with 401 and "/api/compte" 401: token deleted, "Chat fermé". With 403
    // and a valid account the token stays.
    void refus() {
        {
            // The inner scope destroys this first session before the second one opens: ouvert()
            // waits for exactly one live connection on the server.
            auto banc = ouvert();
            m_faux->refuserDirect(403);
            m_faux->couperTcp();
            QTRY_COMPARE(banc->fermetures, 0);
            QTRY_COMPARE(banc->masquee, 0);
            // The first loss is a drop (reconnection); the refusal comes at the next attempt.
            QTRY_COMPARE_WITH_TIMEOUT(banc->fermetures, 1, 3000);
            QCOMPARE(Dialogues::courant().questions().last().texte,
                     QStringLiteral("Le serveur a fermé la connexion au chat."));
            QVERIFY(TrousseauChat::lireJeton());
            QVERIFY(!banc->session.actif());
        }
        // Forgets the dialogs of the first half, so that the last question read below can come
        // only from the second session.
        Dialogues::courant().oublierQuestions();
        m_faux->refuserDirect(0);
        auto banc = ouvert();
        m_faux->refuserDirect(401);
        // Unlike the first half, the account check fails as well. That is what makes the session
        // drop the token and speak of an expired login rather than a connection closed by the
        // server.
        m_faux->revoquerJetons();
        m_faux->couperTcp();
        QTRY_COMPARE_WITH_TIMEOUT(banc->fermetures, 1, 3000);
        QCOMPARE(EnvironnementTest::questionsPosees().last(), QStringLiteral("informer:Chat fermé"));
        QCOMPARE(Dialogues::courant().questions().last().texte,
                 QStringLiteral("Votre connexion au chat a expiré. Reconnectez-vous."));
        QVERIFY(!TrousseauChat::lireJeton());
        QVERIFY(!banc->session.jeton());
    }

    // The server's end: "maintenance" keeps the chat; "exclu" deletes the token and shows the
    // three sentences.
    void fin() {
        auto banc = ouvert();
        SessionChat& s = banc->session;
        s.traiterDirect({{"type", "fin"}, {"code", "maintenance"}});
        QVERIFY(s.actif());
        QCOMPARE(banc->fermetures, 0);
        // "jusqua" and "motif" give the second and third sentences. The date is written in French,
        // without its seconds.
        s.traiterDirect({{"type", "fin"}, {"code", "exclu"}, {"jusqua", "2024-03-05T10:20:30Z"}, {"motif", "Spam"}});
        QVERIFY(!s.actif());
        QCOMPARE(banc->fermetures, 1);
        QCOMPARE(banc->masquee, 1);
        QCOMPARE(EnvironnementTest::questionsPosees().last(), QStringLiteral("informer:Exclusion du chat"));
        QCOMPARE(Dialogues::courant().questions().last().texte,
                 QStringLiteral("Votre compte est exclu du chat. Jusqu’au 5 mars 2024 à 10:20. Motif : Spam"));
        QVERIFY(!TrousseauChat::lireJeton());
        // A loss after the end is ignored.
        s.surCoupureDirect(0);
        // ouvert() cleared the record, so this covers the whole test: neither "maintenance",
        // "exclu" nor the late loss announced a reconnection.
        QVERIFY(!annonces().contains("Connexion au chat perdue. Nouvelle tentative…"));
    }

    // Opening while connected only brings the window forward; "/api/compte" 401 at opening
    // deletes the token and opens the account pages; an unreachable server says so.
    void ouvertures() {
        auto banc = ouvert();
        // The session is already connected, so the window is shown a second time and the status is
        // spoken, with no new account request.
        banc->session.ouvrir();
        QCOMPARE(banc->montree, 2);
        QCOMPARE(annonces().last(), QStringLiteral("Chat. Salon Français. Personne d’autre n’est connecté"));
        QCOMPARE(m_faux->requetes("/api/compte").size(), 1);

        Banc perime(m_faux->adresse());
        // The fake never issued this token, so the account request is answered with 401.
        TrousseauChat::enregistrerJeton(QStringLiteral("perime"));
        // The answer given to the account pages that follow the alert; it leaves them without a
        // login, and the session then closes.
        Dialogues::courant().repondre({page(3)});
        perime.session.ouvrir();
        // Only the last two questions are compared, because order matters here: the explanation
        // comes before the account pages.
        QCOMPARE(EnvironnementTest::questionsPosees().mid(EnvironnementTest::questionsPosees().size() - 2),
                 (QStringList{"informer:Reconnexion nécessaire", "page:Compte corvelune"}));
        QVERIFY(!TrousseauChat::lireJeton());
        QCOMPARE(perime.fermetures, 1);

        // Nothing is expected to listen on this local port, so the connection fails without any
        // outside network.
        Banc injoignable(QStringLiteral("http://127.0.0.1:1"));
        TrousseauChat::enregistrerJeton(m_jeton);
        injoignable.session.ouvrir();
        QCOMPARE(EnvironnementTest::questionsPosees().last(), QStringLiteral("informer:Chat indisponible"));
        // A server that cannot be reached says nothing about the token, so it is kept, unlike
        // after a 401.
        QVERIFY(TrousseauChat::lireJeton());
        QCOMPARE(injoignable.fermetures, 1);
    }

    // Spaces and ASCII punctuation become % and their hexadecimal code, even "-" (2D) and "."
    // (2E), while letters, digits and "é" stay as they are. In the second case "&", "=", "?" and
    // "#" would otherwise be read as separators in a URL.
    void encodagePseudo() {
        QCOMPARE(SessionChat::encoderPseudo("Jean-Luc.é 2"), QStringLiteral("Jean%2DLuc%2Eé%202"));
        QCOMPARE(SessionChat::encoderPseudo("a&b=c?d#"), QStringLiteral("a%26b%3Dc%3Fd%23"));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the generated .moc must be included after its
// definition, as on the next line.
CORVELUNE_TEST_GUILESS_MAIN(TestSessionChat)
#include "tst_sessionChat.moc"
