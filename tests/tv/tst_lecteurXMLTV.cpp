// The XMLTV reader and the guide reading: dates with and without a zone, what makes a programme
// usable, first names and titles, CDATA, progress, broken files, and the guide for TNT and for
// an operator (list, numbers, order, drops).
#include "support/EnvironnementTest.h"
#include "support/FichiersTest.h"
#include "support/GenerateurXMLTV.h"

#include "app/Traduction.h"
#include "tv/LecteurXMLTV.h"
#include "tv/LectureGuide.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QTemporaryDir>

namespace {
// The attributes go in verbatim, so a caller writes its own quotes and can leave out start, stop
// or channel to build an unusable programme.
QByteArray programme(const QByteArray& attributs, const QByteArray& contenu) {
    return "<programme " + attributs + ">" + contenu + "</programme>\n";
}

QByteArray document(const QByteArray& corps) {
    return "<?xml version=\"1.0\"?>\n<tv>\n" + corps + "</tv>\n";
}

// The expected instants are written in UTC, while the documents carry Paris time or an explicit
// offset: 20:35 at +0100 is written here as 19:35.
QDateTime utc(int a, int mo, int j, int h, int mi) {
    return QDateTime(QDate(a, mo, j), QTime(h, mi), Qt::UTC);
}
} // namespace

// The tests enter at three depths: lireDate() for one date, analyserDonnees() or analyser() for a
// document in memory or on disk, and lireGuide() for the whole path from a file to sorted channels
// and programmes. A failure in the guide tests alone therefore points past the parsing.
class TestLecteurXMLTV : public QObject {
    Q_OBJECT

    QTemporaryDir m_dossier;

    // The path is the same at each call, so a second document takes the place of the first. A test
    // that needs two files at once has to name the other one itself, as listingTropGrand() does.
    QString ecrire(const QByteArray& contenu) {
        const QString chemin = m_dossier.filePath(QStringLiteral("programme.xml"));
        ecrireFichier(chemin, contenu);
        return chemin;
    }

private slots:
    void initTestCase() {
        // Dates without a zone are read as local time, so the expected instants hold only with a
        // known zone. Paris gives both cases: one hour ahead of UTC in winter, two in summer.
        // QtTest calls this slot once, before the other tests.
        qputenv("TZ", "Europe/Paris");
        installerTraductions({});
    }

