// Adding a site by voice and the microphone test, scripted over the fake speech engine: what the
// user hears, what the panel shows, which alerts appear and what lands in the settings.
#include "app/Traduction.h"
#include "platform/Attente.h"
#include "platform/Dialogues.h"
#include "platform/LecteurEcran.h"
#include "settings/AjoutVocal.h"
#include "support/BancReglages.h"
#include "support/EnvironnementTest.h"
#include "support/VoixFactice.h"
#include "voice/Voice.h"
#include "voice/VoiceSiteEntry.h"

#include <QTest>

// Plays scripted voice conversations and checks their result from several sides. A test fills
// m_voix.ecoutes with the listens to come, in order, then runs the dialogue through
// ajouterParLaVoix(), demander() or VoiceSiteEntry::testerMicro(). The fake engine consumes the
// script and records what was spoken and shown, while m_signales, alertes(), m_statuts and
// m_reglages hold what the rest of the program received. init() rebuilds this state before each
// test, but nothing is reset inside one, so a test running several conversations sees their traces
// add up.
class TestConversationVocale : public QObject, protected BancReglages {
    Q_OBJECT

    VoixFactice m_voix;
    // Filled through demander() and the callback it passes. Tests that go through
    // ajouterParLaVoix() read alertes() instead.
    QStringList m_signales; // "title: text" of every problem the conversation reported

    using Ecoute = VoixFactice::Ecoute;
    // The literals hold accents, as in "Arrêtez", hence the explicit UTF-8 decoding.
    static Ecoute dit(const char* texte) { return VoixFactice::dit(QString::fromUtf8(texte)); }

    // Runs the whole path, from the dialogue to the saved site. The lambda sends the closing
    // sentence to the shared voice, so it ends up in m_voix.dits after the sentences of the
    // dialogue itself.
    void ajouterParLaVoix() {
        AjoutVocal::addSiteByVoice(contexte(), VoiceSiteEntry::demanderSite,
                                   [](const QString& t) { Voice::partage().dire(t); });
    }
    // Runs the dialogue alone and saves nothing. The pair is the name and the address as
    // understood, without a scheme; an empty optional means the conversation ended without a site.
    std::optional<std::pair<QString, QString>> demander() {
        return VoiceSiteEntry::demanderSite(
            [this](const QString& titre, const QString& texte) { m_signales << titre + QStringLiteral(": ") + texte; });
    }
    // Uses the same "title: text" form as m_signales, so both kinds of report can be compared with
    // plain strings.
    static QStringList alertes() {
        QStringList sortie;
        for (const auto& q : Dialogues::courant().questions())
            sortie << q.titre + QStringLiteral(": ") + q.texte;
        return sortie;
    }

private slots:
    // The language is stored before the translations are loaded, the order also kept by the tests
    // that change language. Assigning a new VoixFactice drops the script, flags and counters of
    // the previous test before the fake is installed again.
    void init() {
        EnvironnementTest::courant().reinitialiser();
        EnvironnementTest::stockerLangue(QStringLiteral("fr"));
        chargerTraductions();
        repartirSansFichier();
        m_signales.clear();
        m_voix = VoixFactice();
        m_voix.installer();
    }
    // QtTest calls this even after a failed check. It matters for
    // quitterPendantUneEcoute_finSilencieuse(), whose predicate refers to a local variable that is
    // gone once the test returns.
    void cleanup() { Attente::definirAbandon({}); }

    void conversationComplete_siteEnregistre() {
        // Four listens: the name, its confirmation, the address, its confirmation.
        m_voix.ecoutes = {dit("Mon Site"), dit("oui"), dit("mon tiret site point exemple slash contact"), dit("oui")};
        ajouterParLaVoix();
        QCOMPARE(m_reglages->config.sites.size(), 1);
        QCOMPARE(m_reglages->config.sites[0].name, QStringLiteral("Mon Site"));
        QCOMPARE(m_reglages->config.sites[0].url, QStringLiteral("https://mon-site.exemple/contact"));
        QCOMPARE(m_statuts, QStringList({"Site ajouté : Mon Site."}));
        // Comparing the whole list fixes the order too and lets no extra sentence through. The
        // address is read back in the words that were dictated, while the panel shows its
        // converted form.
        QCOMPARE(m_voix.dits, QStringList({
                                  "Ajout vocal d'un site. Vous pouvez dire annuler à tout moment.",
                                  "Dites le nom du site, puis attendez.",
                                  "J'ai entendu : Mon Site. Est-ce correct ? Dites oui ou non.",
                                  "Dites l'adresse du site. Dites le mot point pour un point.",
                                  "J'ai entendu : mon tiret site point exemple slash contact. Est-ce correct ? "
                                  "Dites oui ou non.",
                                  "C'est noté.",
                                  "Site ajouté : Mon Site.",
                              }));
        QVERIFY(m_voix.lignesPanneau.contains("Adresse du site | Compris : mon-site.exemple/contact"));
        QVERIFY(!m_voix.panneauVisible);
        QCOMPARE(m_voix.sons().tampons.size(), 4); // one tone before each listen
        QVERIFY(alertes().isEmpty());
    }

