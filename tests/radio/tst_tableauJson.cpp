// A large JSON array read in slices side by side gives exactly what QJsonDocument gives for the
// whole text, and nothing wherever QJsonDocument gives no array.
#include "radio/TableauJson.h"
#include "support/EnvironnementTest.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// About 1.5 MB of records whose texts hold what a scan for commas and brackets could trip on:
// escaped quotes, backslashes just before a closing quote, commas, brackets, braces.
QList<QByteArray> elementsPieges() {
    QList<QByteArray> elements;
    for (int i = 0; i < 6000; ++i) {
        QJsonObject objet{{"id", i},
                          {"nom", QStringLiteral("Radio \"%1\", [live] {hd}").arg(i)},
                          {"chemin", QStringLiteral("C:\\radios\\%1\\").arg(i)},
                          {"themes", QJsonArray{"pop,rock", "]},", QStringLiteral("é\\\"")}},
                          {"note", QStringLiteral("x").repeated(i % 97)}};
        elements.append(QJsonDocument(objet).toJson(QJsonDocument::Compact));
    }
    return elements;
}

QByteArray tableau(const QList<QByteArray>& elements, const QByteArray& separateur = ",") {
    return '[' + elements.join(separateur) + ']';
}

QJsonArray toutLu(const QList<QJsonArray>& tranches) {
    QJsonArray tout;
    for (const QJsonArray& tranche : tranches)
        for (const QJsonValue& valeur : tranche)
            tout.append(valeur);
    return tout;
}

} // namespace

class TestTableauJson : public QObject {
    Q_OBJECT

private slots:
    void commeLeDocumentEntier_data() {
        QTest::addColumn<QByteArray>("texte");
        QTest::addColumn<bool>("enTranches"); // a valid large array is read side by side
        const QList<QByteArray> elements = elementsPieges();
        const QByteArray valide = tableau(elements);
        const qsizetype milieu = elements.size() / 2;
        QList<QByteArray> casse = elements;
        casse[milieu].chop(2); // a text left open in the middle
        QList<QByteArray> fermeture = elements;
        fermeture[milieu] += ']';

        QTest::newRow("valide") << valide << true;
        QTest::newRow("valide entre blancs") << "\r\n\t " + tableau(elements, ",\n  ") + " \n" << true;
        QTest::newRow("petit") << QByteArray("[1, \"a,b\", {\"c\": [2]}]") << false;
        QTest::newRow("vide") << QByteArray("[]") << false;
        QTest::newRow("virgule doublée au milieu")
            << tableau(elements.mid(0, milieu)) + ",," + tableau(elements.mid(milieu)).mid(1) << false;
        QTest::newRow("toutes les virgules doublées") << tableau(elements, ",,") << false;
        QTest::newRow("virgules et blancs") << tableau(elements, ", ,") << false;
        QTest::newRow("virgule finale") << QByteArray(valide).insert(valide.size() - 1, ",") << false;
        QTest::newRow("virgule initiale") << QByteArray(valide).insert(1, ",") << false;
        QTest::newRow("texte ouvert") << tableau(casse) << false;
        QTest::newRow("crochet en trop") << tableau(fermeture) << false;
        QTest::newRow("reste après") << valide + " x" << false;
        QTest::newRow("deux tableaux") << valide + valide << false;
        QTest::newRow("objet") << '{' + valide + '}' << false;
        QTest::newRow("marque d'ordre") << "\xEF\xBB\xBF" + valide << false;
        QTest::newRow("coupé") << valide.left(valide.size() / 2) << false;
    }
    void commeLeDocumentEntier() {
        QFETCH(QByteArray, texte);
        QFETCH(bool, enTranches);
        const QJsonDocument document = QJsonDocument::fromJson(texte);
        const std::optional<QList<QJsonArray>> lu = lireTableauJson(texte);
        QCOMPARE(lu.has_value(), document.isArray());
        if (lu)
            QCOMPARE(toutLu(*lu), document.array());
        if (enTranches)
            QVERIFY(lu && lu->size() > 1);
    }

    // The conversion keeps the array's order across slices.
    void conversionDansLOrdre() {
        const QList<QByteArray> elements = elementsPieges();
        const auto identifiants =
            convertirTableauJson(tableau(elements), [](const QJsonValue& v) { return v[QLatin1String("id")].toInt(); });
        QVERIFY(identifiants);
        QCOMPARE(qsizetype(identifiants->size()), elements.size());
        for (size_t i = 0; i < identifiants->size(); ++i)
            QCOMPARE((*identifiants)[i], int(i));
        QVERIFY(!convertirTableauJson(QByteArray("{}"), [](const QJsonValue&) { return 0; }));
    }

    // Written in slices, the text is byte for byte the one QJsonDocument writes for the whole array.
    void ecritureCommeLeDocumentEntier() {
        for (qsizetype n : {0, 1, 2047, 2048, 2049, 6000}) {
            QJsonArray entier;
            const QList<QByteArray> elements = elementsPieges().mid(0, n);
            for (const QByteArray& element : elements)
                entier.append(QJsonDocument::fromJson(element).object());
            const QByteArray ecrit = ecrireTableauJson(n, [&](qsizetype i) { return entier.at(i); });
            QCOMPARE(ecrit, QJsonDocument(entier).toJson(QJsonDocument::Compact));
        }
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestTableauJson)
#include "tst_tableauJson.moc"
