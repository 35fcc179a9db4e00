// Typed times of day, times spoken back in each language, spoken durations and the next
// occurrence of a wall-clock time across clock changes.
#include "app/Traduction.h"
#include "radio/DureeParlee.h"
#include "radio/HeureSaisie.h"
#include "support/EnvironnementTest.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimeZone>

// Checks the time and duration helpers through tables of rows: each _data method fills typed
// columns, and the method of the same name runs once per row and fetches them. Parsing gives an
// optional time, empty when the text is refused, and the declaration here lets that type travel in
// a column. init() sets French again before every row, because the formatting case changes the
// stored language. The clock-change rows give fixed UTC instants where a local time would be
// missing or ambiguous.
Q_DECLARE_METATYPE(std::optional<HeureMinute>)

class TestHeureSaisie : public QObject {
    Q_OBJECT

private slots:
    void init() {
        EnvironnementTest::stockerLangue(QStringLiteral("fr"));
        chargerTraductions();
    }

    void analyserHeure_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<std::optional<HeureMinute>>("attendu");
        // The rows need values of exactly the column's type, so both this empty value and the
        // result of h are full optionals.
        const std::optional<HeureMinute> rien;
        const auto h = [](int heure, int minute) { return std::optional(HeureMinute{heure, minute}); };
        // Without a separator the last two digits are the minutes, so 730 and 0730 both split into
        // 7 and 30.
        for (const char* forme : {"7 h 30", "7:30", "7.30", "7h30", "07 h 30", "730", "0730"})
            QTest::newRow(forme) << QString::fromUtf8(forme) << h(7, 30);
        for (const char* forme : {"22 h", "22", "22:00"})
            QTest::newRow(forme) << QString::fromUtf8(forme) << h(22, 0);
        QTest::newRow("0 h") << "0 h" << h(0, 0);
        QTest::newRow("2359") << "2359" << h(23, 59);
        QTest::newRow("123") << "123" << h(1, 23);
        QTest::newRow("troisième groupe") << "7 h 30 et 15" << h(7, 30);
        // The comma only separates, as a colon does: 7,5 is five past seven, not half past.
        QTest::newRow("virgule") << "7,5" << h(7, 5);
        QTest::newRow("moins") << "-7" << h(7, 0);
        // Hour 24 and minute 60 are out of range, also when written together: 2400 splits into 24
        // and 00, 960 into 9 and 60. The last form exceeds even a 64-bit integer and must be
        // refused, not wrapped.
        for (const char* forme : {"24 h", "7:60", "2400", "960", "", "midi", "99999999999999999999"})
            QTest::newRow(forme) << QString::fromUtf8(forme) << rien;
        // Digits outside ASCII do not count, so no hour is found here. In the next row the hour is
        // valid and only the superscript is ignored, which leaves the minutes at zero.
        QTest::newRow("chiffres arabes") << QStringLiteral("٧:٣٠") << rien;
        QTest::newRow("exposant en minute") << QStringLiteral("7:³") << h(7, 0);
    }
    void analyserHeure() {
        QFETCH(QString, texte);
        QFETCH(std::optional<HeureMinute>, attendu);
        QCOMPARE(HeureSaisie::analyserHeure(texte), attendu);
    }

    // French drops zero minutes, pads others to two digits and uses non-breaking spaces. English
    // pads the hour and Spanish does not. The stored language alone decides, since the
    // translations are not reloaded between the calls.
    void formaterHeure() {
        QCOMPARE(HeureSaisie::formaterHeure(7, 0), QStringLiteral("7\u00a0h"));
        QCOMPARE(HeureSaisie::formaterHeure(7, 5), QStringLiteral("7\u00a0h\u00a005"));
        QCOMPARE(HeureSaisie::formaterHeure(23, 30), QStringLiteral("23\u00a0h\u00a030"));
        EnvironnementTest::stockerLangue(QStringLiteral("en"));
        QCOMPARE(HeureSaisie::formaterHeure(7, 30), QStringLiteral("07:30"));
        EnvironnementTest::stockerLangue(QStringLiteral("es"));
        QCOMPARE(HeureSaisie::formaterHeure(7, 30), QStringLiteral("7:30"));
    }

    void dureeParlee_data() {
        QTest::addColumn<double>("secondes");
        QTest::addColumn<QString>("texte");
        QTest::newRow("0") << 0.0 << "0 seconde";
        QTest::newRow("négatif") << -5.0 << "0 seconde";
        QTest::newRow("1") << 1.0 << "1 seconde";
        QTest::newRow("45") << 45.0 << "45 secondes";
        // Rounding comes before the split into units: 59.5 becomes 60 and so one minute, never "60
        // secondes".
        QTest::newRow("59,5") << 59.5 << "1 minute";
        QTest::newRow("61") << 61.0 << "1 minute 1 seconde";
        QTest::newRow("900") << 900.0 << "15 minutes";
        QTest::newRow("3599") << 3599.0 << "59 minutes 59 secondes";
        QTest::newRow("3600") << 3600.0 << "1 heure";
        // At most two units are spoken: 3661 is 1 h 1 min 1 s, and the second is dropped.
        QTest::newRow("3661") << 3661.0 << "1 heure 1 minute";
        QTest::newRow("5400") << 5400.0 << "1 heure 30 minutes";
        QTest::newRow("7325") << 7325.0 << "2 heures 2 minutes";
    }
    void dureeParlee() {
        QFETCH(double, secondes);
        QFETCH(QString, texte);
        // The leading :: is needed because this method has the same name and would hide the
        // function.
        QCOMPARE(::dureeParlee(secondes), texte);
    }

    // Paris: 02:30 does not exist on 29 March 2026 and happens twice on 25 October 2026.
    void prochaineOccurrence_data() {
        QTest::addColumn<QDateTime>("apres");
        QTest::addColumn<int>("heure");
        QTest::addColumn<int>("minute");
        QTest::addColumn<QDateTime>("attendu");
        const QTimeZone paris("Europe/Paris");
        const auto local = [paris](int mois, int jour, int h, int m) {
            return QDateTime(QDate(2026, mois, jour), QTime(h, m), paris);
        };
        const auto utc = [](int mois, int jour, int h, int m) {
            return QDateTime(QDate(2026, mois, jour), QTime(h, m), QTimeZone::utc());
        };
        QTest::newRow("plus tard") << local(5, 4, 10, 0) << 23 << 30 << local(5, 4, 23, 30);
        // The result must be strictly later than the start, so asking for 10:00 at 10:00 gives the
        // next day.
        QTest::newRow("même minute") << local(5, 4, 10, 0) << 10 << 0 << local(5, 5, 10, 0);
        // Clocks jump from 02:00 to 03:00 at 01:00 UTC, so the skipped 02:30 becomes the first
        // moment after the gap, 03:00 local time.
        QTest::newRow("heure sautée") << local(3, 28, 12, 0) << 2 << 30 << utc(3, 29, 1, 0);
        // The first of the two 02:30s is expected, still in summer time: 00:30 UTC, not 01:30.
        QTest::newRow("heure doublée") << local(10, 24, 12, 0) << 2 << 30 << utc(10, 25, 0, 30);
        // 00:45 UTC is 02:45 local time, between the two 02:30s. The second one is passed over,
        // and the answer is the next day.
        QTest::newRow("après le passage") << utc(10, 25, 0, 45) << 2 << 30 << local(10, 26, 2, 30);
    }
    void prochaineOccurrence() {
        QFETCH(QDateTime, apres);
        QFETCH(int, heure);
        QFETCH(int, minute);
        QFETCH(QDateTime, attendu);
        const auto resultat = HeureSaisie::prochaineOccurrence(apres, heure, minute, QTimeZone("Europe/Paris"));
        // The result is optional, so it is checked before the next line dereferences it.
        QVERIFY(resultat);
        QCOMPARE(resultat->toUTC(), attendu.toUTC());
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestHeureSaisie)
#include "tst_heureSaisie.moc"
