// The rules that turn directory records into the station lists the user hears.
#include "radio/AnnuaireRadio.h"
#include "support/EnvironnementTest.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {
// The address goes into url_resolved only, and lastcheckok and countrycode stay absent. Tests add
// or override those fields on the returned object when the rule under test depends on them.
QJsonObject record(const QString& id, const QString& nom, const QString& url, qint64 clics = 0) {
    return {{"stationuuid", id}, {"name", nom}, {"url_resolved", url}, {"clickcount", clics}};
}

// Goes through real JSON text so that decoderStations() applies its type checks to each element.
// value() needs a successful decoding, so texts meant to be refused are passed to
// decoderStations() directly.
QList<AnnuaireRadio::Brute> brutes(const QJsonArray& tableau) {
    return AnnuaireRadio::decoderStations(QJsonDocument(tableau).toJson()).value();
}

QStringList noms(const QList<StationRadio>& stations) {
    QStringList liste;
    for (const StationRadio& station : stations)
        liste.append(station.nom);
    return liste;
}

// The id is the name followed by the country, and the default address is built from that id. Two
// pairs with the same name but different countries therefore share neither id nor stream, while
// "Radio Café" and "RADIO CAFE" can only be merged through their names. Pass an address to make
// two different names share a stream.
StationClassee paire(const QString& nom, std::optional<QString> pays, qint64 clics, const QString& adresse = {}) {
    StationClassee p;
    p.station.id = nom + pays.value_or(QString());
    p.station.nom = nom;
    p.station.adresse = adresse.isEmpty() ? QStringLiteral("http://flux/") + p.station.id : adresse;
    p.station.pays = pays;
    p.clics = clics;
    return p;
}
} // namespace

// Qt Test runs each function once per row of the function of the same name ending in _data, so a
// new case is usually just a new row. The slots share no state and can run alone or in any order.
// The first ones fix the text and address rules; the later ones check how lists built from whole
// records or pairs are filtered, merged and ranked.
class TestListesRadio : public QObject {
    Q_OBJECT

private slots:
    // A name is cleaned for speech, or refused when it holds a non-Latin letter or no letter.
    void nettoyerNom_data() {
        QTest::addColumn<QString>("brut");
        QTest::addColumn<QString>("attendu"); // "<refusé>" when refused
        // nettoyerNom() returns an optional; this marker lets a single text column hold both
        // outcomes, and the test substitutes it when there is no value.
        const QString refuse = QStringLiteral("<refusé>");
        QTest::newRow("débit entre crochets") << "Radio Nova [128 kbps]"
                                              << "Radio Nova";
        // Each part between the separators is a format or a bit rate, so the whole bracket goes.
        // In the next row "Live" is neither, and the bracket stays.
        QTest::newRow("formats séparés") << "Jazz Radio (AAC+/64k)"
                                         << "Jazz Radio";
        QTest::newRow("remarque gardée") << "Radio (Live)"
                                         << "Radio (Live)";
        QTest::newRow("astérisques") << "** Jazz Radio **"
                                     << "Jazz Radio";
        QTest::newRow("cyrillique") << "Radio Д" << refuse;
        QTest::newRow("grec µ") << "Radio µ" << refuse;
        // A digit from another script is enough to refuse the name, even beside Latin letters; the
        // superscript two further down is kept.
        QTest::newRow("chiffre arabe") << "Radio ٣" << refuse;
        // Removing the symbol leaves a space on each side of the gap, and the two must become one.
        QTest::newRow("coeur") << "Love ♥ Radio"
                               << "Love Radio";
        QTest::newRow("emoji") << "😀Zen😀 FM"
                               << "Zen FM";
        // Digits alone are not a name: without a single letter the record is refused rather than
        // read out as a number.
        QTest::newRow("fréquence") << "101.5" << refuse;
        // Tab, no-break space and line feed all count as blanks, and a mixed run of them shrinks
        // to one ordinary space.
        QTest::newRow("blancs") << "FIP\tJazz\u00a0\n Club"
                                << "FIP Jazz Club";
        QTest::newRow("typographie") << "« Café — Jazz » 2€"
                                     << "« Café — Jazz » 2€";
        QTest::newRow("exposant gardé") << "Radio ² Deux"
                                        << "Radio ² Deux";
        // The expected text still holds e followed by U+0301: the mark is kept and not composed
        // into a single é, which would be a different string for QCOMPARE.
        QTest::newRow("marque combinante") << "Cafe\u0301 Radio"
                                           << "Cafe\u0301 Radio";
        QTest::newRow("bords") << "-_|Radio Latina~.:"
                               << "Radio Latina";
        QTest::newRow("contrôle") << "Radio\u0007 X"
                                  << "Radio X";
    }
    void nettoyerNom() {
        QFETCH(QString, brut);
        QFETCH(QString, attendu);
        QCOMPARE(AnnuaireRadio::nettoyerNom(brut).value_or(QStringLiteral("<refusé>")), attendu);
    }

