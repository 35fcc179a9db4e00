// The folder caches on disk (freshness, older rules cleaned again, deletion) and the favourites
// in the user settings (order, toggling, moves, a partly broken stored value kept aside).
#include "app/ErreurSysteme.h"
#include "app/Langue.h"
#include "app/Traduction.h"
#include "platform/Dialogues.h"
#include "platform/Dossiers.h"
#include "platform/Horloge.h"
#include "radio/AnnuaireRadio.h"
#include "radio/FavorisRadio.h"
#include "support/EnvironnementTest.h"
#include "support/FichiersTest.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTest>

namespace {
StationRadio station(const QString& id, const QString& nom = {}) {
    return StationRadio{id,
                        nom.isEmpty() ? QStringLiteral("Radio ") + id : nom,
                        QStringLiteral("http://flux.test/") + id,
                        {QStringLiteral("jazz")},
                        std::nullopt};
}

void ecrire(DossierRadio dossier, const QByteArray& contenu) {
    QFile fichier(AnnuaireRadio::fichierListe(dossier));
    QVERIFY(fichier.open(QIODevice::WriteOnly));
    fichier.write(contenu);
}

QStringList ids(const QList<StationRadio>& stations) {
    QStringList liste;
    for (const StationRadio& s : stations)
        liste.append(s.id);
    return liste;
}

QByteArray favorisStockes() {
    return Dossiers::reglages()->value(QStringLiteral("radio.favoris")).toByteArray();
}
} // namespace

class TestCachesFavorisRadio : public QObject {
    Q_OBJECT

    const QDateTime m_maintenant = QDateTime(QDate(2026, 5, 4), QTime(10, 0), Qt::UTC);

private slots:
    void init() {
        Horloge::installer(std::make_unique<HorlogeManuelle>(m_maintenant));
        AnnuaireRadio::effacerListes();
        FavorisRadio::effacer();
        EnvironnementTest::stockerLangue(QStringLiteral("fr"));
        chargerTraductions();
    }

    // Without files nothing is cached or fresh; a saved list comes back as it was written.
    void ecritureEtLecture() {
        for (DossierRadio dossier : kTousLesDossiers) {
            QVERIFY(!AnnuaireRadio::listeEnCache(dossier));
            QVERIFY(!AnnuaireRadio::listeRecente(dossier));
        }
        StationRadio belge = station("b");
        const QList<StationRadio> liste{station("a"), station("b")};
        AnnuaireRadio::enregistrerListe(liste, DossierRadio::divers);
        QCOMPARE(AnnuaireRadio::listeEnCache(DossierRadio::divers), std::optional(liste));
        QVERIFY(!QFile::exists(AnnuaireRadio::fichierListe(DossierRadio::france)));
        QVERIFY(QFile::exists(Dossiers::programme() + "/radios-divers.json"));

        ecrire(DossierRadio::france, "[]");
        QCOMPARE(AnnuaireRadio::listeEnCache(DossierRadio::france), std::optional(QList<StationRadio>()));
        // One record without a required key spoils the file.
        ecrire(DossierRadio::france,
               "[{\"id\":\"a\",\"nom\":\"A\",\"adresse\":\"http://a\",\"themes\":[]},{\"id\":\"b\"}]");
        QVERIFY(!AnnuaireRadio::listeEnCache(DossierRadio::france));

        // Deleting with only one file present removes it.
        QFile::remove(AnnuaireRadio::fichierListe(DossierRadio::france));
        AnnuaireRadio::effacerListes();
        QVERIFY(!QFile::exists(AnnuaireRadio::fichierListe(DossierRadio::divers)));
    }

    // A list stored under older rules is cleaned again: refused names go, the earlier duplicate stays.
    void anciennesRegles() {
        AnnuaireRadio::enregistrerListe({station("1", "Radio Д"), station("2", "Jazz Café [128 kbps]"),
                                         station("3", "JAZZ CAFE"), station("4", "Blues")},
                                        DossierRadio::france);
        const auto liste = AnnuaireRadio::listeEnCache(DossierRadio::france);
        QVERIFY(liste);
        QCOMPARE(ids(*liste), (QStringList{"4", "2"}));
        QCOMPARE(liste->at(1).nom, QStringLiteral("Jazz Café"));
    }

    // The world list is fresh below 7 days, and when dated in the future; the French list never.
    void fraicheur_data() {
        QTest::addColumn<qint64>("age");
        QTest::addColumn<bool>("recente");
        QTest::newRow("6 j 23 h") << qint64(7 * 86400 - 3600) << true;
        QTest::newRow("7 j exactement") << qint64(7 * 86400) << false;
        QTest::newRow("futur") << qint64(-86400) << true;
    }
    void fraicheur() {
        QFETCH(qint64, age);
        QFETCH(bool, recente);
        for (DossierRadio dossier : kTousLesDossiers) {
            AnnuaireRadio::enregistrerListe({station("a")}, dossier);
            QFile fichier(AnnuaireRadio::fichierListe(dossier));
            QVERIFY(fichier.open(QIODevice::ReadWrite));
            QVERIFY(fichier.setFileTime(m_maintenant.addSecs(-age), QFileDevice::FileModificationTime));
        }
        QCOMPARE(AnnuaireRadio::listeRecente(DossierRadio::divers), recente);
        QVERIFY(!AnnuaireRadio::listeRecente(DossierRadio::france));
    }

