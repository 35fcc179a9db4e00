// The chat window under real keys against the fake server: the audit with the focus on the
// list, Return sends and the echo says "Envoyé.", Alt+Return adds a line, the shortcuts are the
// window's, type-select by pseudo, rows as plain text, Escape and the close button quit.
#include "chat/ModeleMessages.h"
#include "chat/TrousseauChat.h"
#include "chat/ui/ChampChat.h"
#include "chat/ui/Chat.h"
#include "chat/ui/FenetreChat.h"
#include "chat/ui/TableChat.h"
#include "platform/Dialogues.h"
#include "support/AuditAccessibilite.h"
#include "support/EnvironnementTest.h"
#include "support/ServeurChatFactice.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QTest>

namespace {
QByteArray json(const QJsonObject& objet) {
    return QJsonDocument(objet).toJson(QJsonDocument::Compact);
}
QJsonObject message(const QString& id, const QString& texte, const QString& pseudo, bool moi = false) {
    return {{"id", id}, {"texte", texte}, {"pseudo", pseudo}, {"date", "2024-03-05T10:20:00Z"}, {"moi", moi}};
}
} // namespace

class TestFenetreChat : public QObject {
    Q_OBJECT

private slots:
    void init() { EnvironnementTest::courant().reinitialiser(); }

