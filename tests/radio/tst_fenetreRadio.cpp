// The radio window under keys, offscreen: its menu, folders loaded from a local directory and
// cached, search results, favourites, volume keys, options and the accessibility audit.
#include "app/Traduction.h"
#include "platform/Dialogues.h"
#include "platform/Dossiers.h"
#include "platform/LecteurEcran.h"
#include "radio/AnnuaireRadio.h"
#include "radio/FavorisRadio.h"
#include "radio/LecteurRadio.h"
#include "radio/MiseEnVeille.h"
#include "radio/ReveilRadio.h"
#include "radio/ui/Radio.h"
#include "radio/ui/TableRadio.h"
#include "support/AuditAccessibilite.h"
#include "support/EnvironnementTest.h"
#include "support/LecteurFluxFactice.h"
#include "support/ServeurHttpTest.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSettings>
#include <QTest>
#include <QThreadPool>

namespace {
// Builds the body that the local server returns for a station search, from tuples of id, name and
// country code. The id also ends the stream address, and every station has the same click count,
// so clicks give no order between them. The country code may be empty.
QByteArray stations(const QList<std::tuple<QString, QString, QString>>& liste) {
    QJsonArray tableau;
    for (const auto& [id, nom, pays] : liste)
        tableau.append(QJsonObject{{"stationuuid", id},
                                   {"name", nom},
                                   {"url_resolved", "http://flux.test/" + id},
                                   {"countrycode", pays},
                                   {"clickcount", 1}});
    return QJsonDocument(tableau).toJson();
}
} // namespace

// Each case drives a window freshly built by init(). Keys go to its table, and the results are
// read back from the recorded announcements, the table's rows, the status line and the server's
// request log. The server and its log last for the whole class, while the player, sleep timer,
// alarm and window are rebuilt for each case.
class TestFenetreRadio : public QObject {
    Q_OBJECT

    ServeurHttpTest m_serveur;
    AnnuaireRadio m_annuaire;
    // These four are declared in the order they depend on each other: the later ones are built
    // with references to the earlier ones. C++ destroys members in reverse order, so nothing
    // outlives what it refers to.
    std::unique_ptr<LecteurRadio> m_lecteur;
    std::unique_ptr<MiseEnVeille> m_veille;
    std::unique_ptr<ReveilRadio> m_reveil;
    std::unique_ptr<Radio> m_radio;

    AnnonceurEnregistreur& annonces() { return EnvironnementTest::courant().annonces(); }
    TableRadio* table() { return m_radio->table(); }
    void touche(Qt::Key cle, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(table(), cle, mods); }
    // Counts the list requests logged so far, leaving out other paths such as the server list. The
    // log is not emptied between cases, so a case notes the count first and then compares the
    // difference.
    int requetesListes() {
        int n = 0;
        for (const auto& r : m_serveur.requetes())
            n += r.chemin == QLatin1String("/json/stations/search") ? 1 : 0;
        return n;
    }
    // By default a failed QCOMPARE returns only from this helper: the case is marked as failed,
    // but its remaining lines still run.
    void allerLigne(int ligne) {
        table()->selectionnerLigne(ligne);
        QCOMPARE(table()->ligneSelectionnee(), ligne);
    }

private slots:
    // Runs once, before the first init(), so the fake stream is in place before any player exists.
    // The directory is pointed at the local server's port, both for its fixed servers and for the
    // host that lists them.
    void initTestCase() {
        LecteurFluxFactice::installer();
        m_annuaire.schema = QStringLiteral("http");
        m_annuaire.hoteTousServeurs = QStringLiteral("127.0.0.1:%1").arg(m_serveur.port());
        m_annuaire.serveursFixes = {m_annuaire.hoteTousServeurs};
        // An empty JSON array is a well-formed answer that names no further host.
        m_serveur.repondre("/json/servers", {200, {}, "[]"});
    }

