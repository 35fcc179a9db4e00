// Bookmark files of every supported form import exactly their valid, new addresses, once, and broken files only give an
// alert.
#include "platform/Dialogues.h"
#include "settings/ImportSignets.h"
#include "settings/LecteurSignets.h"
#include "settings/Reglages.h"
#include "support/BancReglages.h"
#include "support/EnvironnementTest.h"
#include "support/FichiersTest.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {
QString fixture(const QString& nom) {
    return QStringLiteral(CORVELUNE_SOURCES "/tests/data/sites/") + nom;
}

const QList<Site> kChromium{{"Le Monde", "https://www.lemonde.fr/"},
                            {"Radio France", "https://www.radiofrance.fr"},
                            {"https://exemple.org/page", "https://exemple.org/page"},
                            {"Le Monde encore", "https://www.lemonde.fr/"},
                            {"Sans schéma", "https://wikipedia.org"},
                            {"Météo", "http://meteo.fr"}};
const QList<Site> kSafari{{"Apple", "https://www.apple.com/fr/"},
                          {"https://www.france.tv", "https://www.france.tv"},
                          {"https://sans-titre.fr", "https://sans-titre.fr"},
                          {"Apple bis", "https://www.apple.com/fr/"}};

QByteArray imbrication(int niveaux) {
    QByteArray texte = R"({"url": "https://profond.fr", "name": "Profond"})";
    for (int i = 0; i < niveaux; ++i)
        texte = "{\"children\": [" + texte + "]}";
    return texte;
}
} // namespace

class TestImportSignets : public QObject, protected BancReglages {
    Q_OBJECT

    static QList<Dialogues::Question> questions() { return Dialogues::courant().questions(); }
    QString configuration() const { return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation); }
    void placer(const QString& relatif, const QString& source) {
        const QString cible = configuration() + QLatin1Char('/') + relatif;
        QDir().mkpath(QFileInfo(cible).absolutePath());
        QFile::remove(cible);
        QVERIFY(QFile::copy(source, cible));
    }

