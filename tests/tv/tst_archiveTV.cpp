// The listings cache and its downloads against a local server: progress in percent or in
// megabytes, the remembered size, the unpacking, failures and what they leave in "tv", the
// operators' channel lists with their cache, the cache's validity, and gunzip's rules.
#include "support/EnvironnementTest.h"
#include "support/FichiersTest.h"
#include "support/GenerateurXMLTV.h"
#include "support/ServeurFlotTest.h"
#include "support/ServeurHttpTest.h"

#include "app/ErreurSysteme.h"
#include "app/Traduction.h"
#include "platform/Dossiers.h"
#include "platform/Horloge.h"
#include "tv/ArchiveTV.h"
#include "tv/Gunzip.h"
#include "tv/NumerosOperateurs.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QThread>

namespace {
// One progress call as received. While the size is unknown, `megaoctets` is true and `pourcent`
// stays 0; the closing report has 100 with the size in whole megabytes. The defaulted comparison
// lets a test check a whole list of reports at once.
struct Rapport {
    int pourcent;
    bool megaoctets;
    qint64 mo;
    bool operator==(const Rapport&) const = default;
};

// What a download came to. `finie` stays false until the end is told, `chemin` is empty after a
// failure, and `erreur` is empty after a success.
struct Issue {
    bool finie = false;
    std::optional<QString> chemin;
    QString erreur;
    QList<Rapport> rapports;
};

// Hidden and system entries are listed too, so a forgotten ".cache" folder or a broken link shows
// up. Sorting by name keeps comparisons stable. A missing folder and an empty one both give an
// empty list.
QStringList contenuTV() {
    return QDir(ArchiveTV::dossierTV())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray listings(int chaines, int emissions) {
    GenerateurXMLTV generateur;
    generateur.nombreChaines = chaines;
    generateur.emissionsParChaine = emissions;
    return generateur.generer();
}

// A fixed seed gives the same bytes on each run, and gzip can hardly shrink them, so the archive
// stays about as large as its content. The top byte of each number is taken because the low bits
// of such a generator repeat after a short cycle.
QByteArray octetsAleatoires(qsizetype taille) {
    QByteArray octets(taille, Qt::Uninitialized);
    quint32 x = 12345;
    for (char& c : octets) {
        x = x * 1103515245 + 12345;
        c = char(x >> 24);
    }
    return octets;
}

// The modification time can be set on an open file only. QVERIFY returns from this helper alone:
// the failure is recorded, but the calling test goes on.
void dater(const QString& chemin, const QDateTime& quand) {
    QFile fichier(chemin);
    QVERIFY(fichier.open(QIODevice::ReadWrite));
    QVERIFY(fichier.setFileTime(quand, QFileDevice::FileModificationTime));
}
} // namespace

// The server lives as long as the class, so its answers and its record of requests carry over
// between tests. Each test therefore sets the answer for the path it uses, and setting a path
// again replaces the earlier answer.
class TestArchiveTV : public QObject {
    Q_OBJECT

    ServeurHttpTest m_serveur;

    // Both sources point at the one local server under different prefixes, so a requested path
    // tells which source was asked. The third field, the base of the channel numbers, is filled by
    // lignesRecuesAvecLaListe alone.
    SourceTV source() const {
        const QString base = m_serveur.adresse(QStringLiteral("")).toString();
        return {base + "/xmltv", base + "/github", QString()};
    }