    // The language is stored before the translations are loaded, because the cases compare French
    // sentences word for word. Lists, favourites and the stored volume are cleared so that no case
    // inherits them. With no stored volume the player starts from 80 %, which is why one step up
    // is later announced as 90 %.
    void init() {
        EnvironnementTest::courant().reinitialiser();
        EnvironnementTest::stockerLangue(QStringLiteral("fr"));
        chargerTraductions();
        AnnuaireRadio::effacerListes();
        FavorisRadio::effacer();
        Dossiers::reglages()->remove(QStringLiteral("radio.volume"));
        m_lecteur = std::make_unique<LecteurRadio>(AnnuaireRadio{});
        m_veille = std::make_unique<MiseEnVeille>(*m_lecteur);
        m_reveil = std::make_unique<ReveilRadio>(*m_lecteur, *m_veille);
        // The window receives a function that looks up the alarm when called, so it sees whatever
        // m_reveil holds at that moment.
        m_radio = std::make_unique<Radio>(
            *m_lecteur, *m_veille, [this] { return m_reveil.get(); }, m_annuaire);
        m_radio->ouvrir();
        // Focus can arrive after ouvrir() returns, so it is polled for before a case sends its
        // first key.
        QTRY_VERIFY(table()->hasFocus());
    }

    // Waits for the request threads to go idle before destroying anything, so no request runs on
    // into the next case. The objects then go in the reverse of their building order, the window
    // first, since it refers to the others.
    void cleanup() {
        QTRY_COMPARE(AnnuaireRadio::poolRequetes().activeThreadCount(), 0);
        m_radio.reset();
        m_reveil.reset();
        m_veille.reset();
        m_lecteur.reset();
    }

    // The first opening speaks the menu's first row; the window passes the audit.
    void ouvertureEtAudit() {
        QCOMPARE(annonces().derniere(), QStringLiteral("Radio. Aucune radio en cours. Favoris : aucun pour l’instant"));
        // This order gives the row numbers used with allerLigne() in the other cases: 0
        // favourites, 1 search, 3 French stations, 4 Divers.
        QCOMPARE(table()->lignes(), (QStringList{"Favoris : aucun pour l’instant", "Chercher une radio",
                                                 "Réveil et mise en veille", "Radios françaises", "Divers"}));
        QVERIFY(m_radio->etat()->text().startsWith(QStringLiteral("Aucune radio en cours. Menu Radio : Entrée")));
        const QStringList problemes = AuditAccessibilite::auditer(m_radio->fenetre(), table());
        QVERIFY2(problemes.isEmpty(), qPrintable(problemes.join('\n')));
        // Escape in the menu closes the window; inside a folder or a result list it goes back to
        // the menu instead.
        touche(Qt::Key_Escape);
        QVERIFY(!m_radio->fenetre()->isVisible());
    }

