// The podcasts window in the real application, under real keys, offscreen: Ctrl-7, search and
// feeds from a local server, the episode player on its fake engine, following and unfollowing
// with Ctrl-B, Delete, summaries, the options and speed lists, the Escape paths, answers that
// come too late, the preferences reset and feed text that looks like markup.
#include "app/Traduction.h"
#include "app/ui/Accueil.h"
#include "app/ui/BarreMenus.h"
#include "platform/Dialogues.h"
#include "platform/Dossiers.h"
#include "podcasts/LecteurPodcast.h"
#include "podcasts/MemoirePodcasts.h"
#include "podcasts/ui/Podcasts.h"
#include "podcasts/ui/TablePodcasts.h"
#include "radio/AnnuaireRadio.h"
#include "radio/LecteurRadio.h"
#include "support/AuditAccessibilite.h"
#include "support/BancApplication.h"
#include "support/EnregistreurAccessibilite.h"
#include "support/EnvironnementTest.h"
#include "support/LecteurFluxFactice.h"
#include "support/ServeurHttpTest.h"

#include <QAction>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMainWindow>
#include <QSettings>
#include <QTest>
#include <QThreadPool>
#include <QUrlQuery>

namespace {
using Reponse = ServeurHttpTest::Reponse;

// One episode of a test feed: title, media path, optional RFC 822 date, length and summary.
struct ItemTest {
    QByteArray titre;
    QByteArray media;
    QByteArray date;
    QByteArray duree;
    QByteArray resume;
};

QByteArray fluxTest(const QList<ItemTest>& items) {
    QByteArray flux = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\" "
                      "xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\"><channel><title>P</title>";
    for (const ItemTest& item : items) {
        flux += "<item><title>" + item.titre + "</title><enclosure url=\"https://media.test/" + item.media +
                "\" type=\"audio/mpeg\"/>";
        if (!item.date.isEmpty())
            flux += "<pubDate>" + item.date + "</pubDate>";
        if (!item.duree.isEmpty())
            flux += "<itunes:duration>" + item.duree + "</itunes:duration>";
        if (!item.resume.isEmpty())
            flux += "<description>" + item.resume + "</description>";
        flux += "</item>";
    }
    return flux + "</channel></rss>";
}

// The search service's answer for these podcasts (title, author, feed).
QByteArray reponseRecherche(const QList<PodcastTrouve>& podcasts) {
    QJsonArray resultats;
    for (const PodcastTrouve& p : podcasts)
        resultats.append(QJsonObject{{"collectionName", p.titre}, {"artistName", p.auteur}, {"feedUrl", p.flux}});
    return QJsonDocument(QJsonObject{{"results", resultats}}).toJson();
}
} // namespace

class TestFenetrePodcasts : public QObject {
    Q_OBJECT

    ServeurHttpTest m_serveur;
    std::unique_ptr<LecteurRadio> m_radio;
    std::unique_ptr<LecteurPodcast> m_lecteur;
    std::unique_ptr<BancApplication> m_banc;
    Podcasts* m_podcasts = nullptr;
    PodcastTrouve m_alpha, m_beta;

    AnnonceurEnregistreur& annonces() { return EnvironnementTest::courant().annonces(); }
    TablePodcasts* table() { return m_podcasts->table(); }
    QString etat() { return m_podcasts->etat()->text(); }
    void touche(Qt::Key cle, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(table(), cle, mods); }
    // The last row of the list the screen reader was told of since `debut`, by its name.
    QString ligneDuLecteurDEcran(qsizetype debut) {
        QString nom;
        for (const EvenementAccessible& e : EnregistreurAccessibilite::depuis(debut))
            if (e.type == QAccessible::Focus && e.objet == table() && e.enfant >= 0)
                if (QAccessibleInterface* ligne = QAccessible::queryAccessibleInterface(table())->child(e.enfant))
                    nom = ligne->text(QAccessible::Name);
        return nom;
    }
    void aller(int ligne) {
        table()->selectionnerLigne(ligne);
        QCOMPARE(table()->ligneSelectionnee(), ligne);
    }
    int requetes(const QString& chemin) {
        int n = 0;
        for (const auto& r : m_serveur.requetes())
            n += r.chemin == chemin ? 1 : 0;
        return n;
    }
    QString flux(const QString& nom) { return m_serveur.adresse(QStringLiteral("/flux/") + nom).toString(); }