    // Starts a download and runs the event loop until its end is told, gathering reports and
    // outcome. An empty address stands for the one the source gives for the choice;
    // adressesRefusees passes its own.
    Issue telecharger(ArchiveTV& archive, const ChoixTV& choix, const QString& adresse = QString()) {
        Issue issue;
        archive.telechargerProgramme(
            adresse.isEmpty() ? archive.source().adresseProgramme(choix) : adresse, choix,
            [&issue](int p, bool mo, qint64 n) {
                issue.rapports.append({p, mo, n});
            },
            [&issue](const std::optional<QString>& chemin, const ErreurVideo& erreur) {
                // The end must come once. A second call fails here and leaves the first outcome as
                // it was.
                QVERIFY(!issue.finie);
                issue.finie = true;
                issue.chemin = chemin;
                issue.erreur = erreur.description();
            });
        // QTRY_VERIFY_WITH_TIMEOUT ends with a bare return, which a function returning an Issue
        // cannot contain, so it sits in a lambda. After 20 seconds the failure is recorded and an
        // Issue with `finie` false comes back.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(issue.finie, 20000); }();
        return issue;
    }

private slots:
    void init() {
        installerTraductions({});
        QDir(ArchiveTV::dossierTV()).removeRecursively();
        // Covers a "tv" that is a plain file or a link, which is removed as an entry and not as a
        // folder.
        QFile::remove(ArchiveTV::dossierTV());
        auto reglages = Dossiers::reglages();
        // Remembered sizes live in the settings. One left by an earlier test would turn a download
        // of unknown size from megabytes to percentages.
        for (const QString& cle : reglages->allKeys())
            reglages->remove(cle);
        // validiteDuCache leaves a manual clock behind, and the age of a freshly written cache
        // would make no sense against it.
        Horloge::installer(std::make_unique<HorlogeSysteme>());
    }

    void telechargementConnuPuisCache() {
        const QByteArray xml = listings(25, 300);
        const QByteArray gz = compresserGzip(xml);
        // The archive must be larger than 196,608 bytes, so that the download has room for the
        // three reports asked for below.
        QVERIFY2(gz.size() > 3 * 65536, qPrintable(QString::number(gz.size())));
        m_serveur.repondre("/xmltv/xmltv/xmltv_tnt.xml.gz", {200, {}, gz});
        ArchiveTV archive(source());
        const Issue issue = telecharger(archive, ChoixTV::tnt());
        QCOMPARE(issue.erreur, QString());
        QCOMPARE(issue.chemin, std::optional<QString>(ArchiveTV::dossierTV() + "/programme.xml"));
        // Without this header Qt asks for a compressed transfer and unpacks it by itself; the
        // bytes counted and saved could then differ from the archive.
        QCOMPARE(m_serveur.requetes().last().entetes.value("accept-encoding"), QByteArray("identity"));
        // Percentages only as they change, 99 at most once, 100 only at the end.
        QVERIFY(issue.rapports.size() >= 3);
        // Megabytes are decimal and rounded down, so an archive of 999,999 bytes reports 0.
        QCOMPARE(issue.rapports.last(), (Rapport{100, false, gz.size() / 1'000'000}));
        int precedent = -1;
        // The closing report is left out of the loop. Starting from -1 lets a first report of 0
        // through, and the strict comparison refuses any repeated percentage.
        for (const Rapport& r : issue.rapports.mid(0, issue.rapports.size() - 1)) {
            QVERIFY(!r.megaoctets);
            QVERIFY(r.pourcent > precedent && r.pourcent <= 99);
            precedent = r.pourcent;
        }
        // The compressed archive and any working file must be gone once the listing is unpacked.
        QCOMPARE(contenuTV(), QStringList({"choix.txt", "programme.xml"}));
        QCOMPARE(lireFichier(ArchiveTV::dossierTV() + "/choix.txt"), QByteArray("tnt"));
        QCOMPARE(lireFichier(*issue.chemin), xml);
        // The size kept for the next download is that of the compressed archive, stored under the
        // name of the choice, since that is what the progress counts.
        QCOMPARE(Dossiers::reglages()->value("tv.taille.tnt").toLongLong(), gz.size());
        QCOMPARE(ArchiveTV::programmeEnCache(ChoixTV::tnt()), issue.chemin);
        // The folder holds one listing at a time. choix.txt says "tnt", so the same fresh file is
        // not served for another choice.
        QCOMPARE(ArchiveTV::programmeEnCache(ChoixTV::fournisseur(OperateurTV::orange)), std::nullopt);
    }