    // The French folder without cache: the loading sentence, then the count and first station,
    // the cache written; a second opening in the same run asks nothing.
    void dossierFrancais() {
        // Beta is sent before Alpha, yet Alpha is expected as the first row, so the list must be
        // sorted by name and not kept in the server's order.
        m_serveur.repondre("/json/stations/search",
                           {200, {}, stations({{"b", "Beta FM", "FR"}, {"a", "Alpha Radio", "FR"}})});
        const int avant = requetesListes();
        allerLigne(3);
        touche(Qt::Key_Return);
        // Compared at once, before the event loop runs to deliver the answer. The sentence with
        // the count is polled for, because it depends on a request made in a worker thread.
        QCOMPARE(annonces().derniere(), QStringLiteral("Chargement des radios françaises. Veuillez patienter."));
        QVERIFY(m_radio->etat()->text().contains(QStringLiteral("Chargement de Radios françaises")));
        QTRY_COMPARE(annonces().derniere(), QStringLiteral("2 radios françaises. Alpha Radio"));
        QVERIFY(QFile::exists(AnnuaireRadio::fichierListe(DossierRadio::france)));
        QCOMPARE(requetesListes(), avant + 1);

        touche(Qt::Key_Escape);
        QCOMPARE(annonces().derniere(), QStringLiteral("Menu Radio. Radios françaises"));
        touche(Qt::Key_Return);
        QCOMPARE(annonces().derniere(), QStringLiteral("2 radios françaises. Alpha Radio"));
        // Gives an unwanted second request time to reach the server; without the wait, the count
        // could be compared too early to notice it.
        QTest::qWait(50);
        QCOMPARE(requetesListes(), avant + 1);

        // With a screen reader, which reads the row from the list's focus, the row is heard once:
        // ours says the view and its count, the reader the row, named once.
        LecteurEcran::simuler(true);
        // Marks the current end of the accessibility log, so that lignesNommees() looks only at
        // what the next key adds.
        qsizetype debut = EnregistreurAccessibilite::taille();
        touche(Qt::Key_Escape);
        QCOMPARE(annonces().derniere(), QStringLiteral("Menu Radio."));
        QCOMPARE(EnregistreurAccessibilite::lignesNommees(table(), debut), QStringList{"Radios françaises"});
        debut = EnregistreurAccessibilite::taille();
        touche(Qt::Key_Return);
        QCOMPARE(annonces().derniere(), QStringLiteral("2 radios françaises."));
        QCOMPARE(EnregistreurAccessibilite::lignesNommees(table(), debut), QStringList{"Alpha Radio"});
        LecteurEcran::simuler(false);

        // Return plays; Ctrl-Up and Ctrl-Down change the shared volume, in any view.
        touche(Qt::Key_Return);
        QCOMPARE(annonces().derniere(), QStringLiteral("Lecture : Alpha Radio. Contrôle B pour ajouter aux favoris."));
        QVERIFY(m_radio->etat()->text().startsWith(QStringLiteral("En écoute : Alpha Radio.")));
        touche(Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(annonces().derniere(), QStringLiteral("Volume 90 %."));
        QCOMPARE(table()->ligneSelectionnee(), 0);
        // A failed stream: reported by name, and the status line says nothing plays.
        LecteurFluxFactice::dernier->echouer();
        QCOMPARE(annonces().derniere(), QStringLiteral("Alpha Radio ne répond pas. Choisissez une autre radio."));
        QVERIFY(m_radio->etat()->text().startsWith(QStringLiteral("Aucune radio en cours")));
    }

    // A fresh world cache opens without a download; Escape comes back on its row.
    void dossierDivers() {
        // Written just before the folder is opened, so the cache counts as fresh. The station has
        // no country, and its row is the bare name.
        AnnuaireRadio::enregistrerListe({StationRadio{"z", "Zeta", "http://flux.test/z", {}, std::nullopt}},
                                        DossierRadio::divers);
        const int avant = requetesListes();
        allerLigne(4);
        touche(Qt::Key_Return);
        QCOMPARE(annonces().derniere(), QStringLiteral("1 radio dans Divers. Zeta"));
        touche(Qt::Key_Escape);
        QCOMPARE(annonces().derniere(), QStringLiteral("Menu Radio. Divers"));
        QCOMPARE(table()->ligneSelectionnee(), 4);
        QCOMPARE(requetesListes(), avant);
    }

    // Search results carry the country's name and the favourite mark.
    void recherche() {
        // Two known country codes and an empty one: the first two rows get a country name, the
        // third shows the station's name alone.
        m_serveur.repondre(
            "/json/stations/search",
            {200, {}, stations({{"n1", "Nova", "BE"}, {"n2", "Nova Lyon", "FR"}, {"n3", "Nova X", ""}})});
        // The answer is queued before Return is pressed, because the search dialog asks for it
        // while that key is handled. The typed text has spaces around it, and the status line must
        // show it trimmed, as « nova ».
        Dialogues::courant().repondre({QVariant::fromValue(ResultatPage{0, {QStringLiteral("  nova ")}, {}})});
        allerLigne(1);
        touche(Qt::Key_Return);
        QTRY_COMPARE(annonces().derniere(), QStringLiteral("3 radios trouvées. Nova, Belgique"));
        QCOMPARE(m_radio->vue(), Radio::Vue::recherche);
        m_radio->basculerFavoriChoisi();
        QCOMPARE(annonces().derniere(), QStringLiteral("Nova ajoutée aux favoris."));
        QCOMPARE(table()->lignes(), (QStringList{"Nova, Belgique, favori", "Nova Lyon, France", "Nova X"}));
        QVERIFY(m_radio->etat()->text().contains(QStringLiteral("3 radios trouvées pour « nova »")));
        touche(Qt::Key_Escape);
        QCOMPARE(annonces().derniere(), QStringLiteral("Menu Radio. Chercher une radio"));
        // The menu's first row has to be rebuilt on return: it said there were no favourites when
        // the window opened and now counts one.
        QCOMPARE(table()->lignes().first(), QStringLiteral("Favoris : 1 radio"));
    }

    // Favourites: moved with Alt-arrows (refused at the edges), removed with Delete; options
    // offer the moves only there.
    void favoris() {
        // The favourites are stored directly while the window is already open, and the order of
        // adding is the order shown.
        for (const char* id : {"a", "b", "c"})
            FavorisRadio::basculerFavori(StationRadio{id, QStringLiteral("Radio ") + id, "http://flux.test/x", {}, {}});
        Dialogues::courant().repondre({QVariant()});
        m_radio->optionsRadio();
        // In the menu three choices are offered, against six in the favourites view below, where
        // removing and the two moves are added.
        QCOMPARE(Dialogues::courant().questions().last().choix.size(), 3);

        allerLigne(0);
        touche(Qt::Key_Return);
        QCOMPARE(annonces().derniere(), QStringLiteral("Favoris. Radio a"));
        touche(Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(annonces().derniere(), QStringLiteral("Déjà en haut."));
        // Radio a goes from row 0 to row 1, and the spoken position counts from one, hence 2 of 3.
        touche(Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(annonces().derniere(), QStringLiteral("Radio a, position 2 sur 3."));
        QCOMPARE(table()->lignes(), (QStringList{"Radio b", "Radio a", "Radio c"}));
        allerLigne(2);
        touche(Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(annonces().derniere(), QStringLiteral("Déjà en bas."));

        Dialogues::courant().repondre({QVariant()});
        m_radio->optionsRadio();
        QCOMPARE(Dialogues::courant().questions().last().choix,
                 (QStringList{"Retirer Radio c des favoris", "Chercher une radio", "Réveil et mise en veille",
                              "Mise en veille (actuellement désactivée)", "Monter la radio choisie",
                              "Descendre la radio choisie"}));

        // Radio c was on the last row, so the selection falls back to the new last row, index 1,
        // and the announcement names the station now there.
        touche(Qt::Key_Delete);
        QCOMPARE(annonces().derniere(), QStringLiteral("Radio c retirée des favoris. Radio a"));
        QCOMPARE(table()->ligneSelectionnee(), 1);
        // Backspace removes just as Delete does.
        touche(Qt::Key_Backspace);
        QCOMPARE(annonces().derniere(), QStringLiteral("Radio a retirée des favoris. Radio b"));
        QCOMPARE(FavorisRadio::liste().size(), 1);
        touche(Qt::Key_Escape);
        QCOMPARE(annonces().derniere(), QStringLiteral("Menu Radio. Favoris : 1 radio"));
        // The log is emptied first, so that finding it empty afterwards proves that Delete says
        // nothing in the menu.
        annonces().vider();
        touche(Qt::Key_Delete);
        QVERIFY(annonces().annonces().isEmpty());
    }

    // Ctrl-B with nothing chosen and nothing playing says so.
    void favoriSansStation() {
        m_radio->basculerFavoriChoisi();
        QCOMPARE(annonces().derniere(), QStringLiteral("Choisissez d’abord une radio dans une liste."));
    }
};

CORVELUNE_TEST_MAIN(TestFenetreRadio)
#include "tst_fenetreRadio.moc"