    void fenetreAuClavier() {
        ServeurChatFactice faux;
        TrousseauChat::enregistrerJeton(faux.ajouterCompte({"ana@exemple.fr", "MotDePasse1", "Ana"}));
        faux.definirAccueil([](const QString&, const QString&) {
            return QList<QByteArray>{json(
                {{"type", "bienvenue"},
                 {"salon", "fr"},
                 {"pseudo", "Ana"},
                 {"presents", 2},
                 {"historique", QJsonArray{message("1", "<b>Salut</b>", "Bob"), message("2", "Coucou", "Cleo")}}})};
        });
        // The server sends each room message back to everyone, the author's copy marked "moi".
        faux.definirReaction([](const QJsonObject& trame) {
            if (trame.value("type") != QJsonValue("message"))
                return QList<QByteArray>{};
            return QList<QByteArray>{
                json({{"type", "message"}, {"message", message("e", trame.value("texte").toString(), "Ana", true)}})};
        });
        Chat chat(faux.adresse());
        int fermetures = 0;
        chat.surFermeture = [&] { ++fermetures; };
        chat.afficher();
        QWidget* fenetre = chat.fenetre();
        QVERIFY(QTest::qWaitForWindowActive(fenetre));
        QTRY_COMPARE(chat.table()->nombreLignes(), 2);
        QCOMPARE(fenetre->windowTitle(), QStringLiteral("Chat"));
        QCOMPARE(fenetre->size(), QSize(640, 560));
        QCOMPARE(chat.etat()->text(), QStringLiteral("Salon Français, 2 personnes connectées."));
        QCOMPARE(chat.etat()->textFormat(), Qt::PlainText);
        QVERIFY(chat.table()->hasFocus());
        QCOMPARE(chat.table()->ligneSelectionnee(), 1);
        // Rows read as plain text, markup included.
        QVERIFY(chat.table()
                    ->model()
                    ->index(0, 0)
                    .data(Qt::AccessibleTextRole)
                    .toString()
                    .startsWith("Bob : <b>Salut</b>. "));
        const QStringList problemes = AuditAccessibilite::auditer(fenetre, chat.table());
        QVERIFY2(problemes.isEmpty(), qPrintable(problemes.join('\n')));

        // Type-select by the author's pseudo, not by the text.
        QTest::keyClicks(chat.table(), QStringLiteral("b"));
        QCOMPARE(chat.table()->ligneSelectionnee(), 0);

        // Tab to the field; Alt+Return adds a line; Return sends; the echo says "Envoyé.".
        QTest::keyClick(chat.table(), Qt::Key_Tab);
        QVERIFY(chat.champ()->hasFocus());
        QTest::keyClicks(chat.champ(), QStringLiteral("Bonjour"));
        QTest::keyClick(chat.champ(), Qt::Key_Return, Qt::AltModifier);
        QTest::keyClicks(chat.champ(), QStringLiteral("a tous"));
        QTest::keyClick(chat.champ(), Qt::Key_Return);
        QTRY_COMPARE(chat.table()->nombreLignes(), 3);
        QCOMPARE(faux.tramesClient().first(), (QJsonObject{{"type", "message"}, {"texte", "Bonjour\na tous"}}));
        QCOMPARE(chat.champ()->toPlainText(), QString());
        QTRY_VERIFY(EnvironnementTest::courant().annonces().annonces().contains("Envoyé."));

        // Ctrl+L is the window's, from the field as from the list.
        Dialogues::courant().repondre({1});
        QTest::keyClick(chat.champ(), Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(EnvironnementTest::questionsPosees().last(), QStringLiteral("choisir:Changer de salon"));
        QTRY_COMPARE(faux.tramesClient().size(), 2);
        QCOMPARE(faux.tramesClient().last(), (QJsonObject{{"type", "salon"}, {"salon", "en"}}));
        QVERIFY(chat.table()->hasFocus());
        // Ctrl+Alt+L is not the chat's.
        const int questions = int(EnvironnementTest::questionsPosees().size());
        QTest::keyClick(chat.table(), Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(EnvironnementTest::questionsPosees().size(), questions);

        // Escape in the field quits: the window is hidden, the channel closed, home comes back.
        QTest::keyClick(chat.table(), Qt::Key_Tab);
        QTest::keyClick(chat.champ(), Qt::Key_Escape);
        QCOMPARE(fermetures, 1);
        QVERIFY(!fenetre->isVisible());
        QVERIFY(!chat.session().actif());
        QTRY_COMPARE(faux.connexionsDirect(), 0);

        // Opened again, then closed by its close button: the same quit, the window only hidden.
        chat.afficher();
        QVERIFY(QTest::qWaitForWindowActive(fenetre));
        QTRY_COMPARE(faux.connexionsDirect(), 1);
        fenetre->close();
        QCOMPARE(fermetures, 2);
        QVERIFY(!fenetre->isVisible());
        QVERIFY(!chat.session().actif());
    }

    // Row heights are measured once per text and reused: each row must still be exactly as tall
    // as its text drawn wrapped at the list's current width, in a long welcome (measured on
    // several threads), after the window is narrowed or widened, and for a live message.
    void hauteursDesLignes() {
        Chat chat{QString()};
        SessionChat& session = chat.session();
        chat.fenetre()->show();
        QVERIFY(QTest::qWaitForWindowExposed(chat.fenetre()));
        const QStringList textes{
            QStringLiteral("Oui"),
            QStringLiteral("Un message assez long pour tenir sur une ligne large mais pas étroite"),
            QString(300, QLatin1Char('x')),
            QStringLiteral("Émoji 😀 et arabe مرحبا بكم في الدردشة, puis la suite du message ") +
                QStringLiteral("encore des mots ").repeated(3),
            QStringLiteral("deux\nlignes")};
        QJsonArray historique;
        for (int i = 0; i < 400; ++i) {
            QJsonObject m = message(QString::number(i), textes[i % textes.size()], QStringLiteral("Bob"));
            m.insert("annonce", i % 7 == 0);
            historique.append(m);
        }
        session.traiterDirect({{"type", "bienvenue"}, {"salon", "fr"}, {"pseudo", "Ana"}, {"historique", historique}});
        TableChat* table = chat.table();
        const auto verifier = [&](const char* quand) {
            QApplication::processEvents();
            table->doItemsLayout();
            const int largeur = table->viewport()->width() - 8;
            for (int ligne = 0; ligne < table->nombreLignes(); ++ligne) {
                const QModelIndex index = table->model()->index(ligne, 0);
                QFont police = table->font();
                police.setPointSizeF(QApplication::font().pointSizeF() + 2);
                police.setBold(index.data(ModeleMessages::RoleAnnonce).toBool());
                const int attendue = QFontMetrics(police)
                                         .boundingRect(QRect(0, 0, largeur, 100000), Qt::TextWordWrap | Qt::AlignLeft,
                                                       index.data().toString())
                                         .height() +
                                     6;
                if (table->visualRect(index).height() != attendue)
                    QFAIL(qPrintable(QStringLiteral("%1, row %2: %3 px, drawn text %4 px")
                                         .arg(quand)
                                         .arg(ligne)
                                         .arg(table->visualRect(index).height())
                                         .arg(attendue)));
            }
        };
        verifier("welcome");
        chat.fenetre()->resize(460, 560);
        verifier("narrowed");
        chat.fenetre()->resize(900, 560);
        verifier("widened");
        session.traiterDirect({{"type", "message"}, {"message", message("n", textes[1], "Cleo")}});
        verifier("live message");
    }
};

CORVELUNE_TEST_MAIN(TestFenetreChat)
#include "tst_fenetreChat.moc"