    // Three conversations share one fake, so m_voix.dits keeps growing and last() is what tells
    // how the latest one ended. The final check on m_signales covers the three together.
    void motDAnnulation_arreteTout() {
        // Accents and case do not matter, and a name holding a cancel word cancels too.
        m_voix.ecoutes = {dit("Arrêtez")};
        QVERIFY(!demander());
        QCOMPARE(m_voix.dits.last(), QStringLiteral("Ajout annulé."));
        QVERIFY(!m_voix.panneauVisible);
        // Read before the second conversation starts, since the counter is not reset within the
        // test.
        QCOMPARE(m_voix.arrets, 1);
        m_voix.ecoutes = {dit("mon stop bar")};
        QVERIFY(!demander());
        QCOMPARE(m_voix.dits.last(), QStringLiteral("Ajout annulé."));
        // During the yes-or-no answer.
        m_voix.ecoutes = {dit("Radio"), dit("oui mais annule")};
        // The answer holds both "oui" and a cancel word, and the cancel word wins.
        QVERIFY(!demander());
        QCOMPARE(m_voix.dits.last(), QStringLiteral("Ajout annulé."));
        QVERIFY(m_signales.isEmpty());
    }

    // Unlike a spoken cancel word, the button ends the conversation without "Ajout annulé.". The
    // flag is raised 1 s into the first listen, so the wait itself has to notice it.
    void boutonAnnuler_finSilencieuse() {
        m_voix.ecoutes = {VoixFactice::pendant(1.0, [this] { m_voix.cancelled = true; })};
        QVERIFY(!demander());
        QVERIFY(!m_voix.dits.contains("Ajout annulé."));
        QVERIFY(!m_voix.panneauVisible);
        QVERIFY(m_signales.isEmpty());
    }

    void validationPendantOuiNon_accepte() {
        // Return during the yes-or-no listen accepts without waiting for an answer.
        m_voix.ecoutes = {dit("Radio"), VoixFactice::pendant(0.6, [this] { m_voix.validated = true; }),
                          dit("radio point fr"), dit("oui")};
        // The second listen brings no words. Had the name not been accepted by the flag, the next
        // entry, "radio point fr", would have been taken as the answer instead of the address.
        const auto site = demander();
        QVERIFY(site);
        QCOMPARE(site->first, QStringLiteral("Radio"));
        QCOMPARE(site->second, QStringLiteral("radio.fr"));
    }

    void deuxSilencesEnOuiNon_recommenceAvecTresBien() {
        // The script in order: "Radio" is the name, noise and then "euh" are two missed answers,
        // so the name is asked again. "Radio Deux" replaces it, "ouais" counts as a yes, and the
        // address follows with its own confirmation.
        m_voix.ecoutes = {dit("Radio"), VoixFactice::bruit(),  dit("euh"), dit("Radio Deux"),
                          dit("ouais"), dit("radio point fr"), dit("oui")};
        const auto site = demander();
        QVERIFY(site);
        QCOMPARE(site->first, QStringLiteral("Radio Deux"));
        QVERIFY(m_voix.dits.contains("Je n'ai rien entendu. Dites oui, ou dites non."));
        QVERIFY(m_voix.dits.contains("Je n'ai pas compris. Dites oui, ou dites non."));
        QVERIFY(m_voix.dits.contains("Très bien. Dites le nom du site, puis attendez."));
    }

