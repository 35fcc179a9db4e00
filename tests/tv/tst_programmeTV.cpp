// The TV window under real keys against a local listings server: the first question, the
// download with its spoken progress and delayed status, the ready message, reopening, updates
// and failures, the evening rows, a channel's day and its summaries, days by key and typed,
// translation into Spanish, and the accessibility audit.
#include "support/AuditAccessibilite.h"
#include "support/EnvironnementTest.h"
#include "support/FichiersTest.h"
#include "support/GenerateurXMLTV.h"
#include "support/ServeurHttpTest.h"
#include "support/TraducteurFactice.h"

#include "app/ErreurSysteme.h"
#include "app/Traduction.h"
#include "app/widgets/KeyTableView.h"
#include "platform/Dialogues.h"
#include "platform/Dossiers.h"
#include "platform/Horloge.h"
#include "tv/ArchiveTV.h"
#include "tv/TraducteurTV.h"
#include "tv/ui/ChampJourTV.h"
#include "tv/ui/ProgrammeTV.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QSettings>

namespace {
// Wednesday 10 June 2026, 14:00 in Paris; the listings start at 05:00 that morning.
const QDateTime kMaintenant(QDate(2026, 6, 10), QTime(14, 0), Qt::LocalTime);

// The tests share this one recorder, so a test that wants only its next words calls vider() on it
// first.
AnnonceurEnregistreur& annonces() {
    return EnvironnementTest::courant().annonces();
}

// Builds uncompressed XMLTV for 25 channels. Answers for the server wrap it in compresserGzip(),
// while the cache file takes it raw. The start is given in UTC, so 03:00 is 05:00 in Paris summer
// time. The default of 200 programmes per channel matters to jours(), which needs at least two
// days after today but nothing on 17 June.
QByteArray listings(int emissions = 200) {
    GenerateurXMLTV generateur;
    generateur.nombreChaines = 25;
    generateur.emissionsParChaine = emissions;
    generateur.debut = QDateTime(QDate(2026, 6, 10), QTime(3, 0), Qt::UTC);
    return generateur.generer();
}

// Keeps the order of speech and any repeats, so callers can check how many times a sentence was
// said as well as its wording. It reads annonces(), not the entendues() list used where being
// heard whole matters.
QStringList parlesCommencantPar(const QString& debut) {
    QStringList textes;
    for (const QString& a : annonces().annonces())
        if (a.startsWith(debut))
            textes << a;
    return textes;
}
} // namespace

// One server lives for the whole class, while init() builds a new window for each test. Answers
// given to the server therefore stay in place from one test to the next, and a test that slows the
// TNT file puts the quick one back.
class TestProgrammeTV : public QObject {
    Q_OBJECT

    ServeurHttpTest m_serveur;
    std::unique_ptr<ProgrammeTV> m_tv;
    // Counts the calls to surFermeture; init() sets it back to zero.
    int m_fermetures = 0;
    // Not owned here: init() hands the engine to Traducteur::installer() and keeps this pointer to
    // steer its replies and look at its batches.
    TraducteurFactice* m_moteur = nullptr;

    // The two prefixes keep listings and channel files apart on the same server. The listings
    // prefix is why the TNT path registered below begins with "/xmltv/xmltv/".
    SourceTV source() const {
        const QString base = m_serveur.adresse(QStringLiteral("")).toString();
        return {base + "/xmltv", base + "/github", QString()};
    }

