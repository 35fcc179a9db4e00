// The chat as the user meets it from home, under real keys: Ctrl+Shift+T with no token opens the
// account pages in the home window, the log-in stores the token, the first pseudo is asked,
// the room of the interface language opens; Ctrl+, gives the general options, Ctrl+0 only hides
// the chat (the channel stays), Escape quits and brings home back.
#include "app/ui/Accueil.h"
#include "app/widgets/DialoguesFenetres.h"
#include "chat/TrousseauChat.h"
#include "chat/ui/Chat.h"
#include "chat/ui/TableChat.h"
#include "support/BancApplication.h"
#include "support/EnvironnementTest.h"
#include "support/PiloteDialogues.h"
#include "support/ServeurChatFactice.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMainWindow>
#include <QTest>

namespace {
// The shell started with the real chat against the fake server; `chat` once the shell made it.
struct BancChat {
    explicit BancChat(ServeurChatFactice& faux) {
        banc.app.fabriqueChat = [this, &faux] {
            auto controleur = std::make_unique<Chat>(faux.adresse());
            chat = controleur.get();
            return controleur;
        };
        banc.lancer();
    }
    BancApplication banc;
    Chat* chat = nullptr;
};
} // namespace

class TestChatDansApplication : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Dialogues::installer(std::make_unique<DialoguesFenetres>()); }

    void depuisLAccueil() {
        EnvironnementTest::stockerLangue(QStringLiteral("fr"));
        TrousseauChat::effacerJeton();
        ServeurChatFactice faux;
        faux.ajouterCompte({"ana@exemple.fr", "MotDePasse1", ""});
        faux.definirAccueil([](const QString&, const QString& requete) {
            return QList<QByteArray>{QJsonDocument(QJsonObject{{"type", "bienvenue"},
                                                               {"salon", requete.mid(6, 2)},
                                                               {"pseudo", "Anaelle"},
                                                               {"presents", 1},
                                                               {"historique", QJsonArray()}})
                                         .toJson(QJsonDocument::Compact)};
        });
        BancChat bancChat(faux);
        BancApplication& banc = bancChat.banc;
        Chat*& chat = bancChat.chat;
        QWidget* accueil = banc.app.accueil()->fenetre();
        QVERIFY(QTest::qWaitForWindowActive(accueil));

        // Beside the whole suite, a busy disk can hold a save for seconds.
        PiloteDialogues pilote(60000);
        pilote.surPage([](QWidget* f) { PiloteDialogues::jouer(f, "Down Return"); });
        pilote.surPage([](QWidget* f) { PiloteDialogues::jouer(f, ":ana@exemple.fr Tab :MotDePasse1 Return"); });
        pilote.apres([](QWidget* d) {
            PiloteDialogues::taper(d, QStringLiteral("Anaelle"));
            PiloteDialogues::touche(d, Qt::Key_Return);
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        VERIFIER_PILOTE(pilote);
        QVERIFY(chat);
        QVERIFY(TrousseauChat::lireJeton());
        QCOMPARE(faux.compte("ana@exemple.fr")->pseudo, QStringLiteral("Anaelle"));
        QVERIFY(QTest::qWaitForWindowActive(chat->fenetre()));
        QVERIFY(!accueil->isVisible());
        QTRY_COMPARE(faux.requetesDirect(), QStringList{"salon=fr"});
        QTRY_VERIFY(EnvironnementTest::courant().annonces().annonces().contains(
            "Chat, Salon Français. 1 personne connectée. Aucun message pour l’instant. Tabulation pour écrire."));
        QVERIFY(chat->table()->hasFocus());

        // Ctrl+, : the general options; Ctrl+0: home, the channel kept.
        QTest::keyClick(chat->table(), Qt::Key_Comma, Qt::ControlModifier);
        QCOMPARE(banc.journal.count(QStringLiteral("optionsGenerales")), 1);
        QTest::keyClick(chat->table(), Qt::Key_0, Qt::ControlModifier);
        QVERIFY(accueil->isVisible());
        QVERIFY(!chat->fenetre()->isVisible());
        QVERIFY(chat->session().direct().estConnecte());
        QCOMPARE(faux.connexionsDirect(), 1);

        // Opened again while connected: the window comes forward, no new request.
        const int requetes = int(faux.requetes("/api/compte").size());
        banc.app.ouvrirChat();
        QVERIFY(QTest::qWaitForWindowActive(chat->fenetre()));
        QCOMPARE(faux.requetes("/api/compte").size(), requetes);
        QTest::keyClick(chat->table(), Qt::Key_Escape);
        QVERIFY(!chat->fenetre()->isVisible());
        QVERIFY(accueil->isVisible());
        QTRY_COMPARE(faux.connexionsDirect(), 0);
    }

    // Leaving the account pages without a session brings home back, without an alert.
    void pagesAbandonnees() {
        TrousseauChat::effacerJeton();
        ServeurChatFactice faux;
        BancChat bancChat(faux);
        BancApplication& banc = bancChat.banc;
        Chat*& chat = bancChat.chat;
        QWidget* accueil = banc.app.accueil()->fenetre();
        QVERIFY(QTest::qWaitForWindowActive(accueil));
        EnvironnementTest::courant().reinitialiser();
        // Beside the whole suite, a busy disk can hold a save for seconds.
        PiloteDialogues pilote(60000);
        pilote.surPage([](QWidget* f) { PiloteDialogues::jouer(f, "Esc"); });
        banc.app.ouvrirChat();
        VERIFIER_PILOTE(pilote);
        QVERIFY(accueil->isVisible());
        QVERIFY(!chat->fenetre()->isVisible());
        QCOMPARE(EnvironnementTest::questionsPosees().filter(QStringLiteral("informer:")), QStringList());
        QVERIFY(faux.requetes().isEmpty());
        QCOMPARE(EnvironnementTest::courant().annonces().derniere(),
                 QStringLiteral("Accueil de corvelune. Navigateur de sites"));
    }
};

CORVELUNE_TEST_MAIN(TestChatDansApplication)
#include "tst_chatDansApplication.moc"