    // An empty champ stands for the translated label unchanged. The French row spells out the
    // lower-cased form expected inside the sentence.
    void troisEssaisManques_abandon_data() {
        QTest::addColumn<QString>("langue");
        QTest::addColumn<QString>("champ");
        QTest::newRow("fr lower-cased") << "fr"
                                        << "nom du site";
        QTest::newRow("de keeps its capitals") << "de"
                                               << "";
    }
    void troisEssaisManques_abandon() {
        QFETCH(QString, langue);
        QFETCH(QString, champ);
        // init() has already loaded French, so the row's language is stored and loaded again
        // before any expected text is built. The next init() brings French back.
        EnvironnementTest::stockerLangue(langue);
        chargerTraductions();
        const QString libelle = traduire("Nom du site");
        if (champ.isEmpty())
            champ = libelle;
        // Noise three times in a row at the name step uses up the tries.
        m_voix.ecoutes = {VoixFactice::bruit(), VoixFactice::bruit(), VoixFactice::bruit()};
        QVERIFY(!demander());
        QCOMPARE(m_signales,
                 QStringList({traduire("Ajout vocal abandonné") + ": " +
                              traduire("Après trois essais, la dictée n'a pas abouti pour : %@. Tu peux ajouter le "
                                       "site au clavier avec Commande N.",
                                       {champ})}));
        // The search is case-sensitive. In French the sentence holds "nom du site", so the label
        // "Nom du site" is not found; in German the label went in unchanged and must be found.
        QVERIFY(m_signales.first().contains(libelle) == (langue == "de"));
        // Keeps the last sentence as a list of one. If nothing had been spoken the comparison
        // would simply fail, whereas last() must not be called on an empty list.
        QCOMPARE(m_voix.dits.mid(m_voix.dits.size() - 1),
                 QStringList({traduire("Je n'y arrive pas. L'ajout vocal est abandonné.")}));
        QVERIFY(!m_voix.panneauVisible);
    }

    void adresseSansRien_rienCompris() {
        // "point" alone leaves no address, so the third listen is followed directly by a new
        // address prompt, with no yes-or-no question between. That is why a single "oui" comes
        // after the second address.
        m_voix.ecoutes = {dit("Radio"), dit("oui"), dit("point"), dit("radio point fr"), dit("oui")};
        const auto site = demander();
        QVERIFY(site);
        QVERIFY(m_voix.dits.contains("Je n'ai rien compris."));
        QVERIFY(m_voix.dits.contains("Très bien. Dites l'adresse du site. Dites le mot point pour un point."));
    }

    // A listen that cannot start is a different problem from one that hears nothing: it is
    // reported under its own title, with the cause, and not as three missed tries.
    void ecouteEchouee_problemeDeDictee() {
        Ecoute panne;
        panne.demarrage.etat = EntreeAudio::Demarrage::aucuneEntree;
        m_voix.ecoutes = {panne};
        QVERIFY(!demander());
        QCOMPARE(m_signales,
                 QStringList({"Problème de dictée: " + traduire("Aucune entrée audio n'est disponible. "
                                                                "Vérifiez le micro dans les Réglages Système.")}));
        QVERIFY(!m_voix.panneauVisible);
    }

    // The debut column holds the beginning of the message, compared with startsWith().
    void refus_sansPanneau_data() {
        QTest::addColumn<bool>("permission");
        QTest::addColumn<QString>("debut");
        QTest::newRow("permission refused") << true << "Ajout vocal impossible: L'application n'a pas accès au micro";
        QTest::newRow("no recogniser") << false << "Ajout vocal impossible: La reconnaissance vocale n'est pas prête.";
    }
    void refus_sansPanneau() {
        QFETCH(bool, permission);
        QFETCH(QString, debut);
        // One cause per row; the other condition keeps the fake's default, under which the other
        // tests can converse.
        if (permission)
            m_voix.micro = Autorisations::Statut::refuse;
        else
            m_voix.reconnaisseurDisponible = false;
        QVERIFY(!demander());
        QCOMPARE(m_signales.size(), 1);
        QVERIFY2(m_signales.first().startsWith(debut), qPrintable(m_signales.first()));
        // Counts panels ever shown. Checking panneauVisible would also pass if a panel had
        // appeared and closed again.
        QCOMPARE(m_voix.panneauxAffiches, 0);
        QVERIFY(m_voix.dits.isEmpty());
    }

    void doublonDicte_ditInvalide() {
        // The existing site is added to a copy and saved through sauvegarderConfiguration(), so
        // the conversation starts from settings that were really stored.
        Configuration copie = m_reglages->config;
        copie.sites.append(Site{QStringLiteral("Radio"), QStringLiteral("https://radio.fr")});
        QVERIFY(m_reglages->sauvegarderConfiguration(copie));
        m_voix.ecoutes = {dit("Autre radio"), dit("oui"), dit("radio point fr"), dit("oui")};
        ajouterParLaVoix();
        QCOMPARE(m_reglages->config.sites.size(), 1);
        QCOMPARE(m_voix.dits.last(), QStringLiteral("L'adresse dictée n'est pas valide. L'ajout est annulé."));
        QCOMPARE(alertes(), QStringList({"Ajout vocal impossible: Ce site est déjà enregistré.\n\nAdresse comprise : "
                                         "radio.fr\nTu peux ajouter le site au clavier avec Contrôle N."}));
        QVERIFY(m_statuts.isEmpty());
    }

