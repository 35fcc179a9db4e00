// Speed of the radio's lists on generated records shaped like the directory's (about 1.2 KB each,
// bit-rate marks, emoji, non-Latin names, duplicates by name and by stream). Targets: the world
// list of 58,000 records in 12 pages decoded and converted under 1.5 s, within 300 MB peak and at
// most 3 times what QJsonDocument::fromJson alone takes on the same pages; the French list of
// 2,500 under 100 ms; reading a 58,000-station world cache under 500 ms; the offline search over
// both caches under 1 s. Runs in a temporary program folder.

#include "MesuresBench.h"
#include "radio/AnnuaireRadio.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <cstdio>

namespace {

// The last digit of i picks the form, and since there are ten bases it also picks the base
// wherever i % bases.size() is used: 120 gives "Radio Nova [128 kbps] 120" and 15 gives "Café
// Musique (AAC+/64k) 15". Changing the number of bases would break that pairing but stay in range.
QString nomGenere(QRandomGenerator& hasard, int i) {
    static const QStringList bases{"Radio Nova",   "Jazz FM",     "Classique Plus", "Rock Station", "Hits 80",
                                   "Café Musique", "Chérie Love", "Radio Latina",   "Power Dance",  "Radio Zen"};
    switch (i % 10) {
    case 0:
        return bases[i % bases.size()] + QStringLiteral(" [128 kbps] %1").arg(i);
    case 1:
        return QStringLiteral("★ ") + bases[i % bases.size()] + QStringLiteral(" 🎵 %1").arg(i);
    case 2:
        return QStringLiteral("Радио Рекорд %1").arg(i);
    case 3:
        return QStringLiteral("ラジオ %1").arg(i);
    case 4:
        // No number is added here, so a tenth of the records, 5,800 of the 58,000, share ten bare
        // names.
        return bases[hasard.bounded(int(bases.size()))]; // duplicate names
    default:
        return bases[i % bases.size()] + QStringLiteral(" (AAC+/64k) ") + QString::number(i);
    }
}

QJsonObject record(QRandomGenerator& hasard, int i, const QString& pays) {
    // Tags as the directory has them: a handful of words; the record's size comes from its many
    // other fields (dates, addresses, codes), as in the directory's answers.
    const QString tags = QStringLiteral("pop,rock,jazz,news talk,variety %1").arg(hasard.bounded(1000));
    const QString date = QStringLiteral("2026-03-14 09:26:53");
    const QString dateIso = QStringLiteral("2026-03-14T09:26:53Z");
    // Record 34 takes the address of record 33, and so on for each multiple of 17. Record 0 gets
    // -1, an address no other record has.
    const int flux = i % 17 == 0 ? i - 1 : i; // duplicate streams
    // Braced initialisers are evaluated left to right, so the random draws for the name, votes and
    // clicks happen in a fixed order and the records can be reproduced.
    return {{"changeuuid", QStringLiteral("c0ffee00-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'))},
            {"stationuuid", QStringLiteral("5a1e0000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'))},
            {"name", nomGenere(hasard, i)},
            {"url", QStringLiteral("http://stream.example.org/live/%1.mp3").arg(flux)},
            {"url_resolved", QStringLiteral("https://www.stream.example.org/live/%1.mp3").arg(flux)},
            {"homepage", QStringLiteral("https://radio%1.example.org/").arg(i)},
            {"favicon", QStringLiteral("https://radio%1.example.org/favicon.ico").arg(i)},
            {"tags", tags},
            {"country", "Somewhere"},
            {"countrycode", pays},
            {"state", "State"},
            {"language", "french,english"},
            {"votes", hasard.bounded(5000)},
            {"codec", "MP3"},
            {"bitrate", 128},
            {"lastcheckok", i % 50 == 0 ? 0 : 1},
            {"clickcount", hasard.bounded(100000)},
            {"clicktrend", 3},
            {"geo_lat", 48.85},
            {"geo_long", 2.35},
            {"serveruuid", QStringLiteral("0b0e0000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'))},
            {"iso_3166_2", "DE-BE"},
            {"languagecodes", "fr,en"},
            {"lastchangetime", date},
            {"lastchangetime_iso8601", dateIso},
            {"lastchecktime", date},
            {"lastchecktime_iso8601", dateIso},
            {"lastcheckoktime", date},
            {"lastcheckoktime_iso8601", dateIso},
            {"lastlocalchecktime", date},
            {"lastlocalchecktime_iso8601", dateIso},
            {"clicktimestamp", date},
            {"clicktimestamp_iso8601", dateIso},
            {"hls", 0},
            {"ssl_error", 0},
            {"has_extended_info", false},
            {"homepage_description", QStringLiteral("The best music of the region, news, talk shows and live events, "
                                                    "around the clock, for listeners in town and around. Radio %1")
                                         .arg(i)}};
}

// Cuts total records into JSON arrays of parPage, the last one shorter if need be: 58,000 by 5,000
// gives eleven full pages and one of 3,000. parPage must be above zero or the loop would not
// advance. Every ninth record is marked FR whatever pays says, so the world list also contains
// French stations.
QList<QByteArray> pages(int total, int parPage, const QString& pays) {
    // The fixed seed gives the same records at each run, which keeps figures comparable from one
    // run to the next.
    QRandomGenerator hasard(42);
    QList<QByteArray> resultat;
    for (int debut = 0; debut < total; debut += parPage) {
        QJsonArray tableau;
        for (int i = debut; i < std::min(total, debut + parPage); ++i)
            tableau.append(record(hasard, i, i % 9 == 0 ? QStringLiteral("FR") : pays));
        resultat.append(QJsonDocument(tableau).toJson(QJsonDocument::Compact));
    }
    return resultat;
}

// Integer division rounds down to a whole number of mebibytes. As a peak, the figure does not go
// down when memory is released.
long picMemoireMo() {
    return long(pointeMemoireKo() / 1024);
}

// The printed word and the recorded objective use the same comparison, so they cannot disagree; a
// time equal to the target passes.
void afficher(const char* mesure, double ms, double cible) {
    std::printf("%-52s %8.1f ms  (target %.0f ms) %s\n", mesure, ms, cible, ms <= cible ? "ok" : "SLOW");
    objectif(ms <= cible, mesure);
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir dossier;
    // Set before any cache is written, so that the two lists saved below land in the temporary
    // folder.
    qputenv("XDG_DATA_HOME", dossier.path().toUtf8());
    QCoreApplication application(argc, argv);

    const QList<QByteArray> monde = pages(58000, 5000, QStringLiteral("DE"));
    qint64 octets = 0;
    for (const QByteArray& page : monde)
        octets += page.size();
    std::printf("world: %lld pages, %.1f MB, %.2f KB per record\n", qlonglong(monde.size()), octets / 1e6,
                octets / 58000.0 / 1024);
    // Taken once the pages exist, so their own size is already part of this starting figure.
    const long memoireAvant = picMemoireMo();

    QElapsedTimer chrono;
    chrono.start();
    // The yardstick for the ratio below: each parsed document is dropped at once, so this is the
    // bare cost of parsing. Measuring it in the same run makes the ratio depend less on the
    // machine's speed.
    for (const QByteArray& page : monde)
        QJsonDocument::fromJson(page);
    const double json = chrono.nsecsElapsed() / 1e6;

    chrono.restart();
    // The pages' records are gathered in one list, because the conversion takes the whole world at
    // once. value() throws if a page fails to decode, which stops the benchmark instead of timing
    // a partial list.
    QList<AnnuaireRadio::Brute> brutes;
    for (const QByteArray& page : monde)
        brutes.append(AnnuaireRadio::decoderStations(page).value());
    // Read between the two steps to tell the memory used by decoding from that of conversion; this
    // small read is inside the timed part.
    const long memoireDecodee = picMemoireMo();
    const QList<StationRadio> listeMonde = AnnuaireRadio::convertir(brutes, QStringLiteral("FR"));
    const double convertir = chrono.nsecsElapsed() / 1e6;
    // Comes after the time is taken, so releasing the raw records is not counted; the peak printed
    // below still includes them.
    brutes.clear();
    afficher("world list decoded and converted", convertir, 1500);
    std::printf("  QJsonDocument alone %.1f ms, ratio %.2f (target <= 3)\n", json, convertir / json);
    // Relative to the yardstick: if parsing alone takes 200 ms, the whole must stay within 600 ms,
    // on top of the fixed 1,500 ms limit.
    objectif(convertir <= 3 * json, "world list within 3 times QJsonDocument alone");
    std::printf("  peak memory %ld MB (%ld MB before decoding, %ld MB once decoded)\n", picMemoireMo(), memoireAvant,
                memoireDecodee);
    std::printf("  %lld stations kept\n", qlonglong(listeMonde.size()));

    // With total equal to parPage there is a single page, so first() is the whole list. It is
    // generated before the clock restarts.
    const QByteArray france = pages(2500, 2500, QStringLiteral("FR")).first();
    chrono.restart();
    const QList<StationRadio> listeFrance = AnnuaireRadio::convertir(AnnuaireRadio::decoderStations(france).value());
    afficher("French list of 2,500 decoded and converted", chrono.nsecsElapsed() / 1e6, 100);

    // The world cache: 58,000 stations, written as the program writes it.
    QList<StationRadio> cache;
    // Every name contains "Jazz", so the search for "jazz" further down has the whole world list
    // as possible matches, a heavy case for it.
    for (int i = 0; i < 58000; ++i)
        cache.append(StationRadio{QStringLiteral("id%1").arg(i),
                                  QStringLiteral("Station %1 Jazz").arg(i),
                                  QStringLiteral("https://stream.example.org/%1").arg(i),
                                  {"pop", "rock"},
                                  std::nullopt});
    // Both lists are saved before the clock restarts: the read below needs the first, and the
    // offline search needs the two.
    AnnuaireRadio::enregistrerListe(cache, DossierRadio::divers);
    AnnuaireRadio::enregistrerListe(listeFrance, DossierRadio::france);
    chrono.restart();
    const auto lue = AnnuaireRadio::listeEnCache(DossierRadio::divers);
    afficher("world cache of 58,000 read", chrono.nsecsElapsed() / 1e6, 500);

    // Offline search: no server answers (nothing listens on port 9 of this machine).
    AnnuaireRadio hors;
    // Every server setting must point to the closed local port. One left at its default could send
    // the search to the real directory, and the figure would then measure the network.
    hors.schema = QStringLiteral("http");
    hors.hoteTousServeurs = QStringLiteral("127.0.0.1:9");
    hors.serveursFixes = {QStringLiteral("127.0.0.1:9"), QStringLiteral("127.0.0.1:9"), QStringLiteral("127.0.0.1:9")};
    chrono.restart();
    // The search runs on a pool thread with its own copy of hors, while result() blocks here until
    // it ends, so the time includes starting the task.
    const auto trouves = QtConcurrent::run([hors] { return hors.chercher(QStringLiteral("jazz")); }).result();
    afficher("offline search over both caches", chrono.nsecsElapsed() / 1e6, 1000);
    // A cache that could not be read is shown as 0 cached.
    std::printf("  %lld results, %lld cached\n", qlonglong(trouves.size()), qlonglong(lue ? lue->size() : 0));
    return issueBench();
}