    // The search form keeps letters, marks and digits, folded, without remarks nor bit rates.
    void nettoyerRecherche_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("forme");
        QTest::newRow("accents") << "Radio Café"
                                 << "radiocafe";
        QTest::newRow("capitales") << "RADIO CAFE"
                                   << "radiocafe";
        QTest::newRow("remarque HD") << "France Inter (HD)"
                                     << "franceinter";
        // Dropping the bracket and the bit rate would leave nothing here, so the text inside is
        // kept and the search still has something to look for.
        QTest::newRow("débit seul") << "(128k)"
                                    << "128k";
        QTest::newRow("mots de format") << "Nova Stream 128k mp3"
                                        << "nova";
        // An empty form is a possible result, which callers have to expect for text without
        // letters or digits.
        QTest::newRow("ponctuation seule") << "!!!"
                                           << "";
        QTest::newRow("pleine largeur") << "Ｒａｄｉｏ１"
                                        << "radio1";
        // Full-width letters and digits are folded to plain ones in the row above, yet ² does not
        // become 2. A plain NFKC normalisation would break this row.
        QTest::newRow("exposant gardé") << "Radio²"
                                        << "radio²";
        // Unlike nettoyerNom(), the search form accepts other scripts, and folds them too: Ё loses
        // its dots as é loses its accent.
        QTest::newRow("non latin") << "Радио Ёлка"
                                   << "радиоелка";
    }
    void nettoyerRecherche() {
        QFETCH(QString, texte);
        QFETCH(QString, forme);
        QCOMPARE(AnnuaireRadio::nettoyerRecherche(texte), forme);
    }

    void cleAdresse_data() {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<QString>("cle");
        QTest::newRow("https www") << "https://www.Radio.fr/Live/"
                                   << "radio.fr/live";
        QTest::newRow("http point-virgule") << "http://radio.fr/live/;"
                                            << "radio.fr/live";
        QTest::newRow("autre schéma") << "ftp://radio.fr"
                                      << "ftp://radio.fr";
    }
    void cleAdresse() {
        QFETCH(QString, adresse);
        QFETCH(QString, cle);
        QCOMPARE(AnnuaireRadio::cleAdresse(adresse), cle);
    }

    // Records are refused on their fields; one of the wrong type is skipped alone.
    void convertirRefusEtChamps() {
        QJsonArray tableau;
        QJsonObject panne = record("1", "Panne", "http://a");
        // Only an explicit 0 refuses the station; "Secours" below has no lastcheckok at all and is
        // accepted.
        panne["lastcheckok"] = 0;
        tableau.append(panne);
        QJsonObject verifiee = record("2", "Verifiee", "http://b");
        verifiee["lastcheckok"] = 1;
        tableau.append(verifiee);
        tableau.append(
            QJsonObject{{"stationuuid", "3"}, {"name", "Secours"}, {"url_resolved", ""}, {"url", "https://c"}});
        // The fallback is for an empty url_resolved only: here it is filled with an unsupported
        // scheme, so the record is refused although url would do.
        tableau.append(
            QJsonObject{{"stationuuid", "4"}, {"name", "Mauvais"}, {"url_resolved", "ftp://d"}, {"url", "http://d"}});
        // The scheme is matched as written: in capitals it is refused, and "Capitales" appears in
        // none of the lists below.
        tableau.append(record("5", "Capitales", "HTTP://e"));
        // A missing id does not stop decoding, so this record counts among the 8 decoded ones; it
        // is the conversion that drops it.
        tableau.append(QJsonObject{{"name", "Sans id"}, {"url", "http://f"}});
        QJsonObject texteClics = record("6", "Clics en texte", "http://g");
        texteClics["clickcount"] = "12";
        tableau.append(texteClics);
        QJsonObject belge = record("7", "Belge", "http://h");
        belge["countrycode"] = "be";
        // Themes are split on commas, trimmed and lowercased, and blank entries are dropped, which
        // leaves pop and rock.
        belge["tags"] = " Pop, ,ROCK ,  ";
        tableau.append(belge);
        QJsonObject francaise = record("8", "Francaise", "http://i");
        francaise["countrycode"] = "fr";
        tableau.append(francaise);
        tableau.append(QStringLiteral("pas un objet"));

        const auto decodees = brutes(tableau);
        QCOMPARE(decodees.size(), 8); // the text click count and the text element are skipped
        // The second argument names a country to leave out. "Francaise" carries "fr" in lower case
        // and is still excluded by "FR"; without the argument it comes back.
        const QList<StationRadio> monde = AnnuaireRadio::convertir(decodees, QStringLiteral("FR"));
        QCOMPARE(noms(monde), (QStringList{"Belge", "Secours", "Verifiee"}));
        QCOMPARE(monde[1].adresse, QStringLiteral("https://c"));
        QCOMPARE(monde[0].themes, (QStringList{"pop", "rock"}));
        QVERIFY(!monde[0].pays); // folder lists carry no country
        QCOMPARE(noms(AnnuaireRadio::convertir(decodees)), (QStringList{"Belge", "Francaise", "Secours", "Verifiee"}));

        const auto recherche = AnnuaireRadio::convertirRecherche(decodees);
        QCOMPARE(recherche.size(), 4);
        QCOMPARE(recherche[2].station.pays, std::optional<QString>("BE")); // record order, country kept
        // An object or broken text gives no value, whereas an empty array gives an empty list, so
        // a failed answer can be told from one without stations.
        QVERIFY(!AnnuaireRadio::decoderStations("{\"a\":1}"));
        QVERIFY(!AnnuaireRadio::decoderStations("pas du json"));
        QCOMPARE(AnnuaireRadio::decoderStations("[]").value().size(), 0);
    }

    // Duplicates by name keep the most clicked copy; by stream, the most clicked too.
    void dedoublonnerEtTrier() {
        // Both input orders must give the same survivor, otherwise the first copy met would win
        // instead of the most clicked one.
        for (bool inverse : {false, true}) {
            QList<StationClassee> paires{paire("Radio Café", {}, 10), paire("RADIO CAFE", {}, 50)};
            if (inverse)
                std::reverse(paires.begin(), paires.end());
            QCOMPARE(noms(AnnuaireRadio::dedoublonner(paires)), QStringList{"RADIO CAFE"});
        }
        const QList<StationClassee> flux{paire("Alpha", {}, 3, "https://www.flux.fr/direct/"),
                                         paire("Beta", {}, 7, "http://flux.fr/direct")};
        QCOMPARE(noms(AnnuaireRadio::dedoublonner(flux)), QStringList{"Beta"});
        // The merged list is ordered by name, not by popularity: charlie with 1 click comes before
        // Écho with 2.
        const QList<StationClassee> desordre{paire("charlie", {}, 1), paire("Alpha", {}, 9), paire("bravo", {}, 5),
                                             paire("Écho", {}, 2)};
        QCOMPARE(noms(AnnuaireRadio::dedoublonner(desordre)), (QStringList{"Alpha", "bravo", "charlie", "Écho"}));
    }

    // A lower score is a better match: 0 for the whole name, 1 for its beginning, 2 for a word
    // inside it, 3 for a match within a word. Accents are folded before comparing, so Nôva counts
    // as the word nova.
    void scoreNom_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<int>("score");
        QTest::newRow("égal") << "Nova" << 0;
        QTest::newRow("début") << "Nova Lyon" << 1;
        QTest::newRow("mot") << "Radio Nova FM" << 2;
        QTest::newRow("mot accentué") << "Radio Nôva" << 2;
        QTest::newRow("ailleurs") << "Supernova" << 3;
    }
    void scoreNom() {
        QFETCH(QString, nom);
        QFETCH(int, score);
        QCOMPARE(AnnuaireRadio::scoreNom(nom, QStringLiteral("nova")), score);
    }

    // Results rank by score, then French first, then clicks; same name per country once; 100 at most.
    void classerResultats() {
        // The clicks work against the expected order so that each rule shows. Supernova has the
        // most, 900, but scores 3 and ends last. Nova/FR with 4 passes Nova/BE with 5, and Nova
        // Lyon/FR with 1 passes the American one with 700. Nova Sud has no country, so its 3
        // clicks place it after those 700, and its second copy disappears: 8 pairs give 7 results.
        const QList<StationClassee> paires{paire("Supernova", "FR", 900), paire("Radio Nova FM", {}, 800),
                                           paire("Nova Lyon", "US", 700), paire("Nova Lyon", "FR", 1),
                                           paire("Nova", "BE", 5),        paire("Nova", "FR", 4),
                                           paire("Nova Sud", {}, 3),      paire("Nova Sud", {}, 2)};
        const QList<StationRadio> classees = AnnuaireRadio::classerResultats(paires, QStringLiteral("nova"));
        QStringList ordre;
        for (const StationRadio& s : classees)
            ordre.append(s.nom + QLatin1Char('/') + s.pays.value_or(QStringLiteral("-")));
        QCOMPARE(ordre, (QStringList{"Nova/FR", "Nova/BE", "Nova Lyon/FR", "Nova Lyon/US", "Nova Sud/-",
                                     "Radio Nova FM/-", "Supernova/FR"}));

        QList<StationClassee> beaucoup;
        // The names, and so the ids and addresses, are all different: nothing can be merged and
        // only the limit brings 300 down to 100.
        for (int i = 0; i < 300; ++i)
            beaucoup.append(paire(QStringLiteral("Nova %1").arg(i), {}, i));
        QCOMPARE(AnnuaireRadio::classerResultats(beaucoup, QStringLiteral("nova")).size(), 100);
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestListesRadio)
#include "tst_listesRadio.moc"