    void dates_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QDateTime>("instant");
        QTest::newRow("+0100") << "20240115203500 +0100" << utc(2024, 1, 15, 19, 35);
        // A negative offset is added to reach UTC: 20:35 plus 3 h 30 is 00:05, on the next day.
        QTest::newRow("-0330") << "20240115203500 -0330" << utc(2024, 1, 16, 0, 5);
        QTest::newRow("blancs autour") << " \t20240115203500 +0100\t " << utc(2024, 1, 15, 19, 35);
        QTest::newRow("sans zone, hiver") << "20240115203500" << utc(2024, 1, 15, 19, 35);
        // The same clock time as the winter row, one hour earlier in UTC, because summer time
        // applies on that date. A fixed offset would fail one of the two rows.
        QTest::newRow("sans zone, été") << "20240715203500" << utc(2024, 7, 15, 18, 35);
        QTest::newRow("zone illisible: heure locale") << "20240715203500 CEST" << utc(2024, 7, 15, 18, 35);
        // A null QDateTime in this column stands for "no date read".
        QTest::newRow("trop court") << "2024011520" << QDateTime();
        QTest::newRow("mois 13") << "20241315203500 +0100" << QDateTime();
        QTest::newRow("vide") << "" << QDateTime();
    }
    void dates() {
        QFETCH(QString, texte);
        QFETCH(QDateTime, instant);
        const auto lue = LecteurXMLTV::lireDate(texte);
        // An empty optional becomes a null QDateTime here, which matches the refused rows. Two
        // QDateTime values compare equal when they mean the same instant, whatever their zone,
        // hence the separate check that the date returned is held in UTC.
        QCOMPARE(lue.value_or(QDateTime()), instant);
        if (lue)
            QCOMPARE(lue->timeSpec(), Qt::UTC);
    }

    // Seven programmes go in and three come out. Those without a start, with an empty channel,
    // without a channel and with a blank title are dropped; a missing stop or description is no
    // reason to drop one.
    void programmesEtChaines() {
        const QByteArray xml = document(
            "<channel id=\"F2.fr\"><display-name> </display-name><display-name>France 2</display-name>"
            "<display-name>France 2 HD</display-name></channel>\n"
            "<channel><display-name>Sans identifiant</display-name></channel>\n" +
            programme("start=\" 20240115203500 +0100 \" stop=\"20240115220000 +0100\" channel=\"F2.fr\"",
                      "<title lang=\"en\">  </title><title>  Le Film </title><title>Second titre</title>"
                      "<desc> </desc><desc>Première ligne.\n   Deuxième   ligne.</desc><desc>Ignorée.</desc>") +
            programme("start=\"20240115220000 +0100\" channel=\"F2.fr\"", "<title>Sans fin</title>") +
            programme("channel=\"F2.fr\"", "<title>Sans début</title>") +
            programme("start=\"20240115230000 +0100\" channel=\"\"", "<title>Canal vide</title>") +
            programme("start=\"20240115230000 +0100\"", "<title>Sans canal</title>") +
            programme("start=\"20240115230000 +0100\" channel=\"F2.fr\"", "<title> </title>") +
            programme("start=\"20240115233000 +0100\" channel=\"F2.fr\"",
                      "<title><![CDATA[Cinéma & CDATA]]></title><desc><![CDATA[Un <b>texte</b>.]]></desc>"));
        LecteurXMLTV lecteur;
        QVERIFY(lecteur.analyserDonnees(xml));
        // The blank display-name is passed over and the first one with text wins, so "France 2 HD"
        // is ignored. The channel without an id has no key to be stored under and is absent.
        QCOMPARE(lecteur.chaines, (QHash<QString, QString>{{"F2.fr", "France 2"}}));
        QCOMPARE(lecteur.emissions.size(), 3);
        const EmissionTV& film = lecteur.emissions.at(0);
        QCOMPARE(film.chaine, QStringLiteral("F2.fr"));
        // The start attribute has blanks around its value, and still reads as 20:35 at +0100.
        QCOMPARE(film.debut, utc(2024, 1, 15, 19, 35));
        QCOMPARE(film.fin, std::optional<QDateTime>(utc(2024, 1, 15, 21, 0)));
        QCOMPARE(film.titre, QStringLiteral("Le Film"));
        // The blank desc is skipped, the next one is kept and the third is ignored. The line break
        // and the runs of spaces inside it fold into single spaces.
        QCOMPARE(film.resumeComplet, std::optional<QString>("Première ligne. Deuxième ligne."));
        // Both sentences together make 31 characters, so the short summary has nothing to cut and
        // equals the full text.
        QCOMPARE(film.resume, std::optional<QString>("Première ligne. Deuxième ligne."));
        QCOMPARE(lecteur.emissions.at(1).titre, QStringLiteral("Sans fin"));
        QCOMPARE(lecteur.emissions.at(1).fin, std::nullopt);
        QCOMPARE(lecteur.emissions.at(1).resume, std::nullopt);
        // CDATA is text like any other: the programme stays.
        QCOMPARE(lecteur.emissions.at(2).titre, QStringLiteral("Cinéma & CDATA"));
        // Inside CDATA, <b> is plain characters, so it stays in the text instead of being taken as
        // an element.
        QCOMPARE(lecteur.emissions.at(2).resumeComplet, std::optional<QString>("Un <b>texte</b>."));
        // Every programme shares its channel's one identifier.
        QVERIFY(lecteur.emissions.at(0).chaine.constData() == lecteur.emissions.at(2).chaine.constData());
    }

    void texteLimiteEtDocumentsCasses() {
        // An element's text is kept up to 64 KiB; a huge title does not grow the memory.
        const QByteArray long_(200'000, 'x');
        LecteurXMLTV lecteur;
        QVERIFY(lecteur.analyserDonnees(
            document(programme("start=\"20240115203500 +0100\" channel=\"a\"", "<title>" + long_ + "</title>"))));
        // Going past the limit cuts the text but does not fail the document: of 200,000
        // characters, the first kTexteMax remain and the programme is kept.
        QCOMPARE(lecteur.emissions.first().titre.size(), LecteurXMLTV::kTexteMax);

        // In order: nothing at all, plain text, a tag closed by the wrong name, and a document
        // whose last 8 bytes are gone, which leaves it ending in "</programme". In the last one
        // each entity repeats the one before ten times, from 10 characters for a to 100,000 for e,
        // so the two references would unfold to 200,000 characters.
        for (const QByteArray& casse :
             {QByteArray(), QByteArray("pas du xml"), QByteArray("<tv><programme></tv>"),
              document(programme("start=\"20240115203500\" channel=\"a\"", "<title>T</title>")).chopped(8),
              QByteArray("<!DOCTYPE tv [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                         "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]><tv><channel id=\"x\"><display-name>&e;&e;"
                         "</display-name></channel></tv>")}) {
            // A new reader for each document keeps the results of one from showing up in the
            // checks of the next.
            LecteurXMLTV autre;
            QVERIFY2(!autre.analyserDonnees(casse), casse.left(40).constData());
        }
        QVERIFY(!LecteurXMLTV().analyser(m_dossier.filePath("absent.xml")));
    }

    void listingTropGrand() {
        // Far beyond any real listing (by programmes or by bytes): refused before it is read, and
        // the guide says it is too large rather than unreadable.
        GenerateurXMLTV generateur;
        generateur.nombreChaines = 3;
        generateur.emissionsParChaine = 4;
        const QString chemin = ecrire(generateur.generer());
        LecteurXMLTV juste;
        // Three channels of four programmes make 12. The cap is inclusive: a limit of 12 lets the
        // file through, and 11 refuses it.
        juste.programmesMax = 12;
        QVERIFY(juste.analyser(chemin));
        QCOMPARE(juste.emissions.size(), 12);
        LecteurXMLTV trop;
        trop.programmesMax = 11;
        QVERIFY(!trop.analyser(chemin));
        // analyser() returns false for a broken file as well, so this flag is what tells the two
        // refusals apart.
        QVERIFY(trop.tropGrand);
        QVERIFY(trop.emissions.isEmpty());

        // A file past the byte cap (sparse: it costs no disk) is not even scanned.
        const QString enorme = m_dossier.filePath(QStringLiteral("enorme.xml"));
        QFile fichier(enorme);
        QVERIFY(fichier.open(QIODevice::WriteOnly));
        fichier.write(generateur.generer().left(200));
        // The file begins as a real listing and is then stretched to one byte past the cap, so its
        // size alone is what puts it over.
        QVERIFY(fichier.resize(LecteurXMLTV::kTailleMax + 1));
        fichier.close();
        QElapsedTimer chrono;
        chrono.start();
        const GuideTV guide = lireGuide(enorme, ChoixTV::tnt(), {});
        QVERIFY(guide.estVide());
        QVERIFY(guide.tropGrand);
        // Elapsed time stands in for "not scanned". The bound is wide so that a slow machine does
        // not fail the test.
        QVERIFY(chrono.elapsed() < 5000);
    }

    void compteEntreDeuxBlocs() {
        // A "<programme" cut between two blocks of the file counts once.
        QByteArray donnees(LecteurXMLTV::kTailleBloc - 4, ' ');
        donnees += "<programme><programme x></programme>";
        // The last tag lacks its final letter and the data stops there, so it does not count. With
        // the closing tag left out too, the total is 2.
        donnees += QByteArray(LecteurXMLTV::kTailleBloc, ' ') + "<programm";
        QBuffer tampon(&donnees);
        QVERIFY(tampon.open(QIODevice::ReadOnly));
        QCOMPARE(LecteurXMLTV::compterProgrammes(tampon), 2);
        QCOMPARE(LecteurXMLTV::compterProgrammes(donnees), 2);
    }

    void progressionUneFoisParValeur() {
        GenerateurXMLTV generateur;
        generateur.nombreChaines = 10;
        generateur.emissionsParChaine = 100;
        // With 1,000 programmes, about ten fall on each percentage, yet a value must be reported
        // once. The list runs from 0 to 99 in order; 100 is not sent.
        QList<int> valeurs;
        const GuideTV guide =
            lireGuide(ecrire(generateur.generer()), ChoixTV::tnt(), {}, [&valeurs](int p) { valeurs.append(p); });
        QCOMPARE(guide.chaines.size(), 10);
        QList<int> attendu;
        for (int i = 0; i <= 99; ++i)
            attendu.append(i);
        QCOMPARE(valeurs, attendu);
    }

    void guideTNT() {
        // Out-of-order programmes come out by start, equal starts in file order; a channel
        // without programmes and the programmes of unlisted channels are gone.
        const QByteArray xml =
            document("<channel id=\"TF1.fr\"><display-name>TF1</display-name></channel>"
                     "<channel id=\"M6.fr\"><display-name>M6</display-name></channel>"
                     "<channel id=\"Arte.fr\"><display-name>Arte</display-name></channel>"
                     "<channel id=\"Locale.fr\"><display-name>Télé Locale</display-name></channel>" +
                     programme("start=\"20240115210000 +0100\" channel=\"M6.fr\"", "<title>Trois</title>") +
                     programme("start=\"20240115200000 +0100\" channel=\"M6.fr\"", "<title>Un</title>") +
                     programme("start=\"20240115210000 +0100\" channel=\"M6.fr\"", "<title>Quatre</title>") +
                     programme("start=\"20240115203000 +0100\" channel=\"M6.fr\"", "<title>Deux</title>") +
                     programme("start=\"20240115200000 +0100\" channel=\"TF1.fr\"", "<title>Journal</title>") +
                     programme("start=\"20240115200000 +0100\" channel=\"Locale.fr\"", "<title>Local</title>"));
        const GuideTV guide = lireGuide(ecrire(xml), ChoixTV::tnt(), {});
        // Arte goes because it has no programme, Télé Locale because it has no TNT number. The M6
        // programmes come first in the file, so the order here comes from the numbers.
        QCOMPARE(guide.chaines, (QList<ChaineTV>{{"TF1.fr", "TF1", 1}, {"M6.fr", "M6", 6}}));
        QCOMPARE(guide.emissions.keys().size(), 2);
        QStringList titres;
        for (const EmissionTV& e : guide.emissions.value("M6.fr"))
            titres << e.titre;
        QCOMPARE(titres, QStringList({"Un", "Deux", "Trois", "Quatre"}));

        // Nothing left for TNT, or a file cut short: an empty guide.
        QVERIFY(lireGuide(ecrire(document(
                              programme("start=\"20240115200000\" channel=\"Locale.fr\"", "<title>Local</title>") +
                              "<channel id=\"Locale.fr\"><display-name>Locale</display-name></channel>")),
                          ChoixTV::tnt(), {})
                    .estVide());
        GenerateurXMLTV generateur;
        // Losing the last 200 bytes takes away the closing tag. The guide is then empty, not
        // filled with what could be read before the cut.
        QVERIFY(lireGuide(ecrire(generateur.generer().chopped(200)), ChoixTV::tnt(), {}).estVide());
    }

    void grandFichierLuParTranches_data() {
        QTest::addColumn<QByteArray>("fin");
        QTest::newRow("ordinaire") << QByteArray();
        // A "<programme" inside a CDATA section where the file is cut into slices: the reading
        // still finds every programme, with its text.
        QTest::newRow("balise dans un CDATA")
            << programme("start=\"20260401200000 +0200\" channel=\"TF1.fr\"",
                         "<title>Dernier</title><desc><![CDATA[Texte <programme> cité]]></desc>");
    }
    void grandFichierLuParTranches() {
        QFETCH(QByteArray, fin);
        GenerateurXMLTV generateur;
        generateur.nombreChaines = 30;
        generateur.emissionsParChaine = 200;
        QByteArray xml = generateur.generer();
        // A precondition of the test: a smaller file might not be cut into several slices, and the
        // comparison below would prove nothing.
        QVERIFY(xml.size() > 3 * LecteurXMLTV::kTailleBloc);
        xml.insert(xml.lastIndexOf("</tv>"), fin);
        // The same bytes read from memory serve as the reference for the reading from disk.
        LecteurXMLTV enUnePasse;
        QVERIFY(enUnePasse.analyserDonnees(xml));
        LecteurXMLTV lecteur;
        QVERIFY(lecteur.analyser(ecrire(xml)));
        QCOMPARE(lecteur.emissions.size(), 6000 + (fin.isEmpty() ? 0 : 1));
        QCOMPARE(lecteur.chaines, enUnePasse.chaines);
        // Comparing index by index checks the order as well as the contents, so slices put
        // together in the wrong order would fail here.
        for (qsizetype i = 0; i < lecteur.emissions.size(); ++i) {
            const EmissionTV& a = lecteur.emissions.at(i);
            const EmissionTV& b = enUnePasse.emissions.at(i);
            QVERIFY(a.chaine == b.chaine && a.debut == b.debut && a.titre == b.titre && a.resume == b.resume);
        }
        if (!fin.isEmpty())
            QCOMPARE(lecteur.emissions.last().resumeComplet, std::optional<QString>("Texte <programme> cité"));
        // Cut anywhere in the middle, the file is refused.
        QVERIFY(!LecteurXMLTV().analyser(ecrire(xml.left(xml.size() / 2 + 12345))));
    }

    void guideOperateur() {
        GenerateurXMLTV generateur;
        generateur.nombreChaines = 30;
        generateur.emissionsParChaine = 3;
        // Both channels lack a number with this operator and stay because they are in this set. Of
        // 30 channels, 25 are numbered and 2 are listed, which makes 27; the other three are
        // dropped.
        const QSet<QString> liste{GenerateurXMLTV::identifiant(27), GenerateurXMLTV::identifiant(26)};
        const GuideTV guide = lireGuide(ecrire(generateur.generer()), ChoixTV::fournisseur(OperateurTV::free), liste);
        QCOMPARE(guide.chaines.size(), 27);
        // Numbers run from 1 to 25 without a gap, so number 8 sits at index 7 and number 25 at
        // index 24.
        QCOMPARE(guide.chaines.at(7).nom, QStringLiteral("LCP"));
        QCOMPARE(guide.chaines.at(7).numero, std::optional<int>(8));
        QCOMPARE(guide.chaines.at(24).numero, std::optional<int>(25));
        // The two listed channels without a number come last, by name.
        QCOMPARE(guide.chaines.at(25).nom, GenerateurXMLTV::nomChaine(27));
        QCOMPARE(guide.chaines.at(26).nom, GenerateurXMLTV::nomChaine(26));
        QCOMPARE(guide.chaines.at(26).numero, std::nullopt);
        QCOMPARE(guide.emissions.size(), 27);
        QCOMPARE(guide.emissions.value(guide.chaines.at(0).identifiant).size(), 3);
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestLecteurXMLTV)
#include "tst_lecteurXMLTV.moc"