    // The same answer is fetched twice without an announced length. The first download counts
    // megabytes and remembers the size; the second measures its percentages against that memory.
    void tailleInconnueEnMegaoctetsPuisEnPourcent() {
        // Incompressible bytes inside a valid gzip member: a few megabytes on the wire.
        QByteArray aleatoire(3'300'000, Qt::Uninitialized);
        quint32 x = 12345;
        for (char& c : aleatoire) {
            x = x * 1103515245 + 12345;
            c = char(x >> 24);
        }
        const QByteArray gz = compresserGzip(aleatoire);
        ServeurHttpTest::Reponse reponse{200, {}, gz};
        // A chunked answer carries no Content-Length, which is what makes the size unknown.
        reponse.fragmente = true;
        reponse.morceau = 5000;
        m_serveur.repondre("/xmltv/xmltv/xmltv_fr.xml.gz", reponse);
        ArchiveTV archive(source());
        const ChoixTV orange = ChoixTV::fournisseur(OperateurTV::orange);
        const Issue premiere = telecharger(archive, orange);
        QCOMPARE(premiere.erreur, QString());
        // About 3.3 million bytes give one report for each new whole megabyte, 0 to 3, although
        // the body comes in pieces of 5000 bytes. The end is told as 100 percent even when no
        // total was known.
        QCOMPARE(premiere.rapports,
                 (QList<Rapport>{
                     {0, true, 0}, {0, true, 1}, {0, true, 2}, {0, true, 3}, {100, false, gz.size() / 1'000'000}}));
        QCOMPARE(Dossiers::reglages()->value("tv.taille.orange").toLongLong(), gz.size());
        const Issue seconde = telecharger(archive, orange);
        QVERIFY(seconde.rapports.size() > 10);
        QVERIFY(!seconde.rapports.first().megaoctets);
        // Percentages stop at 99 until the archive is complete, so 100 is kept for the very end.
        QCOMPARE(seconde.rapports.at(seconde.rapports.size() - 2).pourcent, 99);
        QCOMPARE(lireFichier(ArchiveTV::dossierTV() + "/choix.txt"), QByteArray("orange"));
    }

