// Chat messages: decoding the two server shapes, the row and spoken texts, the room name, and the
// cleaning every server text goes through.
#include "chat/DatesChat.h"
#include "chat/MessageChat.h"
#include "chat/TexteServeur.h"
#include "platform/Horloge.h"
#include "support/EnvironnementTest.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTest>

class TestMessageChat : public QObject {
    Q_OBJECT

private:
    HorlogeManuelle* m_horloge = nullptr;

private slots:
    void initTestCase() {
        qputenv("TZ", "UTC");
        EnvironnementTest::stockerLangue(QStringLiteral("fr"));
        auto horloge = std::make_unique<HorlogeManuelle>(QDateTime(QDate(2024, 3, 5), QTime(12, 0), Qt::UTC));
        m_horloge = horloge.get();
        Horloge::installer(std::move(horloge));
    }

    void decodage() {
        const auto salon = MessageChat::depuisSalon({{"id", "m1"},
                                                     {"texte", "Bonjour"},
                                                     {"pseudo", "Ana"},
                                                     {"date", "2024-03-05T10:20:30.123Z"},
                                                     {"moi", true},
                                                     {"annonce", true}});
        QVERIFY(salon);
        QCOMPARE(salon->id, QStringLiteral("m1"));
        QCOMPARE(salon->pseudo, QStringLiteral("Ana"));
        QCOMPARE(salon->date, QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30), Qt::UTC));
        QVERIFY(salon->moi && salon->annonce);

        // Without "texte", or an "id" that is a number: nothing.
        QVERIFY(!MessageChat::depuisSalon({{"id", "m1"}, {"pseudo", "Ana"}}));
        QVERIFY(!MessageChat::depuisSalon({{"id", 12}, {"texte", "x"}}));

        // A private object: "de" is the author; never an announcement; no date means now;
        // fields of the wrong kind take their defaults.
        const auto prive = MessageChat::depuisPrive(
            {{"id", "p1"}, {"texte", "Salut"}, {"de", "Bob"}, {"annonce", true}, {"moi", "oui"}, {"date", 3}});
        QVERIFY(prive);
        QCOMPARE(prive->pseudo, QStringLiteral("Bob"));
        QVERIFY(!prive->annonce && !prive->moi);
        QCOMPARE(prive->date, m_horloge->maintenant());
    }

    void textes_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<bool>("moi");
        QTest::addColumn<bool>("annonce");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("ligne");
        QTest::addColumn<QString>("parle");
        QTest::newRow("autre, aujourd’hui") << "Bonjour" << false << false << "2024-03-05T00:01:00Z"
                                            << "Ana : Bonjour. 00:01"
                                            << "Ana : Bonjour";
        QTest::newRow("hier soir") << "Bonjour" << false << false << "2024-03-04T23:59:00Z"
                                   << "Ana : Bonjour. 04/03/2024 23:59"
                                   << "Ana : Bonjour";
        QTest::newRow("le sien") << "Coucou" << true << false << "2024-03-05T10:20:00Z"
                                 << "Vous : Coucou. 10:20"
                                 << "Ana : Coucou";
        QTest::newRow("annonce") << "Maintenance ce soir" << false << true << "2024-03-05T10:20:00Z"
                                 << "Annonce de corvelune : Maintenance ce soir. 10:20"
                                 << "Annonce de corvelune : Maintenance ce soir";
        QTest::newRow("trois lignes") << "un\n\ndeux\r\ntrois\u2028quatre" << false << false << "2024-03-05T10:20:00Z"
                                      << "Ana : un deux trois quatre. 10:20"
                                      << "Ana : un\n\ndeux\r\ntrois\u2028quatre";
        QTest::newRow("sauts autour") << "\r\nun\n"
                                      << false << false << "2024-03-05T10:20:00Z"
                                      << "Ana : un. 10:20"
                                      << "Ana : \r\nun\n";
        QTest::newRow("que des sauts") << "\n\u2029\n"
                                       << false << false << "2024-03-05T10:20:00Z"
                                       << "Ana : . 10:20"
                                       << "Ana : \n\u2029\n";
    }
    void textes() {
        QFETCH(QString, texte);
        QFETCH(bool, moi);
        QFETCH(bool, annonce);
        QFETCH(QString, date);
        QFETCH(QString, ligne);
        QFETCH(QString, parle);
        const auto message = MessageChat::depuisSalon(
            {{"id", "m"}, {"texte", texte}, {"pseudo", "Ana"}, {"date", date}, {"moi", moi}, {"annonce", annonce}});
        QVERIFY(message);
        QCOMPARE(message->texteLigne(), ligne);
        QCOMPARE(message->texteParle(), parle);
    }

    void salons() {
        QCOMPARE(nomSalon("fr"), QStringLiteral("Salon Français"));
        QCOMPARE(nomSalon("de"), QStringLiteral("Salon Deutsch"));
        QCOMPARE(nomSalon("pt"), QStringLiteral("Salon pt"));
    }

    // Control characters go (line breaks and tabs stay); long texts are cut with "…", never in
    // the middle of a surrogate pair; server texts never come back longer than their cap.
    void nettoyage() {
        QCOMPARE(TexteServeur::nettoyer(QStringLiteral("a\u0007b\u001b[31mc\td\ne\u0085f\u009bg")),
                 QStringLiteral("ab[31mc\td\ne\u0085fg"));
        QCOMPARE(TexteServeur::nettoyer(QStringLiteral("abcdef"), 4), QStringLiteral("abcd…"));
        QCOMPARE(TexteServeur::nettoyer(QStringLiteral("abc😀"), 4), QStringLiteral("abc…"));
        QCOMPARE(TexteServeur::nettoyer(QStringLiteral("abcd"), 4), QStringLiteral("abcd"));
        // Removed characters do not count towards the cap, before or after it.
        QCOMPARE(TexteServeur::nettoyer(QStringLiteral("ab\u202Ecd\u0007"), 4), QStringLiteral("abcd"));
        QCOMPARE(TexteServeur::nettoyer(QStringLiteral("abcd\u0007e"), 4), QStringLiteral("abcd…"));
        QCOMPARE(TexteServeur::nettoyer(QStringLiteral("\u0007abc😀d"), 4), QStringLiteral("abc…"));
        QVERIFY(!TexteServeur::nettoyer(QString()).isNull());
        const auto message = MessageChat::depuisSalon(
            {{"id", "m"}, {"texte", QString(5000, QLatin1Char('x'))}, {"pseudo", QString(100, QLatin1Char('p'))}});
        QCOMPARE(message->texte.size(), TexteServeur::kMessage + 1);
        QCOMPARE(message->pseudo.size(), TexteServeur::kPseudo + 1);
    }

    // A right-to-left override (or any embedding or isolate) in a pseudo or a message cannot
    // reverse the rest of its row: the row holds no directional control; Hebrew letters stay.
    void directionServeur() {
        const auto message =
            MessageChat::depuisSalon({{"id", "m"},
                                      {"texte", "\u202Ebonjour tout le monde\u202C \u05E9\u05DC\u05D5\u05DD"},
                                      {"pseudo", "E\u2067v\u202Be\u2069\u202A\u202D\u2066\u2068"},
                                      {"date", "2024-03-05T19:39:00Z"}});
        QVERIFY(message);
        QCOMPARE(message->texteLigne(), QStringLiteral("Eve : bonjour tout le monde \u05E9\u05DC\u05D5\u05DD. 19:39"));
    }

    // Identifiers are kept exactly, whatever their length or characters; one past the bound
    // refuses the message instead of being cut.
    void identifiants() {
        const QString long1 = QString(80, QLatin1Char('a')) + QStringLiteral("1");
        const QString long2 = QString(80, QLatin1Char('a')) + QStringLiteral("2");
        const auto m1 = MessageChat::depuisSalon({{"id", long1}, {"texte", "x"}});
        const auto m2 = MessageChat::depuisPrive({{"id", long2}, {"texte", "x"}, {"de", "Bob"}});
        QVERIFY(m1 && m2);
        QCOMPARE(m1->id, long1);
        QCOMPARE(m2->id, long2);
        const QString bizarre = QStringLiteral("id\u0007\u202E…");
        QCOMPARE(MessageChat::depuisSalon({{"id", bizarre}, {"texte", "x"}})->id, bizarre);
        const QString limite(TexteServeur::kIdentifiant, QLatin1Char('i'));
        QCOMPARE(MessageChat::depuisSalon({{"id", limite}, {"texte", "x"}})->id, limite);
        QVERIFY(!MessageChat::depuisSalon({{"id", limite + QLatin1Char('i')}, {"texte", "x"}}));
    }

    void dates() {
        const QDateTime date(QDate(2024, 3, 5), QTime(10, 20), Qt::UTC);
        QCOMPARE(texteDateLongue(date), QStringLiteral("5 mars 2024 à 10:20"));
        EnvironnementTest::stockerLangue(QStringLiteral("en"));
        QCOMPARE(texteDateLongue(date), QStringLiteral("5 March 2024 at 10:20"));
        QCOMPARE(texteDateMessage(date), QStringLiteral("10:20"));
        EnvironnementTest::stockerLangue(QStringLiteral("fr"));
    }

    // Row dates are shared by minute: the seconds never show, another minute or another day with
    // the same time is another text, in each language.
    void datesParMinute() {
        const QDateTime maintenant(QDate(2024, 3, 5), QTime(12, 0), Qt::UTC);
        const auto texte = [&](const char* date) {
            return texteDateMessage(QDateTime::fromString(QString::fromLatin1(date), Qt::ISODate), maintenant);
        };
        QCOMPARE(texte("2024-03-05T10:20:05Z"), QStringLiteral("10:20"));
        QCOMPARE(texte("2024-03-05T10:20:59Z"), QStringLiteral("10:20"));
        QCOMPARE(texte("2024-03-05T10:21:00Z"), QStringLiteral("10:21"));
        QCOMPARE(texte("2024-03-02T10:20:30Z"), QStringLiteral("02/03/2024 10:20"));
        QCOMPARE(texte("2024-03-01T10:20:30Z"), QStringLiteral("01/03/2024 10:20"));
        QCOMPARE(texte("1969-12-31T23:59:30Z"), QStringLiteral("31/12/1969 23:59"));
        EnvironnementTest::stockerLangue(QStringLiteral("en"));
        QCOMPARE(texte("2024-03-02T10:20:30Z"), QStringLiteral("02/03/2024, 10:20"));
        EnvironnementTest::stockerLangue(QStringLiteral("fr"));
        QCOMPARE(texte("2024-03-02T10:20:40Z"), QStringLiteral("02/03/2024 10:20"));
    }

    // The language written by another program (not through this one's settings) reaches the
    // dates within a second or so.
    void langueChangeeAilleurs() {
        const QDateTime date(QDate(2024, 3, 5), QTime(10, 20), Qt::UTC);
        QCOMPARE(texteDateLongue(date), QStringLiteral("5 mars 2024 à 10:20"));
        {
            QSettings ailleurs(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                   QStringLiteral("/corvelune/corvelune.conf"),
                               QSettings::IniFormat);
            ailleurs.setValue(QStringLiteral("corvelune.langue"), QStringLiteral("en"));
        }
        QTRY_COMPARE_WITH_TIMEOUT(texteDateLongue(date), QStringLiteral("5 March 2024 at 10:20"), 3000);
        EnvironnementTest::stockerLangue(QStringLiteral("fr"));
        QCOMPARE(texteDateLongue(date), QStringLiteral("5 mars 2024 à 10:20"));
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestMessageChat)
#include "tst_messageChat.moc"