    // The shell's "Télé" menu keys, as window shortcuts.
    void menus() {
        QWidget* f = m_tv->fenetre();
        // The window is both parent of the action and context of the connection, so the shortcut
        // and its lambda go away with the window.
        auto ajouter = [f](const QKeySequence& touches, std::function<void()> action) {
            auto* a = new QAction(f);
            a->setShortcut(touches);
            f->addAction(a);
            QObject::connect(a, &QAction::triggered, f, action);
        };
        // The lambdas keep this raw pointer, so menus() has to run again for each new ProgrammeTV,
        // after m_tv is set. creer() does both in that order.
        ProgrammeTV* tv = m_tv.get();
        ajouter(QKeySequence(Qt::CTRL | Qt::Key_U), [tv] { tv->mettreAJour(); });
        ajouter(QKeySequence(Qt::CTRL | Qt::Key_J), [tv] { tv->jourSuivant(); });
        ajouter(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_J), [tv] { tv->jourPrecedent(); });
    }

    void creer(const SourceTV& s) {
        m_tv = std::make_unique<ProgrammeTV>(s);
        m_tv->surFermeture = [this] { ++m_fermetures; };
        menus();
    }

    // Opens the window and returns once the guide is ready. The answers are queued before
    // afficher() so that they are there when the first question comes. The default, one invalid
    // QVariant, stands for Escape; operateur() passes two indexes instead.
    void ouvrirEtAttendre(const QVariantList& reponses = {QVariant()}) {
        Dialogues::courant().repondre(reponses);
        m_tv->afficher();
        QVERIFY(QTest::qWaitForWindowExposed(m_tv->fenetre()));
        QTRY_VERIFY_WITH_TIMEOUT(!parlesCommencantPar("Programme TV prêt").isEmpty(), 20000);
        // A delayed status whose work has ended is never said: the result is heard whole, and last.
        QTest::qWait(1000);
        // Looks at what was heard rather than merely announced: the ready message must be the last
        // thing the user hears, even after the extra second.
        const QStringList entendues = annonces().entendues();
        QVERIFY2(!entendues.isEmpty() && entendues.last().startsWith(QStringLiteral("Programme TV prêt")),
                 qPrintable(entendues.join('|')));
    }

    // The answer to the TNT file comes after the delayed status is due.
    void telechargementLent() {
        // The 1.5 second delay stays registered after the call, so the caller has to put a quick
        // answer back once its download is over.
        ServeurHttpTest::Reponse lente{200, {}, compresserGzip(listings())};
        lente.delaiMs = 1500;
        m_serveur.repondre("/xmltv/xmltv/xmltv_tnt.xml.gz", lente);
    }

    // The key goes straight to the given widget, whether or not it has the focus. That is why the
    // tests check hasFocus() separately.
    void touche(QWidget* w, Qt::Key cle, Qt::KeyboardModifiers mod = Qt::NoModifier) { QTest::keyClick(w, cle, mod); }

