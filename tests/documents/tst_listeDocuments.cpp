// Folder listings show folders by name (numbers by value) then readable documents newest first
// with their kind and date; texts are saved without ever replacing a file.
#include "documents/EnregistrementTexte.h"
#include "documents/ListeDocuments.h"
#include "documents/ReconnaissanceTexte.h"
#include "support/EnvironnementTest.h"

#include "app/Traduction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>
#include <utime.h>

namespace {

// Missing parent folders are made first, so "Notes.rtfd/TXT.rtf" also yields the folder
// Notes.rtfd. Without a valid date the file keeps the time of its creation. A failed QVERIFY
// leaves this helper only, not the test that called it.
void creer(const QString& chemin, const QByteArray& contenu = "x", const QDateTime& date = QDateTime()) {
    QDir().mkpath(QFileInfo(chemin).path());
    QFile fichier(chemin);
    QVERIFY(fichier.open(QIODevice::WriteOnly));
    fichier.write(contenu);
    // The bytes must reach the file before its time is set: still buffered, they would be written
    // on closing and move the modification time to now.
    fichier.flush();
    if (date.isValid())
        QVERIFY(fichier.setFileTime(date, QFileDevice::FileModificationTime));
}

// Keeps the listing's order, so one comparison checks order, wording and omissions together.
QStringList libelles(const QList<ElementDossier>& elements) {
    QStringList textes;
    for (const ElementDossier& e : elements)
        textes << e.libelle;
    return textes;
}

} // namespace

