// Feeds: download order (https first), the offline copy kept and used, the RSS and Atom reader
// on real-world shapes and hostile bytes, dates, lengths and HTML cleaning.
#include "app/Traduction.h"
#include "platform/Dossiers.h"
#include "podcasts/FluxPodcasts.h"
#include "podcasts/MemoirePodcasts.h"
#include "support/EnFond.h"
#include "support/EnvironnementTest.h"
#include "support/ServeurHttpTest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimeZone>
#include <QtConcurrent>

using namespace FluxPodcasts;

namespace {
using Reponse = ServeurHttpTest::Reponse;

// The title and address go in unescaped, so a caller must pass text that is already valid XML. An
// empty date leaves the pubDate element out altogether.
QByteArray item(const QByteArray& titre, const QByteArray& adresse, const QByteArray& date = {}) {
    QByteArray texte = "<item><title>" + titre + "</title><enclosure url=\"" + adresse + "\" type=\"audio/mpeg\"/>";
    if (!date.isEmpty())
        texte += "<pubDate>" + date + "</pubDate>";
    return texte + "</item>";
}

// With an empty argument this gives a complete channel without items, which ordreEtLimites uses to
// tell an empty feed from an unreadable one.
QByteArray rss(const QByteArray& items) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel><title>P</title>" + items +
           "</channel></rss>";
}

// A missing result and an empty list both come out as an empty list of titles, so tests that care
// about the difference compare the optional itself.
QStringList titres(const std::optional<QList<EpisodePodcast>>& episodes) {
    QStringList t;
    for (const EpisodePodcast& e : episodes.value_or(QList<EpisodePodcast>()))
        t << e.titre;
    return t;
}