    // Both commands are issued from inside the first conversation's listen, 0.5 s after it begins.
    // Each refusal is an announcement, hence the count of 2, and opens no panel. The first
    // conversation carries on to its second listen, where "annuler" ends it.
    void secondeCommandePendantUneConversation_refusee() {
        int secondes = 0;
        m_voix.ecoutes = {VoixFactice::pendant(0.5,
                                               [&] {
                                                   // A menu key while the first conversation listens.
                                                   QVERIFY(!demander());
                                                   // The microphone test shares the guard with site
                                                   // entry. Its callback must not run when it is
                                                   // refused, so secondes stays at 0.
                                                   VoiceSiteEntry::testerMicro(
                                                       [&](const QString&, const QString&) { ++secondes; });
                                               }),
                          dit("annuler")};
        QVERIFY(!demander());
        QCOMPARE(m_voix.panneauxAffiches, 1);
        QCOMPARE(secondes, 0);
        QCOMPARE(EnvironnementTest::courant().annonces().annonces().count("Un dialogue vocal est déjà en cours."), 2);
        // The guard must be released once the outer conversation ends, or later voice commands
        // would be refused as well.
        QVERIFY(!VoiceSiteEntry::enCours());
    }

    void quitterPendantUneEcoute_finSilencieuse() {
        bool quitte = false;
        // The predicate answers false until the scripted listen sets quitte, so the conversation
        // starts normally and meets the quit in the middle of a wait.
        Attente::definirAbandon([&] { return quitte; });
        m_voix.ecoutes = {VoixFactice::pendant(1.0, [&] { quitte = true; })};
        m_voix.remettreChrono();
        QVERIFY(!demander());
        QVERIFY(m_voix.secondes() < 4); // the quit came 1 s into the first listen, of 15
        QVERIFY(!m_voix.panneauVisible);
        QVERIFY(m_signales.isEmpty());
        QCOMPARE(m_voix.dits.size(), 2); // the greeting and the name prompt, nothing after
    }

    // cas selects the setup: 0 hears words, 1 gets sound without words, 3 has no recogniser. The
    // level "0" and the empty note in the last row follow from no listen taking place.
    void testDuMicro_rapport_data() {
        QTest::addColumn<int>("cas");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("niveau");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("heard") << 0 << "Tout fonctionne. J'ai compris : bonjour ceci est un test"
                               << "20"
                               << "bonjour ceci est un test"
                               << "Le micro fonctionne.";
        QTest::newRow("sound, no words") << 1 << "Le micro capte du son, mais la reconnaissance n'a rien produit."
                                         << "1"
                                         << "(rien de reconnu)"
                                         << "Le micro ou la reconnaissance ne répond pas. Le détail est affiché.";
        QTest::newRow("no recogniser: no listen")
            << 3 << "La reconnaissance vocale n'est pas disponible sur ce Mac pour la langue de corvelune."
            << "0"
            << ""
            << "Le micro ou la reconnaissance ne répond pas. Le détail est affiché.";
    }
    void testDuMicro_rapport() {
        QFETCH(int, cas);
        QFETCH(QString, detail);
        QFETCH(QString, niveau);
        QFETCH(QString, note);
        QFETCH(QString, verdict);
        Ecoute script = cas == 0 ? dit("bonjour ceci est un test") : Ecoute{};
        // On the report's scale of 100, a peak of 0.005 is 0.5. Rounded down it would read 0, the
        // same as the row where nothing was listened to.
        if (cas == 1)
            script.crete = 0.005f; // rounds to 1 (halves away from zero)
        m_voix.reconnaisseurDisponible = cas != 3;
        // With cas 3 this script stays unused, as the check on ecoutesCommencees confirms.
        m_voix.ecoutes = {script};
        QString titre, rapport;
        VoiceSiteEntry::testerMicro([&](const QString& t, const QString& r) { titre = t, rapport = r; });
        QCOMPARE(titre, QStringLiteral("Test du micro"));
        const QStringList lignes = rapport.split(u'\n');
        QCOMPARE(lignes.size(), 11);
        QCOMPARE(lignes[0], traduire(TexteTraduit(detail)));
        QCOMPARE(lignes[1], QString());
        QCOMPARE(lignes[2], "Niveau sonore capté : " + niveau + " sur 100.");
        QCOMPARE(lignes[3], "Texte reconnu : " + note);
        QCOMPARE(lignes[4], QStringLiteral("Reconnaissance vocale disponible : ") + (cas == 3 ? "non" : "oui"));
        QCOMPARE(lignes[5], QStringLiteral("Voix utilisée : voix par défaut"));
        QCOMPARE(lignes[6], QString());
        // The voice gives a short verdict; the full report goes to the callback.
        QCOMPARE(m_voix.dits.last(), verdict);
        QCOMPARE(m_voix.ecoutesCommencees, cas == 3 ? 0 : 1);
        QVERIFY(!m_voix.panneauVisible);
    }

