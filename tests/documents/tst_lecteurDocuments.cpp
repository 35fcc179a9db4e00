// The document reader under real keys: menu, places, folders and documents and back along the
// same path, what it says at each step, locked PDFs, progress without a flood, overlapping
// readings, saving without replacing, copying, the clipboard, and the keyboard audit.
#include "ImagesTest.h"
#include "documents/ListeDocuments.h"
#include "documents/TexteDocument.h"
#include "documents/ui/LecteurDocuments.h"
#include "documents/ui/TexteLu.h"
#include "platform/StatutTravail.h"
#include "support/AuditAccessibilite.h"
#include "support/EnvironnementTest.h"
#include "support/FichiersTest.h"

#include "app/Traduction.h"
#include "app/widgets/KeyTableView.h"
#include "platform/Dialogues.h"
#include "platform/Horloge.h"
#include "platform/PressePapiers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <optional>

namespace {

// What the reader says is recorded here. Tests empty the record before a step, then compare the
// whole list to catch extra speech as well as missing speech.
AnnonceurEnregistreur& annonces() {
    return EnvironnementTest::courant().annonces();
}

QString telechargements() {
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

// Creates the parent folders first, as opening a file does not, and replaces an existing file. A
// failed QVERIFY leaves this helper only; the calling test goes on, marked as failed.
void creer(const QString& chemin, const QByteArray& contenu = "texte") {
    QDir().mkpath(QFileInfo(chemin).path());
    QFile fichier(chemin);
    QVERIFY(fichier.open(QIODevice::WriteOnly));
    fichier.write(contenu);
}

QString documentTest(const QString& nom) {
    return QStringLiteral(CORVELUNE_DONNEES_TEST "/documents/") + nom;
}

// Keeps the questions of one kind as "title|text", so a single comparison checks the number, order
// and wording of the alerts.
QStringList questions(const QString& genre) {
    QStringList textes;
    for (const Dialogues::Question& q : Dialogues::courant().questions())
        if (q.genre == genre)
            textes << q.titre + u'|' + q.texte;
    return textes;
}

} // namespace

// The reader runs against a test environment: recorded speech, a clock moved by hand, an in-memory
// clipboard and dialogues answered from a script. Answers have to be queued with repondre() before
// the action that asks, because the question is put during that call.
class TestLecteurDocuments : public QObject {
    Q_OBJECT

    std::unique_ptr<LecteurDocuments> m_lecteur;
    // Counts the calls of surFermeture, to show that a closing is reported once.
    int m_fermetures = 0;

    // Sends the key to whatever has the focus instead of a chosen widget, so a focus left in the
    // wrong place makes the test fail, as it would fail the user.
    void touche(Qt::Key cle, Qt::KeyboardModifiers modificateurs = Qt::NoModifier) {
        QWidget* cible = QApplication::focusWidget();
        QVERIFY(cible);
        QTest::keyClick(cible, cle, modificateurs);
    }

    // Shows the text of a document as a reading does.
    void montrer(const QString& nom, const QString& texte = QStringLiteral("Première ligne\nSeconde ligne")) {
        // Returns once the text view has the focus, because the shortcuts pressed next through
        // touche() go to the focused widget.
        m_lecteur->montrerTexte(texte, nom, QString(), QString());
        QTRY_VERIFY(m_lecteur->zoneTexte()->hasFocus());
    }