    // A "couper" of -1 sends the whole body; otherwise the connection breaks after that many
    // bytes. The error "*" accepts any sentence that is not empty.
    void echecs_data() {
        QTest::addColumn<int>("statut");
        QTest::addColumn<QByteArray>("corps");
        QTest::addColumn<qsizetype>("couper");
        QTest::addColumn<QString>("erreur");
        const QByteArray gz = compresserGzip(listings(3, 400));
        const QString decompression = "Le fichier du programme TV n’a pas pu être décompressé.";
        QTest::newRow("404") << 404 << QByteArray("absent") << qsizetype(-1)
                             << "Le serveur a répondu avec le code 404.";
        QTest::newRow("corps vide") << 200 << QByteArray() << qsizetype(-1) << decompression;
        QTest::newRow("xml non compressé") << 200 << listings(1, 2) << qsizetype(-1) << decompression;
        // The HTTP answer itself is complete here, so the missing 100 bytes can be noticed by the
        // unpacking alone.
        QTest::newRow("gzip tronqué") << 200 << gz.left(gz.size() - 100) << qsizetype(-1) << decompression;
        QTest::newRow("réponse coupée") << 200 << gz << qsizetype(gz.size() / 2) << "*";
        QTest::newRow("trop volumineux") << 200 << QByteArray(300'000, 'x') << qsizetype(-1)
                                         << "Le programme TV reçu est trop volumineux.";
    }
    void echecs() {
        QFETCH(int, statut);
        QFETCH(QByteArray, corps);
        QFETCH(qsizetype, couper);
        QFETCH(QString, erreur);
        // Yesterday's cache is emptied first, whatever happens next.
        ecrireFichier(ArchiveTV::dossierTV() + "/programme.xml", "<tv/>");
        ecrireFichier(ArchiveTV::dossierTV() + "/choix.txt", "tnt");
        // A hidden folder with a file in it checks that the emptying goes into subfolders and does
        // not pass over hidden names.
        ecrireFichier(ArchiveTV::dossierTV() + "/.cache/vieux", "x");
        ServeurHttpTest::Reponse reponse{statut, {}, corps};
        reponse.couperApres = couper;
        m_serveur.repondre("/xmltv/xmltv/xmltv_tnt.xml.gz", reponse);
        ArchiveTV archive(source());
        // The cap lies below the 300,000 bytes of the last row, whose body is therefore refused
        // for its size before anyone asks whether it is gzip.
        archive.definirTailleMax(200'000);
        const Issue issue = telecharger(archive, ChoixTV::tnt());
        QCOMPARE(issue.chemin, std::nullopt);
        if (erreur == "*")
            QVERIFY(!issue.erreur.isEmpty());
        else
            QCOMPARE(issue.erreur, erreur);
        QCOMPARE(contenuTV(), QStringList());
        QCOMPARE(ArchiveTV::programmeEnCache(ChoixTV::tnt()), std::nullopt);
        // An empty body is a complete download: it reports 100 and stores a size of 0, and fails
        // at the unpacking. The default of -1 tells a stored 0 from a setting that was never
        // written.
        if (corps.isEmpty() && statut == 200) {
            QCOMPARE(issue.rapports, (QList<Rapport>{{100, false, 0}}));
            QCOMPARE(Dossiers::reglages()->value("tv.taille.tnt", -1).toLongLong(), 0);
        }
    }

    // A download that ends badly leaves nothing of itself in "tv" (the download empties the folder
    // first: yesterday's programme goes either way), and the channel list, the cache the guide
    // keeps, is untouched.
    void echecSansReste_data() {
        // "taille" is what the server really sends, -1 for a stream without end, and "annonce" the
        // length it promises. In the two cut rows fewer bytes arrive than the 5,000,000 announced,
        // which is reported as a partial programme.
        QTest::addColumn<qint64>("taille");
        QTest::addColumn<qint64>("annonce");
        QTest::addColumn<QString>("erreur");
        const QString partie = QStringLiteral("Le programme TV n’a été reçu qu’en partie.");
        QTest::newRow("sans fin") << qint64(-1) << qint64(-2)
                                  << QStringLiteral("Le programme TV reçu est trop volumineux.");
        QTest::newRow("coupé à 3 Mo sur 5") << qint64(3'000'000) << qint64(5'000'000) << partie;
        QTest::newRow("coupé après 1 Ko") << qint64(1024) << qint64(5'000'000) << partie;
    }
    void echecSansReste() {
        QFETCH(qint64, taille);
        QFETCH(qint64, annonce);
        QFETCH(QString, erreur);
        const QByteArray liste = "{\"C1.orange.fr\": {}}";
        // The channel list is stored outside "tv", so emptying that folder must not take it along.
        ecrireFichier(ArchiveTV::fichierChaines(OperateurTV::orange), liste);
        ecrireFichier(ArchiveTV::dossierTV() + "/programme.xml", "<tv/>");
        ServeurFlotTest flot(ServeurFlotTest::Flot{taille, annonce});
        const QString base = flot.adresse(QString()).toString();
        ArchiveTV archive({base, base, {}});
        // The cap is above the 5,000,000 bytes announced, so the cut rows cannot fail for their
        // size, and the endless stream is sure to reach it.
        archive.definirTailleMax(6'000'000);
        const Issue issue = telecharger(archive, ChoixTV::tnt());
        QCOMPARE(issue.erreur, erreur);
        QCOMPARE(contenuTV(), QStringList());
        QCOMPARE(lireFichier(ArchiveTV::fichierChaines(OperateurTV::orange)), liste);
    }

    // Cancelled once the archive is whole (its last report, as the window closes): nothing of
    // it stays, and no end is told.
    void annuleeSansReste() {
        m_serveur.repondre("/xmltv/xmltv/xmltv_tnt.xml.gz", {200, {}, compresserGzip(listings(5, 300))});
        ArchiveTV archive(source());
        bool annulee = false;
        // telecharger() cannot serve here: it waits for an end, and after a cancel none may come.
        archive.telechargerProgramme(
            archive.source().adresseProgramme(ChoixTV::tnt()), ChoixTV::tnt(),
            [&](int pourcent, bool, qint64) {
                if (pourcent == 100) {
                    // The cancel comes from inside the download's own report, so the code that
                    // called back must cope with being stopped before the call returns.
                    archive.annuler();
                    annulee = true;
                }
            },
            [](const std::optional<QString>&, const ErreurVideo&) { QFAIL("no end after a cancel"); });
        QTRY_VERIFY_WITH_TIMEOUT(annulee, 20000);
        // `annulee` is set while the report is still running. The extra 300 ms give a late
        // unpacking or a wrongly told end the time to show itself.
        QTest::qWait(300);
        QCOMPARE(contenuTV(), QStringList());
    }

    // A write the disk refuses, while downloading or unpacking, is said with the system's reason
    // and not blamed on the connection; nothing of it is left.
    void disqueRefuse_data() {
        QTest::addColumn<QByteArray>("gz");
        // Random bytes stay near 3,000,000 once compressed, so the limit of 1,000,000 is met while
        // the archive is being saved.
        QTest::newRow("téléchargement") << compresserGzip(octetsAleatoires(3'000'000));
        // Spaces shrink to a few kilobytes: the archive passes under the limit, and the 3,000,000
        // bytes coming out of it do not.
        QTest::newRow("décompression") << compresserGzip(QByteArray(3'000'000, ' '));
    }
    void disqueRefuse() {
        QFETCH(QByteArray, gz);
        m_serveur.repondre("/xmltv/xmltv/xmltv_tnt.xml.gz", {200, {}, gz});
        ArchiveTV archive(source());
        Issue issue;
        {
            // The limit ends with this block, so it is in force for the download and no longer for
            // the checks that follow.
            DisquePresquePlein disque(QString(), 1'000'000);
            issue = telecharger(archive, ChoixTV::tnt());
        }
        // EFBIG is the system's error for a file grown past the allowed size. The expected
        // sentence is built with the same helper, so it follows the system's own wording.
        QCOMPARE(issue.erreur,
                 traduire("Le programme TV n’a pas pu être enregistré. %@", {phraseErreurSysteme(EFBIG)}));
        QCOMPARE(contenuTV(), QStringList());
    }

    void adressesRefusees() {
        ArchiveTV archive(source());
        // The first text is no address at all. The second is well formed, but plain http to an
        // outside host is refused, while the local test server is accepted over http.
        for (const QString adresse : {"pas une adresse", "http://example.org/xmltv_tnt.xml.gz"}) {
            const Issue issue = telecharger(archive, ChoixTV::tnt(), adresse);
            QCOMPARE(issue.erreur, QStringLiteral("Adresse du programme TV invalide."));
        }
        // The refusal must come before any request. The server may still hold requests from
        // earlier tests, so the check looks at the last path instead of asking for none.
        QVERIFY(m_serveur.requetes().isEmpty() || !m_serveur.requetes().last().chemin.contains("example"));
    }

    void serveurInjoignable() {
        // The program's own sentence in the interface language, never Qt's text.
        EnvironnementTest::stockerLangue(QStringLiteral("en"));
        // Loads the program's real translations, where init() installed an empty table: the
        // sentence checked below must exist in English.
        chargerTraductions();
        // Nothing normally listens on port 1 of the local machine, so the connection is refused at
        // once instead of running into a deadline.
        ArchiveTV archive({"http://127.0.0.1:1", "http://127.0.0.1:1", {}});
        const Issue issue = telecharger(archive, ChoixTV::tnt());
        QCOMPARE(issue.chemin, std::nullopt);
        QCOMPARE(issue.erreur, QStringLiteral("The server refused the connection."));
        // init() empties the translation table but does not reset the stored language, so the test
        // puts French back itself.
        EnvironnementTest::stockerLangue(QStringLiteral("fr"));
        chargerTraductions();
    }

    void serveurMuet() {
        // A server that never answers ends at the download's deadline with the program's sentence
        // (it used to be Qt's "Operation canceled").
        m_serveur.repondre("/xmltv/xmltv/xmltv_tnt.xml.gz",
                           {200, {}, compresserGzip(listings(2, 2)), false, 7, false, 5000});
        ArchiveTV archive(source());
        // The deadline is shortened to 300 so that the test sees it pass quickly. The sentence for
        // a late server differs from the one for a refused connection.
        archive.definirDureeMax(300);
        const Issue issue = telecharger(archive, ChoixTV::tnt());
        QCOMPARE(issue.chemin, std::nullopt);
        QCOMPARE(issue.erreur, QStringLiteral("Le serveur n’a pas répondu à temps."));
    }

    void fluxSansFinPendantUnRapport() {
        // The window is busy with a progress report while the server pours on: the download
        // stops at its cap, and what the server got rid of meanwhile stays near the cap, never
        // piled up by Qt behind our back.
        ServeurFlotTest flot(ServeurFlotTest::Flot{});
        // This server pours without end, so nothing but the cap can finish the download.
        const QString base = flot.adresse(QString()).toString();
        ArchiveTV archive({base, base, {}});
        archive.definirTailleMax(4 * 1024 * 1024);
        Issue issue;
        archive.telechargerProgramme(
            archive.source().adresseProgramme(ChoixTV::tnt()), ChoixTV::tnt(),
            [&issue](int, bool, qint64) {
                // Sleeping in the first report blocks the event loop for half a second, as a busy
                // window would, while the server goes on sending. Later reports return at once.
                if (issue.rapports.isEmpty())
                    QThread::msleep(500);
                // The values are placeholders: the list serves just to tell the first report from
                // the others.
                issue.rapports.append(Rapport{0, false, 0});
            },
            [&issue](const std::optional<QString>& chemin, const ErreurVideo& erreur) {
                issue.finie = true;
                issue.chemin = chemin;
                issue.erreur = erreur.description();
            });
        QTRY_VERIFY_WITH_TIMEOUT(issue.finie, 20000);
        QCOMPARE(issue.erreur, QStringLiteral("Le programme TV reçu est trop volumineux."));
        // The bound is seven times the 4 MiB cap, because the server also counts bytes still
        // waiting in the sockets' buffers. Reading without a limit during the pause would go far
        // past it.
        QVERIFY2(flot.envoyes() < 28 * 1024 * 1024, qPrintable(QString::number(flot.envoyes())));
    }

    void lienTVNonSuivi() {
        // A "tv" that is a link is replaced by a real private folder; what it pointed to stays.
        const QString ailleurs = EnvironnementTest::courant().racine() + "/ailleurs";
        // This file stands for the user's own data. It is checked after both downloads, since each
        // of them clears "tv" and could have followed a link to it.
        ecrireFichier(ailleurs + "/precieux.txt", "à garder");
        QVERIFY(QFile::link(ailleurs, ArchiveTV::dossierTV()));
        // And a link inside "tv" goes without its target.
        m_serveur.repondre("/xmltv/xmltv/xmltv_tnt.xml.gz", {200, {}, compresserGzip(listings(2, 2))});
        ArchiveTV archive(source());
        QVERIFY(telecharger(archive, ChoixTV::tnt()).chemin);
        QVERIFY(!QFileInfo(ArchiveTV::dossierTV()).isSymLink());
        // Mode 0700 lets the owner alone list or enter the new folder.
        QCOMPARE(modeFichier(ArchiveTV::dossierTV()), 0700);
        // The second download has to empty a real folder that contains a link, a different path
        // from replacing a linked "tv".
        QVERIFY(QFile::link(ailleurs, ArchiveTV::dossierTV() + "/lien"));
        QVERIFY(telecharger(archive, ChoixTV::tnt()).chemin);
        QCOMPARE(lireFichier(ailleurs + "/precieux.txt"), QByteArray("à garder"));
        QVERIFY(!contenuTV().contains("lien"));
    }

    // A cached listing is served when it was written on the current date, is less than 12 hours
    // old, and choix.txt names the choice. Each step below breaks one of these conditions.
    void validiteDuCache() {
        const QString programme = ArchiveTV::dossierTV() + "/programme.xml";
        ecrireFichier(programme, "<tv/>");
        ecrireFichier(ArchiveTV::dossierTV() + "/choix.txt", "tnt");
        const QDateTime maintenant(QDate(2026, 12, 17), QTime(10, 30));
        auto horloge = std::make_unique<HorlogeManuelle>(maintenant);
        Horloge::installer(std::move(horloge));
        dater(programme, maintenant.addSecs(-5 * 60));
        QCOMPARE(ArchiveTV::programmeEnCache(ChoixTV::tnt()), std::optional<QString>(programme));
        // Eleven hours is within the age limit, so this refusal comes from the date alone: the
        // file was written the day before.
        dater(programme, maintenant.addSecs(-11 * 3600)); // 23:30 yesterday
        QCOMPARE(ArchiveTV::programmeEnCache(ChoixTV::tnt()), std::nullopt);
        // Moving the clock to 13:00 lets a file reach the age limit within one date, so the age is
        // tested apart from the change of day.
        Horloge::installer(std::make_unique<HorlogeManuelle>(QDateTime(QDate(2026, 12, 17), QTime(13, 0))));
        dater(programme, QDateTime(QDate(2026, 12, 17), QTime(1, 0)));
        QCOMPARE(ArchiveTV::programmeEnCache(ChoixTV::tnt()), std::nullopt); // 12 hours exactly
        // One second younger, 11 h 59 min 59 s, and the cache is valid again.
        dater(programme, QDateTime(QDate(2026, 12, 17), QTime(1, 0, 1)));
        QVERIFY(ArchiveTV::programmeEnCache(ChoixTV::tnt()));
        // The content of choix.txt is compared exactly. A final newline is enough to make it
        // another choice.
        ecrireFichier(ArchiveTV::dossierTV() + "/choix.txt", "tnt\n");
        QCOMPARE(ArchiveTV::programmeEnCache(ChoixTV::tnt()), std::nullopt);
    }

    void listesDeChaines() {
        const ArchiveTV::FinChaines rien;
        ArchiveTV archive(source());
        // Asks for one operator's channels and waits for the answer; an empty result means neither
        // the server nor the cache had a usable list.
        auto charger = [&archive](OperateurTV operateur) {
            bool fini = false;
            std::optional<QSet<QString>> resultat;
            archive.chargerChainesOperateur(operateur, [&](const std::optional<QSet<QString>>& chaines) {
                fini = true;
                resultat = chaines;
            });
            // The wait sits in its own lambda because QTRY_VERIFY returns without a value, and the
            // surrounding lambda returns a set.
            [&] { QTRY_VERIFY(fini); }();
            return resultat;
        };
        const QString chemin = "/github/XML-TV-Fr/master/resources/channel_config/channels_oqee.json";
        // The channels are the keys of the object. Their values do not matter: an object and a
        // null both count.
        const QByteArray corps = "{\"TF1.fr\": {\"x\": 1},\n \"Arte.fr\": null}";
        m_serveur.repondre(chemin, {200, {}, corps});
        QCOMPARE(charger(OperateurTV::free), (std::optional<QSet<QString>>({"TF1.fr", "Arte.fr"})));
        QCOMPARE(m_serveur.requetes().last().chemin, chemin);
        QCOMPARE(ArchiveTV::fichierChaines(OperateurTV::free), Dossiers::programme() + "/tv-chaines-oqee.json");
        // The cache keeps the body byte for byte, line break included, and not a rewritten form of
        // the parsed list.
        QCOMPARE(lireFichier(ArchiveTV::fichierChaines(OperateurTV::free)), corps);
        // An empty object, a server error or a broken body fall back to the cache.
        for (const ServeurHttpTest::Reponse& r :
             {ServeurHttpTest::Reponse{200, {}, "{}"}, ServeurHttpTest::Reponse{500, {}, "{\"A\": 1}"},
              ServeurHttpTest::Reponse{200, {}, "[\"A\"]"}}) {
            m_serveur.repondre(chemin, r);
            QCOMPARE(charger(OperateurTV::free), (std::optional<QSet<QString>>({"TF1.fr", "Arte.fr"})));
            // A rejected answer must not overwrite the good list, or the next fallback would have
            // nothing to return.
            QCOMPARE(lireFichier(ArchiveTV::fichierChaines(OperateurTV::free)), corps);
        }
        // No cache: nothing.
        QCOMPARE(charger(OperateurTV::sfr), std::nullopt);
    }

    void lignesRecuesAvecLaListe() {
        QByteArray texte;
        // Thirty numbered lines are accepted as an operator's line-up, whereas the single line
        // served for sfr below is taken as too little and not stored.
        for (int i = 1; i <= 30; ++i)
            texte += QByteArray::number(i) + ";Chaîne " + QByteArray::number(i) + "\n";
        m_serveur.repondre("/numeros/numeros-orange.txt", {200, {}, texte});
        m_serveur.repondre("/numeros/numeros-sfr.txt", {200, {}, "1;TF1\n"});
        SourceTV avecNumeros = source();
        // Giving this base makes loading a channel list fetch the operator's numbers as well.
        avecNumeros.baseNumeros = m_serveur.adresse("/numeros").toString();
        ArchiveTV archive(avecNumeros);
        for (OperateurTV operateur : {OperateurTV::orange, OperateurTV::sfr}) {
            bool fini = false;
            archive.chargerChainesOperateur(operateur, [&](const auto&) { fini = true; });
            // The files are examined as soon as the end is told, so the numbers must be stored, or
            // refused, before that call.
            QTRY_VERIFY(fini);
        }
        QCOMPARE(lireFichier(NumerosOperateurs::fichierNumeros(OperateurTV::orange)), texte);
        QVERIFY(!QFile::exists(NumerosOperateurs::fichierNumeros(OperateurTV::sfr)));
    }

    void gunzipCommeGunzip_data() {
        QTest::addColumn<QByteArray>("entree");
        QTest::addColumn<QByteArray>("sortie");
        QTest::addColumn<bool>("reussi");
        const QByteArray a = compresserGzip("Bonjour "), b = compresserGzip("le monde");
        QTest::newRow("un membre") << a << QByteArray("Bonjour ") << true;
        // Gzip members placed one after the other form one stream, and their contents are joined
        // in order.
        QTest::newRow("deux membres") << a + b << QByteArray("Bonjour le monde") << true;
        // Padding zeros after the last member are ignored, yet a further member behind such
        // padding makes the whole input fail, as the last row shows.
        QTest::newRow("zéros après") << a + QByteArray(20, '\0') << QByteArray("Bonjour ") << true;
        QTest::newRow("vide") << QByteArray() << QByteArray() << false;
        QTest::newRow("pas du gzip") << QByteArray("<tv/>") << QByteArray() << false;
        // A gzip member ends with 8 bytes of checksum and length. Losing 5 of them damages that
        // trailer and not the text, so a complete text without its check is still a failure.
        QTest::newRow("tronqué") << b.chopped(5) << QByteArray() << false;
        // The first member is whole, but what follows is neither a member nor padding, so the
        // result is a failure and not a partial success.
        QTest::newRow("déchets après") << a + "xyz" << QByteArray() << false;
        QTest::newRow("membre après des zéros") << a + QByteArray(4, '\0') + b << QByteArray() << false;
    }
    void gunzipCommeGunzip() {
        QFETCH(QByteArray, entree);
        QFETCH(QByteArray, sortie);
        QFETCH(bool, reussi);
        QBuffer in(&entree);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray ecrit;
        QBuffer out(&ecrit);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(Gunzip::decompresser(in, out), reussi);
        if (reussi)
            QCOMPARE(ecrit, sortie);
        // Past its output cap it fails too.
        if (reussi) {
            // The first call has read the input to its end, so it must be rewound. With a cap of
            // 3, even the 8 bytes of "Bonjour " are too many.
            in.seek(0);
            QBuffer petit;
            petit.open(QIODevice::WriteOnly);
            QVERIFY(!Gunzip::decompresser(in, petit, 3));
        }
        // The file form never leaves a partial output behind.
        const QString archive = EnvironnementTest::courant().racine() + "/essai.gz";
        const QString cible = EnvironnementTest::courant().racine() + "/essai.xml";
        // The rows share these file names and init() does not remove them, so the output of an
        // earlier row would make a failing one look as if it had written something.
        QFile::remove(cible);
        ecrireFichier(archive, entree);
        // The file form answers with a code: 0 for success, 1 for an archive that cannot be
        // unpacked, and kTropGrand when the output passes the cap.
        QCOMPARE(Gunzip::decompresserFichier(archive, cible), reussi ? 0 : 1);
        QCOMPARE(QFile::exists(cible), reussi);
        // Past the cap it names the fault, so that the listing is said to be too large.
        if (reussi) {
            // The successful call above left its output. It has to go first, or the last check
            // could not tell it from a partial file.
            QFile::remove(cible);
            QCOMPARE(Gunzip::decompresserFichier(archive, cible, nullptr, 3), Gunzip::kTropGrand);
            QVERIFY(!QFile::exists(cible));
        }
    }
};

CORVELUNE_TEST_MAIN(TestArchiveTV)
#include "tst_archiveTV.moc"
