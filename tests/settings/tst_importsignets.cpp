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
#include <QJsonDocument>
#include <QStandardPaths>
#include <QStringEncoder>

#include <sys/resource.h>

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

// The bookmarks as Qt's parser and the walk over its values find them: what the reader of the
// text must give for every file.
std::optional<QList<Site>> parQt(const QByteArray& donnees) {
    QJsonParseError erreur{};
    const QJsonDocument document = QJsonDocument::fromJson(donnees, &erreur);
    if (erreur.error != QJsonParseError::NoError || document.isNull())
        return std::nullopt;
    QList<Site> sites;
    LecteurSignets::lireFavorisChromium(
        document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()), sites);
    return sites;
}

QByteArray imbrication(int niveaux) {
    QByteArray texte = R"({"url": "https://profond.fr", "name": "Profond"})";
    for (int i = 0; i < niveaux; ++i)
        texte = "{\"children\": [" + texte + "]}";
    return texte;
}

// A binary property list of a few kilobytes: one 4 KB text referenced 100 times by an array,
// that array 100 times by a second one, and that one 10 times by the root. Read naively it
// holds 400 MB of text in only 100 000 nodes. The fuzzer's seeds hold the same file.
QByteArray bombeDeTexte() {
    const auto grand = [](QByteArray& sortie, quint64 valeur, int largeur) {
        for (int i = largeur - 1; i >= 0; --i)
            sortie += char((valeur >> (8 * i)) & 0xFF);
    };
    const auto tableau = [&](int reference, int nombre) {
        QByteArray objet("\xAF\x11", 2);
        grand(objet, quint64(nombre), 2);
        for (int i = 0; i < nombre; ++i)
            objet += char(reference);
        return objet;
    };
    QByteArray texte("\x5F\x11", 2);
    grand(texte, 4096, 2);
    texte += QByteArray(4096, 'a');
    const QList<QByteArray> objets{texte, tableau(0, 100), tableau(1, 100), tableau(2, 10)};
    QByteArray fichier("bplist00");
    QList<quint64> positions;
    for (const QByteArray& objet : objets) {
        positions << quint64(fichier.size());
        fichier += objet;
    }
    const quint64 table = quint64(fichier.size());
    for (const quint64 position : positions)
        grand(fichier, position, 2);
    fichier += QByteArray(6, '\0');
    fichier += char(2); // width of a position
    fichier += char(1); // width of a reference
    grand(fichier, quint64(objets.size()), 8);
    grand(fichier, 3, 8); // the root
    grand(fichier, table, 8);
    return fichier;
}

// Peak memory of this process so far, in bytes.
qint64 memoireMaximale() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