    // Count sentences in the interface language's number style.
    void texteNombre() {
        QCOMPARE(::texteNombre(DossierRadio::france, 0), QStringLiteral("0 radio française"));
        QCOMPARE(::texteNombre(DossierRadio::france, 2), QStringLiteral("2 radios françaises"));
        QCOMPARE(::texteNombre(DossierRadio::divers, 12345), QStringLiteral("12\u202f345 radios dans Divers"));
        QCOMPARE(::nom(DossierRadio::france), QStringLiteral("Radios françaises"));
        EnvironnementTest::stockerLangue(QStringLiteral("en"));
        chargerTraductions();
        QCOMPARE(::texteNombre(DossierRadio::divers, 12345), QStringLiteral("12,345 stations in Miscellaneous"));
        QCOMPARE(::texteNombre(DossierRadio::france, 1), QStringLiteral("1 French station"));
        QVERIFY(!dossierDepuisValeur(2));
    }

    // Favourites keep the user's order: added at the end, removed by id, moved one step.
    void favoris() {
        QVERIFY(FavorisRadio::liste().isEmpty());
        QVERIFY(!FavorisRadio::estFavori("a"));
        for (const char* id : {"a", "b", "c", "d"})
            QCOMPARE(FavorisRadio::basculerFavori(station(id)), std::optional<bool>(true));
        QCOMPARE(FavorisRadio::basculerFavori(station("a", "Nom changé par l'annuaire")), std::optional<bool>(false));
        QCOMPARE(FavorisRadio::basculerFavori(station("a")), std::optional<bool>(true));
        QCOMPARE(ids(FavorisRadio::liste()), (QStringList{"b", "c", "d", "a"}));
        QVERIFY(FavorisRadio::estFavori("c"));

        const QByteArray avant = favorisStockes();
        QCOMPARE(FavorisRadio::deplacerFavori(0, -1), std::nullopt);
        QCOMPARE(FavorisRadio::deplacerFavori(3, +1), std::nullopt);
        QCOMPARE(favorisStockes(), avant);
        QCOMPARE(FavorisRadio::deplacerFavori(2, +1), std::optional<qsizetype>(3));
        QCOMPARE(ids(FavorisRadio::liste()), (QStringList{"b", "c", "a", "d"}));

        FavorisRadio::effacer();
        QVERIFY(FavorisRadio::liste().isEmpty());
        QVERIFY(!Dossiers::reglages()->contains(QStringLiteral("radio.favoris")));
    }

    // On a full disk a change is said once, with the system's reason; the file keeps the old
    // list, the program too (a later save does not write the refused change).
    void favorisDisquePlein() {
        QCOMPARE(FavorisRadio::basculerFavori(station("a")), std::optional<bool>(true));
        const QString fichier = Dossiers::reglages()->fileName();
        const QByteArray avant = lireFichier(fichier);
        Dialogues::courant().oublierQuestions();
        {
            const DisquePresquePlein disque(fichier, 0);
            QCOMPARE(FavorisRadio::basculerFavori(station("b")), std::nullopt);
            QCOMPARE(FavorisRadio::deplacerFavori(0, +1), std::nullopt); // one favourite: nothing to write
        }
        QCOMPARE(EnvironnementTest::questionsPosees(), QStringList{"informer:Sauvegarde impossible"});
        QCOMPARE(Dialogues::courant().questions().first().texte,
                 QStringLiteral("Le fichier %1 n’a pas pu être écrit. %2").arg(fichier, phraseErreurSysteme(EFBIG)));
        QCOMPARE(lireFichier(fichier), avant);
        QCOMPARE(ids(FavorisRadio::liste()), QStringList{"a"});
        QCOMPARE(FavorisRadio::basculerFavori(station("c")), std::optional<bool>(true));
        QCOMPARE(ids(FavorisRadio::liste()), (QStringList{"a", "c"}));
    }

    // A partly broken stored value keeps its readable stations, and is copied aside before the
    // first change replaces it.
    void favorisAbimes_data() {
        QTest::addColumn<QByteArray>("stocke");
        QTest::addColumn<QStringList>("lisibles");
        QTest::newRow("un élément")
            << QByteArray("[{\"id\":\"a\",\"nom\":\"A\",\"adresse\":\"http://a\",\"themes\":[]},"
                          "{\"id\":\"x\",\"nom\":3},"
                          "{\"id\":\"b\",\"nom\":\"B\",\"adresse\":\"http://b\",\"themes\":[\"pop\"],\"pays\":\"BE\"}]")
            << QStringList{"a", "b"};
        QTest::newRow("pas un tableau") << QByteArray("{\"id\":\"a\"}") << QStringList{};
    }
    void favorisAbimes() {
        QFETCH(QByteArray, stocke);
        QFETCH(QStringList, lisibles);
        Dossiers::reglages()->setValue(QStringLiteral("radio.favoris"), stocke);
        QCOMPARE(ids(FavorisRadio::liste()), lisibles);
        QCOMPARE(FavorisRadio::basculerFavori(station("c")), std::optional<bool>(true));
        QCOMPARE(ids(FavorisRadio::liste()), lisibles + QStringList{"c"});
        QCOMPARE(Dossiers::reglages()->value(QStringLiteral("radio.favoris.illisible")).toByteArray(), stocke);
        FavorisRadio::effacer();
        QVERIFY(!Dossiers::reglages()->contains(QStringLiteral("radio.favoris.illisible")));
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestCachesFavorisRadio)
#include "tst_cachesFavorisRadio.moc"
