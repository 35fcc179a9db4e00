// The video tools: published sums read, archives unpacked without ever writing outside or taking
// a folder for a tool, and the downloader's installation, preparation, reinstallation and engine
// updates against a local server, fake tools (shell scripts) and a manual clock: nothing that
// fails its SHA-256 is ever made executable or put in place.
#include "support/EnvironnementTest.h"
#include "support/FichiersTest.h"
#include "support/ServeurFlotTest.h"
#include "support/ServeurHttpTest.h"

#include "app/ErreurSysteme.h"
#include "app/Traduction.h"
#include "downloader/ArchiveOutils.h"
#include "downloader/EmpreinteEnFond.h"
#include "downloader/OutilsVideo.h"
#include "downloader/SommesOutils.h"
#include "downloader/ui/Telechargeur.h"
#include "platform/Dialogues.h"
#include "platform/Dossiers.h"
#include "platform/FichierProvisoire.h"
#include "platform/Horloge.h"
#include "platform/RequeteReseau.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>

#include <algorithm>
#include <cerrno>

#include <archive.h>
#include <archive_entry.h>

namespace {
// The manual clock is set to this instant before each test and moves only when a test advances it,
// so stored dates can be compared exactly with it or with a fixed offset from it.
const QDateTime kMaintenant(QDate(2026, 12, 17), QTime(10, 0));

AnnonceurEnregistreur& annonces() {
    return EnvironnementTest::courant().annonces();
}

// One entry of an archive the test builds: a file (contenu), a folder, or a symbolic link (cible).
struct EntreeTest {
    // Handed to libarchive byte for byte, so an entry may carry "..", an absolute path or a path
    // through a link.
    QByteArray chemin;
    QByteArray contenu;
    // Defaults to a plain file, so {path, content} is enough for one; the content is ignored for
    // the other two kinds and the target is used for links only.
    enum Genre { Fichier, Dossier, Lien } genre = Fichier;
    QByteArray cible = {};
};

// Builds the archive wholly in memory, as a zip or as an xz-compressed tar, with the entries in
// list order. That order matters to the tests: which entry of a given name comes first, or whether
// a link precedes the path that goes through it.
QByteArray archiveTest(const QList<EntreeTest>& entrees, bool zip) {
    // libarchive writes into this buffer and cannot enlarge it, so 8 MiB (8,388,608 bytes) is the
    // ceiling for the finished archive; the unused tail is cut off at the end.
    QByteArray octets(8 << 20, Qt::Uninitialized);
    size_t taille = 0;
    archive* ecrivain = archive_write_new();
    if (zip) {
        archive_write_set_format_zip(ecrivain);
    } else {
        archive_write_set_format_pax_restricted(ecrivain);
        archive_write_add_filter_xz(ecrivain);
    }
    // The writer keeps the address of taille and updates it as it goes, so both taille and the
    // buffer must outlive the writer.
    archive_write_open_memory(ecrivain, octets.data(), size_t(octets.size()), &taille);
    for (const EntreeTest& e : entrees) {
        archive_entry* entree = archive_entry_new();
        archive_entry_set_pathname(entree, e.chemin.constData());
        if (e.genre == EntreeTest::Dossier) {
            archive_entry_set_filetype(entree, AE_IFDIR);
            archive_entry_set_perm(entree, 0755);
        } else if (e.genre == EntreeTest::Lien) {
            archive_entry_set_filetype(entree, AE_IFLNK);
            archive_entry_set_symlink(entree, e.cible.constData());
            archive_entry_set_perm(entree, 0777);
        } else {
            archive_entry_set_filetype(entree, AE_IFREG);
            archive_entry_set_perm(entree, 04777); // modes from the archive must not survive
            // The size goes into the header, so it has to be set before the header is written.
            archive_entry_set_size(entree, e.contenu.size());
        }
        // The header comes before the data of its entry; folders and links have no data at all.
        archive_write_header(ecrivain, entree);
        if (e.genre == EntreeTest::Fichier)
            archive_write_data(ecrivain, e.contenu.constData(), size_t(e.contenu.size()));
        archive_entry_free(entree);
    }
    // Closing flushes the compressor and writes the archive's trailer. Until then taille does not
    // yet cover the whole archive, so the resize must come after it.
    archive_write_close(ecrivain);
    archive_write_free(ecrivain);
    octets.resize(qsizetype(taille));
    return octets;
}

// Lower-case hexadecimal, 64 characters, the form the published sums files use.
QByteArray sha(const QByteArray& octets) {
    return QCryptographicHash::hash(octets, QCryptographicHash::Sha256).toHex();
}

// One line in the layout of sha256sum: digest, two spaces, name, line feed. Lines can therefore be
// concatenated to make a file with several entries.
QByteArray ligneSomme(const QByteArray& contenu, const QByteArray& nom) {
    return sha(contenu) + "  " + nom + "\n";
}

// The engine: "-U" does what the file "mode-maj" next to it says, and every call is noted.
const QByteArray kMoteur = R"SH(#!/bin/sh
ici="$(dirname "$0")"
echo "$@" >> "$ici/appels"
case "$(cat "$ici/mode-maj" 2>/dev/null)" in
ajour) echo "Latest version: 2026.12.01 from yt-dlp/yt-dlp"; echo "yt-dlp is up to date (2026.12.01)" ;;
nouveau) cp "$ici/nouveau" "$0.tmp" && mv "$0.tmp" "$0"; echo "Updated yt-dlp to 2026.12.15" ;;
echec) echo "ERROR: Unable to connect" ; exit 1 ;;
esac
exit 0
)SH";
// What the fake engine copies over itself in "nouveau" mode. It differs from kMoteur, so comparing
// contents tells whether an update was kept or undone.
const QByteArray kMoteurNouveau = "#!/bin/sh\n# version 2026.12.15\nexit 0\n";
const QByteArray kFfmpeg = "#!/bin/sh\n# ffmpeg\n";
const QByteArray kFfprobe = "#!/bin/sh\n# ffprobe\n";
const QByteArray kNomArchive = "ffmpeg-master-latest-linux64-gpl.tar.xz";