    // Ctrl-7 from the home window, as the user opens the tool.
    void ouvrirParClavier() {
        QWidget* accueil = m_banc->app.accueil()->fenetre();
        QVERIFY(QTest::qWaitForWindowActive(accueil));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_7, Qt::ControlModifier);
        QVERIFY(m_podcasts);
        QVERIFY(QTest::qWaitForWindowActive(m_podcasts->fenetre()));
        QTRY_VERIFY(table()->hasFocus());
    }

    // The search prompt answered with these words; waits for the spoken result.
    void rechercher(const QString& mots, const QString& attendu) {
        Dialogues::courant().repondre({QVariant::fromValue(ResultatPage{0, {mots}, {}})});
        m_podcasts->rechercher();
        QCOMPARE(annonces().derniere(), QStringLiteral("Recherche en cours."));
        QTRY_COMPARE(annonces().derniere(), attendu);
    }

    // Alpha and Beta found, then Alpha's episodes open.
    void ouvrirAlpha() {
        rechercher(QStringLiteral("radio"), QStringLiteral("Résultats pour « radio », 2 podcasts. Alpha, Ana"));
        touche(Qt::Key_Return);
        QCOMPARE(annonces().derniere(), QStringLiteral("Chargement de Alpha."));
        QTRY_VERIFY(!m_podcasts->chargement());
    }