    // The report's hint sends the user to the desktop's sound settings and names the microphone
    // in words: never with the word the program uses for the Return key, which would read as
    // "press Return".
    void testDuMicro_conseilSansNomDeTouche_data() {
        QTest::addColumn<QString>("langue");
        QTest::addColumn<QString>("micro");
        QTest::addColumn<QString>("toucheEntree");
        QTest::newRow("fr") << "fr"
                            << "micro"
                            << "Entrée";
        QTest::newRow("en") << "en"
                            << "microphone"
                            << "Return";
        QTest::newRow("es") << "es"
                            << "micrófono"
                            << "Intro";
        QTest::newRow("de") << "de"
                            << "Mikrofon"
                            << "Eingabetaste";
        QTest::newRow("it") << "it"
                            << "microfono"
                            << "Invio";
    }
    void testDuMicro_conseilSansNomDeTouche() {
        QFETCH(QString, langue);
        QFETCH(QString, micro);
        QFETCH(QString, toucheEntree);
        EnvironnementTest::stockerLangue(langue);
        chargerTraductions();
        QString rapport;
        VoiceSiteEntry::testerMicro([&](const QString&, const QString& r) { rapport = r; });
        // The report is already captured in the row's language, so French can return before the
        // checks.
        EnvironnementTest::stockerLangue(QStringLiteral("fr"));
        chargerTraductions();
        const QStringList lignes = rapport.split(u'\n');
        QCOMPARE(lignes.size(), 11);
        const QString conseil = lignes.mid(7).join(u' ');
        QVERIFY2(conseil.contains(micro), qPrintable(conseil));
        // Case is ignored here so that "entrée" in the middle of a sentence is caught as well as
        // "Entrée".
        QVERIFY2(!conseil.contains(toucheEntree, Qt::CaseInsensitive), qPrintable(conseil));
        // Words of this desktop, not of another system's settings.
        QVERIFY2(!conseil.contains(QStringLiteral("Réglages Système")), qPrintable(conseil));
    }

    // With a screen reader our prompt waits behind its reading of the panel just shown (9.7 s
    // here): each prompt is still heard whole before the tone, and no listen begins while one
    // waits or plays. The microphone test's panel has a title of its own.
    void lecteurDEcran_inviteEntiereAvantLEcoute() {
        LecteurEcran::simuler(true);
        m_voix.attenteAvantParole = 9.7;
        m_voix.ecoutes = {dit("bonjour ceci est un test")};
        QString rapport;
        VoiceSiteEntry::testerMicro([&](const QString&, const QString& r) { rapport = r; });
        QCOMPARE(m_voix.titrePanneau, QStringLiteral("Test du micro"));
        QVERIFY(!m_voix.ecouteSurParole);
        // The scripted words reached the recogniser although the prompt was held back.
        QVERIFY2(rapport.startsWith("Tout fonctionne"), qPrintable(rapport));

        m_voix.ecoutes = {dit("Mon Site"), dit("oui"), dit("mon site point fr"), dit("oui")};
        QVERIFY(demander());
        // One listen from the microphone test plus four from the site conversation; the counter
        // runs across both.
        QCOMPARE(m_voix.ecoutesCommencees, 5);
        QVERIFY(!m_voix.ecouteSurParole);
        LecteurEcran::simuler(false);
    }

    // Cancelling here cuts the listen short but still delivers a report, whereas in the site
    // conversation it ends without a result.
    void testDuMicro_annulerRaccourcitLEcoute() {
        m_voix.ecoutes = {VoixFactice::pendant(1.0, [this] { m_voix.cancelled = true; })};
        QString rapport;
        m_voix.remettreChrono();
        VoiceSiteEntry::testerMicro([&](const QString&, const QString& r) { rapport = r; });
        QVERIFY(m_voix.secondes() < 8);
        // No words had come when the flag was raised, so the outcome reads like the "sound, no
        // words" row.
        QVERIFY(rapport.startsWith("Le micro capte du son"));
    }
};

// The test class is declared in this .cpp, so the moc output for its Q_OBJECT has to be included
// after it.
CORVELUNE_TEST_GUILESS_MAIN(TestConversationVocale)
#include "tst_conversationVocale.moc"