// The same property list in another encoding, its declaration saying so.
QByteArray enUtf16(const QByteArray& xmlUtf8, QStringConverter::Encoding codage, bool marque) {
    QString texte = QString::fromUtf8(xmlUtf8);
    texte.replace(QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"UTF-16\""));
    QStringEncoder codeur(codage, marque ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return codeur(texte);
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

    // Run first, while the process is small: one long text shared thousands of times is refused
    // before it is copied, through the real import, and memory stays flat.
    void bombeDeTexteRefusee() {
        const QByteArray bombe = bombeDeTexte();
        QVERIFY(bombe.size() < 8 * 1024);
        QCOMPARE(lireFichier(QStringLiteral(CORVELUNE_SOURCES "/fuzz/seeds/fuzz_signets_plist/bombe-de-texte.plist")),
                 bombe);
        const QString chemin = EnvironnementTest::courant().racine() + QStringLiteral("/Bookmarks.plist");
        ecrireFichier(chemin, bombe);
        const qint64 avant = memoireMaximale();
        QVERIFY(!LecteurSignets::lirePlist(bombe));
        Dialogues::courant().repondre({0, chemin});
        ImportSignets::importBookmarks(contexte());
        QVERIFY2(memoireMaximale() - avant < 64 * 1024 * 1024,
                 qPrintable(QStringLiteral("%1 Mo de plus").arg((memoireMaximale() - avant) >> 20)));
        QCOMPARE(questions().last().titre, QStringLiteral("Aucun favori trouvé"));
        QCOMPARE(questions().last().texte,
                 QStringLiteral("Le fichier Bookmarks.plist ne contient aucune adresse exploitable."));
    }

    void lecteurs() {
        QCOMPARE(LecteurSignets::lireChromium(lireFichier(fixture("chromium-imbrique.json"))).value_or(QList<Site>{}),
                 kChromium);
        QCOMPARE(LecteurSignets::lirePlist(lireFichier(fixture("safari.plist"))).value_or(QList<Site>{}), kSafari);
        QCOMPARE(LecteurSignets::lirePlist(lireFichier(fixture("safari-binaire.PLIST"))).value_or(QList<Site>{}),
                 kSafari);
    }

    // An XML property list saved in UTF-16, with or without its byte-order mark, reads as in UTF-8.
    void plistEnUtf16() {
        const QByteArray xml = lireFichier(fixture("safari.plist"));
        for (const auto codage : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
            for (const bool marque : {true, false}) {
                const auto sites = LecteurSignets::lirePlist(enUtf16(xml, codage, marque));
                QCOMPARE(sites.value_or(QList<Site>{}), kSafari);
            }
        }
    }

    // Addresses as Chromium stores them: the characters browsers leave unescaped are encoded and
    // the bookmark kept; a host that cannot open is among the ignored ones.
    void adressesDeChromium() {
        const QByteArray json = R"({"roots": {"bookmark_bar": {"children": [)"
                                R"({"name": "Polices", "url": "https://fonts.example/css?family=Roboto|Open+Sans"},)"
                                R"({"name": "Filtre", "url": "https://boutique.example/?filtre[couleur]=rouge"},)"
                                R"({"name": "Virgule", "url": "https://www.exemple,fr/"}]}}})";
        QCOMPARE(LecteurSignets::lireChromium(json).value_or(QList<Site>{}),
                 (QList<Site>{{"Polices", "https://fonts.example/css?family=Roboto%7COpen+Sans"},
                              {"Filtre", "https://boutique.example/?filtre%5Bcouleur%5D=rouge"}}));
    }

    // A browser's thousands of bookmarks are checked on the pool: the same rule for each, the
    // file's order kept, invalid addresses left out, unnamed ones named after their address.
    void milliersDeFavoris() {
        QByteArray json = "{\"roots\": {\"bookmark_bar\": {\"children\": [";
        QList<Site> attendus;
        for (int i = 0; i < 3000; ++i) {
            if (i > 0)
                json += ',';
            if (i % 3 == 2) {
                json += QStringLiteral("{\"name\": \"Cassé %1\", \"url\": \"https://casse%1,fr/\"}").arg(i).toUtf8();
                continue;
            }
            const QString adresse = QStringLiteral("https://site%1.example/page?f=a|b").arg(i);
            const QString gardee = QStringLiteral("https://site%1.example/page?f=a%7Cb").arg(i);
            const QString nom = i % 3 == 0 ? QStringLiteral("Site %1").arg(i) : QString();
            json += QStringLiteral("{\"name\": \"%1\", \"url\": \"%2\"}").arg(nom, adresse).toUtf8();
            attendus.append({nom.isEmpty() ? gardee : nom, gardee});
        }
        json += "]}}}";
        QCOMPARE(LecteurSignets::lireChromium(json).value_or(QList<Site>{}), attendus);
    }

    // The file is read straight from its text: whatever it holds, the bookmarks found, their order
    // and their names are those Qt's parser and the walk over its values give, and a file Qt
    // refuses gives nothing.
    void commeLeParseurDeQt_data() {
        QTest::addColumn<QByteArray>("donnees");
        const auto favori = [](const QByteArray& nom, const QByteArray& url) {
            return "{\"name\": \"" + nom + "\", \"type\": \"url\", \"url\": \"" + url + "\"}";
        };
        const auto dossier = [](const QByteArray& enfants) {
            return "{\"children\": [" + enfants + "], \"name\": \"Dossier\", \"type\": \"folder\"}";
        };
        const QByteArray simple = favori("Un", "https://un.fr") + ", " + favori("Deux", "https://deux.fr/?q=1");
        QTest::newRow("fichier de navigateur")
            << "{\"checksum\": \"abc\", \"roots\": {\"bookmark_bar\": " + dossier(simple) +
                   ", \"other\": " + dossier(favori("Autre", "https://autre.fr")) +
                   ", \"synced\": {\"children\": []}}, \"version\": 1}";
        QTest::newRow("clés dans le désordre")
            << QByteArray("{\"url\": \"https://a.fr\", \"children\": [{\"url\": \"https://b.fr\"}], \"name\": \"A\"}");
        QTest::newRow("adresse après les enfants")
            << QByteArray("{\"children\": [{\"name\": \"B\", \"url\": \"https://b.fr\"}], \"name\": \"A\", \"url\": "
                          "\"https://a.fr\"}");
        QTest::newRow("clé répétée") << QByteArray("{\"name\": \"A\", \"name\": \"B\", \"url\": \"https://a.fr\"}");
        QTest::newRow("clé échappée") << QByteArray("{\"n\\u0061me\": \"A\", \"url\": \"https://a.fr\"}");
        QTest::newRow("dossier répété") << QByteArray(
            "{\"children\": [{\"url\": \"https://a.fr\"}], \"children\": [{\"url\": \"https://b.fr\"}]}");
        QTest::newRow("clés non ascii dans l’ordre")
            << QByteArray("{\"é\": [{\"url\": \"https://a.fr\"}], \"ü\": [{\"url\": \"https://b.fr\"}]}");
        QTest::newRow("clés au-delà du plan de base")
            << QByteArray("{\"\xef\xbf\xbd\": [{\"url\": \"https://a.fr\"}], \"\xf0\x9f\x98\x80\": [{\"url\": \"https://b.fr\"}]}");
        QTest::newRow("clés non ascii") << QByteArray(
            "{\"é\": [{\"url\": \"https://a.fr\"}], \"z\": [{\"url\": \"https://b.fr\"}]}");
        QTest::newRow("adresse et nom d’autres types")
            << QByteArray("[{\"name\": 3, \"url\": \"https://a.fr\"}, {\"name\": \"B\", \"url\": null}, {\"url\": "
                          "{\"url\": \"https://c.fr\"}}]");
        QTest::newRow("branche trop profonde") << "[" + imbrication(LecteurSignets::kProfondeurMax + 5) + "]";
        QTest::newRow("imbrication de 600") << "[" + imbrication(600) + "]";
    }
    void commeLeParseurDeQt() {
        QFETCH(QByteArray, donnees);
        const auto attendus = parQt(donnees);
        const auto sites = LecteurSignets::lireChromium(donnees);
        QCOMPARE(bool(sites), bool(attendus));
        if (attendus)
            QCOMPARE(*sites, *attendus);
    }

    // One branch nested too deep is skipped; the rest of the file is imported.
    void brancheTropProfonde() {
        const QByteArray json = "{\"roots\": [" + imbrication(LecteurSignets::kProfondeurMax + 5) +
                                R"(, {"url": "https://garde.fr", "name": "Gardé"}]})";
        QCOMPARE(LecteurSignets::lireChromium(json).value_or(QList<Site>{}),
                 (QList<Site>{{"Gardé", "https://garde.fr"}}));
    }

    // Hostile or broken input never crashes and gives nothing.
    void entreesCassees_data() {
        QTest::addColumn<QByteArray>("donnees");
        QTest::addColumn<bool>("plist");
        QTest::newRow("json tronqué") << lireFichier(fixture("casse.json")) << false;
        QTest::newRow("plist binaire tronqué") << lireFichier(fixture("casse.plist")) << true;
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