private slots:
    void initTestCase() {
        LecteurFluxFactice::installer();
        m_alpha = {QStringLiteral("Alpha"), QStringLiteral("Ana"), flux(QStringLiteral("alpha"))};
        m_beta = {QStringLiteral("Beta"), QString(), flux(QStringLiteral("beta"))};
        m_serveur.repondreAvec("/search", [this](const ServeurHttpTest::Requete& requete) {
            const QString terme = QUrlQuery(QUrl(QString::fromUtf8(requete.cible)).query())
                                      .queryItemValue(QStringLiteral("term"), QUrl::FullyDecoded);
            if (terme == QLatin1String("rien"))
                return Reponse{200, {}, reponseRecherche({})};
            if (terme == QLatin1String("panne"))
                return Reponse{500, {}, {}};
            if (terme == QLatin1String("lent"))
                return Reponse{200, {}, reponseRecherche({m_beta}), false, 7, false, 400};
            // Every theme word and any other search.
            return Reponse{200, {}, reponseRecherche({m_alpha, m_beta})};
        });
        m_serveur.repondre("/flux/alpha",
                           {200,
                            {},
                            fluxTest({{"Premier", "1.mp3", "Tue, 05 Mar 2024 10:00:00 +0000", "3661", "Le résumé."},
                                      {"Second &amp;lt;b&amp;gt;gras&amp;lt;/b&amp;gt;", "2.mp3", "", "", ""}})});
        m_serveur.repondre("/flux/beta", {200, {}, fluxTest({{"Bêta un", "b1.mp3", "", "45", ""}})});
    }

    void init() {
        EnvironnementTest::courant().reinitialiser();
        EnvironnementTest::stockerLangue(QStringLiteral("fr"));
        chargerTraductions();
        MemoirePodcasts::oublierPodcasts();
        Dossiers::reglages()->remove(QStringLiteral("radio.volume"));
        m_radio = std::make_unique<LecteurRadio>(AnnuaireRadio{});
        m_lecteur = std::make_unique<LecteurPodcast>(*m_radio);
        m_banc = std::make_unique<BancApplication>();
        m_podcasts = nullptr;
        m_banc->app.accesLecteurPodcast = [this](bool) -> ContratLecteurPodcast* { return m_lecteur.get(); };
        m_banc->app.fabriquePodcasts = [this]() -> std::unique_ptr<ContratPodcasts> {
            // The test server speaks plain http: the secure attempt of each feed fails at once.
            auto controleur = std::make_unique<Podcasts>(
                *m_lecteur, AnnuairePodcasts{m_serveur.adresse(QStringLiteral("/"))}, [](const QUrl& adresse) {
                    return adresse.scheme() == QLatin1String("https") ? std::nullopt
                                                                      : FluxPodcasts::telecharger(adresse);
                });
            m_podcasts = controleur.get();
            return controleur;
        };
        m_banc->lancer();
    }

    void cleanup() {
        QTRY_COMPARE(AnnuaireRadio::poolRequetes().activeThreadCount(), 0);
        QCoreApplication::processEvents();
        Dialogues::courant().arreterScript();
        m_banc.reset();
        m_lecteur.reset();
        m_radio.reset();
    }

    // Ctrl-7: the window speaks, the list has the focus, the audit passes; the menu's rows, its
    // empty "Mes podcasts" and Escape back to home.
    void ouvertureEtAudit() {
        ouvrirParClavier();
        QCOMPARE(annonces().derniere(),
                 QStringLiteral("Podcasts. Aucun podcast en cours. Mes podcasts : aucun pour l’instant"));
        QCOMPARE(m_podcasts->fenetre()->windowTitle(), QStringLiteral("Podcasts"));
        QCOMPARE(table()->lignes(),
                 (QStringList{"Mes podcasts : aucun pour l’instant", "Thématiques", "Rechercher un podcast"}));
        QCOMPARE(etat(), QStringLiteral("Aucun podcast en cours. Entrée pour choisir, Échap pour fermer."));
        QCOMPARE(table()->accessibleName(), QStringLiteral("Menu Podcasts"));
        const QStringList problemes = AuditAccessibilite::auditer(m_podcasts->fenetre(), table());
        QVERIFY2(problemes.isEmpty(), qPrintable(problemes.join('\n')));

        touche(Qt::Key_Return);
        QCOMPARE(
            annonces().derniere(),
            QStringLiteral("Mes podcasts : aucun pour l’instant. Échap pour revenir, puis Rechercher un podcast."));
        QVERIFY(etat().endsWith(
            QStringLiteral("Vous ne suivez encore aucun podcast. Échap pour revenir, puis Rechercher un podcast.")));
        // Space with nothing loaded: the player answers; Delete and Right on no row do nothing.
        touche(Qt::Key_Space);
        QCOMPARE(annonces().derniere(), QStringLiteral("Aucun podcast en cours."));
        touche(Qt::Key_Escape);
        QCOMPARE(annonces().derniere(), QStringLiteral("Menu Podcasts. Mes podcasts : aucun pour l’instant"));
        aller(1);
        // Each view change tells the screen reader the list's new current row, not the old one.
        qsizetype debut = EnregistreurAccessibilite::taille();
        touche(Qt::Key_Return);
        QCOMPARE(annonces().derniere(), QStringLiteral("Thématiques. Actualité et information"));
        QCOMPARE(ligneDuLecteurDEcran(debut), QStringLiteral("Actualité et information"));
        QCOMPARE(table()->nombreLignes(), int(AnnuairePodcasts::themesPodcasts().size()));
        debut = EnregistreurAccessibilite::taille();
        touche(Qt::Key_Escape);
        QCOMPARE(annonces().derniere(), QStringLiteral("Menu Podcasts. Thématiques"));
        QCOMPARE(ligneDuLecteurDEcran(debut), QStringLiteral("Thématiques"));
        touche(Qt::Key_Escape);
        QVERIFY(!m_podcasts->fenetre()->isVisible());
        QVERIFY(m_banc->app.accueil()->fenetre()->isVisible());
        // Opened again: the same view and row.
        m_banc->app.ouvrirPodcasts();
        QCOMPARE(annonces().derniere(), QStringLiteral("Podcasts. Aucun podcast en cours. Thématiques"));
    }

    // Search, results, episodes with their rows, playback under the keys, and the marks that
    // follow the player.
    void rechercheEtLecture() {
        ouvrirParClavier();
        Dialogues::courant().repondre(
            {QVariant::fromValue(ResultatPage{0, {QStringLiteral(" \n radio libre \t")}, {}})});
        aller(2);
        touche(Qt::Key_Return);
        QCOMPARE(Dialogues::courant().questions().last().genre, QStringLiteral("alerteAvecChamp"));
        QCOMPARE(Dialogues::courant().questions().last().titre, QStringLiteral("Rechercher un podcast"));
        QCOMPARE(Dialogues::courant().questions().last().choix, (QStringList{"Rechercher", "Annuler"}));
        QCOMPARE(annonces().derniere(), QStringLiteral("Recherche en cours."));
        QCOMPARE(etat(), QStringLiteral("Recherche de « radio libre »…"));
        QTRY_COMPARE(annonces().derniere(), QStringLiteral("Résultats pour « radio libre », 2 podcasts. Alpha, Ana"));
        QVERIFY(m_serveur.requetes().last().cible.contains("term=radio%20libre&"));
        QCOMPARE(table()->lignes(), (QStringList{"Alpha, Ana", "Beta"}));
        QCOMPARE(etat(), QStringLiteral("Aucun podcast en cours. Résultats pour « radio libre » : 2 podcasts. Entrée "
                                        "pour voir les épisodes, Échap pour revenir."));
        QCOMPARE(table()->accessibleName(), QStringLiteral("Résultats pour « radio libre »"));

        touche(Qt::Key_Return);
        QCOMPARE(annonces().derniere(), QStringLiteral("Chargement de Alpha."));
        QCOMPARE(etat(), QStringLiteral("Aucun podcast en cours. Chargement des épisodes."));
        QTRY_COMPARE(annonces().derniere(),
                     QStringLiteral("Alpha, 2 épisodes. Contrôle B pour le suivre. Premier, 5 mars 2024, 1 heure 1 "
                                    "minute"));
        QCOMPARE(table()->lignes(), (QStringList{"Premier, 5 mars 2024, 1 heure 1 minute", "Second <b>gras</b>"}));
        QVERIFY(etat().startsWith(QStringLiteral("Aucun podcast en cours. Contrôle B pour suivre ce podcast. Entrée "
                                                 "pour écouter, Espace pour la pause, flèche droite pour le résumé, "
                                                 "Contrôle flèche droite")));
        QCOMPARE(table()->accessibleName(), QStringLiteral("Alpha"));

        // Return plays; Space pauses and resumes; Ctrl+Right and Ctrl+Left seek the engine.
        touche(Qt::Key_Return);
        QCOMPARE(annonces().derniere(), QStringLiteral("Lecture : Premier."));
        QCOMPARE(table()->lignes().first(), QStringLiteral("Premier, 5 mars 2024, 1 heure 1 minute, en écoute"));
        QVERIFY(etat().startsWith(QStringLiteral("En écoute : Premier. ")));
        QVERIFY(LecteurFluxFactice::dernier);
        LecteurFluxFactice::dernier->ouvrir(3661);
        LecteurFluxFactice::dernier->jouer(100);
        touche(Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(annonces().derniere(), QStringLiteral("Plus 30 secondes."));
        QCOMPARE(LecteurFluxFactice::dernier->position(), std::optional<double>(130));
        touche(Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(annonces().derniere(), QStringLiteral("Moins 15 secondes."));
        QCOMPARE(LecteurFluxFactice::dernier->position(), std::optional<double>(115));
        QCOMPARE(table()->ligneSelectionnee(), 0);
        touche(Qt::Key_Space);
        QCOMPARE(annonces().derniere(), QStringLiteral("Pause à 1 minute 55 secondes."));
        QCOMPARE(table()->lignes().first(), QStringLiteral("Premier, 5 mars 2024, 1 heure 1 minute, en pause"));
        QVERIFY(etat().startsWith(QStringLiteral("En pause : Premier. ")));
        // Return on the loaded episode resumes it rather than starting it again.
        touche(Qt::Key_Return);
        QCOMPARE(annonces().derniere(), QStringLiteral("Reprise : Premier."));
        QCOMPARE(table()->lignes().first(), QStringLiteral("Premier, 5 mars 2024, 1 heure 1 minute, en écoute"));
        // Ctrl-Up: the shared volume, the row stays.
        touche(Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(annonces().derniere(), QStringLiteral("Volume 90 %."));
        QCOMPARE(table()->ligneSelectionnee(), 0);

        // Another episode: the first keeps its position, shown as where it resumes.
        aller(1);
        touche(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(annonces().derniere(), QStringLiteral("Lecture : Second <b>gras</b>."));
        QCOMPARE(table()->lignes(), (QStringList{"Premier, 5 mars 2024, 1 heure 1 minute, reprise à 1 minute 55 "
                                                 "secondes",
                                                 "Second <b>gras</b>, en écoute"}));
        // Feed text is shown as it is, never as markup.
        QCOMPARE(m_podcasts->etat()->textFormat(), Qt::PlainText);
        QVERIFY(etat().startsWith(QStringLiteral("En écoute : Second <b>gras</b>. ")));

        // The menu now offers to resume the last episode; Return there pauses the loaded one.
        touche(Qt::Key_Escape);
        QCOMPARE(annonces().derniere(), QStringLiteral("Alpha, Ana"));
        touche(Qt::Key_Escape);
        QCOMPARE(annonces().derniere(), QStringLiteral("Menu Podcasts. Rechercher un podcast"));
        QCOMPARE(table()->lignes().last(), QStringLiteral("Reprendre l’écoute : Second <b>gras</b>"));
        aller(3);
        touche(Qt::Key_Return);
        QVERIFY(annonces().derniere().startsWith(QStringLiteral("Pause à ")));
        QVERIFY(etat().startsWith(QStringLiteral("En pause : Second <b>gras</b>. ")));

        // An episode of another podcast loaded: opening that podcast selects its row.
        m_lecteur->lireEpisode(EpisodePodcast{"Bêta un", "https://media.test/b1.mp3", std::nullopt, 45.0, {}}, m_beta);
        m_banc->app.ouvrirPodcasts();
        rechercher(QStringLiteral("radio"), QStringLiteral("Résultats pour « radio », 2 podcasts. Alpha, Ana"));
        aller(1);
        touche(Qt::Key_Return);
        QTRY_COMPARE(annonces().derniere(),
                     QStringLiteral("Beta, 1 épisodes. Contrôle B pour le suivre. Bêta un, 45 secondes, en écoute"));
    }

    // Searches that fail or find nothing keep the view and say so; a cancelled or blank prompt
    // announces the window again and fetches nothing.
    void echecsDeRecherche() {
        ouvrirParClavier();
        const int avant = requetes(QStringLiteral("/search"));
        for (const ResultatPage& reponse :
             {ResultatPage{1, {QStringLiteral("radio")}, {}}, ResultatPage{0, {QStringLiteral(" \n\t ")}, {}}}) {
            Dialogues::courant().repondre({QVariant::fromValue(reponse)});
            m_podcasts->rechercher();
            QCOMPARE(annonces().derniere(),
                     QStringLiteral("Podcasts. Aucun podcast en cours. Mes podcasts : aucun pour l’instant"));
        }
        QTest::qWait(50);
        QCOMPARE(requetes(QStringLiteral("/search")), avant);

        rechercher(QStringLiteral("rien"), QStringLiteral("Aucun podcast trouvé pour « rien »."));
        QCOMPARE(etat(), QStringLiteral("Aucun podcast en cours. Entrée pour choisir, Échap pour fermer."));
        rechercher(QStringLiteral("panne"),
                   QStringLiteral("La recherche n’a pas abouti. Vérifiez votre connexion à Internet."));
        QCOMPARE(m_podcasts->vue(), Podcasts::Vue::menu);

        // A feed that does not answer: the episodes view says there is none, with its instruction.
        const PodcastTrouve perdu{QStringLiteral("Perdu"), QString(), flux(QStringLiteral("perdu"))};
        m_podcasts->ouvrirPodcast(perdu, Podcasts::Vue::resultats);
        QTRY_COMPARE(annonces().derniere(), QStringLiteral("Les épisodes de Perdu n’ont pas pu être chargés. "
                                                           "Vérifiez votre connexion à Internet."));
        QCOMPARE(table()->lignes(), QStringList{"Aucun épisode."});
        QCOMPARE(m_podcasts->ligneSelectionnee(), QStringLiteral("Aucun épisode."));
        QVERIFY(etat().contains(QStringLiteral("Contrôle B pour suivre ce podcast. Entrée pour écouter")));
        // Return, Right and Delete on that row do nothing.
        annonces().vider();
        for (Qt::Key cle : {Qt::Key_Return, Qt::Key_Right, Qt::Key_Delete})
            touche(cle);
        QCOMPARE(annonces().annonces(), QStringList());
        QCOMPARE(Dialogues::courant().reponsesRestantes(), 0);
    }

    // Return on a followed podcast whose host is slow: the list says the episodes are loading,
    // the screen reader is told of that row, and Down says it again instead of landing on
    // nothing; once they arrive, Down moves through them.
    void chargementLent() {
        m_serveur.repondre(
            "/flux/lente",
            {200, {}, fluxTest({{"Un", "u.mp3", "", "", ""}, {"Deux", "d.mp3", "", "", ""}}), false, 7, false, 1500});
        MemoirePodcasts::suivrePodcast({QStringLiteral("Lente"), QString(), flux(QStringLiteral("lente"))});
        ouvrirParClavier();
        touche(Qt::Key_Return);
        QCOMPARE(annonces().derniere(), QStringLiteral("Mes podcasts. Lente"));
        const qsizetype debut = EnregistreurAccessibilite::taille();
        touche(Qt::Key_Return);
        QCOMPARE(annonces().derniere(), QStringLiteral("Chargement de Lente."));
        QCOMPARE(table()->lignes(), QStringList{"Chargement des épisodes."});
        QCOMPARE(ligneDuLecteurDEcran(debut), QStringLiteral("Chargement des épisodes."));
        QVERIFY(table()->hasFocus());
        for (Qt::Key cle : {Qt::Key_Down, Qt::Key_End, Qt::Key_Up}) {
            annonces().vider();
            touche(cle);
            QCOMPARE(annonces().annonces(), QStringList{"Chargement des épisodes."});
            QCOMPARE(m_podcasts->ligneSelectionnee(), QStringLiteral("Chargement des épisodes."));
        }
        QVERIFY(m_podcasts->chargement());
        QTRY_COMPARE_WITH_TIMEOUT(annonces().derniere(),
                                  QStringLiteral("Lente, 2 épisodes. Vous suivez ce podcast. Un"), 10000);
        annonces().vider();
        touche(Qt::Key_Down);
        QCOMPARE(m_podcasts->ligneSelectionnee(), QStringLiteral("Deux"));
        QCOMPARE(annonces().annonces(), QStringList());
    }

    // Ctrl-B as the menu shortcut in results, episodes and "Mes podcasts"; the Escape paths with
    // reselect-by-title and the menu after the last podcast is unfollowed; Delete.
    void suivreEtRevenir() {
        ouvrirParClavier();
        Dialogues::courant().oublierQuestions();
        // Nothing in focus on the menu.
        touche(Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(annonces().derniere(), QStringLiteral("Choisissez d’abord un podcast."));

        rechercher(QStringLiteral("radio"), QStringLiteral("Résultats pour « radio », 2 podcasts. Alpha, Ana"));
        aller(1);
        touche(Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(annonces().derniere(), QStringLiteral("Beta est ajouté à Mes podcasts."));
        QCOMPARE(table()->ligneSelectionnee(), 1);
        aller(0);
        touche(Qt::Key_Return);
        QTRY_VERIFY(!m_podcasts->chargement());
        touche(Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(annonces().derniere(), QStringLiteral("Alpha est ajouté à Mes podcasts."));
        QVERIFY(etat().contains(QStringLiteral(". Vous suivez ce podcast. Entrée pour écouter")));
        Dialogues::courant().repondre({QVariant()});
        m_podcasts->optionsPodcasts();
        QCOMPARE(Dialogues::courant().questions().last().choix.last(),
                 QStringLiteral("Ne plus suivre ce podcast (confirmation demandée)"));

        // Cancelled: still followed, said so; confirmed: unfollowed.
        Dialogues::courant().repondre({0});
        touche(Qt::Key_B, Qt::ControlModifier);
        const Dialogues::Question alerte = Dialogues::courant().questions().last();
        QCOMPARE(alerte.titre, QStringLiteral("Ne plus suivre Alpha ?"));
        QCOMPARE(alerte.texte, QStringLiteral("Le podcast sera retiré de Mes podcasts. Vous pourrez le retrouver "
                                              "avec la recherche ou les thématiques."));
        QCOMPARE(alerte.choix, (QStringList{"Annuler", "Ne plus suivre"}));
        QCOMPARE(annonces().derniere(), QStringLiteral("Vous suivez toujours Alpha."));
        QVERIFY(MemoirePodcasts::estSuivi(m_alpha.flux));
        Dialogues::courant().repondre({1});
        touche(Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(annonces().derniere(), QStringLiteral("Vous ne suivez plus Alpha."));
        QVERIFY(etat().contains(QStringLiteral(". Contrôle B pour suivre ce podcast. Entrée")));

        // Escape from the episodes reselects the podcast left, by its title.
        aller(1);
        touche(Qt::Key_Escape);
        QCOMPARE(annonces().derniere(), QStringLiteral("Alpha, Ana"));
        aller(1);
        touche(Qt::Key_Return);
        QTRY_VERIFY(!m_podcasts->chargement());
        touche(Qt::Key_Escape);
        QCOMPARE(annonces().derniere(), QStringLiteral("Beta"));
        QCOMPARE(table()->ligneSelectionnee(), 1);
        touche(Qt::Key_Escape);
        QCOMPARE(annonces().derniere(), QStringLiteral("Menu Podcasts. Rechercher un podcast"));
        QCOMPARE(table()->lignes().first(), QStringLiteral("Mes podcasts : 1 podcast"));

        // "Mes podcasts": Ctrl-B asks as Delete does; the last one unfollowed from its episodes
        // lands on the menu.
        MemoirePodcasts::suivrePodcast(m_alpha);
        aller(0);
        touche(Qt::Key_Return);
        QCOMPARE(annonces().derniere(), QStringLiteral("Mes podcasts. Alpha"));
        QCOMPARE(table()->lignes(), (QStringList{"Alpha", "Beta"}));
        Dialogues::courant().repondre({0});
        touche(Qt::Key_Delete);
        QCOMPARE(
            Dialogues::courant().questions().last().texte,
            QStringLiteral("Le podcast sera retiré de Mes podcasts. Vous pourrez le retrouver avec la recherche."));
        QCOMPARE(annonces().derniere(), QStringLiteral("Mes podcasts. Alpha"));
        Dialogues::courant().repondre({1});
        touche(Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(
            Dialogues::courant().questions().last().texte,
            QStringLiteral("Le podcast sera retiré de Mes podcasts. Vous pourrez le retrouver avec la recherche."));
        QCOMPARE(annonces().derniere(), QStringLiteral("Vous ne suivez plus Alpha. Beta"));
        QCOMPARE(table()->lignes(), QStringList{"Beta"});
        touche(Qt::Key_Return);
        QTRY_VERIFY(!m_podcasts->chargement());
        QCOMPARE(annonces().derniere(),
                 QStringLiteral("Beta, 1 épisodes. Vous suivez ce podcast. Bêta un, 45 secondes"));
        Dialogues::courant().repondre({1});
        touche(Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(annonces().derniere(), QStringLiteral("Vous ne suivez plus Beta."));
        touche(Qt::Key_Escape);
        QCOMPARE(m_podcasts->vue(), Podcasts::Vue::menu);
        QCOMPARE(table()->ligneSelectionnee(), 0);
        QCOMPARE(annonces().derniere(), QStringLiteral("Mes podcasts : aucun pour l’instant"));
    }

    // Answers that come after the user moved on: a theme left is dropped and not kept; podcast
    // A's episodes are dropped once B is open; a search always shows its results.
    void reponsesTardives() {
        ouvrirParClavier();
        m_serveur.repondre("/flux/lente", {200, {}, fluxTest({{"Lent", "l.mp3", "", "", ""}}), false, 7, false, 400});
        const PodcastTrouve lente{QStringLiteral("Lente"), QString(), flux(QStringLiteral("lente"))};

        // The theme: Escape before its answer.
        m_serveur.repondreAvec("/search", [this](const ServeurHttpTest::Requete&) {
            return Reponse{200, {}, reponseRecherche({m_alpha, m_beta}), false, 7, false, 300};
        });
        aller(1);
        touche(Qt::Key_Return);
        touche(Qt::Key_Return);
        QCOMPARE(annonces().derniere(), QStringLiteral("Chargement de Actualité et information. Veuillez patienter."));
        QCOMPARE(etat(), QStringLiteral("Chargement de la thématique Actualité et information…"));
        touche(Qt::Key_Escape);
        QCOMPARE(annonces().derniere(), QStringLiteral("Menu Podcasts. Thématiques"));
        QTRY_COMPARE(AnnuaireRadio::poolRequetes().activeThreadCount(), 0);
        QTest::qWait(20);
        QCOMPARE(annonces().derniere(), QStringLiteral("Menu Podcasts. Thématiques"));
        QCOMPARE(m_podcasts->vue(), Podcasts::Vue::menu);
        // Not kept: the theme is fetched again, then kept for the run.
        const int avant = requetes(QStringLiteral("/search"));
        touche(Qt::Key_Return);
        touche(Qt::Key_Return);
        QTRY_COMPARE(annonces().derniere(), QStringLiteral("Actualité et information, 2 podcasts. Alpha, Ana"));
        QVERIFY(requetes(QStringLiteral("/search")) > avant);
        touche(Qt::Key_Escape);
        QCOMPARE(annonces().derniere(), QStringLiteral("Thématiques. Actualité et information"));
        const int ensuite = requetes(QStringLiteral("/search"));
        touche(Qt::Key_Return);
        QCOMPARE(annonces().derniere(), QStringLiteral("Actualité et information, 2 podcasts. Alpha, Ana"));
        QCOMPARE(requetes(QStringLiteral("/search")), ensuite);

        // A's episodes arrive after B was opened: dropped.
        m_podcasts->ouvrirPodcast(lente, Podcasts::Vue::resultats);
        touche(Qt::Key_Escape);
        touche(Qt::Key_Down);
        touche(Qt::Key_Return);
        QTRY_COMPARE(annonces().derniere(),
                     QStringLiteral("Beta, 1 épisodes. Contrôle B pour le suivre. Bêta un, 45 secondes"));
        QTRY_COMPARE(AnnuaireRadio::poolRequetes().activeThreadCount(), 0);
        QTest::qWait(20);
        QCOMPARE(table()->lignes(), QStringList{"Bêta un, 45 secondes"});
        QCOMPARE(annonces().derniere(),
                 QStringLiteral("Beta, 1 épisodes. Contrôle B pour le suivre. Bêta un, 45 secondes"));

        // A search answered while the episodes are shown: its results replace them; Escape then
        // goes to the menu's search row.
        Dialogues::courant().repondre({QVariant::fromValue(ResultatPage{0, {QStringLiteral("lent")}, {}})});
        m_podcasts->rechercher();
        QTRY_COMPARE(annonces().derniere(), QStringLiteral("Résultats pour « lent », 2 podcasts. Alpha, Ana"));
        QCOMPARE(m_podcasts->vue(), Podcasts::Vue::resultats);
        touche(Qt::Key_Escape);
        QCOMPARE(annonces().derniere(), QStringLiteral("Menu Podcasts. Rechercher un podcast"));
    }

    // The options of each view, marking an episode, the summary on Right, and the speed list.
    void optionsResumeEtVitesse() {
        ouvrirParClavier();
        Dialogues::courant().repondre({QVariant()});
        QTest::keyClick(table(), Qt::Key_Comma, Qt::ControlModifier);
        QCOMPARE(Dialogues::courant().questions().last().titre, QStringLiteral("Options des podcasts"));
        QCOMPARE(Dialogues::courant().questions().last().choix,
                 (QStringList{"Rechercher un podcast", "Thématiques", "Vitesse de lecture", "Où en est l’écoute"}));
        Dialogues::courant().repondre({3});
        QTest::keyClick(table(), Qt::Key_Comma, Qt::ControlModifier);
        QCOMPARE(annonces().derniere(), QStringLiteral("Aucun podcast en cours."));
        Dialogues::courant().repondre({1});
        QTest::keyClick(table(), Qt::Key_Comma, Qt::ControlModifier);
        QCOMPARE(annonces().derniere(), QStringLiteral("Thématiques. Actualité et information"));
        QVERIFY(table()->hasFocus());

        ouvrirAlpha();
        Dialogues::courant().repondre({0});
        QTest::keyClick(table(), Qt::Key_Comma, Qt::ControlModifier);
        QCOMPARE(Dialogues::courant().questions().last().choix,
                 (QStringList{"Marquer l’épisode comme écouté", "Rechercher un podcast", "Thématiques",
                              "Vitesse de lecture", "Où en est l’écoute", "Suivre ce podcast"}));
        QCOMPARE(annonces().derniere(), QStringLiteral("Épisode marqué comme écouté."));
        QCOMPARE(table()->lignes().first(), QStringLiteral("Premier, 5 mars 2024, 1 heure 1 minute, écouté"));
        Dialogues::courant().repondre({0});
        QTest::keyClick(table(), Qt::Key_Comma, Qt::ControlModifier);
        QCOMPARE(Dialogues::courant().questions().last().choix.first(),
                 QStringLiteral("Marquer l’épisode comme non écouté"));
        QCOMPARE(annonces().derniere(), QStringLiteral("Épisode marqué comme non écouté."));
        QCOMPARE(table()->lignes().first(), QStringLiteral("Premier, 5 mars 2024, 1 heure 1 minute"));

        // Right: the summary, or its absence, as a text to read; the row stays.
        touche(Qt::Key_Right);
        Dialogues::Question resume = Dialogues::courant().questions().last();
        QCOMPARE(resume.genre, QStringLiteral("lireTexte"));
        QCOMPARE(resume.titre, QStringLiteral("Premier"));
        QCOMPARE(resume.texte, QStringLiteral("Le résumé."));
        QCOMPARE(resume.choix, QStringList{"Fermer (Échap)"});
        aller(1);
        touche(Qt::Key_Right);
        QCOMPARE(Dialogues::courant().questions().last().texte, QStringLiteral("Aucun résumé pour cet épisode."));
        QCOMPARE(table()->ligneSelectionnee(), 1);

        // Speed: 1.5 stored is marked and preselected; 2 chosen is said without the mark.
        MemoirePodcasts::ecrireVitesseLecture(1.5f);
        Dialogues::courant().repondre({3, 5});
        QTest::keyClick(table(), Qt::Key_Comma, Qt::ControlModifier);
        const Dialogues::Question vitesses = Dialogues::courant().questions().last();
        QCOMPARE(vitesses.titre, QStringLiteral("Vitesse de lecture des podcasts"));
        QCOMPARE(vitesses.choix,
                 (QStringList{"0,75 fois", "Normale", "1,25 fois", "1,5 fois, actuelle", "1,75 fois", "2 fois"}));
        QCOMPARE(vitesses.selection, 3);
        QCOMPARE(annonces().derniere(), QStringLiteral("Vitesse : 2 fois."));
        QCOMPARE(MemoirePodcasts::vitesseLecture(), 2.0f);
    }

    // The speed list from the "Podcasts" menu before the window was ever shown: nothing stored
    // reads "Normale, actuelle"; the choice reaches the playing episode.
    void vitesseDepuisLeMenu() {
        QVERIFY(QTest::qWaitForWindowActive(m_banc->app.accueil()->fenetre()));
        m_lecteur->lireEpisode(EpisodePodcast{"E", "https://media.test/e.mp3", std::nullopt, std::nullopt, {}},
                               m_alpha);
        QAction* action = m_banc->app.menus()->action(QStringLiteral("podcastVitesse"));
        QVERIFY(action);
        Dialogues::courant().repondre({0});
        m_banc->app.menus()->actualiser();
        action->trigger();
        QVERIFY(m_podcasts);
        QVERIFY(!m_podcasts->fenetre()->isVisible());
        const Dialogues::Question vitesses = Dialogues::courant().questions().last();
        QCOMPARE(vitesses.choix.at(1), QStringLiteral("Normale, actuelle"));
        QCOMPARE(vitesses.selection, 1);
        QCOMPARE(annonces().derniere(), QStringLiteral("Vitesse : 0,75 fois."));
        QCOMPARE(LecteurFluxFactice::dernier->vitesse, 0.75);
    }

    // The reset's step for the window: back to the menu on row 0, themes fetched anew.
    void apresReinitialisation() {
        ouvrirParClavier();
        aller(1);
        touche(Qt::Key_Return);
        touche(Qt::Key_Return);
        QTRY_COMPARE(annonces().derniere(), QStringLiteral("Actualité et information, 2 podcasts. Alpha, Ana"));
        m_podcasts->viderListes();
        QCOMPARE(m_podcasts->vue(), Podcasts::Vue::menu);
        QCOMPARE(table()->ligneSelectionnee(), 0);
        const int avant = requetes(QStringLiteral("/search"));
        aller(1);
        touche(Qt::Key_Return);
        touche(Qt::Key_Return);
        QCOMPARE(annonces().derniere(), QStringLiteral("Chargement de Actualité et information. Veuillez patienter."));
        QTRY_COMPARE(annonces().derniere(), QStringLiteral("Actualité et information, 2 podcasts. Alpha, Ana"));
        QVERIFY(requetes(QStringLiteral("/search")) > avant);
    }

    // Keys the list leaves alone: Ctrl-Space and Ctrl with a letter reach the list's own
    // handling; Delete and Right outside their views do nothing.
    void touchesLaissees() {
        ouvrirParClavier();
        annonces().vider();
        Dialogues::courant().oublierQuestions();
        touche(Qt::Key_Space, Qt::ControlModifier);
        touche(Qt::Key_Delete);
        touche(Qt::Key_Right);
        QCOMPARE(annonces().annonces(), QStringList());
        QVERIFY(Dialogues::courant().questions().isEmpty());
    }
};

CORVELUNE_TEST_MAIN(TestFenetrePodcasts)
#include "tst_fenetrePodcasts.moc"