private slots:
    void init() {
        EnvironnementTest::courant().reinitialiser();
        QDir(configuration()).removeRecursively();
        repartirSansFichier();
    }

    void lecteurs() {
        QCOMPARE(LecteurSignets::lireChromium(lireFichier(fixture("chromium-imbrique.json"))).value_or(QList<Site>{}),
                 kChromium);
        QCOMPARE(LecteurSignets::lirePlist(lireFichier(fixture("safari.plist"))).value_or(QList<Site>{}), kSafari);
        QCOMPARE(LecteurSignets::lirePlist(lireFichier(fixture("safari-binaire.PLIST"))).value_or(QList<Site>{}),
                 kSafari);
    }

    // Hostile or broken input never crashes and gives nothing.
    void entreesCassees_data() {
        QTest::addColumn<QByteArray>("donnees");
        QTest::addColumn<bool>("plist");
        QTest::newRow("json tronqué") << lireFichier(fixture("casse.json")) << false;
        QTest::newRow("plist binaire tronqué") << lireFichier(fixture("casse.plist")) << true;
        QTest::newRow("json trop profond") << imbrication(LecteurSignets::kProfondeurMax) << false;
        QTest::newRow("json très profond") << QByteArray(200000, '[') << false;
        QByteArray xml = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
        for (int i = 0; i < 5000; ++i)
            xml += "<array>";
        QTest::newRow("plist xml très profond") << xml << true;
        QTest::newRow("plist vide") << QByteArray() << true;
        QTest::newRow("json comme plist") << lireFichier(fixture("chromium-imbrique.json")) << true;
        QTest::newRow("plist binaire coupé") << lireFichier(fixture("safari-binaire.PLIST")).left(300) << true;
        // A few hundred bytes whose shared references would expand to billions of nodes.
        QTest::newRow("plist binaire explosif") << lireFichier(fixture("bombe.plist")) << true;
        QTest::newRow("plist binaire en boucle") << lireFichier(fixture("boucle.plist")) << true;
    }
    void entreesCassees() {
        QFETCH(QByteArray, donnees);
        QFETCH(bool, plist);
        const auto sites = plist ? LecteurSignets::lirePlist(donnees) : LecteurSignets::lireChromium(donnees);
        QVERIFY(!sites || sites->isEmpty());
    }

    // A text holding a NUL byte (found by fuzzing) is read by its length, never by the library's copy.
    void texteAvecNul() {
        const auto sites = LecteurSignets::lirePlist(lireFichier(fixture("nul-dans-texte.plist")));
        QVERIFY(sites);
        for (const Site& site : *sites)
            QVERIFY(!site.url.contains(QChar(0)));
    }

    void profondeurAcceptee() {
        const auto sites = LecteurSignets::lireChromium(imbrication(100));
        QVERIFY(sites);
        QCOMPARE(sites->size(), 1);
    }

    // Linux homes of the browsers, with their profiles, in a fixed order; Safari never.
    void sources() {
        QVERIFY(ImportSignets::sourcesFavoris().isEmpty());
        const QString json = fixture("chromium-imbrique.json");
        placer("opera/Bookmarks", json);
        placer("google-chrome/Profile 10/Bookmarks", json);
        placer("google-chrome/Profile 2/Bookmarks", json);
        placer("google-chrome/Default/Bookmarks", json);
        placer("BraveSoftware/Brave-Browser/Default/Bookmarks", json);
        QDir().mkpath(configuration() + "/chromium/Profile 3"); // a profile without bookmarks
        QStringList noms;
        for (const auto& source : ImportSignets::sourcesFavoris())
            noms << source.nom;
        QCOMPARE(noms, (QStringList{"Google Chrome", "Google Chrome, profil 2", "Google Chrome, profil 10", "Brave",
                                    "Opera"}));
    }

    void importDepuisNavigateurPuisDeNouveau() {
        placer("google-chrome/Default/Bookmarks", fixture("chromium-imbrique.json"));
        Configuration depart = m_reglages->config;
        depart.sites = {{"Météo chez moi", "http://meteo.fr"}};
        QVERIFY(m_reglages->sauvegarderConfiguration(depart));

        Dialogues::courant().repondre({0});
        ImportSignets::importBookmarks(contexte());
        QCOMPARE(questions().first().choix, (QStringList{"Favoris de Google Chrome", "Choisir un fichier moi-même…"}));
        const QList<Site> attendus{depart.sites.first(), kChromium[0], kChromium[1], kChromium[2], kChromium[4]};
        QCOMPARE(m_reglages->config.sites, attendus);
        QCOMPARE(lireConfiguration(m_reglages->cheminFichier())->sites, attendus);
        QCOMPARE(m_statuts, QStringList{"4 favori(s) importé(s)."});
        QCOMPARE(m_rechargements, 1);
        QCOMPARE(questions().last().titre, QStringLiteral("Import terminé"));
        QCOMPARE(questions().last().texte,
                 QStringLiteral("4 site(s) ajouté(s) depuis Google Chrome. Les doublons et adresses invalides ont été "
                                "ignorés."));

        // The same file again: nothing new, nothing written.
        Dialogues::courant().oublierQuestions();
        Dialogues::courant().repondre({0});
        ImportSignets::importBookmarks(contexte());
        QCOMPARE(questions().last().titre, QStringLiteral("Rien à importer"));
        QCOMPARE(questions().last().texte, QStringLiteral("Tous ces favoris sont déjà dans votre liste."));
        QCOMPARE(m_reglages->config.sites, attendus);
    }

    void fichierChoisi_data() {
        QTest::addColumn<QString>("fichier");
        QTest::addColumn<int>("ajouts");
        QTest::addColumn<QString>("titre");
        QTest::newRow("plist xml") << fixture("safari.plist") << 3 << "Import terminé";
        QTest::newRow("plist binaire en capitales") << fixture("safari-binaire.PLIST") << 3 << "Import terminé";
        QTest::newRow("json sans extension connue") << fixture("chromium-imbrique.json") << 5 << "Import terminé";
        QTest::newRow("json cassé") << fixture("casse.json") << 0 << "Aucun favori trouvé";
        QTest::newRow("plist cassé") << fixture("casse.plist") << 0 << "Aucun favori trouvé";
        QTest::newRow("introuvable") << fixture("absent.json") << 0 << "Lecture impossible";
        // A device with no end: read up to the size limit, then refused.
        QTest::newRow("sans fin") << QStringLiteral("/dev/zero") << 0 << "Lecture impossible";
    }
    void fichierChoisi() {
        QFETCH(QString, fichier);
        QFETCH(int, ajouts);
        QFETCH(QString, titre);
        Dialogues::courant().repondre({0, fichier});
        ImportSignets::importBookmarks(contexte());
        QCOMPARE(questions().size(), 3);
        QCOMPARE(questions().at(1).genre, QStringLiteral("ouvrir"));
        QCOMPARE(questions().last().titre, titre);
        QCOMPARE(m_reglages->config.sites.size(), ajouts);
        QCOMPARE(QFile::exists(m_reglages->cheminFichier()), ajouts > 0);
        if (titre == QStringLiteral("Aucun favori trouvé"))
            QCOMPARE(questions().last().texte, QStringLiteral("Le fichier %1 ne contient aucune adresse exploitable.")
                                                   .arg(QFileInfo(fichier).fileName()));
    }

    void annulations() {
        Dialogues::courant().repondre({QVariant()});
        ImportSignets::importBookmarks(contexte());
        Dialogues::courant().repondre({0, QVariant()});
        ImportSignets::importBookmarks(contexte());
        QCOMPARE(questions().size(), 3);
        QVERIFY(m_statuts.isEmpty());
        QVERIFY(!QFile::exists(m_reglages->cheminFichier()));
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestImportSignets)
#include "tst_importsignets.moc"