    // Hidden files are listed too, so a temporary file left behind by a save would show.
    QStringList fichiersEnregistres() const {
        return QDir(dossierDocumentsCorvelune()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

private slots:
    // The environment, the clock and the folders are put back before the reader is built, so it
    // starts from a known state.
    void init() {
        EnvironnementTest::courant().reinitialiser();
        installerTraductions({});
        // Time stands still until a test calls avancer(). The cast to HorlogeManuelle in
        // douzePagesEtProgression relies on this clock.
        Horloge::installer(std::make_unique<HorlogeManuelle>(QDateTime(QDate(2026, 12, 17), QTime(10, 0))));
        QDir(telechargements()).removeRecursively();
        // Files saved by an earlier test would shift the numbering, and a first save would become
        // "Rapport (2).txt".
        QDir(dossierDocumentsCorvelune()).removeRecursively();
        m_lecteur = std::make_unique<LecteurDocuments>();
        m_fermetures = 0;
        m_lecteur->surFermeture = [this] { ++m_fermetures; };
        m_lecteur->afficher();
        // Without an active window there is no focus widget, and touche() would have nowhere to
        // send its keys.
        QVERIFY(QTest::qWaitForWindowActive(m_lecteur->fenetre()));
    }
    void cleanup() {
        // Qt Test calls cleanup after a failed test too, so one that stopped halfway does not
        // leave its window or its dialogue script to the next.
        m_lecteur.reset();
        Dialogues::courant().arreterScript();
    }

    // Goes down from the menu to a document and back up with Escape, checking at each level that
    // the row left on the way down is selected again.
    void parcoursAllerRetour() {
        creer(telechargements() + "/Rapports/note.txt", "Contenu de la note\nsuite");
        creer(telechargements() + "/lettre.txt");
        QDir(telechargements()).mkpath("Vide");
        // The whole record is compared: opening speaks once, the title and the selected row
        // together.
        QCOMPARE(annonces().annonces(),
                 QStringList{"Lecteur de documents. Ouvrir un document : Téléchargements, Documents, Bureau…"});
        QCOMPARE(m_lecteur->table()->nombreLignes(), 3);
        QVERIFY(m_lecteur->table()->hasFocus());
        annonces().vider();

        touche(Qt::Key_Return);
        QCOMPARE(m_lecteur->mode(), LecteurDocuments::Mode::lieux);
        QCOMPARE(annonces().derniere(), QStringLiteral("Où chercher le document ? Téléchargements"));
        QCOMPARE(m_lecteur->table()->lignes(), (QStringList{"Téléchargements", "Documents", "Bureau",
                                                            "Autre emplacement, avec la fenêtre classique de macOS"}));
        touche(Qt::Key_Return);
        // The count covers the documents alone; the two folders are listed first but not counted.
        QCOMPARE(annonces().derniere(), QStringLiteral("Téléchargements, 1 document. Dossier : Rapports"));
        QCOMPARE(m_lecteur->table()->lignes(),
                 (QStringList{"Dossier : Rapports", "Dossier : Vide", "lettre, texte, aujourd’hui"}));
        QCOMPARE(m_lecteur->table()->accessibleName(), QStringLiteral("Downloads"));
        QVERIFY(m_lecteur->consigne()->text().startsWith("Downloads : les dossiers d’abord"));

        // Type-select ignores the "Dossier : " prefix.
        QTest::keyClicks(m_lecteur->table(), "vi");
        QCOMPARE(m_lecteur->table()->ligneSelectionnee(), 1);
        touche(Qt::Key_Return);
        QCOMPARE(annonces().derniere(),
                 QStringLiteral("Vide, aucun document lisible. Aucun document lisible ici. Échap pour revenir."));
        touche(Qt::Key_Return); // the inert row
        // Return on the message row changes nothing, so the Escape that follows goes up one level,
        // from Vide to its parent.
        QCOMPARE(m_lecteur->mode(), LecteurDocuments::Mode::dossier);
        touche(Qt::Key_Escape);
        // The folder just left is selected again, not the first row, which is why one Up is enough
        // to reach Rapports.
        QCOMPARE(annonces().derniere(), QStringLiteral("Downloads, 1 document. Dossier : Vide"));

        touche(Qt::Key_Up);
        touche(Qt::Key_Return);
        QCOMPARE(annonces().derniere(), QStringLiteral("Rapports, 1 document. note, texte, aujourd’hui"));
        touche(Qt::Key_Return);
        QCOMPARE(annonces().derniere(), QStringLiteral("note lu. Flèche bas pour lire ligne par ligne."));
        QVERIFY(m_lecteur->zoneTexte()->hasFocus());
        QVERIFY(m_lecteur->table()->isHidden());
        // The cursor starts at the top, so the first Down really begins line by line reading from
        // the start.
        QCOMPARE(m_lecteur->zoneTexte()->textCursor().position(), 0);
        QCOMPARE(m_lecteur->zoneTexte()->toPlainText(), QStringLiteral("Contenu de la note\nsuite"));
        QCOMPARE(m_lecteur->consigne()->text(),
                 QStringLiteral("note. Flèches pour lire. Commande S enregistre le texte. Commande virgule pour les "
                                "options. Échap revient à la liste des documents."));

        touche(Qt::Key_Escape);
        // Coming back from a text names the folder and the row without repeating the number of
        // documents.
        QCOMPARE(annonces().derniere(), QStringLiteral("Rapports. note, texte, aujourd’hui"));
        QVERIFY(m_lecteur->table()->hasFocus());
        touche(Qt::Key_Escape);
        QCOMPARE(annonces().derniere(), QStringLiteral("Downloads, 1 document. Dossier : Rapports"));
        QCOMPARE(m_lecteur->table()->ligneSelectionnee(), 0);
        touche(Qt::Key_Escape);
        QCOMPARE(annonces().derniere(), QStringLiteral("Où chercher le document ? Téléchargements"));
        touche(Qt::Key_Escape);
        QCOMPARE(annonces().derniere(),
                 QStringLiteral("Menu du Lecteur de documents. Ouvrir un document : Téléchargements, Documents, "
                                "Bureau…"));
        touche(Qt::Key_Escape);
        QVERIFY(!m_lecteur->fenetre()->isVisible());
        // Escape in the menu hides the window and reports the closing; the earlier ones only went
        // up a level.
        QCOMPARE(m_fermetures, 1);

        // Reopening shows the same state; closing with the mouse is Escape in the menu.
        m_lecteur->afficher();
        QVERIFY(QTest::qWaitForWindowActive(m_lecteur->fenetre()));
        QCOMPARE(m_lecteur->mode(), LecteurDocuments::Mode::menu);
        // Moves off the menu first, to show that closing the window works from a deeper level: it
        // hides and reports as Escape does in the menu, but the mode stays at the places.
        m_lecteur->montrerLieux();
        m_lecteur->fenetre()->close();
        QVERIFY(!m_lecteur->fenetre()->isVisible());
        QCOMPARE(m_fermetures, 2);
        QCOMPARE(m_lecteur->mode(), LecteurDocuments::Mode::lieux);
    }

    // Audits the three states the user meets, menu, folder and text, with the widget in use in
    // each: the table for the first two, the text view for the last.
    void auditClavier() {
        QStringList problemes = AuditAccessibilite::auditer(m_lecteur->fenetre(), m_lecteur->table());
        QVERIFY2(problemes.isEmpty(), qPrintable(problemes.join('\n')));
        creer(telechargements() + "/lettre.txt");
        creer(telechargements() + "/notes.md");
        m_lecteur->montrerLieux();
        touche(Qt::Key_Return);
        QVERIFY(annonces().derniere().startsWith("Téléchargements, 2 documents. "));
        problemes = AuditAccessibilite::auditer(m_lecteur->fenetre(), m_lecteur->table());
        QVERIFY2(problemes.isEmpty(), qPrintable(problemes.join('\n')));
        touche(Qt::Key_Return);
        // A reading may end after the key press returns, so the test waits for the document's name
        // before auditing the text view.
        QTRY_VERIFY(m_lecteur->nomDocument());
        problemes = AuditAccessibilite::auditer(m_lecteur->fenetre(), m_lecteur->zoneTexte());
        QVERIFY2(problemes.isEmpty(), qPrintable(problemes.join('\n')));
    }

    void pdfProtege() {
        const QString pdf = documentTest("protege.pdf");
        // Cancel: the reader is spoken again, nothing is read.
        Dialogues::courant().repondre({1});
        annonces().vider();
        m_lecteur->ouvrirDocument(pdf);
        QCOMPARE(annonces().annonces(), QStringList{"Lecteur de documents. Ouvrir un document : Téléchargements, "
                                                    "Documents, Bureau…"});
        // Cancelling comes before the reading starts, so the reader must not stay marked as busy.
        QVERIFY(!m_lecteur->occupe());
        const Dialogues::Question question = Dialogues::courant().questions().first();
        QCOMPARE(question.titre, QStringLiteral("protege est protégé"));
        QVERIFY(question.secret);

        // Empty and wrong passwords end with the same alert; the password is never spoken.
        for (const QString& motDePasse : {QString(), QStringLiteral("mauvais")}) {
            // Forgets the earlier questions, so that one alert is expected on each pass of the
            // loop.
            Dialogues::courant().oublierQuestions();
            // Two answers in the order they are used: the password page confirmed with button 0,
            // then 0 to dismiss the alert that follows the failure.
            Dialogues::courant().repondre({QVariant::fromValue(ResultatPage{0, {motDePasse}, {}}), 0});
            m_lecteur->ouvrirDocument(pdf);
            // The reading is still under way when ouvrirDocument returns. Nothing here may wait or
            // run the event loop before the busy state has been checked.
            QVERIFY(m_lecteur->occupe());
            QCOMPARE(m_lecteur->consigne()->text(), QStringLiteral("Lecture de protege en cours. Veuillez patienter."));
            // Activation while reading only speaks.
            m_lecteur->table()->setFocus();
            touche(Qt::Key_Return);
            QCOMPARE(annonces().derniere(), QStringLiteral("Lecture en cours, veuillez patienter."));
            QCOMPARE(m_lecteur->mode(), LecteurDocuments::Mode::menu);
            QTRY_VERIFY(!m_lecteur->occupe());
            QCOMPARE(questions("alerte"),
                     QStringList{"Lecteur de documents|Mot de passe incorrect, ou PDF illisible."});
            QCOMPARE(Dialogues::courant().questions().last().choix, QStringList{"OK"});
            // The empty password is left out because contains("") is true for any string and the
            // check would then fail on every announcement.
            if (!motDePasse.isEmpty())
                for (const QString& a : annonces().annonces())
                    QVERIFY(!a.contains(motDePasse));
        }

        // One answer this time: the password is right, so no alert comes after it.
        Dialogues::courant().repondre({QVariant::fromValue(ResultatPage{0, {QStringLiteral("secret")}, {}})});
        m_lecteur->ouvrirDocument(pdf);
        QTRY_VERIFY(m_lecteur->nomDocument());
        QCOMPARE(annonces().derniere(), QStringLiteral("protege lu, 1 page. Flèche bas pour lire ligne par ligne."));
        QVERIFY(m_lecteur->zoneTexte()->toPlainText().contains("Texte du document protégé"));
    }

    void douzePagesEtProgression() {
        QList<PageTest> pages;
        for (int i = 1; i <= 12; ++i)
            pages.append({QStringLiteral("Texte de la page numéro %1, assez long.").arg(i), {}});
        QTemporaryDir dossier;
        // The capital extension is deliberate: the file must still be read as a PDF, and the
        // spoken name is "Douze" without it.
        ecrirePdf(dossier.filePath("Douze.PDF"), pages);
        m_lecteur->ouvrirDocument(dossier.filePath("Douze.PDF"));
        QTRY_VERIFY(m_lecteur->nomDocument());
        QCOMPARE(annonces().derniere(), QStringLiteral("Douze lu, 12 pages. Flèche bas pour lire ligne par ligne."));
        // In a document of several pages, the text of a page comes after its number and a blank
        // line.
        QVERIFY(m_lecteur->zoneTexte()->toPlainText().startsWith("Page 1\n\nTexte de la page numéro 1"));

        // Two reports 3 s apart: the line changes twice, speech once; 6 s later it speaks again.
        auto& horloge = static_cast<HorlogeManuelle&>(Horloge::courante());
        annonces().vider();
        QObject contexte;
        StatutTravail statut(&contexte);
        statut.commencer();
        // The first report is spoken at once, with no delay to wait for.
        m_lecteur->annoncerProgression(statut, 3, 10);
        QCOMPARE(m_lecteur->consigne()->text(), QStringLiteral("Lecture en cours : page 3 sur 10."));
        // Moves the manual clock, so the test checks the delay without really waiting.
        horloge.avancer(3);
        m_lecteur->annoncerProgression(statut, 7, 10);
        // The visible line follows each report, even one that comes too soon to be spoken.
        QCOMPARE(m_lecteur->consigne()->text(), QStringLiteral("Lecture en cours : page 7 sur 10."));
        QCOMPARE(annonces().annonces(), QStringList{"Page 3 sur 10."});
        // Six seconds have now passed since page 3 was spoken, and the delay counts from that, not
        // from the silent report for page 7.
        horloge.avancer(3);
        m_lecteur->annoncerProgression(statut, 10, 10);
        QCOMPARE(annonces().annonces(), (QStringList{"Page 3 sur 10.", "Page 10 sur 10."}));
        // A report that comes once its reading has ended says nothing.
        statut.terminer();
        // Nine seconds would be enough to speak again, so the silence can only come from the work
        // having ended.
        horloge.avancer(9);
        m_lecteur->annoncerProgression(statut, 10, 10);
        QCOMPARE(annonces().annonces().size(), 2);
    }

    // The first of two overlapping readings to end leaves the reader busy until the second ends;
    // each shows its own result.
    void lecturesQuiSeChevauchent() {
        // The large picture keeps the recognition running after the short PDF has ended. The test
        // relies on that order: protege first, Photo second.
        const QImage page = imageTexte({"Le chat dort sur la table"}, 60, QSize(2400, 2400));
        Dialogues::courant().repondre({QVariant::fromValue(ResultatPage{0, {QStringLiteral("secret")}, {}})});
        m_lecteur->ouvrirDocument(documentTest("protege.pdf"));
        m_lecteur->reconnaitreImage(page, QStringLiteral("Photo"));
        QTRY_COMPARE(m_lecteur->nomDocument().value_or(QString()), QStringLiteral("protege"));
        QVERIFY(m_lecteur->occupe());
        // The PDF's text is already shown, yet activating still answers that a reading is under
        // way, because the picture is not finished.
        m_lecteur->activer();
        QCOMPARE(annonces().derniere(), QStringLiteral("Lecture en cours, veuillez patienter."));
        // Recognising text can outlast the five seconds QTRY_VERIFY allows by default.
        QTRY_VERIFY_WITH_TIMEOUT(!m_lecteur->occupe(), 30000);
        QCOMPARE(m_lecteur->nomDocument().value_or(QString()), QStringLiteral("Photo"));
        QVERIFY(m_lecteur->zoneTexte()->toPlainText().contains("chat dort"));
    }

    void enregistrerEtCopier() {
        montrer(QStringLiteral("Rapport"));
        annonces().vider();
        // Three ways to save the same text: Command S, with Shift, and the first choice of the
        // options. Qt's ControlModifier is the Command key on macOS.
        touche(Qt::Key_S, Qt::ControlModifier);
        touche(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        Dialogues::courant().repondre({0});
        m_lecteur->optionsLecteur();
        // Six choices with a text on screen; without one there are three, as
        // optionsSansTexteEtAnnulation checks.
        QCOMPARE(Dialogues::courant().questions().last().choix.size(), 6);
        QCOMPARE(annonces().annonces(), (QStringList{"Texte enregistré dans corvelune documents : Rapport.txt.",
                                                     "Texte enregistré dans corvelune documents : Rapport (2).txt.",
                                                     "Texte enregistré dans corvelune documents : Rapport (3).txt."}));
        // Sorted by name: the space in "Rapport (2)" comes before the dot in "Rapport.txt".
        QCOMPARE(fichiersEnregistres(), (QStringList{"Rapport (2).txt", "Rapport (3).txt", "Rapport.txt"}));
        QFile fichier(dossierDocumentsCorvelune() + "/Rapport.txt");
        QVERIFY(fichier.open(QIODevice::ReadOnly));
        // The first file still holds its text and line end exactly, since later saves took new
        // names instead of writing over it.
        QCOMPARE(fichier.readAll(), QByteArray("Première ligne\nSeconde ligne"));
        // S alone is the text view's own key.
        touche(Qt::Key_S);
        QCOMPARE(fichiersEnregistres().size(), 3);

        // The saved folder now appears among the places.
        QVERIFY(listeLieux().at(3).libelle == QStringLiteral("corvelune documents"));

        // A slash and a colon cannot stand in a file name as they are, so they become dashes:
        // "1/2:" gives "1-2-". Spaces and accents are kept.
        montrer(QStringLiteral("Bilan 1/2: été"));
        touche(Qt::Key_S, Qt::ControlModifier);
        QVERIFY(fichiersEnregistres().contains("Bilan 1-2- été.txt"));

        annonces().vider();
        // The second choice of the options copies the text; the first, used above, saves it.
        Dialogues::courant().repondre({1});
        m_lecteur->optionsLecteur();
        QCOMPARE(PressePapiers::courant().texte(), QStringLiteral("Première ligne\nSeconde ligne"));
        QCOMPARE(annonces().annonces(), QStringList{"Texte copié."});
    }

    // A refused save says why, in the system's words: the user can act on a full disk or on a file
    // in the folder's place. A size limit stands in for a full disk: the write fails the same way.
    void enregistrementRefuse_data() {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<int>("raison");
        // The errno the system gives in each case. The alert must carry its message, so both are
        // written as constants and not as text, which varies with the system.
        QTest::newRow("un fichier à la place du dossier") << "fichier" << ENOTDIR;
        QTest::newRow("plus de place pour le texte") << "place" << EFBIG;
    }
    void enregistrementRefuse() {
        QFETCH(QString, obstacle);
        QFETCH(int, raison);
        // Empty in the "fichier" case. Being optional, it can also be lifted before the end of the
        // test.
        std::optional<DisquePresquePlein> disque;
        if (obstacle == QLatin1String("fichier")) {
            // Given the folder's own path, creer() puts a file there, and the folder can no longer
            // be made.
            creer(dossierDocumentsCorvelune(), "un fichier tient la place du dossier");
        } else {
            // The folder must exist beforehand, so that the failure comes from writing the text
            // and not from the folder.
            QDir().mkpath(dossierDocumentsCorvelune());
            // The limit is far smaller than the text, so the write begins and then fails partway,
            // which is the case where a partial file could remain.
            disque.emplace(dossierDocumentsCorvelune() + QStringLiteral("/Rapport.txt"), 4);
        }
        montrer(QStringLiteral("Rapport"));
        annonces().vider();
        Dialogues::courant().oublierQuestions();
        Dialogues::courant().repondre({0});
        touche(Qt::Key_S, Qt::ControlModifier);
        // Lifted as soon as the save is over, so that nothing written afterwards meets the limit.
        disque.reset();
        const QString phrase = QString::fromLocal8Bit(std::strerror(raison)) + QLatin1Char('.');
        QCOMPARE(questions("alerte"),
                 QStringList{"Enregistrement impossible|Le texte n’a pas pu être enregistré. " + phrase});
        // A refused save must not also be spoken as a success.
        QVERIFY(annonces().annonces().isEmpty());
        // The text stays on screen after the alert, so the user can clear the obstacle and save
        // again.
        QVERIFY(m_lecteur->zoneTexte()->isVisible());
        // Nothing half written is left behind.
        if (obstacle == QLatin1String("place"))
            QVERIFY(fichiersEnregistres().isEmpty());
        // In the "fichier" case a file holds the folder's place. QDir::removeRecursively in init()
        // takes a path that is not a folder for an absent one and would leave it to the following
        // tests.
        QFile::remove(dossierDocumentsCorvelune());
    }

    void optionsSansTexteEtAnnulation() {
        annonces().vider();
        // An invalid QVariant stands for a dialogue closed without a choice.
        Dialogues::courant().repondre({QVariant()});
        m_lecteur->optionsLecteur();
        QCOMPARE(Dialogues::courant().questions().last().choix,
                 (QStringList{"Ouvrir un document", "Lire l’image copiée", "Ouvrir le dossier corvelune documents"}));
        // After cancelling, the reader says where the user is, as it does for a cancelled
        // password.
        QCOMPARE(annonces().annonces(), QStringList{"Lecteur de documents. Ouvrir un document : Téléchargements, "
                                                    "Documents, Bureau…"});
        // The third menu row opens the folder silently.
        annonces().vider();
        m_lecteur->table()->selectionnerLigne(2);
        touche(Qt::Key_Return);
        // The environment records the folder instead of opening it, so the path can be compared.
        QCOMPARE(EnvironnementTest::courant().espace().m_fichiers, QStringList{dossierDocumentsCorvelune()});
        QVERIFY(annonces().annonces().isEmpty());
    }

    void pressePapiers() {
        auto& presse = static_cast<PressePapiersMemoire&>(PressePapiers::courant());
        // Nothing copied: the alert, then the reader again.
        Dialogues::courant().repondre({0});
        m_lecteur->lireImageCopiee();
        // Nothing copied gives one alert, dismissed by the answer queued above.
        QCOMPARE(questions("alerte").size(), 1);
        QVERIFY(questions("alerte").first().startsWith("Aucune image copiée|"));

        // A copied file opens by its own kind.
        QTemporaryDir dossier;
        creer(dossier.filePath("copie.txt"), "Texte du fichier copié");
        presse.definirFichiers({dossier.filePath("copie.txt")});
        // The clipboard now holds a file and an image at once; the file must win, so the image is
        // not recognised here.
        presse.definirImage(imageTexte({"Le chat dort"}));
        m_lecteur->lireImageCopiee();
        QCOMPARE(m_lecteur->nomDocument().value_or(QString()), QStringLiteral("copie"));

        // An image alone is recognised as "Image copiée"; Escape then goes back to the menu.
        presse.definirFichiers({});
        // The files are emptied but the image from the step above is still there, and now it is
        // the one read.
        m_lecteur->lireImageCopiee();
        QCOMPARE(m_lecteur->consigne()->text(), QStringLiteral("Lecture du texte en cours."));
        QTRY_VERIFY_WITH_TIMEOUT(!m_lecteur->occupe(), 20000);
        QCOMPARE(m_lecteur->nomDocument().value_or(QString()), QStringLiteral("Image copiée"));
        QVERIFY2(m_lecteur->zoneTexte()->toPlainText().contains("chat dort"),
                 qPrintable(m_lecteur->zoneTexte()->toPlainText()));
        touche(Qt::Key_Escape);
        // The picture did not come from a folder, so Escape leads to the menu and not to a list of
        // documents.
        QCOMPARE(m_lecteur->mode(), LecteurDocuments::Mode::menu);
        QVERIFY(m_lecteur->table()->hasFocus());
    }

    void echecsDeLecture() {
        QTemporaryDir dossier;
        creer(dossier.filePath("casse.png"), "pas une image");
        // The length is given because the data contains zero bytes, which would otherwise end it.
        // The literal is split after \x7f because the E that follows would be read as another
        // hexadecimal digit.
        creer(dossier.filePath("binaire.dat"), QByteArray("\x7f"
                                                          "ELF\0\0",
                                                          6));
        // Spaces and line ends alone count as no text.
        creer(dossier.filePath("vide.txt"), " \n ");
        // More text than one document may yield.
        creer(dossier.filePath("long.txt"), QByteArray(kCaracteresMaxDocument + 1, 'a'));
        // One answer for each of the three alerts to come.
        Dialogues::courant().repondre({0, 0, 0});
        m_lecteur->ouvrirDocument(dossier.filePath("casse.png"));
        m_lecteur->ouvrirDocument(dossier.filePath("binaire.dat"));
        m_lecteur->ouvrirDocument(dossier.filePath("long.txt"));
        // Compared without waiting: these three refusals are over when ouvrirDocument returns, and
        // the alerts follow the order of opening.
        QCOMPARE(questions("alerte"), (QStringList{"Lecteur de documents|Cette image n’a pas pu être ouverte.",
                                                   "Lecteur de documents|Ce document n’a pas pu être lu.",
                                                   "Lecteur de documents|Ce document est trop volumineux pour être "
                                                   "lu."}));
        QVERIFY(!m_lecteur->nomDocument());
        annonces().vider();
        m_lecteur->ouvrirDocument(dossier.filePath("vide.txt"));
        QCOMPARE(m_lecteur->consigne()->text(), QStringLiteral("Pas de texte dans ce document."));
        // A document without text is not an error: it is spoken and shown in the line above the
        // table, with no alert, so no answer is queued.
        QCOMPARE(annonces().annonces(), QStringList{"Pas de texte dans ce document."});
        QVERIFY(!m_lecteur->nomDocument());
        QVERIFY(m_lecteur->table()->hasFocus());

        // A folder that cannot be read: the alert, the list as it was.
        Dialogues::courant().oublierQuestions();
        Dialogues::courant().repondre({0});
        // Copied before the attempt, to compare with the list afterwards.
        const QStringList avant = m_lecteur->table()->lignes();
        // This folder was never created, so listing it has to fail.
        m_lecteur->listerDossier(dossier.filePath("disparu"), "disparu", QString());
        QCOMPARE(questions("alerte").size(), 1);
        QVERIFY(questions("alerte").first().startsWith("Dossier inaccessible|"));
        QCOMPARE(m_lecteur->table()->lignes(), avant);
        // The mode changes only once a folder has been read; otherwise Escape would start from a
        // level that is not on screen.
        QCOMPARE(m_lecteur->mode(), LecteurDocuments::Mode::menu);
    }
};

// The contact tests use the main without a graphical interface. This one shows windows and needs
// the focus, so it cannot.
CORVELUNE_TEST_MAIN(TestLecteurDocuments)
#include "tst_lecteurDocuments.moc"
