// The downloader's pure pieces: which links pass, how yt-dlp's output and error streams become
// status, bar, speech and the user's sentence, which partial files a job may remove, how a file
// is named in the list and where ffmpeg is looked for.
#include "support/EnvironnementTest.h"
#include "support/FichiersTest.h"

#include "app/Traduction.h"
#include "downloader/FichiersVideos.h"
#include "downloader/LienVideo.h"
#include "downloader/OutilsVideo.h"
#include "downloader/SortieYtDlp.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

// Checks the text and file rules of the video downloader with literal input, without starting
// yt-dlp. Plain functions are run over rows that a _data slot supplies, while the line splitter,
// the output state and the error reader are fed in successive pieces, because their result depends
// on what came before. Where a slot has the same name as the function it tests, the call needs a
// leading "::", otherwise the slot itself is found. Translations are emptied before each test, so
// the expected sentences are the French source texts.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
// Adds the owner's execute bit to the permissions already there, so the read and write bits stay.
// The path must exist first, which is why each call comes after the file is written or the folder
// made.
void rendreExecutable(const QString& chemin) {
    QFile::setPermissions(chemin, QFile::permissions(chemin) | QFileDevice::ExeOwner);
}
} // namespace

class TestSortieYtDlp : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and each data row. Without it the English entries installed
    // by tailleEnAnglais would still be in place for whatever runs next.
    void init() { installerTraductions({}); }

    void lienVideoValide_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("attendu"); // empty: refused
        QTest::newRow("https") << "https://www.youtube.com/watch?v=abc"
                               << "https://www.youtube.com/watch?v=abc";
        QTest::newRow("sans schéma") << "youtu.be/abc"
                                     << "https://youtu.be/abc";
        QTest::newRow("espaces et fins de ligne") << "  \thttp://exemple.org/v\r\n"
                                                  << "http://exemple.org/v";
        // Scheme and host come back in lower case. The path here is already lower case, so this
        // row says nothing about what happens to capitals after the host.
        QTest::newRow("schéma en capitales") << "HTTPS://Exemple.org/v"
                                             << "https://exemple.org/v";
        QTest::newRow("port") << "https://exemple.org:8443/v"
                              << "https://exemple.org:8443/v";
        QTest::newRow("vide") << "   \n"
                              << "";
        QTest::newRow("espace dedans") << "https://exemple.org/une vidéo"
                                       << "";
        QTest::newRow("autre schéma") << "ftp://exemple.org/v"
                                      << "";
        QTest::newRow("fichier") << "file:///etc/passwd"
                                 << "";
        QTest::newRow("option déguisée") << "--exec=rm"
                                         << "";
        QTest::newRow("machine sans point") << "http://localhost/v"
                                            << "";
        // What stands before the colon can be read as a scheme or as a host with a port. Both
        // readings must end in a refusal: "serveur" is neither http nor https, and it has no dot.
        QTest::newRow("machine sans point avec port") << "serveur:8080/v"
                                                      << "";
        QTest::newRow("sans hôte") << "https:///v"
                                   << "";
    }
    void lienVideoValide() {
        QFETCH(QString, texte);
        QFETCH(QString, attendu);
        // A refusal is an empty optional, and value_or turns it into a null string, which compares
        // equal to the empty text of the refused rows.
        QCOMPARE(::lienVideoValide(texte).value_or(QString()), attendu);
    }

    void decoupeurLignes() {
        DecoupeurLignes decoupeur;
        QCOMPARE(decoupeur.ajouter("CRVPRO"), QStringList{});
        // Only the line feed ends a line. The carriage return stays in the result and is left to
        // the marker parser, while "CRVTITRE A" waits in the buffer for its own line feed.
        QCOMPARE(decoupeur.ajouter("GRES 5%\r\nCRVTITRE A"), QStringList{"CRVPROGRES 5%\r"});
        // A multi-byte character cut between two reads is whole again; a stray byte is replaced.
        QCOMPARE(decoupeur.ajouter("\xc3"), QStringList{});
        // The pending bytes "CRVTITRE A" and C3 meet A9 here and decode to "é", which works only
        // if decoding waits for the whole line and not for each read. Two line feeds in a row give
        // an empty line, and "fin" stays pending.
        QCOMPARE(decoupeur.ajouter("\xa9t\xff\n\nfin"), (QStringList{"CRVTITRE A\u00e9t\ufffd", ""}));
        QCOMPARE(decoupeur.terminer(), QStringList{"fin"});
        // The first call handed out the pending text and emptied the buffer, so a second one has
        // nothing to give and must not repeat "fin".
        QCOMPARE(decoupeur.terminer(), QStringList{});
    }

    // Lines fed in order; the state the window shows after the last one and everything spoken.
    void analyserLigneSortie_data() {
        QTest::addColumn<QStringList>("lignes");
        QTest::addColumn<QString>("etat");
        QTest::addColumn<int>("barre");
        QTest::addColumn<QStringList>("annonces");
        QTest::addColumn<int>("partie");
        // Going from 10 to 80.5 passes 25, 50 and 75 at once, and only 75 is spoken. The decimals
        // are cut, so 80.5 shows as 80.
        QTest::newRow("saut de quarts: seul le plus haut")
            << QStringList{"CRVPROGRES  10.0%", "CRVPROGRES  80.5%"} << "téléchargement : 80 %" << 80
            << QStringList{"75 pour cent"} << 1;
        // 25 speaks the first quarter and 26 adds nothing. 99.9 is shown as 99, not rounded up,
        // because 100 stands for another state: the finalising of the file.
        QTest::newRow("chaque quart une fois")
            << QStringList{"CRVPROGRES 25%", "CRVPROGRES 26%", "CRVPROGRES 50.0%", "CRVPROGRES 99.9%"}
            << "téléchargement : 99 %" << 99 << QStringList{"25 pour cent", "50 pour cent", "75 pour cent"} << 1;
        // Falling from 100 to 3 is a drop of 97, which means a new stream has begun, so the part
        // number becomes 2. The 80 % of that second part passes quarters too, yet adds nothing to
        // the speech.
        QTest::newRow("deuxième flux") << QStringList{"CRVPROGRES 10%", "CRVPROGRES 60%", "CRVPROGRES 100%",
                                                      "CRVPROGRES 3%", "CRVPROGRES 80%"}
                                       << "Partie 2, téléchargement : 80 %" << 80 << QStringList{"50 pour cent"} << 2;
        // 60 to 10 is a drop of exactly 50 and stays in part 1. Only a larger drop opens a new
        // part, so the comparison has to be strict.
        QTest::newRow("baisse de 50 tout juste") << QStringList{"CRVPROGRES 60%", "CRVPROGRES 10%"}
                                                 << "téléchargement : 10 %" << 10 << QStringList{"50 pour cent"} << 1;
        QTest::newRow("100 finalise sans parler")
            << QStringList{"CRVPROGRES 100.0%"} << "Finalisation du fichier…" << 100 << QStringList{} << 1;
        // Qt's conversion to double accepts "nan" and "inf", so a successful conversion is not
        // enough to trust a percentage. All four odd lines must leave the 40 % on screen and in
        // the bar.
        QTest::newRow("mots, nan et inf ignorés")
            << QStringList{"CRVPROGRES 40%", "CRVPROGRES Unknown %", "CRVPROGRES nan%", "CRVPROGRES inf%",
                           "CRVPROGRES -inf"}
            << "téléchargement : 40 %" << 40 << QStringList{"25 pour cent"} << 1;
        // 40 and 40.5 both show as 40, but the title replaced the status in between. The
        // percentage must be shown again even though its whole part has not changed.
        QTest::newRow("progrès remontré après le titre")
            << QStringList{"CRVPROGRES 40%", "CRVTITRE X", "CRVPROGRES 40.5%"} << "téléchargement : 40 %" << 40
            << QStringList{"25 pour cent"} << 1;
        QTest::newRow("titre, fin de ligne retirée")
            << QStringList{"CRVTITRE Ma vidéo\r"} << "Téléchargement de « Ma vidéo »…" << 0 << QStringList{} << 1;
        // A marker counts only in capitals and with the space that follows it. The three lines
        // here match none, so status, bar and speech keep their starting values.
        QTest::newRow("préfixes sensibles à la casse")
            << QStringList{"crvprogres 50%", "CRVTITREsans espace", "[download] 50%"} << "" << 0 << QStringList{} << 1;
    }
    void analyserLigneSortie() {
        QFETCH(QStringList, lignes);
        QFETCH(QString, etat);
        QFETCH(int, barre);
        QFETCH(QStringList, annonces);
        QFETCH(int, partie);
        // One state goes through all the lines of a row, since quarters already spoken and the
        // part number depend on earlier lines. Each row starts with a fresh one.
        EtatSortie sortie;
        QString etatVu;
        int barreVue = 0;
        QStringList annoncesVues;
        for (const QString& ligne : lignes) {
            const EffetLigne effet = ::analyserLigneSortie(sortie, ligne);
            // An effect holds only what the line changes. An empty optional means "leave as it
            // is", so value_or falls back on what was last seen, as a window would.
            etatVu = effet.etat.value_or(etatVu);
            barreVue = effet.barre.value_or(barreVue);
            if (effet.annonce)
                annoncesVues << *effet.annonce;
        }
        QCOMPARE(etatVu, etat);
        QCOMPARE(barreVue, barre);
        QCOMPARE(annoncesVues, annonces);
        QCOMPARE(sortie.partie, partie);
    }

    void fichierFinalEtTitre() {
        EtatSortie sortie;
        ::analyserLigneSortie(sortie, "CRVTITRE Titre : deux points");
        const EffetLigne effet = ::analyserLigneSortie(sortie, "CRVFICHIER /home/a/corvelune vidéos/T.mp4\n");
        // The final path is only kept in the state: this line changes neither the status nor the
        // speech. Spaces, accents and the colon in the title survive because everything after the
        // marker is taken, minus the line ending.
        QVERIFY(!effet.etat && !effet.annonce);
        QCOMPARE(sortie.titreEnCours, QStringLiteral("Titre : deux points"));
        QCOMPARE(sortie.fichierFinal.value_or(QString()), QStringLiteral("/home/a/corvelune vidéos/T.mp4"));
    }

    void lecteurErreurs() {
        LecteurErreurs lecteur;
        // The third line has no line feed yet, so it is not an error for now and the previous
        // complete "ERROR" line still stands.
        lecteur.ajouter("WARNING: something\nERROR: [site] a: Unsupported URL\nERROR: [site] b: Video unav");
        QCOMPARE(lecteur.derniereErreur(), QStringLiteral("ERROR: [site] a: Unsupported URL"));
        // The cut line counts once whole, and a stray byte does not lose it.
        lecteur.ajouter("ailable \xff\nWARNING: not an error\n");
        QCOMPARE(::messageErreurVideo(lecteur.derniereErreur()),
                 QStringLiteral("Cette vidéo n’est pas disponible : privée, supprimée, ou bloquée dans votre pays."));
        lecteur.ajouter("ERROR: no line feed at the end");
        lecteur.terminer();
        QCOMPARE(lecteur.derniereErreur(), QStringLiteral("ERROR: no line feed at the end"));
        lecteur.vider();
        QCOMPARE(lecteur.derniereErreur(), QString());
    }

    void messageErreurVideo_data() {
        QTest::addColumn<QString>("ligne");
        QTest::addColumn<QString>("message");
        const QString echec = "Le téléchargement a échoué. Essayez « Mettre à jour le moteur de téléchargement » dans "
                              "les Options, puis recommencez.";
        // Each row gives one wording of yt-dlp and the sentence it must lead to. Messages that
        // match no known case, the empty one included, end in the general advice held in echec.
        QTest::newRow("url") << "ERROR: Unsupported URL: https://x.org"
                             << "Ce lien ne contient pas de vidéo que je sais télécharger.";
        QTest::newRow("drm") << "ERROR: This video is DRM protected"
                             << "Cette vidéo est protégée contre la copie. Téléchargement impossible.";
        // This line speaks of a private video and of signing in. The unavailable sentence must win
        // over the account one, so the order in which the cases are tried matters.
        QTest::newRow("privée avant connexion") << "ERROR: Private video. Sign in if you've been granted access"
                                                << "Cette vidéo n’est pas disponible : privée, supprimée, ou bloquée "
                                                   "dans votre pays.";
        QTest::newRow("cookies") << "ERROR: use --cookies-from-browser"
                                 << "Le site demande d’être connecté à un compte. Je ne peux pas télécharger cette "
                                    "vidéo.";
        QTest::newRow("direct") << "ERROR: This live event will begin in 3 hours"
                                << "C’est un direct ou une première qui n’est pas terminée. Réessayez plus tard.";
        QTest::newRow("disque") << "ERROR: [Errno 28] No space left on device"
                                << "Il n’y a plus assez de place sur le disque.";
        QTest::newRow("réseau") << "ERROR: Read timed out."
                                << "Le site ne répond pas. Vérifiez votre connexion "
                                   "Internet, puis réessayez.";
        QTest::newRow("autre") << "ERROR: something else" << echec;
        QTest::newRow("vide") << "" << echec;
    }
    void messageErreurVideo() {
        QFETCH(QString, ligne);
        QFETCH(QString, message);
        QCOMPARE(::messageErreurVideo(ligne), message);
    }

    // Only this job's partial files go: new or changed since it started, and younger than 6 hours.
    void fichiersPartiels() {
        // The present moment is passed in, not read from the clock, so the ages below are exact
        // and the result does not depend on the day or the time zone.
        const QDateTime maintenant(QDate(2026, 12, 17), QTime(12, 0), Qt::UTC);
        const QDateTime heureAvant = maintenant.addSecs(-3600);
        const InstantaneDossier avant{
            {"Ancien.mp4.part", heureAvant}, {"Notes.temp.mp4", heureAvant}, {"Repris.webm.part", heureAvant}};
        // Repris is removed because its date moved since the first snapshot, and Ancien and Notes
        // stay because theirs did not. Vieux is new but seven hours old, over the limit of six,
        // and a file without a valid date is kept. Names that only resemble partial ones, such as
        // "Video.partie.mp4", stay as well.
        const InstantaneDossier apres{{"Ancien.mp4.part", heureAvant},
                                      {"Notes.temp.mp4", heureAvant},
                                      {"Repris.webm.part", maintenant},
                                      {"Video.f137.mp4.part", maintenant},
                                      {"Video.f137.mp4.part-Frag12", maintenant},
                                      {"Video.f137.mp4.ytdl", maintenant},
                                      {"Video.temp.mp4", maintenant},
                                      {"Video.mp4", maintenant},
                                      {"Video.part-Frag12.mp4", maintenant},
                                      {"Video.partie.mp4", maintenant},
                                      {"Video.temp.d.mp4", maintenant},
                                      {"Vieux.mp4.part", maintenant.addSecs(-7 * 3600)},
                                      {"Sans date.part", QDateTime()}};
        QCOMPARE(fichiersPartielsASupprimer(avant, apres, maintenant),
                 (QStringList{"Repris.webm.part", "Video.f137.mp4.part", "Video.f137.mp4.part-Frag12",
                              "Video.f137.mp4.ytdl", "Video.temp.mp4"}));
    }

    void libelleEtTaille_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<qint64>("taille");
        QTest::addColumn<QString>("libelle");
        QTest::newRow("vidéo en capitales") << "Clip.MP4" << qint64(12'345'678) << "Clip — vidéo MP4, 12,3 Mo";
        QTest::newRow("son") << "Chanson.m4a" << qint64(999) << "Chanson — son M4A, 999 octets";
        // Only the last dot separates the extension, so the dots of "v1.2.final" remain in the
        // name.
        QTest::newRow("plusieurs points") << "Cours v1.2.final.webm" << qint64(1)
                                          << "Cours v1.2.final — vidéo WEBM, "
                                             "1 octet";
        QTest::newRow("Ko") << "a.opus" << qint64(1'499) << "a — son OPUS, 1 Ko";
        // Units go by thousands. 999,999 bytes would round to 1000 Ko, so the size moves up to the
        // next unit and reads 1 Mo, without a useless ",0".
        QTest::newRow("retenue vers Mo") << "b.flac" << qint64(999'999) << "b — son FLAC, 1 Mo";
        QTest::newRow("Go") << "c.mkv" << qint64(2'250'000'000) << "c — vidéo MKV, 2,25 Go";
        QTest::newRow("vide") << "d.wav" << qint64(0) << "d — son WAV, 0 octets";
    }
    void libelleEtTaille() {
        QFETCH(QString, nom);
        QFETCH(qint64, taille);
        QFETCH(QString, libelle);
        QCOMPARE(libelleFichier({QStringLiteral("/x/") + nom, QDateTime(), taille}), libelle);
    }

    void tailleEnAnglais() {
        // The table changes the words and the stored language changes the decimal comma to a
        // point, so both are needed for "1.5 MB". What follows "##" in a key is not displayed:
        // with an empty table the label reads "son".
        installerTraductions({{"%@ Mo", "%@ MB"}, {"son##fichier audio", "audio"}});
        EnvironnementTest::stockerLangue(QStringLiteral("en"));
        QCOMPARE(libelleFichier({"/x/Song.mp3", QDateTime(), 1'500'000}), QStringLiteral("Song — audio MP3, 1.5 MB"));
        // init() empties the translations but not the stored language, so it is put back here for
        // the tests that follow.
        EnvironnementTest::stockerLangue(QString());
    }

    // ffmpeg and ffprobe must both be executable files in the same folder; yt-dlp only counts in
    // the tools folder.
    void dossierFfmpeg() {
        const QString racine = EnvironnementTest::courant().racine() + QStringLiteral("/ffmpeg");
        const QString seul = racine + "/seul", dossierNomme = racine + "/dossier", complet = racine + "/complet",
                      nonExecutable = racine + "/nonexec";
        ecrireFichier(seul + "/ffmpeg", "#!/bin/sh\n");
        rendreExecutable(seul + "/ffmpeg");
        // A folder normally carries execute permission too, so a check on that bit alone would
        // take this one for the ffmpeg program.
        QDir().mkpath(dossierNomme + "/ffmpeg");
        ecrireFichier(dossierNomme + "/ffprobe", "#!/bin/sh\n");
        rendreExecutable(dossierNomme + "/ffprobe");
        ecrireFichier(nonExecutable + "/ffmpeg", "#!/bin/sh\n");
        ecrireFichier(nonExecutable + "/ffprobe", "#!/bin/sh\n");
        for (const char* nom : {"/ffmpeg", "/ffprobe"}) {
            ecrireFichier(complet + nom, "#!/bin/sh\n");
            rendreExecutable(complet + nom);
        }
        // The complete folder comes last, so the three others have to be passed over first. The
        // ffmpeg of one and the ffprobe of another must not be put together to make a pair.
        QCOMPARE(::dossierFfmpeg({seul, dossierNomme, nonExecutable, complet}).value_or(QString()), complet);
        QVERIFY(!::dossierFfmpeg({seul, dossierNomme, nonExecutable}));

        const QString ytdlp = dossierOutils() + QStringLiteral("/yt-dlp");
        QVERIFY(!outilsPrets({complet}));
        ecrireFichier(ytdlp, "#!/bin/sh\n");
        QVERIFY(!outilsPrets({complet})); // there but not executable
        rendreExecutable(ytdlp);
        QVERIFY(outilsPrets({complet}));
        QVERIFY(!outilsPrets({seul}));
        // The file has to go first, because a folder cannot be created at a path that a file
        // already holds.
        QFile::remove(ytdlp);
        QDir().mkpath(ytdlp);
        rendreExecutable(ytdlp);
        QVERIFY(!outilsPrets({complet})); // a folder never runs
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestSortieYtDlp)
#include "tst_sortieYtDlp.moc"