private slots:
    // Runs once, before the first init(). This quick TNT answer is the default that later tests
    // count on when they open the window without setting up the server.
    void initTestCase() { m_serveur.repondre("/xmltv/xmltv/xmltv_tnt.xml.gz", {200, {}, compresserGzip(listings())}); }

    // Puts back a first-run state. The saved choice and the cache folder are both removed, so that
    // an opening asks its question and downloads. creer() comes last, so the controller starts
    // with the language, clock and translator already in place.
    void init() {
        EnvironnementTest::courant().reinitialiser();
        EnvironnementTest::stockerLangue(QStringLiteral("fr"));
        chargerTraductions();
        Dossiers::reglages()->remove(ChoixTV::cle());
        QDir(ArchiveTV::dossierTV()).removeRecursively();
        // The expected titles, such as "mercredi 10 juin", depend on this fixed clock and not on
        // the day the tests run.
        Horloge::installer(std::make_unique<HorlogeManuelle>(kMaintenant));
        auto moteur = std::make_unique<TraducteurFactice>();
        // The pointer is taken before std::move() empties the unique_ptr on the next line.
        m_moteur = moteur.get();
        Traducteur::installer(std::move(moteur));
        // This translator is shared by the whole process. Without the reset, texts translated in
        // one test would already be known in the next.
        TraducteurTV::partage().reinitialiser();
        m_fermetures = 0;
        creer(source());
    }
    // Destroys the window before the next init() clears the settings and the cache folder under
    // it.
    void cleanup() { m_tv.reset(); }

    void premiereOuvertureTNT() {
        telechargementLent();
        // The server's request list keeps growing through the class, so each test notes its length
        // first and looks only at what was added.
        const qsizetype avant = m_serveur.requetes().size();
        ouvrirEtAttendre();
        m_serveur.repondre("/xmltv/xmltv/xmltv_tnt.xml.gz", {200, {}, compresserGzip(listings())});
        // Escape on the question stores "tnt".
        QCOMPARE(Dossiers::reglages()->value(ChoixTV::cle()).toString(), QStringLiteral("tnt"));
        // The TNT choice needs the listings file alone. A provider takes two requests, as
        // operateur() shows.
        QCOMPARE(m_serveur.requetes().mid(avant).size(), 1);
        QCOMPARE(parlesCommencantPar("Programme TV prêt"),
                 QStringList{"Programme TV prêt : 25 chaînes, chaînes de la TNT."});
        // Percentages spoken at each 20 % step only, ending with 100.
        const QStringList pourcents = parlesCommencantPar("Chargement du programme en cours");
        // Steps of 20 give at most five sentences: 20, 40, 60, 80 and 100. The lower bound of
        // three leaves room for steps passed over.
        QVERIFY2(pourcents.size() >= 3 && pourcents.size() <= 5, qPrintable(pourcents.join('|')));
        QCOMPARE(pourcents.last(), QStringLiteral("Chargement du programme en cours : 100 %."));
        // The download outlasted the delayed status: it was said, before the result.
        QCOMPARE(parlesCommencantPar("Téléchargement du programme TV en cours"),
                 QStringList{"Téléchargement du programme TV en cours : chaînes de la TNT. Cela peut prendre une "
                             "minute."});
        QVERIFY(annonces().annonces().indexOf(parlesCommencantPar("Téléchargement du programme TV en cours").first()) <
                annonces().annonces().indexOf(parlesCommencantPar("Programme TV prêt").first()));
        // The clock says 14:00, yet the first view is the evening one, from 21 h.
        QCOMPARE(m_tv->titre()->text(), QStringLiteral("Programme TV — ce soir, mercredi 10 juin, à partir de 21 h"));
        QCOMPARE(m_tv->table()->nombreLignes(), 25);
        QVERIFY(m_tv->table()->hasFocus());

        const QStringList problemes = AuditAccessibilite::auditer(m_tv->fenetre(), m_tv->table());
        QVERIFY2(problemes.isEmpty(), qPrintable(problemes.join('\n')));

        // Open a channel's day, hide, reopen: no request, same channel and day.
        touche(m_tv->table(), Qt::Key_Down);
        touche(m_tv->table(), Qt::Key_Return);
        QVERIFY(m_tv->titre()->text().startsWith(QStringLiteral("2. France 2 — aujourd’hui, mercredi 10 juin")));
        // The announcement is the new title, then a full stop and more text, so the user hears
        // where they are before the row.
        QVERIFY(annonces().derniere().startsWith(m_tv->titre()->text() + ". "));
        m_tv->fenetre()->close();
        QCOMPARE(m_fermetures, 1);
        annonces().vider();
        // Counted again after the first download, so that only a request made by the reopening
        // would change it.
        const qsizetype requetes = m_serveur.requetes().size();
        m_tv->afficher();
        QCOMPARE(m_serveur.requetes().size(), requetes);
        QVERIFY(m_tv->titre()->text().startsWith(QStringLiteral("2. France 2")));
        // Still the single question of the first opening: the stored choice is reused.
        QVERIFY(Dialogues::courant().questions().size() == 1);
    }

    void operateur() {
        m_serveur.repondre("/github/XML-TV-Fr/master/resources/channel_config/channels_sfr.json",
                           {200, {}, "{\"TF1.fr\": 1}"});
        ServeurHttpTest::Reponse lente{200, {}, compresserGzip(listings(40))};
        // Long enough for the delayed status to be spoken, which the last check of this test
        // needs.
        lente.delaiMs = 1500;
        m_serveur.repondre("/xmltv/xmltv/xmltv_fr.xml.gz", lente);
        const qsizetype avant = m_serveur.requetes().size();
        // The first index picks a provider instead of the TNT, the second picks SFR. With {1, 1},
        // lectureDepasseeIgnoree() gets Orange.
        ouvrirEtAttendre({1, 2});
        QCOMPARE(Dossiers::reglages()->value(ChoixTV::cle()).toString(), QStringLiteral("sfr"));
        const auto requetes = m_serveur.requetes().mid(avant);
        QCOMPARE(requetes.size(), 2);
        // The order counts: the provider's channel file is fetched first, then the national
        // listings.
        QVERIFY(requetes.at(0).chemin.endsWith("channels_sfr.json"));
        QVERIFY(requetes.at(1).chemin.endsWith("xmltv_fr.xml.gz"));
        QCOMPARE(parlesCommencantPar("Programme TV prêt"),
                 QStringList{"Programme TV prêt : 25 chaînes, chaînes de SFR (box SFR)."});
        // Only the beginning of the sentence is compared, so the wording after "plus gros" can
        // change without breaking this test.
        QVERIFY(!parlesCommencantPar("Téléchargement du programme TV en cours : chaînes de SFR (box SFR). Le "
                                     "programme des fournisseurs est plus gros")
                     .isEmpty());
    }

    void misesAJour() {
        ouvrirEtAttendre();
        // Drops the first ready message, so that the count of 1 at the end of this test refers to
        // the update alone.
        annonces().vider();
        // Ctrl-U then Escape: nothing changes.
        Dialogues::courant().repondre({QVariant()});
        touche(m_tv->table(), Qt::Key_U, Qt::ControlModifier);
        QCOMPARE(annonces().derniere(), QStringLiteral("Mise à jour annulée."));
        QCOMPARE(m_tv->table()->nombreLignes(), 25);
        // Ctrl-U typed in the day field reaches the menu; a slow server keeps the download going,
        // and a second Ctrl-U says so.
        ServeurHttpTest::Reponse lente{200, {}, compresserGzip(listings(20))};
        // Keeps the download open long enough for the checks and the second Ctrl-U that follow.
        lente.delaiMs = 400;
        m_serveur.repondre("/xmltv/xmltv/xmltv_tnt.xml.gz", lente);
        // Index 0 is the TNT, whose file has just been made slow.
        Dialogues::courant().repondre({0});
        m_tv->champJour()->setFocus();
        touche(m_tv->champJour(), Qt::Key_U, Qt::ControlModifier);
        QVERIFY(m_tv->chargement());
        // The old rows are taken away as soon as the update starts, not when the new guide
        // arrives.
        QCOMPARE(m_tv->table()->nombreLignes(), 0);
        touche(m_tv->table(), Qt::Key_U, Qt::ControlModifier);
        QCOMPARE(annonces().derniere(), QStringLiteral("Téléchargement déjà en cours. Veuillez patienter."));
        // Exactly one ready message: the refused second Ctrl-U did not start a download of its
        // own.
        QTRY_COMPARE_WITH_TIMEOUT(parlesCommencantPar("Programme TV prêt").size(), 1, 20000);
        m_serveur.repondre("/xmltv/xmltv/xmltv_tnt.xml.gz", {200, {}, compresserGzip(listings())});
    }

    void lectureDepasseeIgnoree() {
        // Today's TNT listings in the cache: opening reads them without any request.
        ecrireFichier(ArchiveTV::dossierTV() + "/programme.xml", listings(20));
        // Tells which choice the cached programme belongs to; it has to agree with the stored
        // setting below for the cache to be used.
        ecrireFichier(ArchiveTV::dossierTV() + "/choix.txt", "tnt");
        {
            // The file was written at the real time of the run, which has nothing to do with the
            // fixed clock. Its date is set to 13:50 on the test's day, ten minutes before "now".
            // The block closes the file before the window reads it.
            QFile f(ArchiveTV::dossierTV() + "/programme.xml");
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(kMaintenant.addSecs(-600), QFileDevice::FileModificationTime));
        }
        // With a choice already stored, opening asks no question, so no answer is queued for
        // afficher().
        Dossiers::reglages()->setValue(ChoixTV::cle(), "tnt");
        m_serveur.repondre("/github/XML-TV-Fr/master/resources/channel_config/channels_orange.json",
                           {200, {}, "{\"TF1.fr\": 1}"});
        m_serveur.repondre("/xmltv/xmltv/xmltv_fr.xml.gz", {200, {}, compresserGzip(listings(40))});
        const qsizetype avant = m_serveur.requetes().size();
        // No waiting here: the cache reading must still be under way when mettreAJour() is called
        // below.
        m_tv->afficher();
        QCOMPARE(m_serveur.requetes().size(), avant);
        // Ctrl-U for Orange while the cache is still being read: that older reading must not
        // install the TNT guide over the newer choice.
        Dialogues::courant().repondre({1, 1});
        m_tv->mettreAJour();
        QTRY_VERIFY_WITH_TIMEOUT(!parlesCommencantPar("Programme TV prêt").isEmpty(), 20000);
        // Gives a late end of the cache reading time to show itself before the messages are
        // counted.
        QTest::qWait(50);
        // A single message, for Orange. Had the older reading been accepted, a TNT message would
        // stand beside it or in its place.
        QCOMPARE(parlesCommencantPar("Programme TV prêt"),
                 QStringList{"Programme TV prêt : 25 chaînes, chaînes de Orange (Livebox)."});
        QCOMPARE(m_tv->affichage().choixAffiche, ChoixTV::fournisseur(OperateurTV::orange));
        // Cached listings are read again at the next opening of a new controller (Orange now).
        QVERIFY(ArchiveTV::programmeEnCache(ChoixTV::fournisseur(OperateurTV::orange)) ||
                QFileInfo(ArchiveTV::dossierTV() + "/programme.xml").lastModified() > kMaintenant);
    }

    void serveurIndisponible() {
        // init() has already built a controller for the local server. It is destroyed first, so
        // that two controllers never exist together.
        m_tv.reset();
        // Port 1 of the local machine, where no server is expected to listen, so the connection is
        // refused at once instead of timing out.
        creer({"http://127.0.0.1:1", "http://127.0.0.1:1", {}});
        Dialogues::courant().repondre({QVariant()});
        m_tv->afficher();
        QTRY_COMPARE_WITH_TIMEOUT(m_tv->titre()->text(), QStringLiteral("Programme TV indisponible"), 20000);
        const QString consigne = m_tv->consigne()->text();
        // One sentence of ours, then the advice: never Qt's text run into it.
        QCOMPARE(consigne, QStringLiteral("Le serveur a refusé la connexion. Vérifiez votre connexion Internet, puis "
                                          "Contrôle U pour réessayer."));
        QCOMPARE(annonces().annonces().count(consigne), 1);
        // The failure must end the loading state, or the next Ctrl-U would be answered with
        // "Téléchargement déjà en cours".
        QVERIFY(!m_tv->chargement());
        // The error is heard whole, and no "please wait" follows it.
        QTest::qWait(1000);
        // Compares the whole list, so any other sentence heard since the opening would fail here.
        QCOMPARE(annonces().entendues(), QStringList{consigne});
        // Ctrl-U can start again.
        Dialogues::courant().repondre({QVariant()});
        touche(m_tv->table(), Qt::Key_U, Qt::ControlModifier);
        // Being able to cancel proves that the question was asked again, so the update was not
        // refused.
        QCOMPARE(annonces().derniere(), QStringLiteral("Mise à jour annulée."));
    }

    // A disk that refuses the programme is said with the system's reason, and the connection is
    // not blamed for it.
    void disquePlein() {
        m_serveur.repondre("/xmltv/xmltv/xmltv_tnt.xml.gz", {200, {}, compresserGzip(listings())});
        {
            // The limit holds only inside this block. The wait for the failure title is inside
            // too, so that the writing meets the limit before it is lifted.
            DisquePresquePlein disque(QString(), 1000);
            Dialogues::courant().repondre({QVariant()});
            m_tv->afficher();
            QTRY_COMPARE_WITH_TIMEOUT(m_tv->titre()->text(), QStringLiteral("Programme TV indisponible"), 20000);
        }
        const QString consigne = m_tv->consigne()->text();
        // The middle sentence comes from phraseErreurSysteme() with the same error code, so the
        // test does not fix the system's own wording.
        QCOMPARE(consigne, QStringLiteral("Le programme TV n’a pas pu être enregistré. ") + phraseErreurSysteme(EFBIG) +
                               QStringLiteral(" Contrôle U pour réessayer."));
        QCOMPARE(annonces().annonces().count(consigne), 1);
        // Hidden entries are listed as well, so a partial or temporary file left behind by the
        // failed writing would be found.
        QCOMPARE(QDir(ArchiveTV::dossierTV()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        m_serveur.repondre("/xmltv/xmltv/xmltv_tnt.xml.gz", {200, {}, compresserGzip(listings())});
    }

    void journeeEtResumes() {
        ouvrirEtAttendre();
        // A row reads like "1. TF1 — de 21 h 05 à 22 h 40 : …", with no-break spaces around the
        // "h" and two digits for the minutes.
        const QString ligne = m_tv->table()->lignes().first();
        QVERIFY2(
            QRegularExpression(QStringLiteral("^1\\. TF1 — de \\d+\u00A0h\u00A0\\d\\d à \\d+\u00A0h\u00A0\\d\\d : "))
                .match(ligne)
                .hasMatch(),
            qPrintable(ligne));
        touche(m_tv->table(), Qt::Key_Return);
        // The index of the open channel counts from 0, while the number shown in its row counts
        // from 1.
        QCOMPARE(m_tv->affichage().chaineOuverte, std::optional<int>(0));
        // Return on a programme shows its summary as a text to read, with one button.
        Dialogues::courant().repondre({});
        touche(m_tv->table(), Qt::Key_Return);
        // The question is copied, so it stays as it was whatever is asked later.
        const Dialogues::Question q = Dialogues::courant().questions().last();
        QCOMPARE(q.genre, QStringLiteral("lireTexte"));
        QCOMPARE(q.choix, QStringList{"Fermer (Échap)"});
        // The summary is only known by its possible first words, so the check accepts any of the
        // four.
        QVERIFY(q.texte.startsWith(QStringLiteral("Une ")) || q.texte.startsWith(QStringLiteral("Le ")) ||
                q.texte.startsWith(QStringLiteral("À ")) || q.texte.startsWith(QStringLiteral("Les ")));
        QVERIFY(m_tv->table()->hasFocus());
        // Escape: back to the channels with that channel selected; again: the window goes.
        touche(m_tv->table(), Qt::Key_Escape);
        QCOMPARE(annonces().derniere(), QStringLiteral("Liste des chaînes."));
        QCOMPARE(m_tv->table()->ligneSelectionnee(), 0);
        // From the second channel's day, Escape names that channel's row alone, never the row
        // at the old index first; the list's name is its title, its keys in the status bar.
        const QString chaine2 = m_tv->table()->lignes().at(1);
        touche(m_tv->table(), Qt::Key_Down);
        touche(m_tv->table(), Qt::Key_Return);
        QCOMPARE(m_tv->table()->accessibleName(), m_tv->titre()->text());
        QCOMPARE(QAccessible::queryAccessibleInterface(m_tv->consigne())->role(), QAccessible::StatusBar);
        // Marks the current end of the accessibility record, so that only the rows named by the
        // Escape below are compared.
        const qsizetype debut = EnregistreurAccessibilite::taille();
        touche(m_tv->table(), Qt::Key_Escape);
        QCOMPARE(EnregistreurAccessibilite::lignesNommees(m_tv->table(), debut), QStringList{chaine2});
        // Escape goes up one level at a time: from a day to the channels, and from the channels to
        // a hidden window, which calls surFermeture once.
        touche(m_tv->table(), Qt::Key_Escape);
        QVERIFY(!m_tv->fenetre()->isVisible());
        QCOMPARE(m_fermetures, 1);
    }

    void jours() {
        // Before the guide is read, a typed day waits.
        Dialogues::courant().repondre({QVariant()});
        // Unlike ouvrirEtAttendre(), this does not wait, so the day is typed while the guide is
        // still loading.
        m_tv->afficher();
        m_tv->champJour()->setText(QStringLiteral("demain"));
        touche(m_tv->champJour(), Qt::Key_Return);
        QCOMPARE(annonces().derniere(), QStringLiteral("Le programme n’est pas encore prêt. Veuillez patienter."));
        QTRY_VERIFY_WITH_TIMEOUT(!parlesCommencantPar("Programme TV prêt").isEmpty(), 20000);
        annonces().vider();

        // The view is on day 0, today, so there is no earlier day to go to.
        touche(m_tv->table(), Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(annonces().derniere(), QStringLiteral("C’est déjà aujourd’hui."));
        const int dernier = m_tv->affichage().dernierJour();
        QVERIFY(dernier >= 2);
        // Goes from day 0 to the last day in exactly that many presses. The press after the loop
        // is the one that must be refused.
        for (int i = 0; i < dernier; ++i)
            touche(m_tv->table(), Qt::Key_J, Qt::ControlModifier);
        touche(m_tv->table(), Qt::Key_J, Qt::ControlModifier);
        QCOMPARE(annonces().derniere(), QStringLiteral("Le programme ne va pas plus loin."));

        // The field kept its text meanwhile.
        QCOMPARE(m_tv->champJour()->text(), QStringLiteral("demain"));
        // The old "demain" would otherwise stay in front of the typed "xyz".
        m_tv->champJour()->clear();
        m_tv->champJour()->setFocus();
        QTest::keyClicks(m_tv->champJour(), QStringLiteral("xyz"));
        touche(m_tv->champJour(), Qt::Key_Return);
        QCOMPARE(annonces().derniere(),
                 QStringLiteral("Jour non reconnu : xyz. Tapez par exemple : mercredi, demain, ou le 28."));
        // The rejected text stays selected, so the "le 17" typed next replaces it without any
        // clearing.
        QCOMPARE(m_tv->champJour()->selectedText(), QStringLiteral("xyz"));
        QTest::keyClicks(m_tv->champJour(), QStringLiteral("le 17"));
        touche(m_tv->champJour(), Qt::Key_Return);
        // 17 June is seven days after the fixed date, past the end of the generated listings. The
        // day is understood but refused, and the message says how far the guide goes.
        QVERIFY2(annonces().derniere().startsWith(QStringLiteral("Le programme de mercredi 17 juin n’est pas encore "
                                                                 "disponible. Il va jusqu’à ")),
                 qPrintable(annonces().derniere()));
        QCOMPARE(m_tv->champJour()->selectedText(), QStringLiteral("le 17"));
        QVERIFY(m_tv->champJour()->hasFocus());
        QTest::keyClicks(m_tv->champJour(), QStringLiteral("demain"));
        touche(m_tv->champJour(), Qt::Key_Return);
        // The view was on the last day, at least day 2. Landing on 1 shows that "demain" is
        // counted from today and not from the day on screen.
        QCOMPARE(m_tv->affichage().jour, 1);
        QVERIFY(m_tv->table()->hasFocus());
        QCOMPARE(annonces().derniere(), QStringLiteral("Programme TV — demain, jeudi 11 juin, à partir de 21 h. ") +
                                            m_tv->table()->lignes().first());
        // Escape in the field: back to the list, same day.
        m_tv->champJour()->setFocus();
        QTest::keyClicks(m_tv->champJour(), QStringLiteral("lundi"));
        // "lundi" is typed but not confirmed: Escape empties the field and the view stays on day
        // 1.
        touche(m_tv->champJour(), Qt::Key_Escape);
        QVERIFY(m_tv->table()->hasFocus());
        QCOMPARE(m_tv->champJour()->text(), QString());
        QCOMPARE(m_tv->affichage().jour, 1);
    }

    void options() {
        ouvrirEtAttendre();
        // The answers in this test are positions in the options list: 2 moves from day 0 to day 1,
        // 4 brings it back to 0, and 1 goes to the day field.
        Dialogues::courant().repondre({2});
        m_tv->afficherOptions();
        const Dialogues::Question q = Dialogues::courant().questions().last();
        QCOMPARE(q.titre, QStringLiteral("Options du programme TV"));
        QCOMPARE(q.choix.size(), 6);
        QCOMPARE(
            q.choix.first(),
            QStringLiteral("Choisir les chaînes : TNT ou fournisseur internet (actuellement : chaînes de la TNT)"));
        QCOMPARE(q.choix.last(), QStringLiteral("Mettre à jour le programme (Contrôle U)"));
        QCOMPARE(m_tv->affichage().jour, 1);
        // Here the title is said alone, whereas a day typed in the field is followed by its first
        // row.
        QCOMPARE(annonces().derniere(), m_tv->titre()->text());
        Dialogues::courant().repondre({4});
        m_tv->afficherOptions();
        QCOMPARE(m_tv->affichage().jour, 0);
        Dialogues::courant().repondre({1});
        m_tv->afficherOptions();
        QVERIFY(m_tv->champJour()->hasFocus());
        // The previous option left the focus in the day field, so this also shows that Escape on
        // the options brings it back to the list.
        Dialogues::courant().repondre({QVariant()});
        m_tv->afficherOptions();
        QVERIFY(m_tv->table()->hasFocus());
    }

    void traductionEnEspagnol() {
        ouvrirEtAttendre();
        // The language changes after the guide was read in French, and the same window is kept.
        // The sentences checked below are still the French ones; the programme texts are what gets
        // translated.
        EnvironnementTest::stockerLangue(QStringLiteral("es"));
        installerTraductions({});
        annonces().vider();
        touche(m_tv->table(), Qt::Key_Return);
        QCOMPARE(annonces().annonces().first(), QStringLiteral("Traduction du programme en cours."));
        // The title is spoken when the translated day is ready, which makes it the signal for the
        // end of the work.
        QTRY_VERIFY_WITH_TIMEOUT(annonces().derniere().startsWith(m_tv->titre()->text()), 20000);
        const QStringList progres = parlesCommencantPar("Traduction du programme en cours :");
        QVERIFY2(progres.last() == QStringLiteral("Traduction du programme en cours : 100 %."),
                 qPrintable(progres.join('|')));
        // The fake engine puts "[es] " before a text, so the row shows that its title went through
        // the engine.
        QVERIFY(m_tv->table()->lignes().first().contains(QStringLiteral(" : [es] ")));

        // Escape before the translation ends: nothing is spoken at its end.
        touche(m_tv->table(), Qt::Key_Escape);
        // From here on the engine holds its replies until repondre() is called. It is set before
        // the second channel is opened, as the first one is already translated.
        m_moteur->manuel = true;
        touche(m_tv->table(), Qt::Key_Down);
        touche(m_tv->table(), Qt::Key_Return);
        touche(m_tv->table(), Qt::Key_Escape);
        annonces().vider();
        m_moteur->repondre();
        QTest::qWait(20);
        // A reply may lead to another batch, so the engine is emptied in rounds, with a short wait
        // that lets the events run in between.
        while (m_moteur->enAttente() > 0) {
            m_moteur->repondre();
            QTest::qWait(10);
        }
        QVERIFY2(annonces().annonces().isEmpty(), qPrintable(annonces().annonces().join('|')));

        // The window hidden mid-translation: the translation still completes.
        touche(m_tv->table(), Qt::Key_Down);
        touche(m_tv->table(), Qt::Key_Return);
        m_tv->fenetre()->hide();
        while (m_moteur->enAttente() > 0) {
            m_moteur->repondre();
            QTest::qWait(10);
        }
        // Hiding did not close the day, so its texts can still be asked for. They must be
        // translated and no longer marked as under way.
        const QStringList textes = m_tv->affichage().textesDeLaJournee();
        QVERIFY(!textes.isEmpty());
        QVERIFY(TraducteurTV::partage().estTraduit(textes.first()));
        QVERIFY(!TraducteurTV::partage().enCours(textes.first()));
    }

    void pasDeTraductionEnAnglais() {
        ouvrirEtAttendre();
        EnvironnementTest::stockerLangue(QStringLiteral("en"));
        installerTraductions({});
        annonces().vider();
        touche(m_tv->table(), Qt::Key_Return);
        // The engine is new for this test, so an empty list of batches means that no text was sent
        // to it.
        QVERIFY(m_moteur->lots.isEmpty());
        QVERIFY(parlesCommencantPar("Traduction").isEmpty());
    }
};

// The class declares Q_OBJECT inside a .cpp, so the moc output has to be included after it for the
// test to link.
CORVELUNE_TEST_MAIN(TestProgrammeTV)
#include "tst_programmeTV.moc"