QDateTime utc(int a, int m, int j, int h, int mi, int s = 0) {
    return QDateTime(QDate(a, m, j), QTime(h, mi, s), QTimeZone::utc());
}
} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the slot of the same name, which reads them with QFETCH by column name. The two must
// therefore agree on column names and types.
class TestFluxPodcasts : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row. The tests count on starting
    // without a stored copy: the first load in telechargementEtCopie and the rows of adresses
    // expect no episodes at all, which a leftover copy would spoil.
    void init() { MemoirePodcasts::oublierPodcasts(); }

    // https first for an "http://" feed; the copy is written only for a feed with episodes, used
    // when the network fails, and never replaced by a broken body.
    void telechargementEtCopie() {
        ServeurHttpTest serveur;
        const QString flux = serveur.adresse("/flux").toString();
        QVERIFY(flux.startsWith("http://"));
        const PodcastTrouve podcast{"P", "", flux};
        QStringList demandes;
        // This test server speaks plain http only: the https attempt is recorded, not sent.
        const Telechargement journal = [&demandes](const QUrl& adresse) -> std::optional<QByteArray> {
            // Logged before the scheme is checked, so that the refused https attempt shows up in
            // the list too.
            demandes << adresse.toString();
            // Returning nothing looks like a failed download, which makes chargerEpisodes go on to
            // the plain http address.
            if (adresse.scheme() == "https")
                return std::nullopt;
            return telecharger(adresse);
        };
        auto charger = [&] { return enFond([&] { return chargerEpisodes(podcast, journal); }); };
        const QString copie = MemoirePodcasts::fichierCacheFlux(podcast);

        // The feed is well formed, but its only item has no enclosure and so nothing to play.
        // chargerEpisodes must then give no value rather than an empty list, and must leave no
        // copy behind.
        serveur.repondre("/flux", {200, {}, rss("<item><title>sans adresse</title></item>")});
        QCOMPARE(charger(), std::nullopt);
        QCOMPARE(demandes, QStringList({"https" + flux.mid(4), flux}));
        QVERIFY(!QFile::exists(copie));

        const QByteArray bon = rss(item("Un", "https://m/1.mp3"));
        serveur.repondre("/flux", {200, {}, bon});
        QCOMPARE(titres(charger()), QStringList({"Un"}));
        QFile fichier(copie);
        QVERIFY(fichier.open(QIODevice::ReadOnly));
        // The copy holds the body byte for byte as it was served, not a rewritten form of the
        // episodes.
        QCOMPARE(fichier.readAll(), bon);
        // The same QFile is opened again in the loop below, and open fails on a file that is
        // already open.
        fichier.close();

        // Three ways to fail: an error status with a perfectly readable feed, a success status
        // with a body that is no feed, and an error with an empty body. The first shows that the
        // status counts even when the body would parse, since "Autre" must not appear.
        for (const Reponse& mauvaise : {Reponse{500, {}, rss(item("Autre", "https://m/2.mp3"))},
                                        Reponse{200, {}, "<html>Erreur"}, Reponse{404, {}, {}}}) {
            serveur.repondre("/flux", mauvaise);
            // "Un" can only come from the stored copy here, as none of the three answers contains
            // it.
            QCOMPARE(titres(charger()), QStringList({"Un"}));
            QVERIFY(fichier.open(QIODevice::ReadOnly));
            QCOMPARE(fichier.readAll(), bon);
            fichier.close();
        }
        // One request for the feed without an address, one for the good feed and three for the bad
        // answers. The https attempts stop in the lambda and never reach the server.
        QCOMPARE(serveur.requetes().size(), 5);
    }

    // A 200 answer whose feed stops inside its sixth item shows the five items read, but the good
    // copy stays as it was, so that offline the whole feed is still there.
    void fluxCoupeGardeLaCopie() {
        ServeurHttpTest serveur;
        const PodcastTrouve podcast{"P", "", serveur.adresse("/flux").toString()};
        // The https attempt fails at once, as this server only speaks plain http, so each load
        // sends it a single request.
        const Telechargement http = [](const QUrl& a) { return a.scheme() == "https" ? std::nullopt : telecharger(a); };
        QByteArray items;
        for (int i = 1; i <= 8; ++i)
            items += item("E" + QByteArray::number(i), "https://m/" + QByteArray::number(i) + ".mp3");
        const QByteArray bon = rss(items);
        serveur.repondre("/flux", {200, {}, bon});
        QCOMPARE(enFond([&] { return chargerEpisodes(podcast, http); })->size(), 8);

        // The searched text is 15 bytes long, so adding 20 keeps 5 bytes more and cuts inside the
        // closing title tag of the sixth item. Items 1 to 5 are complete and the sixth never ends.
        const QByteArray coupe = bon.left(bon.indexOf("<item><title>E6") + 20);
        serveur.repondre("/flux", {200, {}, coupe});
        QCOMPARE(titres(enFond([&] { return chargerEpisodes(podcast, http); })),
                 QStringList({"E1", "E2", "E3", "E4", "E5"}));
        QFile fichier(MemoirePodcasts::fichierCacheFlux(podcast));
        QVERIFY(fichier.open(QIODevice::ReadOnly));
        QCOMPARE(fichier.readAll(), bon);

        // With the server failing, the result comes from the copy. Eight episodes, not five, prove
        // that the cut body did not replace it.
        serveur.repondre("/flux", {503, {}, {}});
        QCOMPARE(enFond([&] { return chargerEpisodes(podcast, http); })->size(), 8);
    }

    // Only http and https feeds are fetched; the https form is tried for a lower-case "http://"
    // only; a feed that fetches nothing and has no copy gives nothing.
    void adresses_data() {
        QTest::addColumn<QString>("flux");
        QTest::addColumn<QStringList>("attendues");
        QTest::newRow("http") << "http://a.test/f" << QStringList({"https://a.test/f", "http://a.test/f"});
        QTest::newRow("https") << "https://a.test/f" << QStringList({"https://a.test/f"});
        QTest::newRow("HTTP en capitales") << "HTTP://a.test/f" << QStringList({"http://a.test/f"});
        // Local files, data addresses and built-in resources give an empty list, so the download
        // function is never called for them.
        QTest::newRow("fichier") << "file:///etc/passwd" << QStringList();
        QTest::newRow("données") << "data:text/xml,<rss/>" << QStringList();
        QTest::newRow("ressource") << "qrc:/traductions" << QStringList();
        // The blank in the host makes the address invalid, so nothing is tried.
        QTest::newRow("pas une adresse") << "http://a b/" << QStringList({});
    }
    void adresses() {
        QFETCH(QString, flux);
        QFETCH(QStringList, attendues);
        QStringList obtenues;
        for (const QUrl& adresse : adressesAEssayer(flux))
            obtenues << adresse.toString();
        QCOMPARE(obtenues, attendues);
        // The download function always fails, so chargerEpisodes has to walk through the whole
        // list. The count then shows that it tries exactly the addresses adressesAEssayer returns,
        // each once.
        int appels = 0;
        const auto episodes = chargerEpisodes({"P", "", flux}, [&](const QUrl&) {
            ++appels;
            return std::optional<QByteArray>();
        });
        QCOMPARE(episodes, std::nullopt);
        QCOMPARE(appels, attendues.size());
    }

    // Feeds as they come: undeclared prefixes, HTML entities, CDATA, windows-1252, blanks and a
    // byte-order mark before the declaration, media:content, Atom.
    void fluxReels_data() {
        // In these rows a duration of 0 and an invalid date both mean that the episode must have
        // none.
        QTest::addColumn<QByteArray>("octets");
        QTest::addColumn<QString>("titre");
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<QString>("resume");
        QTest::addColumn<double>("duree");
        QTest::addColumn<QDateTime>("date");
        // Where an element is repeated, the first usable one wins: the empty title and the
        // unreadable date are passed over, and the first enclosure is kept with its blanks
        // trimmed. itunes:summary is preferred to description although it comes later. 1:02:03 is
        // 3600 + 120 + 3 = 3723 seconds, and 10:00 at +0100 is 09:00 UTC.
        QTest::newRow("itunes non déclaré, CDATA, deux titres, deux dates")
            << QByteArray("<?xml version=\"1.0\"?><rss><channel><item><title></title><title>Deuxi&#232;me</title>"
                          "<title>Troisième</title><pubDate>bad</pubDate>"
                          "<pubDate>Tue, 05 Mar 2024 10:00:00 +0100</pubDate>"
                          "<description><![CDATA[<p>Desc</p>]]></description>"
                          "<itunes:summary><![CDATA[<p>Bonjour</p> <b>monde</b>]]></itunes:summary>"
                          "<itunes:duration>1:02:03</itunes:duration>"
                          "<enclosure url=\"  https://m/1.mp3 \"/><enclosure url=\"https://m/2.mp3\"/>"
                          "</item></channel></rss>")
            << "Deuxième"
            << "https://m/1.mp3"
            << "Bonjour\nmonde" << 3723.0 << utc(2024, 3, 5, 9, 0);
        // XML allows nothing before its declaration and predefines only five entities, so a strict
        // parser would refuse this feed for its leading blanks and again for &eacute;. The empty
        // enclosure is skipped in favour of the next.
        QTest::newRow("entités HTML hors CDATA, description")
            << QByteArray("\xEF\xBB\xBF  \n<?xml version=\"1.0\" encoding=\"utf-8\"?><rss><channel><item>"
                          "<title>Caf&eacute;&nbsp;cr&egrave;me &amp; co</title><description>A&hellip;</description>"
                          "<enclosure url=\"\"/><enclosure url=\"https://m/3.mp3\"/></item></channel></rss>")
            << "Café\u00A0crème & co"
            << "https://m/3.mp3"
            << "A\u2026" << 0.0 << QDateTime();
        // Bytes 93, 94 and 80 are curly quotes and the euro sign in windows-1252 but control codes
        // in Latin-1, so decoding as Latin-1 would fail this row.
        QTest::newRow("windows-1252") << QByteArray(
                                             "<?xml version=\"1.0\" encoding=\"windows-1252\"?><rss><channel><item>"
                                             "<title>\x93\xC9t\xE9\x94 \x80</title><enclosure url=\"https://m/4.mp3\"/>"
                                             "</item></channel></rss>")
                                      << "\u201C\u00C9t\u00E9\u201D \u20AC"
                                      << "https://m/4.mp3"
                                      << "" << 0.0 << QDateTime();
        QTest::newRow("media:content sans enclosure, sans titre")
            << QByteArray("<rss><channel><item><media:content url=\"https://m/5.mp4\"/>"
                          "<itunes:duration>45:30</itunes:duration></item></channel></rss>")
            << "Épisode sans titre"
            << "https://m/5.mp4"
            << "" << 2730.0 << QDateTime();
        // The enclosure wins over media:content even when it comes second.
        QTest::newRow("enclosure avant media:content")
            << QByteArray("<rss><channel><item><title>E</title><media:content url=\"https://m/video.mp4\"/>"
                          "<enclosure url=\"https://m/6.mp3\"/></item></channel></rss>")
            << "E"
            << "https://m/6.mp3"
            << "" << 0.0 << QDateTime();
        // The XML reader turns the escaped title into "<b>Atome</b>", and the tags are removed
        // afterwards. Only the link with rel "enclosure" gives the address, published wins over
        // updated, and summary wins over content, whatever their order in the entry.
        QTest::newRow("Atom")
            << QByteArray("<?xml version=\"1.0\"?><feed xmlns=\"http://www.w3.org/2005/Atom\"><title>F</title>"
                          "<entry><title type=\"html\">&lt;b&gt;Atome&lt;/b&gt;</title>"
                          "<link rel=\"alternate\" href=\"https://page\"/>"
                          "<link rel=\"enclosure\" href=\"https://m/7.ogg\"/>"
                          "<updated>2024-03-06T00:00:00Z</updated><published>2024-03-05T10:00:00.5+01:00</published>"
                          "<content type=\"html\">Contenu</content><summary>R&#233;sum&#233;</summary>"
                          "</entry></feed>")
            << "Atome"
            << "https://m/7.ogg"
            << "Résumé" << 0.0 << utc(2024, 3, 5, 9, 0);
    }
    void fluxReels() {
        QFETCH(QByteArray, octets);
        QFETCH(QString, titre);
        QFETCH(QString, adresse);
        QFETCH(QString, resume);
        QFETCH(double, duree);
        QFETCH(QDateTime, date);
        const auto episodes = lireFlux(octets);
        // QVERIFY leaves the function on failure, so the optional is not dereferenced when it is
        // empty.
        QVERIFY(episodes);
        QCOMPARE(episodes->size(), 1);
        const EpisodePodcast& e = episodes->first();
        QCOMPARE(e.titre, titre);
        QCOMPARE(e.adresse, adresse);
        QCOMPARE(e.resume, resume);
        QCOMPARE(e.duree.value_or(0), duree);
        // Dates are compared in whole seconds, because the Atom row carries half a second that its
        // expected value leaves out.
        if (date.isValid())
            QCOMPARE(e.date->toSecsSinceEpoch(), date.toSecsSinceEpoch());
        else
            QVERIFY(!e.date);
    }

    // The 300 newest of 450 dated items; a parse stopped by bad bytes keeps what it read;
    // bytes that are no feed give nothing; a feed without items gives an empty list.
    void ordreEtLimites() {
        QByteArray items;
        // 7919 shares no factor with 450, so i * 7919 % 450 takes each value from 0 to 449 once,
        // in scattered order: i = 1 gives 269. The items thus have distinct dates, one hour apart,
        // and do not arrive sorted.
        for (int i = 0; i < 450; ++i)
            items += item("E" + QByteArray::number(i), "https://m/" + QByteArray::number(i),
                          utc(2020, 1, 1, 0, 0).addSecs(qint64(i * 7919 % 450) * 3600).toString(Qt::ISODate).toUtf8());
        const auto episodes = lireFlux(rss(items));
        QCOMPARE(episodes->size(), 300);
        for (int i = 1; i < 300; ++i)
            QVERIFY(*episodes->at(i - 1).date > *episodes->at(i).date);
        // The hours run from 0 to 449, so the 300 newest are 449 down to 150. Cutting the list
        // before sorting it would give another last date.
        QCOMPARE(*episodes->last().date, utc(2020, 1, 1, 0, 0).addSecs(150 * 3600));

        QCOMPARE(titres(lireFlux("<rss><channel>" + item("A", "https://a") + item("B", "https://b") + "<item><ti")),
                 QStringList({"A", "B"}));
        QCOMPARE(lireFlux("pas du XML"), std::nullopt);
        // The root is a feed's, but the unknown entity stops the parse before any item is
        // complete. That gives no value, unlike the valid channel without items below, which gives
        // an empty list.
        QCOMPARE(lireFlux("<rss><channel><item>&inconnu;</item>"), std::nullopt);
        QCOMPARE(lireFlux(rss("")), std::optional(QList<EpisodePodcast>()));
    }

    // An entity bomb and very deep nesting end quickly without a crash; items before them stay.
    void octetsHostiles() {
        QElapsedTimer chrono;
        chrono.start();
        QByteArray bombe =
            "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">";
        char precedent = 'a';
        // Each entity from b to k is ten references to the one before, so &k; would expand to 10
        // to the power 10 copies of the text of a.
        for (char nom = 'b'; nom <= 'k'; ++nom) {
            bombe += QByteArray("<!ENTITY ") + nom + " \"";
            for (int i = 0; i < 10; ++i)
                bombe += QByteArray("&") + precedent + ";";
            bombe += "\">";
            precedent = nom;
        }
        // "Avant" is closed before the parser meets &k;, which is why it must survive.
        bombe += "]><rss><channel>" + item("Avant", "https://a") + "<item><title>&k;</title></item></channel></rss>";
        QCOMPARE(titres(lireFlux(bombe)), QStringList({"Avant"}));

        QByteArray profond = "<rss><channel>" + item("Avant", "https://a");
        // This nesting is well formed and properly closed, so depth is the only difficulty.
        profond += QByteArray("<x>").repeated(100000) + QByteArray("</x>").repeated(100000) + "</channel></rss>";
        QCOMPARE(titres(lireFlux(profond)), QStringList({"Avant"}));
        // The same depth without a feed root or a finished item gives no value at all.
        QCOMPARE(lireFlux(QByteArray("<a>").repeated(100000)), std::nullopt);

        // A title of 3 MB is cut to 1 MB of text.
        const QByteArray long_ = rss(item(QByteArray(3 * 1024 * 1024, 'x'), "https://a"));
        QCOMPARE(lireFlux(long_)->first().titre.size(), 1024 * 1024);
        // The limit covers all the cases of this function together, and a failure prints the time
        // taken in milliseconds.
        QVERIFY2(chrono.elapsed() < 20000, QByteArray::number(chrono.elapsed()).constData());
    }

    void dates_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QDateTime>("attendu");
        // All the accepted forms below name this one instant, 09:00 UTC, each in its own zone.
        const QDateTime mars = utc(2024, 3, 5, 9, 0);
        QTest::newRow("1") << "Tue, 05 Mar 2024 10:00:00 +0100" << mars;
        QTest::newRow("1 deux-points") << " Tue, 05 Mar 2024 10:00:00 +01:00\n" << mars;
        // 5 March 2024 was a Tuesday; a wrong day name does not make the date unreadable.
        QTest::newRow("1 mauvais jour") << "Fri, 05 Mar 2024 09:00:00 GMT" << mars;
        QTest::newRow("2 UTC") << "Tue, 05 Mar 2024 09:00:00 UTC" << mars;
        // EST is five hours behind UTC, so 04:00 becomes 09:00. PDT in the next row is seven
        // behind, so 02:00 does too.
        QTest::newRow("2 EST") << "Tue, 05 Mar 2024 04:00:00 EST" << mars;
        QTest::newRow("2 PDT") << "Tue, 05 Mar 2024 02:00:00 PDT" << mars;
        QTest::newRow("3 sans secondes") << "Tue, 05 Mar 2024 09:00 Z" << mars;
        QTest::newRow("4 sans jour") << "05 Mar 2024 09:00:00 +0000" << mars;
        QTest::newRow("5 jour court") << "Tue, 5 Mar 2024 09:00:00 +0000" << mars;
        QTest::newRow("6") << "2024-03-05T09:00:00+0000" << mars;
        QTest::newRow("6 Z") << "2024-03-05T10:00:00+01:00" << mars;
        // From here on the text must be refused, with no attempt at a guess: day and month could
        // be swapped here, and a date without a zone is not taken as local time.
        QTest::newRow("numérique") << "05/03/2024" << QDateTime();
        QTest::newRow("vide") << "" << QDateTime();
        QTest::newRow("sans zone") << "Tue, 05 Mar 2024 09:00:00" << QDateTime();
        // A US zone name is read only with a day name in front, whereas a numeric offset is also
        // read without one, as the row "4 sans jour" shows.
        QTest::newRow("zone US sans jour") << "05 Mar 2024 04:00:00 EST" << QDateTime();
        QTest::newRow("sans jour ni secondes") << "05 Mar 2024 09:00 +0000" << QDateTime();
        QTest::newRow("31 février") << "Sat, 31 Feb 2024 09:00:00 +0000" << QDateTime();
        QTest::newRow("mois français") << "Mar, 05 mars 2024 09:00:00 +0000" << QDateTime();
        QTest::newRow("25 heures") << "Tue, 05 Mar 2024 25:00:00 +0000" << QDateTime();
    }
    void dates() {
        QFETCH(QString, texte);
        QFETCH(QDateTime, attendu);
        const auto lu = lireDatePublication(texte);
        // An invalid expected date means that the reader must return nothing. Comparing instants
        // afterwards leaves out the zone in which the result is expressed.
        QCOMPARE(bool(lu), attendu.isValid());
        if (lu)
            QCOMPARE(lu->toMSecsSinceEpoch(), attendu.toMSecsSinceEpoch());
    }

    void durees_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<double>("attendu"); // 0: none
        QTest::newRow("secondes") << "3600" << 3600.0;
        QTest::newRow("h:m:s") << "1:02:03" << 3723.0;
        QTest::newRow("m:s") << "45:30" << 2730.0;
        // The empty piece is dropped, not counted as zero: the text reads as 1:30, or 90 seconds,
        // where zero minutes would give 3630.
        QTest::newRow("pièce vide") << "1::30" << 90.0;
        QTest::newRow("fraction, blancs") << "\u00A0 90.5\t" << 90.5;
        QTest::newRow("zéro") << "00:00" << 0.0;
        QTest::newRow("vide") << "" << 0.0;
        QTest::newRow("1h30") << "1h30" << 0.0;
        QTest::newRow("espace dans une pièce") << "1: 30" << 0.0;
        QTest::newRow("négatif") << "-5" << 0.0;
        // Blanks around the number are trimmed in the fraction row, but a line feed at the end
        // makes the text unreadable.
        QTest::newRow("fin de ligne") << "30\n" << 0.0;
        // The number is too large for a double, and an infinite duration must not come through.
        QTest::newRow("infini") << "1e400" << 0.0;
    }
    void durees() {
        QFETCH(QString, texte);
        QFETCH(double, attendu);
        // value_or(0) makes a missing duration and a duration of zero equal, so the "00:00" row
        // accepts either.
        QCOMPARE(lireDuree(texte).value_or(0), attendu);
    }

    void html_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("paragraphes") << "<p>Bonjour&nbsp;&amp;  bienvenue</p><p>Suite</p>"
                                     << "Bonjour & bienvenue\nSuite";
        // Every spelling of br counts, runs of blanks shrink to one space, and a break followed by
        // empty lines still gives a single line break.
        QTest::newRow("br et blancs") << "  a<BR/>b<br >\r\n\n  c\t d "
                                      << "a\nb\nc d";
        // Tags are removed before entities are decoded, so escaped markup stays as visible text.
        // Both forms of the escaped apostrophe become a typographic one.
        QTest::newRow("balise échappée") << "&lt;b&gt;gras&lt;/b&gt; &quot;x&quot; l&#39;a l&apos;b"
                                         << "<b>gras</b> \"x\" l\u2019a l\u2019b";
        // Entities are decoded once only: a second pass would turn the result into "<".
        QTest::newRow("entité échappée") << "&amp;lt;"
                                         << "&lt;";
        // The no-break space does not count as a blank to merge, so it and the ordinary space
        // after it both remain.
        QTest::newRow("espace insécable gardé") << "a\u00A0 b"
                                                << "a\u00A0 b";
        QTest::newRow("séparateur de ligne") << "a\u2028b"
                                             << "a\nb";
    }
    void html() {
        QFETCH(QString, texte);
        QFETCH(QString, attendu);
        QCOMPARE(texteSansBalises(texte), attendu);
    }
};

// The test class is declared in this source file, so the code moc generates for Q_OBJECT has to be
// included here, after the class.
CORVELUNE_TEST_MAIN(TestFluxPodcasts)
#include "tst_fluxPodcasts.moc"