QString outil(const char* nom) {
    return dossierOutils() + QLatin1Char('/') + QLatin1String(nom);
}

// Removing the old file first means none of its permissions carry over; the owner's execute bit is
// then added to whatever mode the new file received. A missing old file is no problem, as the
// result of the removal is not looked at.
void installerExecutable(const QString& chemin, const QByteArray& contenu) {
    QFile::remove(chemin);
    ecrireFichier(chemin, contenu);
    QFile::setPermissions(chemin, QFile::permissions(chemin) | QFileDevice::ExeOwner);
}

// Hidden entries are listed too, so a forgotten temporary file shows up whatever its name, and the
// sort by name lets the result be compared with a literal list.
QStringList contenuDossierOutils() {
    return QDir(dossierOutils()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}
} // namespace

// Each test runs with its own local server, its own downloader and a freshly set clock. A typical
// test publishes answers, queues the replies to the coming dialogs, triggers an action through the
// window, waits for the background work, then checks the announcements and the exact contents of
// the tools folder.
class TestOutilsVideo : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ServeurHttpTest> m_serveur;
    std::unique_ptr<Telechargeur> m_outil;
    // Borrowed: ownership goes to Horloge::installer in init(), and this pointer stays only so
    // that a test can advance the time.
    HorlogeManuelle* m_horloge = nullptr;
    // The very bytes served as the archive, kept so that their digest can be published as well.
    QByteArray m_archive;

    // The publishers as the test serves them: yt-dlp behind a redirect, one archive with both tools.
    void publier(const QByteArray& sommesYtdlp, const QByteArray& sommesFfmpeg) {
        m_archive = archiveTest({{"ffmpeg-master-latest-linux64-gpl/", {}, EntreeTest::Dossier},
                                 {"ffmpeg-master-latest-linux64-gpl/bin/ffmpeg", kFfmpeg},
                                 {"ffmpeg-master-latest-linux64-gpl/bin/ffprobe", kFfprobe}},
                                false);
        // The first address answers only with a redirect, so the engine arrives only if the
        // downloader follows it to /download/yt-dlp_linux.
        m_serveur->repondre("/latest/yt-dlp_linux",
                            {302, {{"Location", m_serveur->adresse("/download/yt-dlp_linux").toEncoded()}}, {}});
        m_serveur->repondre("/download/yt-dlp_linux", {200, {}, kMoteur});
        m_serveur->repondre("/SHA2-256SUMS", {200, {}, sommesYtdlp});
        m_serveur->repondre("/" + kNomArchive, {200, {}, m_archive});
        m_serveur->repondre("/checksums.sha256", {200, {}, sommesFfmpeg});
    }
    // The archive's sum is published in a second step because m_archive is built inside publier():
    // computed as an argument of that call, it would be the digest of the previous archive. The
    // engine's sum sits between two neighbours, one of which, yt-dlp_linux_aarch64, begins with
    // the wanted name but has another digest, so matching on a prefix would be noticed.
    void publierJuste() {
        publier(ligneSomme("autre", "yt-dlp_macos") + ligneSomme(kMoteur, "yt-dlp_linux") +
                    ligneSomme(kMoteurNouveau, "yt-dlp_linux_aarch64"),
                QByteArray());
        m_serveur->repondre("/checksums.sha256", {200, {}, ligneSomme(m_archive, kNomArchive)});
    }
    // Needs m_serveur to exist, since every address is taken from it. Both ffmpeg and ffprobe
    // point to the same archive and the same sums file, and the carried archive is switched off,
    // so by default a missing tool leads to the consent question; a test that wants the carried
    // archive sets its path afterwards.
    void ouvrir() {
        m_outil = std::make_unique<Telechargeur>();
        m_outil->candidatsFfmpeg = {dossierOutils()};
        AdressesOutils adresses;
        adresses.ytdlp = m_serveur->adresse("/latest/yt-dlp_linux");
        adresses.sommesYtdlp = m_serveur->adresse("/SHA2-256SUMS");
        adresses.ffmpeg = adresses.ffprobe = m_serveur->adresse("/" + kNomArchive);
        adresses.sommesFfmpeg = adresses.sommesFfprobe = m_serveur->adresse("/checksums.sha256");
        m_outil->adressesOutils = adresses;
        m_outil->cheminArchiveIntegree.reset();
        // Short enough that a server silent for 3000 ms is given up on quickly.
        m_outil->delaiInactiviteMs = 500;
    }
    // Goes through the field and the Return key as a user would. The key press is handled before
    // this returns, so replies to the first dialog must be queued beforehand.
    void valider(const QString& texte) {
        m_outil->champ()->setText(texte);
        QTest::keyClick(m_outil->champ(), Qt::Key_Return);
    }
    // Polls while letting the event loop run, for at most 10 seconds.
    void attendreOutils() { QTRY_VERIFY_WITH_TIMEOUT(!m_outil->installationEnCours(), 10000); }
    QVariant dateMiseAJour() { return Dossiers::reglages()->value(QStringLiteral("video.miseAJour")); }
    // Puts three complete, executable tools in place without the downloader, so no update date is
    // stored by this.
    void installerOutilsFactices() {
        installerExecutable(outil("yt-dlp"), kMoteur);
        installerExecutable(outil("ffmpeg"), kFfmpeg);
        installerExecutable(outil("ffprobe"), kFfprobe);
    }

