// Small files that unpack or read to far more than a document may yield (the Word file of a
// quarter of a megabyte whose one entry unpacks to almost 256 MiB, and its like in every format):
// each is refused as too large within 3 s of processor time (6 s for markup without text, parsed
// up to the whole unpacking budget) and a 300 MB peak; the largest web
// page allowed is read within the same bounds, and the largest text allowed is shown in the
// reader window within 5 s and a 600 MB peak. Times are processor time,
// since other work may share the machine; each case runs in a process of its own so that its
// peak memory is its own.
#include "MesuresBench.h"
#include "documents/ReconnaissanceTexte.h"
#include "documents/ui/LecteurDocuments.h"
#include "documents/ui/TexteLu.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <cstdio>
#include <ctime>
#include <functional>

namespace {

constexpr double kSecondesMax = 3.0;
constexpr double kSecondesBalisesMax = 6.0;
constexpr qint64 kPointeMaxMo = 300;
constexpr double kSecondesFenetreMax = 5.0;
constexpr qint64 kPointeFenetreMaxMo = 600;
constexpr qint64 kMio = 1024 * 1024;

using Pousser = std::function<void(QByteArrayView)>;

// `motif` repeated between a head and a tail, `taille` bytes in all, pushed in 1 MiB blocks.
void repeter(const Pousser& pousser, const QByteArray& tete, const QByteArray& motif, const QByteArray& queue,
             qint64 taille) {
    pousser(tete);
    if (motif.isEmpty()) {
        pousser(queue);
        return;
    }
    QByteArray bloc;
    while (bloc.size() < kMio)
        bloc += motif;
    qint64 reste = (taille - tete.size() - queue.size()) / motif.size() * motif.size();
    for (; reste >= bloc.size(); reste -= bloc.size())
        pousser(bloc);
    for (; reste > 0; reste -= motif.size())
        pousser(motif);
    pousser(queue);
}

qint64 tailleRepetee(const QByteArray& tete, const QByteArray& motif, const QByteArray& queue, qint64 taille) {
    if (motif.isEmpty())
        return tete.size() + queue.size();
    return tete.size() + (taille - tete.size() - queue.size()) / motif.size() * motif.size() + queue.size();
}

struct Entree {
    QByteArray nom;
    QByteArray tete, motif, queue;
    qint64 taille;
};

void ecrireZip(const QString& chemin, const QList<Entree>& entrees) {
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    const QByteArray nom = QFile::encodeName(chemin);
    archive_write_open_filename(a, nom.constData());
    for (const Entree& e : entrees) {
        archive_entry* entree = archive_entry_new();
        archive_entry_set_pathname(entree, e.nom.constData());
        archive_entry_set_filetype(entree, AE_IFREG);
        archive_entry_set_perm(entree, 0644);
        archive_entry_set_size(entree, tailleRepetee(e.tete, e.motif, e.queue, e.taille));
        archive_write_header(a, entree);
        repeter([&](QByteArrayView m) { archive_write_data(a, m.data(), size_t(m.size())); }, e.tete, e.motif, e.queue,
                e.taille);
        archive_entry_free(entree);
    }
    archive_write_close(a);
    archive_write_free(a);
}

void ecrireFichier(const QString& chemin, const QByteArray& tete, const QByteArray& motif, const QByteArray& queue,
                   qint64 taille) {
    QFile fichier(chemin);
    fichier.open(QIODevice::WriteOnly);
    repeter([&](QByteArrayView m) { fichier.write(m.data(), m.size()); }, tete, motif, queue, taille);
}

const QByteArray kRelations =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/></Relationships>";
const QByteArray kTeteWord = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"http://schemas."
                             "openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p>";
const QByteArray kQueueWord = "</w:p></w:body></w:document>";
const QByteArray kParagraphe = "<w:r><w:t xml:space=\"preserve\">Le comité se réunira jeudi prochain à la mairie "
                               "pour examiner les demandes de subvention des associations. </w:t></w:r>";
// Just under the per-entry cap of the reader before it bounded what a document yields.
constexpr qint64 kEntree = 256 * kMio - 4096;

// What a case must give: refused as too large, read (the largest input of its kind allowed), or
// read and shown in the reader window.
enum class Attendu { refuse, lu, fenetre };

struct Cas {
    const char* nom;
    const char* fichier;
    std::function<void(const QString&)> ecrire;
    Attendu attendu = Attendu::refuse;
    // Markup without text is parsed up to the whole unpacking budget before it is refused.
    double secondesMax = kSecondesMax;
};

QList<Cas> lesCas() {
    return {
        {"DOCX, one entry of text just under 256 MiB", "texte.docx",
         [](const QString& c) {
             ecrireZip(c, {{"_rels/.rels", kRelations, "", "", kRelations.size()},
                           {"word/document.xml", kTeteWord, kParagraphe, kQueueWord, kEntree}});
         }},
        {"DOCX, one entry of markup without text just under 256 MiB", "balises.docx",
         [](const QString& c) {
             ecrireZip(c, {{"_rels/.rels", kRelations, "", "", kRelations.size()},
                           {"word/document.xml", kTeteWord, "<w:bookmarkStart w:id=\"0\" w:name=\"a\"/>", kQueueWord,
                            kEntree}});
         },
         Attendu::refuse, kSecondesBalisesMax},
        {"ODT, content of text just under 256 MiB", "texte.odt",
         [](const QString& c) {
             const QByteArray type = "application/vnd.oasis.opendocument.text";
             ecrireZip(c,
                       {{"mimetype", type, "", "", type.size()},
                        {"content.xml",
                         "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:text>",
                         "<text:p>Le comité se réunira jeudi prochain à la mairie.</text:p>",
                         "</office:text></office:body></office:document-content>", kEntree}});
         }},
        {"RTF of text just under the 128 MiB file cap", "texte.rtf",
         [](const QString& c) {
             ecrireFichier(c, "{\\rtf1\\ansi ", "Le comit\\'e9 se r\\'e9unira jeudi.\\par ", "}",
                           ReconnaissanceTexte::kTailleMaxDocument);
         }},
        {"HTML page of 17 MiB", "page.html",
         [](const QString& c) {
             ecrireFichier(c, "<html><body>", "<p>Le comité se réunira jeudi prochain.</p>", "</body></html>",
                           17 * kMio);
         }},
        {"HTML page just under the 4 MiB cap of web pages", "limite.html",
         [](const QString& c) {
             ecrireFichier(c, "<html><body>", "<p>Le comité se réunira jeudi prochain.</p>", "</body></html>",
                           4 * kMio - 64);
         },
         Attendu::lu},
        {"plain text just under the 128 MiB file cap", "texte.txt",
         [](const QString& c) {
             ecrireFichier(c, "", "Le comité se réunira jeudi prochain à la mairie.\n", "",
                           ReconnaissanceTexte::kTailleMaxDocument);
         }},
        {"reader window showing a text of 16 Mi characters", "limite.txt",
         [](const QString& c) {
             ecrireFichier(c, "", "Le comite se reunira jeudi prochain a la mairie.\n", "", 16 * kMio - 64);
         },
         Attendu::fenetre},
    };
}

// Processor seconds of this process: the machine may be busy with other work.
double secondesProcesseur() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// One case in this process: "processor-seconds peak-kB read characters".
int mesurer(const QString& chemin, bool fenetre) {
    const double debut = secondesProcesseur();
    bool lu = false;
    qint64 caracteres = 0;
    if (fenetre) {
        LecteurDocuments lecteur;
        lecteur.ouvrirDocument(chemin);
        QCoreApplication::processEvents();
        lu = lecteur.nomDocument().has_value();
        caracteres = lu ? lecteur.zoneTexte()->toPlainText().size() : 0;
    } else {
        const auto texte = ReconnaissanceTexte::lireTexteDocument(chemin);
        lu = texte.has_value();
        caracteres = lu ? texte->size() : 0;
    }
    std::printf("%.3f %lld %d %lld\n", secondesProcesseur() - debut, qlonglong(pointeMemoireKo()), int(lu),
                qlonglong(caracteres));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && QByteArray(argv[1]) == "--cas") {
        QTemporaryDir maison;
        qputenv("HOME", QFile::encodeName(maison.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(maison.filePath(".config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(maison.filePath(".local/share")));
        const bool fenetre = QByteArray(argv[3]) == "1";
        if (fenetre) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            QApplication application(argc, argv);
            return mesurer(QString::fromLocal8Bit(argv[2]), true);
        }
        QCoreApplication application(argc, argv);
        return mesurer(QString::fromLocal8Bit(argv[2]), false);
    }
    QCoreApplication application(argc, argv);
    QTemporaryDir dossier;
    bool ok = true;
    for (const Cas& cas : lesCas()) {
        const QString chemin = dossier.filePath(QString::fromLatin1(cas.fichier));
        cas.ecrire(chemin);
        QProcess processus;
        processus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const bool fenetre = cas.attendu == Attendu::fenetre;
        processus.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--cas"), chemin, fenetre ? QStringLiteral("1") : QStringLiteral("0")});
        processus.waitForFinished(300000);
        const QList<QByteArray> mesures = processus.readAllStandardOutput().trimmed().split(' ');
        const double secondes = mesures.value(0).toDouble();
        const qint64 pointeMo = mesures.value(1).toLongLong() / 1024;
        const bool lu = mesures.value(2) == "1";
        const qint64 caracteres = mesures.value(3).toLongLong();
        const bool casOk = processus.exitCode() == 0 && mesures.size() == 4 && lu == (cas.attendu != Attendu::refuse) &&
                           (fenetre ? secondes < kSecondesFenetreMax && pointeMo < kPointeFenetreMaxMo
                                    : secondes < cas.secondesMax && pointeMo < kPointeMaxMo);
        std::printf("%s (%.0f KB on disk): %.2f s of processor, peak %lld MB, %s%s: %s\n", cas.nom,
                    QFileInfo(chemin).size() / 1000.0, secondes, qlonglong(pointeMo),
                    lu ? "read, characters " : "refused", lu ? qPrintable(QString::number(caracteres)) : "",
                    casOk ? "ok" : "MISSED");
        std::fflush(stdout);
        ok = ok && casOk;
        QFile::remove(chemin);
    }
    return ok ? 0 : 1;
}