// Q_OBJECT sits in a source file here, so the generated .moc has to be included after the class.
class TestListeDocuments : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installerTraductions({}); }

    // Plain character order would put "Photos 10" before "photos 9"; the expected list needs case
    // ignored and 9 placed before 10. The documents are created in an order unlike that of their
    // dates, so creation order cannot pass for sorting.
    void dossiersPuisDocumentsRecents() {
        QTemporaryDir dossier;
        const QDateTime ancienne(QDate(2024, 3, 5), QTime(10, 0));
        QDir(dossier.path()).mkpath("Photos 10");
        QDir(dossier.path()).mkpath("photos 9");
        QDir(dossier.path()).mkpath("Archives");
        creer(dossier.filePath("ancien.DOCX"), "x", ancienne);
        creer(dossier.filePath("note.odt"), "x", ancienne.addDays(1));
        creer(dossier.filePath("Notes.rtfd/TXT.rtf"), "{\\rtf1 a}");
        // Writing TXT.rtf gave its folder the present time, so the folder is dated afterwards: 5
        // March plus two days is the 7 March expected below.
        const utimbuf dates{time_t(ancienne.addDays(2).toSecsSinceEpoch()),
                            time_t(ancienne.addDays(2).toSecsSinceEpoch())};
        QCOMPARE(utime(QFile::encodeName(dossier.filePath("Notes.rtfd")).constData(), &dates), 0);
        creer(dossier.filePath("lettre.txt"));
        creer(dossier.filePath("scan.Pdf"), "x", ancienne.addDays(-1));
        creer(dossier.filePath("photo.png"), "x", ancienne.addDays(-2));
        creer(dossier.filePath("page.html"), "x", ancienne.addDays(-3));
        // None of these four may be listed: the first is hidden, the others have an extension that
        // is not readable or none.
        creer(dossier.filePath(".cache.txt"));
        creer(dossier.filePath("archive.zip"));
        creer(dossier.filePath("programme.bin"));
        creer(dossier.filePath("sans extension"));

        const std::optional<QList<ElementDossier>> elements = lireDossier(dossier.path());
        QVERIFY(elements);
        QCOMPARE(libelles(*elements),
                 (QStringList{"Dossier : Archives", "Dossier : photos 9", "Dossier : Photos 10",
                              "lettre, texte, aujourd’hui", "Notes, texte mis en forme, 7 mars 2024",
                              "note, OpenDocument, 6 mars 2024", "ancien, Word, 5 mars 2024", "scan, PDF, 4 mars 2024",
                              "photo, image, 3 mars 2024", "page, page web, 2 mars 2024"}));
        QVERIFY((*elements)[0].estDossier && !(*elements)[4].estDossier);
        // An .rtfd folder counts as a document, and its path is the folder itself, not the TXT.rtf
        // inside.
        QCOMPARE((*elements)[4].chemin, dossier.filePath("Notes.rtfd"));
    }

    void datesRelativesSelonLaLangue() {
        const QDateTime hier = QDateTime::currentDateTime().addDays(-1);
        QCOMPARE(formatDateFichier(hier), QStringLiteral("hier"));
        EnvironnementTest::stockerLangue("en");
        QCOMPARE(formatDateFichier(QDateTime(QDate(2025, 11, 17), QTime(9, 0))), QStringLiteral("17 November 2025"));
        QCOMPARE(formatDateFichier(QDateTime::currentDateTime()), QStringLiteral("today"));
        // The slots share one process, so the English stored above must not stay for those that
        // expect French.
        EnvironnementTest::stockerLangue(QString());
    }

    void word97SeulementAvecAntiword() {
        QTemporaryDir vide;
        const QByteArray chemin = qgetenv("PATH");
        // With PATH reduced to an empty folder no helper program can be found, whatever the
        // machine has installed.
        qputenv("PATH", QFile::encodeName(vide.path()));
        // No such file is ever created: the kind comes from the name alone.
        QVERIFY(!genreDocument("vieux.doc"));
        // The space after the pattern keeps "*.docx" from being taken for "*.doc".
        QVERIFY(!typesLisibles().join(' ').contains("*.doc "));
        qputenv("PATH", chemin);
        if (ReconnaissanceTexte::docLisible())
            QCOMPARE(genreDocument("vieux.doc").value_or(QString()), QStringLiteral("Word"));
        QVERIFY(typesLisibles().join(' ').contains("*.pdf"));
        QVERIFY(typesLisibles().join(' ').contains("*.odt"));
    }

    void dossierIlisible() {
        QVERIFY(!lireDossier("/chemin/qui/n/existe/pas"));
        // Root passes over permission bits, so the folder stripped of them below would still be
        // read.
        if (geteuid() == 0)
            QSKIP("root reads every folder");
        QTemporaryDir dossier;
        QFile::setPermissions(dossier.path(), QFileDevice::Permissions());
        QVERIFY(!lireDossier(dossier.path()));
        // The rights come back so that QTemporaryDir can delete the folder when it goes out of
        // scope.
        QFile::setPermissions(dossier.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Three saves give three names; a file made at the chosen name just before the text takes it
    // survives untouched and the text goes to the next name; nothing temporary stays behind.
    void enregistrerSansJamaisEcraser() {
        QTemporaryDir dossier;
        // Not created here: the first save has to make the folder itself.
        const QString sous = dossier.filePath("corvelune documents");
        QCOMPARE(enregistrerSansEcraser(sous, "Rapport", "un").value_or(QString()), QStringLiteral("Rapport.txt"));
        QCOMPARE(enregistrerSansEcraser(sous, "Rapport", "deux").value_or(QString()),
                 QStringLiteral("Rapport (2).txt"));
        bool fait = false;
        // Called with the path about to be taken. It acts once, on "Rapport (3).txt" since the
        // first two names are in use; acting again would take every following name as well.
        const auto intrus = [&](const QString& cible) {
            if (fait)
                return;
            fait = true;
            creer(cible, "à moi");
        };
        QCOMPARE(enregistrerSansEcraser(sous, "Rapport", "trois é", intrus).value_or(QString()),
                 QStringLiteral("Rapport (4).txt"));
        QFile intrusLu(QDir(sous).filePath("Rapport (3).txt"));
        QVERIFY(intrusLu.open(QIODevice::ReadOnly));
        QCOMPARE(intrusLu.readAll(), QByteArray("à moi"));
        QFile texte(QDir(sous).filePath("Rapport (4).txt"));
        QVERIFY(texte.open(QIODevice::ReadOnly));
        QCOMPARE(texte.readAll(), QByteArray("trois é"));
        // Rapport, (2), (3) and (4) make four; hidden files are counted so that a leftover
        // temporary one would show as a fifth.
        QCOMPARE(QDir(sous).entryList(QDir::Files | QDir::Hidden).size(), 4);

        // The folder cannot exist (a file holds its name): nothing written, nothing left.
        creer(dossier.filePath("fichier"));
        QVERIFY(!enregistrerSansEcraser(dossier.filePath("fichier/sous"), "Rapport", "x"));
    }
};

CORVELUNE_TEST_MAIN(TestListeDocuments)
#include "tst_listeDocuments.moc"