private slots:
    // The order counts: the environment is reset first, the clock is installed before the
    // downloader is built, and the server exists before ouvrir() asks it for addresses. Runs
    // before every test function and every data row, so no row sees the tools or the date left by
    // another.
    void init() {
        EnvironnementTest::courant().reinitialiser();
        installerTraductions({});
        auto horloge = std::make_unique<HorlogeManuelle>(kMaintenant);
        // Taken before the move, after which the local unique_ptr is empty.
        m_horloge = horloge.get();
        Horloge::installer(std::move(horloge));
        QDir(dossierOutils()).removeRecursively();
        Dossiers::reglages()->remove(QStringLiteral("video.miseAJour"));
        m_serveur = std::make_unique<ServeurHttpTest>();
        ouvrir();
    }
    // The downloader goes first, while the server it talks to still exists. The throughput floor
    // is shared by the whole process, so the values serveurSansIssue() sets must be put back to
    // zero here or they would apply to later tests.
    void cleanup() {
        m_outil.reset();
        m_serveur.reset();
        RequeteReseau::reglerPlancherPourTests(0, 0);
    }

    // A download hashed on its own thread gets the digest of all its bytes in order, also when it
    // outruns the hash by more than may wait; one dropped half-way ends without waiting.
    void empreinteEnFond() {
        QByteArray octets(20 << 20, Qt::Uninitialized);
        // The i / 4099 term shifts the pattern as it advances, so pieces in the wrong order change
        // the digest. For example the first piece begins with 0 and the second, at 65,000, with 88
        // + 15 = 103.
        for (qsizetype i = 0; i < octets.size(); ++i)
            octets[i] = char(i * 7 + i / 4099);
        EmpreinteEnFond empreinte;
        // 20,971,520 bytes make 322 full pieces and a last one of 41,520, so the short tail is
        // hashed too.
        for (qsizetype debut = 0; debut < octets.size(); debut += 65'000)
            empreinte.ajouter(octets.mid(debut, 65'000));
        QCOMPARE(empreinte.resultat(), QCryptographicHash::hash(octets, QCryptographicHash::Sha256));
        // All 20 MiB are handed over at once and the object is destroyed without asking for the
        // result, so its destructor has to cope with bytes still waiting.
        auto abandonnee = std::make_unique<EmpreinteEnFond>();
        abandonnee->ajouter(octets);
        abandonnee.reset();
    }

    // The expected names are written in sorted order, because the test sorts what it reads;
    // "yt-dlp.exe" precedes "yt-dlp_linux" since '.' sorts before '_'.
    void lireSommes_data() {
        QTest::addColumn<QByteArray>("contenu");
        QTest::addColumn<QStringList>("noms");
        const QByteArray hex(64, 'a');
        // Both separators are accepted, two spaces and space plus asterisk, and the asterisk does
        // not become part of the name.
        QTest::newRow("deux lignes") << QByteArray(hex + "  yt-dlp_linux\n" + QByteArray(64, 'b') + " *yt-dlp.exe\n")
                                     << QStringList{"yt-dlp.exe", "yt-dlp_linux"};
        // 63 digits is one too few, and 'g' is not a hexadecimal digit although the length is
        // right: both lines are dropped without an entry.
        QTest::newRow("hex trop court ou pas hex")
            << QByteArray(QByteArray(63, 'a') + "  x\n" + QByteArray(64, 'g') + "  y\n") << QStringList{};
        // A line without a name is dropped, and the carriage return must not stay attached to "z".
        QTest::newRow("sans nom, CRLF") << QByteArray(hex + "  \r\n" + hex + "  z\r\n") << QStringList{"z"};
    }
    void lireSommes() {
        QFETCH(QByteArray, contenu);
        QFETCH(QStringList, noms);
        // The leading :: is needed because this slot has the same name as the function under test
        // and would hide it.
        QStringList lus = ::lireSommes(contenu).keys();
        lus.sort();
        QCOMPARE(lus, noms);
    }

    // The first regular file of that name, at any depth; a folder of the same name comes first and
    // is skipped; a missing tool is named.
    void extraireOutils() {
        // The returned optional holds a sentence on failure and is empty on success; value_or
        // turns it into a string that can be compared.
        const QString racine = EnvironnementTest::courant().racine() + "/extraire";
        QDir(racine).removeRecursively();
        QDir().mkpath(racine + "/outils");
        // Three entries could pass for ffmpeg: a folder, the real tool and a later file with the
        // content "second". Only the middle one may be taken.
        ecrireFichier(racine + "/a.tar.xz", archiveTest({{"doc/ffmpeg/", {}, EntreeTest::Dossier},
                                                         {"doc/ffmpeg/lisezmoi", "texte"},
                                                         {"build/bin/ffmpeg", kFfmpeg},
                                                         {"autre/ffmpeg", "second"}},
                                                        false));
        // A partial result is allowed: ffprobe is reported missing, yet ffmpeg has been put in
        // place, as the next check shows.
        QCOMPARE(::extraireOutils(racine + "/a.tar.xz", {"ffmpeg", "ffprobe"}, racine + "/outils").value_or(QString()),
                 QStringLiteral("ffprobe introuvable dans l’archive téléchargée."));
        QCOMPARE(lireFichier(racine + "/outils/ffmpeg"), kFfmpeg);
        // The archive declares 04777; the set-user-ID bit and the write permissions for others
        // must not come through.
        QCOMPARE(modeFichier(racine + "/outils/ffmpeg"), 0755);
        // Asked for ffmpeg alone, the same archive gives no error, and the copy from the first
        // call is replaced without leaving a second file.
        QVERIFY(!::extraireOutils(racine + "/a.tar.xz", {"ffmpeg"}, racine + "/outils"));
        QCOMPARE(QDir(racine + "/outils").entryList(QDir::Files), QStringList{"ffmpeg"});
        ecrireFichier(racine + "/casse.tar.xz", "pas une archive");
        QCOMPARE(::extraireOutils(racine + "/casse.tar.xz", {"ffmpeg"}, racine + "/outils").value_or(QString()),
                 QStringLiteral("Décompression de ffmpeg impossible."));
        // A tool that cannot take its place says why in the program's words and leaves no part of it.
        QDir().mkpath(racine + "/outils/ffprobe");
        ecrireFichier(racine + "/b.tar.xz", archiveTest({{"bin/ffprobe", kFfprobe}}, false));
        // A folder already holds the name ffprobe, so the file cannot be put there and the system
        // answers EISDIR.
        QCOMPARE(::extraireOutils(racine + "/b.tar.xz", {"ffprobe"}, racine + "/outils").value_or(QString()),
                 phraseErreurSysteme(EISDIR));
        // The two names are the extracted tool and the blocking folder; a temporary file, hidden
        // or not, would make a third.
        QCOMPARE(QDir(racine + "/outils").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"ffmpeg", "ffprobe"}));
    }

    // "..", absolute paths and links write nothing outside; files get 0600 whatever the archive says.
    void decompressionSure_data() {
        // The same hostile entries are run through both formats, since the reading of names and
        // links differs between them.
        QTest::addColumn<bool>("zip");
        QTest::newRow("tar.xz") << false;
        QTest::newRow("zip") << true;
    }
    void decompressionSure() {
        QFETCH(bool, zip);
        const QString racine = EnvironnementTest::courant().racine() + "/sure";
        QDir(racine).removeRecursively();
        QDir().mkpath(racine);
        // The absolute path lies inside the test's own folder, so that a file written through it
        // would appear in the listing below.
        const QByteArray absolu = QFile::encodeName(racine) + "/absolu";
        // Unpacking goes to "dedans", one level down. From there "../dehors" and "a/../../dehors2"
        // would both land directly in the parent, and "lien" points to that parent, so
        // "lien/par-le-lien" would land there as well.
        const QList<EntreeTest> entrees{{"../dehors", "x"},
                                        {"a/../../dehors2", "x"},
                                        {absolu, "x"},
                                        {"lien", {}, EntreeTest::Lien, QFile::encodeName(racine)},
                                        {"lien/par-le-lien", "x"},
                                        {"ok/yt-dlp", "outil"}};
        // The result is 0, success: entries that would escape do not make the whole unpacking
        // fail, and the ordinary last entry is still written.
        QCOMPARE(decompresserMemoire(archiveTest(entrees, zip), racine + "/dedans"), 0);
        QCOMPARE(QDir(racine).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"dedans"});
        QCOMPARE(lireFichier(racine + "/dedans/ok/yt-dlp"), QByteArray("outil"));
        QCOMPARE(modeFichier(racine + "/dedans/ok/yt-dlp"), 0600);
        // Something ordinary may exist under this name, but not the link itself.
        QVERIFY(!QFileInfo(racine + "/dedans/lien").isSymLink());
        QCOMPARE(decompresserMemoire("pas une archive", racine + "/casse") != 0, true);
        LimitesArchive limites;
        // The list has six entries, so a maximum of three is exceeded and the same archive that
        // passed above is now refused.
        limites.entreesMax = 3;
        QVERIFY(decompresserMemoire(archiveTest(entrees, zip), racine + "/limite", limites) != 0);
    }

    // Consent: yt-dlp through a redirect, the archive with both tools under bin/, all verified and
    // 0755, the date stored, then the format question.
    void installationAvecConsentement() {
        publierJuste();
        // Two replies in order: 0 picks "Installer", and the invalid QVariant closes the format
        // question without a choice, which explains the final "Téléchargement annulé.".
        Dialogues::courant().repondre({0, QVariant()});
        valider(QStringLiteral("exemple.org/v"));
        // The installation must already be running when the key press returns; otherwise the wait
        // that follows would end at once.
        QVERIFY(m_outil->installationEnCours());
        attendreOutils();
        QCOMPARE(annonces().annonces(),
                 (QStringList{"Installation des outils en cours. Cela peut prendre une ou deux minutes.",
                              "Outils installés.", "Téléchargement annulé."}));
        const auto& questions = Dialogues::courant().questions();
        QCOMPARE(questions.size(), 2);
        QCOMPARE(questions.at(0).titre, QStringLiteral("Installer les outils de téléchargement ?"));
        QCOMPARE(questions.at(0).choix, (QStringList{"Installer", "Annuler"}));
        QCOMPARE(questions.at(1).titre, QStringLiteral("Que voulez-vous télécharger ?"));
        QCOMPARE(lireFichier(outil("yt-dlp")), kMoteur);
        QCOMPARE(lireFichier(outil("ffmpeg")), kFfmpeg);
        QCOMPARE(lireFichier(outil("ffprobe")), kFfprobe);
        for (const char* nom : {"yt-dlp", "ffmpeg", "ffprobe"})
            QCOMPARE(modeFichier(outil(nom)), 0755);
        // The exact list shows that neither the downloaded archive nor a temporary file stays
        // behind.
        QCOMPARE(contenuDossierOutils(), (QStringList{"ffmpeg", "ffprobe", "yt-dlp"}));
        // The clock is not advanced in this test, so the stored date is exactly the starting
        // instant.
        QCOMPARE(dateMiseAJour().toDateTime(), kMaintenant);
        // The address stays in the field with the focus on it, so the user can try again without
        // retyping.
        QCOMPARE(m_outil->champ()->text(), QStringLiteral("exemple.org/v"));
        QCOMPARE(m_outil->fenetre()->focusWidget(), m_outil->champ());
    }

    // Reply 1 is "Annuler". Nothing is published on the server, and the empty request list shows
    // that no connection is made before consent.
    void installationRefusee() {
        Dialogues::courant().repondre({1});
        valider(QStringLiteral("exemple.org/v"));
        QCOMPARE(annonces().derniere(),
                 QStringLiteral("Installation annulée. Sans ces outils, le téléchargement n’est pas possible."));
        QCOMPARE(m_outil->champ()->text(), QStringLiteral("exemple.org/v"));
        // "exemple.org/v" has 13 characters, so the cursor stands at the end.
        QCOMPARE(m_outil->champ()->cursorPosition(), 13);
        QVERIFY(!m_outil->installationEnCours());
        QVERIFY(m_serveur->requetes().isEmpty());
    }

    // The two downloads are independent once verified: yt-dlp has passed its check and stays in
    // place, executable, although the archive then fails.
    void archiveIntrouvable() {
        publierJuste();
        m_serveur->repondre("/" + kNomArchive, {404, {}, "absent"});
        Dialogues::courant().repondre({0});
        valider(QStringLiteral("exemple.org/v"));
        attendreOutils();
        QCOMPARE(annonces().derniere(),
                 QStringLiteral("Installation impossible. Le serveur 127.0.0.1 a répondu avec le code 404."));
        QCOMPARE(m_outil->etat()->text(), annonces().derniere());
        QCOMPARE(contenuDossierOutils(), QStringList{"yt-dlp"});
        QCOMPARE(modeFichier(outil("yt-dlp")), 0755);
    }

    // A digest that differs even on the second try: the new file is gone, the old tool untouched.
    void empreinteFausse() {
        installerOutilsFactices();
        publierJuste();
        // Replaces the correct sums with a digest of other bytes under the right name, so the
        // entry is found but does not match.
        m_serveur->repondre("/SHA2-256SUMS", {200, {}, ligneSomme("autre chose", "yt-dlp_linux")});
        const QStringList avant = contenuDossierOutils();
        // In the options dialog, reply 2 is the reinstallation; reply 1, used further down, is the
        // engine update.
        Dialogues::courant().repondre({2});
        m_outil->afficherOptions();
        attendreOutils();
        QCOMPARE(annonces().derniere(), QStringLiteral("Réinstallation impossible. L’outil yt-dlp téléchargé n’a "
                                                       "pas passé la vérification."));
        QCOMPARE(contenuDossierOutils(), avant);
        QCOMPARE(lireFichier(outil("yt-dlp")), kMoteur);
        QVERIFY(estExecutable(outil("yt-dlp")));
        // Counts the address behind the redirect, where the bytes really come from: one first
        // attempt and one retry, then it gives up.
        int telechargements = 0;
        for (const auto& requete : m_serveur->requetes())
            telechargements += requete.chemin == QStringLiteral("/download/yt-dlp_linux");
        QCOMPARE(telechargements, 2);
    }

    // A reinstallation whose download is cut or meets a full disk leaves nothing of it in the
    // tools folder: the installed tools stay byte for byte, still executable.
    void reinstallationSansReste_data() {
        QTest::addColumn<qint64>("taille");
        QTest::addColumn<qint64>("annonce");
        QTest::addColumn<bool>("disquePlein");
        QTest::addColumn<QString>("raison");
        const QString coupe = QStringLiteral("Le téléchargement s’est interrompu avant la fin.");
        // The server announces 5,000,000 bytes and sends fewer, so the end of the connection has
        // to be recognised as a cut and not as a complete file.
        QTest::newRow("coupé à 3 Mo sur 5") << qint64(3'000'000) << qint64(5'000'000) << false << coupe;
        QTest::newRow("coupé après 1 Ko") << qint64(1024) << qint64(5'000'000) << false << coupe;
        // The write limit of 1,000,000 bytes is reached before the 3,000,000 have arrived, so the
        // write error is the reason given, with the system's text for EFBIG.
        QTest::newRow("disque plein") << qint64(3'000'000) << qint64(-2) << true
                                      << QStringLiteral("Écriture du fichier téléchargé impossible. ") +
                                             phraseErreurSysteme(EFBIG);
    }
    void reinstallationSansReste() {
        QFETCH(qint64, taille);
        QFETCH(qint64, annonce);
        QFETCH(bool, disquePlein);
        QFETCH(QString, raison);
        installerOutilsFactices();
        publierJuste();
        ServeurFlotTest flot(ServeurFlotTest::Flot{taille, annonce});
        // Only the engine's address changes, and it points straight at the streaming server; the
        // sums and the archive still come from the usual one.
        m_outil->adressesOutils.ytdlp = flot.adresse(QStringLiteral("/download/yt-dlp_linux"));
        const QStringList avant = contenuDossierOutils();
        {
            // The restriction lasts only for this block, so the checks after it run under normal
            // conditions. The optional leaves the rows without a full disk untouched.
            std::optional<DisquePresquePlein> disque;
            if (disquePlein)
                disque.emplace(QString(), 1'000'000);
            Dialogues::courant().repondre({2});
            m_outil->afficherOptions();
            attendreOutils();
        }
        QCOMPARE(annonces().derniere(), QStringLiteral("Réinstallation impossible. ") + raison);
        QCOMPARE(contenuDossierOutils(), avant);
        QCOMPARE(lireFichier(outil("yt-dlp")), kMoteur);
        QVERIFY(estExecutable(outil("yt-dlp")));
    }

    // What runs killed before their rename left goes at the next installation of the same tool:
    // only the temporary-file names (the file's name, a dot, six letters or digits, a plain file),
    // never a file this process is writing now, nor anything else that merely looks alike.
    void restesRetires() {
        publierJuste();
        const QString dossier = dossierOutils() + QLatin1Char('/');
        // One leftover for each name that is written during an installation: the engine, the
        // downloaded archive and the two extracted tools, each with a six-character suffix.
        const QStringList restes{"yt-dlp.a1B2c3", "ffmpeg-master-latest-linux64-gpl.tar.xz.Zz9Yy8", "ffmpeg.q0W9e8",
                                 "ffprobe.AAAAAA"};
        // Each name misses the pattern in one way: four, five or seven characters after the dot, a
        // hyphen, a different capital, an unknown base name, or something after the suffix.
        QStringList gardes{"yt-dlp.conf",   "yt-dlp.a1B2c", "yt-dlp.a1B2c3d",    "yt-dlp.a1-2c3",
                           "Yt-dlp.a1B2c3", "autre.a1B2c3", "yt-dlp.a1B2c3.part"};
        for (const QString& nom : restes + gardes)
            ecrireFichier(dossier + nom, QByteArray(100'000, 'r'));
        // "Dossie" and "LienAb" both have six letters, so these two are kept only because one is a
        // folder and the other a symbolic link.
        QVERIFY(QDir().mkpath(dossier + "ffmpeg.Dossie"));
        QVERIFY(QFile::link(dossier + "yt-dlp.conf", dossier + "yt-dlp.LienAb"));
        gardes << "ffmpeg.Dossie"
               << "yt-dlp.LienAb";
        // A download of yt-dlp still being written in this process.
        const QStringList avant = contenuDossierOutils();
        FichierProvisoire enCours(dossier + "yt-dlp");
        QVERIFY(enCours.ouvrir());
        QVERIFY(enCours.ecrire("en cours", 8));
        // The temporary name is not known in advance, so it is found by difference: every earlier
        // name is removed from the new listing and exactly one must remain.
        QStringList ouvert = contenuDossierOutils();
        for (const QString& nom : avant)
            ouvert.removeOne(nom);
        QCOMPARE(ouvert.size(), 1);
        gardes << ouvert;

        Dialogues::courant().repondre({0, QVariant()});
        valider(QStringLiteral("exemple.org/v"));
        attendreOutils();
        QVERIFY(annonces().annonces().contains(QStringLiteral("Outils installés.")));
        QCOMPARE(lireFichier(outil("yt-dlp")), kMoteur);
        QCOMPARE(lireFichier(outil("ffprobe")), kFfprobe);
        QStringList attendus = gardes + QStringList{"ffmpeg", "ffprobe", "yt-dlp"};
        attendus.sort();
        // The exact comparison works both ways: a leftover still present or a kept name gone would
        // each make it fail.
        QCOMPARE(contenuDossierOutils(), attendus);
        QCOMPARE(lireFichier(dossier + "yt-dlp.conf"), QByteArray(100'000, 'r'));
        // The one being written is still whole and still goes in place.
        QVERIFY(enCours.ecrire(" fini", 5));
        // Replaces the yt-dlp that the installation has just placed: 8 bytes written before it and
        // 5 after give "en cours fini".
        QVERIFY(enCours.valider(true));
        QCOMPARE(lireFichier(outil("yt-dlp")), QByteArray("en cours fini"));
    }

    // Every other way a download goes wrong ends the installation, never leaving it busy.
    void echecsDeTelechargement_data() {
        // Each row replaces a single published answer and leaves the others correct, so the
        // failure can only come from that one. A cut of -1 and a delay of 0 are used in the rows
        // that need neither.
        QTest::addColumn<QString>("chemin");
        QTest::addColumn<int>("statut");
        QTest::addColumn<QByteArray>("corps");
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<int>("coupure");
        QTest::addColumn<int>("delai");
        QTest::addColumn<QString>("raison");
        // The file is well formed but speaks only of "x": a tool without a published sum is
        // refused just like one whose sum is wrong.
        QTest::newRow("sommes sans l'entrée")
            << "/SHA2-256SUMS" << 200 << QByteArray(QByteArray(64, 'a') + "  x\n") << QByteArray() << -1 << 0
            << "L’outil yt-dlp téléchargé n’a pas passé la vérification.";
        // Each in the program's own words, a whole sentence (never Qt's text).
        QTest::newRow("corps coupé") << "/download/yt-dlp_linux" << 200 << kMoteur << QByteArray() << 10 << 0
                                     << "Le téléchargement s’est interrompu avant la fin.";
        QTest::newRow("redirection vers http ailleurs")
            << "/latest/yt-dlp_linux" << 302 << QByteArray() << QByteArray("http://exemple.org/yt-dlp_linux") << -1 << 0
            << "Le serveur est injoignable.";
        // The answer comes after 3000 ms, six times the 500 ms of inactivity allowed in ouvrir().
        QTest::newRow("serveur muet") << "/SHA2-256SUMS" << 200 << QByteArray() << QByteArray() << -1 << 3000
                                      << "Le serveur n’a pas répondu à temps.";
    }
    void echecsDeTelechargement() {
        QFETCH(QString, chemin);
        QFETCH(int, statut);
        QFETCH(QByteArray, corps);
        QFETCH(QByteArray, location);
        QFETCH(int, coupure);
        QFETCH(int, delai);
        QFETCH(QString, raison);
        publierJuste();
        ServeurHttpTest::Reponse reponse{statut, {}, corps};
        if (!location.isEmpty())
            reponse.entetes << qMakePair(QByteArray("Location"), location);
        reponse.couperApres = coupure;
        reponse.delaiMs = delai;
        // Must come after publierJuste(), which would otherwise put the correct answer back.
        m_serveur->repondre(chemin, reponse);
        Dialogues::courant().repondre({0});
        valider(QStringLiteral("exemple.org/v"));
        attendreOutils();
        const QString phrase = annonces().derniere();
        QVERIFY2(phrase.startsWith(QStringLiteral("Installation impossible. ")), qPrintable(phrase));
        // The prefix is 25 characters long with its final space, so this requires at least two
        // more: a bare prefix with no reason would fail.
        QVERIFY(phrase.size() > 26);
        if (!raison.isEmpty())
            QCOMPARE(phrase, QStringLiteral("Installation impossible. ") + raison);
        QVERIFY(!QFile::exists(outil("yt-dlp")));
        // The folder is entirely empty: no partial file, and no ffmpeg or ffprobe installed
        // without the engine.
        QCOMPARE(contenuDossierOutils(), QStringList{});
        QVERIFY(!m_outil->installationEnCours());
    }

    // A server that drips ends the install within the floor's stretch, one that redirects in a
    // loop after the shared redirect cap: each with a true sentence, nothing left in the folder.
    void serveurSansIssue_data() {
        QTest::addColumn<bool>("goutte");
        QTest::addColumn<QString>("raison");
        QTest::newRow("goutte à goutte") << true << "Le serveur n’a pas répondu à temps.";
        QTest::newRow("redirections en boucle") << false << "Le serveur est injoignable.";
    }
    void serveurSansIssue() {
        QFETCH(bool, goutte);
        QFETCH(QString, raison);
        publierJuste();
        const QString chemin = goutte ? "/download/yt-dlp_linux" : "/latest/yt-dlp_linux";
        ServeurHttpTest::Reponse reponse{200, {}, kMoteur};
        // One byte every 50 ms keeps the connection active well within the 500 ms of inactivity,
        // so only the throughput floor can end this download.
        reponse.goutteAGoutteMs = 50;
        // The address redirects to itself, so following it can end only through the cap.
        if (!goutte)
            reponse = {302, {{"Location", chemin.toUtf8()}}, {}};
        m_serveur->repondre(chemin, reponse);
        // 20 bytes a second against a floor of 1000 over 400 ms; the idle time-out never fires.
        RequeteReseau::reglerPlancherPourTests(1000, 400);
        QElapsedTimer chrono;
        chrono.start();
        Dialogues::courant().repondre({0});
        valider(QStringLiteral("exemple.org/v"));
        attendreOutils();
        QCOMPARE(annonces().derniere(), QStringLiteral("Installation impossible. ") + raison);
        // At 20 bytes a second, 3 seconds bring only 60 bytes, far less than the script, so the
        // installation cannot have ended by receiving it all.
        QVERIFY2(chrono.elapsed() < 3000, qPrintable(QString::number(chrono.elapsed())));
        QCOMPARE(contenuDossierOutils(), QStringList{});
        if (!goutte) {
            // The first request plus one for each redirect followed. A higher count would mean
            // that the loop was started again after the cap.
            const auto vues = std::count_if(m_serveur->requetes().cbegin(), m_serveur->requetes().cend(),
                                            [&](const auto& requete) { return requete.chemin == chemin; });
            QCOMPARE(vues, 1 + RequeteReseau::kRedirectionsMax);
        }
    }

    // The archive carried with the program: kept tools stay without force, all replaced with it;
    // an archive that lacks ffprobe leaves the tools incomplete.
    void preparationIntegree() {
        const QString zip = EnvironnementTest::courant().racine() + "/outils.zip";
        ecrireFichier(
            zip,
            archiveTest({{"yt-dlp", "nouveau yt-dlp"}, {"ffmpeg", "nouveau ffmpeg"}, {"ffprobe", "nouveau ffprobe"}},
                        true));
        // With a carried archive set, missing tools are prepared from it and the consent question
        // is not asked; the single queued reply below is for the format question.
        m_outil->cheminArchiveIntegree = zip;
        installerExecutable(outil("yt-dlp"), kMoteur);
        // Stands for an earlier unpacking that did not finish; its folder must be gone at the end
        // and its old content must not be used.
        ecrireFichier(outil("extraction-integree/reste"), "ancien");
        Dialogues::courant().repondre({QVariant()});
        valider(QStringLiteral("exemple.org/v"));
        QCOMPARE(annonces().annonces().value(0), QStringLiteral("Préparation du téléchargeur…"));
        attendreOutils();
        QCOMPARE(m_outil->etat()->text(), QStringLiteral("Téléchargement annulé."));
        // yt-dlp was already there and keeps its content, while the two missing tools come from
        // the archive.
        QCOMPARE(lireFichier(outil("yt-dlp")), kMoteur);
        QCOMPARE(lireFichier(outil("ffmpeg")), QByteArray("nouveau ffmpeg"));
        QCOMPARE(modeFichier(outil("ffprobe")), 0755);
        QCOMPARE(contenuDossierOutils(), (QStringList{"ffmpeg", "ffprobe", "yt-dlp"}));
        // A preparation from the carried archive also stores the date, so the weekly update counts
        // from this moment.
        QCOMPARE(dateMiseAJour().toDateTime(), kMaintenant);

        // Reinstalling is the forced case: this time the engine already in place is replaced too.
        Dialogues::courant().repondre({2});
        m_outil->afficherOptions();
        attendreOutils();
        QCOMPARE(annonces().derniere(), QStringLiteral("Outils réinstallés depuis corvelune. Pensez à mettre à jour "
                                                       "le moteur si un site ne marche plus."));
        QCOMPARE(lireFichier(outil("yt-dlp")), QByteArray("nouveau yt-dlp"));

        // The new archive has no ffprobe and the installed one is removed, so the set cannot be
        // completed from either source.
        ecrireFichier(zip, archiveTest({{"yt-dlp", "y"}, {"ffmpeg", "f"}}, true));
        QFile::remove(outil("ffprobe"));
        // Forgets the earlier dialogs, so that the empty list at the end speaks only of this last
        // attempt: the format question does not follow a failed preparation.
        Dialogues::courant().oublierQuestions();
        valider(QStringLiteral("exemple.org/v"));
        attendreOutils();
        QCOMPARE(annonces().derniere(), QStringLiteral("Préparation impossible. Les outils intégrés sont incomplets."));
        QVERIFY(Dialogues::courant().questions().isEmpty());
    }

    // Unpacking the carried archive onto a full disk says the system's reason; the tools already
    // in place stay, and no unpacking folder is left.
    void preparationDisquePlein() {
        const QString zip = EnvironnementTest::courant().racine() + "/outils.zip";
        // Written before the limit applies, and 3,000,000 identical bytes compress to very little,
        // so the limit is met when the engine is unpacked rather than when the archive is made.
        ecrireFichier(zip,
                      archiveTest({{"yt-dlp", QByteArray(3'000'000, 'y')}, {"ffmpeg", "f"}, {"ffprobe", "p"}}, true));
        m_outil->cheminArchiveIntegree = zip;
        installerExecutable(outil("yt-dlp"), kMoteur);
        {
            DisquePresquePlein disque(QString(), 1'000'000);
            Dialogues::courant().repondre({QVariant()});
            valider(QStringLiteral("exemple.org/v"));
            attendreOutils();
        }
        QCOMPARE(annonces().derniere(), QStringLiteral("Préparation impossible. ") + phraseErreurSysteme(EFBIG));
        // Only the engine installed earlier is listed, so the small tools of the same archive were
        // not put in place either.
        QCOMPARE(contenuDossierOutils(), QStringList{"yt-dlp"});
        QCOMPARE(lireFichier(outil("yt-dlp")), kMoteur);
    }

    void miseAJourHebdomadaire_data() {
        QTest::addColumn<int>("jours");
        QTest::addColumn<bool>("prets");
        QTest::addColumn<bool>("lancee");
        // Six days is too early and eight is due, which places the threshold between them; the
        // third row is due by date but is held back because a tool is missing.
        QTest::newRow("6 jours") << 6 << true << false;
        QTest::newRow("8 jours") << 8 << true << true;
        QTest::newRow("outils incomplets") << 8 << false << false;
    }
    void miseAJourHebdomadaire() {
        QFETCH(int, jours);
        QFETCH(bool, prets);
        QFETCH(bool, lancee);
        installerOutilsFactices();
        if (!prets)
            QFile::remove(outil("ffprobe"));
        ecrireFichier(outil("mode-maj"), "ajour");
        const QDateTime avant = kMaintenant.addDays(-jours);
        Dossiers::reglages()->setValue(QStringLiteral("video.miseAJour"), avant);
        m_outil->afficher();
        // Read right after the window is shown, without waiting: the date is stored when the
        // update is launched, not when the engine finishes.
        QCOMPARE(dateMiseAJour().toDateTime(), lancee ? kMaintenant : avant);
        // The fake engine appends its arguments to this file at every run, so one exact line
        // proves a single call with these options.
        if (lancee)
            QTRY_COMPARE(lireFichier(outil("appels")), QByteArray("--ignore-config -U\n"));
        // An absence cannot be waited for, so the rows without an update leave 300 ms for an
        // unwanted process to show itself.
        QTest::qWait(lancee ? 0 : 300);
        if (!lancee)
            QVERIFY(!QFile::exists(outil("appels")));
        // The weekly update is silent: it neither announces nor asks anything.
        QVERIFY(annonces().annonces().isEmpty());
        QVERIFY(Dialogues::courant().questions().isEmpty());
    }

    // The manual update: up to date, updated and verified, updated but not matching, failed.
    void miseAJourManuelle_data() {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QByteArray>("sommeNouveau");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QByteArray>("moteurApres");
        QTest::addColumn<bool>("dateStockee");
        // The published sum is that of kMoteurNouveau while the engine stays kMoteur: an engine
        // that reports no change is not checked against it.
        QTest::newRow("déjà à jour") << QByteArray("ajour") << kMoteurNouveau
                                     << "Le moteur de téléchargement était déjà à jour." << kMoteur << true;
        QTest::newRow("mis à jour et vérifié")
            << QByteArray("nouveau") << kMoteurNouveau << "Le moteur de téléchargement a été mis à jour."
            << kMoteurNouveau << true;
        // The engine has replaced itself before the check fails, so getting kMoteur back means
        // that the previous version was restored; the date stays old.
        QTest::newRow("mis à jour mais faux")
            << QByteArray("nouveau") << QByteArray("autre")
            << "L’outil yt-dlp téléchargé n’a pas passé la vérification." << kMoteur << false;
        QTest::newRow("échec") << QByteArray("echec") << kMoteurNouveau
                               << "La mise à jour n’a pas pu se faire. Vérifiez votre connexion Internet." << kMoteur
                               << false;
    }
    void miseAJourManuelle() {
        QFETCH(QByteArray, mode);
        QFETCH(QByteArray, sommeNouveau);
        QFETCH(QString, phrase);
        QFETCH(QByteArray, moteurApres);
        QFETCH(bool, dateStockee);
        installerOutilsFactices();
        ecrireFichier(outil("mode-maj"), mode);
        // The engine looks for this file beside itself and copies it over its own path in
        // "nouveau" mode.
        ecrireFichier(outil("nouveau"), kMoteurNouveau);
        Dossiers::reglages()->setValue(QStringLiteral("video.miseAJour"), kMaintenant.addDays(-1));
        publierJuste();
        // Overrides the sums from publierJuste(); the digest is that of the content given by the
        // row, which matches the new engine or not.
        m_serveur->repondre("/SHA2-256SUMS", {200, {}, ligneSomme(sommeNouveau, "yt-dlp_linux")});
        // One minute separates the starting instant from the update, so the stored date shows when
        // it was written.
        m_horloge->avancer(60);
        Dialogues::courant().repondre({1});
        m_outil->afficherOptions();
        QCOMPARE(annonces().annonces(), QStringList{"Mise à jour du moteur de téléchargement…"});
        // An address entered while the update runs is only answered with a request to wait; it
        // starts nothing.
        valider(QStringLiteral("exemple.org/v"));
        QCOMPARE(annonces().derniere(), QStringLiteral("Installation des outils en cours, patiente un instant."));
        attendreOutils();
        QCOMPARE(annonces().derniere(), phrase);
        QCOMPARE(m_outil->etat()->text(), phrase);
        QCOMPARE(lireFichier(outil("yt-dlp")), moteurApres);
        QVERIFY(estExecutable(outil("yt-dlp")));
        // No file of this name may stay beside the engine, whether the update succeeded, was
        // undone or failed.
        QVERIFY(!QFile::exists(outil("yt-dlp.maj")));
        // Success stores the advanced time, 10:01; a failed or rejected update leaves yesterday's
        // date.
        QCOMPARE(dateMiseAJour().toDateTime(), dateStockee ? kMaintenant.addSecs(60) : kMaintenant.addDays(-1));
    }
};

// The class is declared with Q_OBJECT in a .cpp file, so the code moc generates for it has to be
// included here, after the class definition.
CORVELUNE_TEST_MAIN(TestOutilsVideo)
#include "tst_outilsVideo.moc"
