// The TV guide's pure rules: the stored choice, name keys, operator line-ups, TNT numbers,
// exclusions, the channel list with its duplicates and order, short summaries and typed days.
#include "support/EnvironnementTest.h"
#include "support/FichiersTest.h"

#include "app/Traduction.h"
#include "platform/Dossiers.h"
#include "tv/ConstructeurChaines.h"
#include "tv/ModeleTV.h"
#include "tv/NumerosOperateurs.h"
#include "tv/SaisieJour.h"

#include <QSettings>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>

using namespace ConstructeurChaines;
using namespace NumerosOperateurs;
using OptInt = std::optional<int>;

namespace {
// A count of 0 describes a channel that the listing declares but gives no programme.
struct Ch {
    QString id, nom;
    int programmes;
};

// The two maps have no order and hold one entry per identifier, so the order seen in the results
// is the work of construireChaines() and not of the list passed in.
QList<ChaineTV> construire(const QList<Ch>& liste, const ChoixTV& choix, const QSet<QString>& operateur = {}) {
    QHash<QString, QString> chaines;
    QHash<QString, int> comptes;
    for (const Ch& c : liste) {
        chaines.insert(c.id, c.nom);
        // A channel without programmes is left out of the counts instead of being stored with 0,
        // so the rule that drops it is tested on a missing key.
        if (c.programmes > 0)
            comptes.insert(c.id, c.programmes);
    }
    return construireChaines(chaines, comptes, choix, operateur);
}

// One line such as "6 M6" or "- canal 2" carries the number, the name and the position together,
// so a single comparison checks the three.
QStringList rendu(const QList<ChaineTV>& chaines) {
    QStringList lignes;
    for (const ChaineTV& c : chaines)
        lignes << (c.numero ? QString::number(*c.numero) : QStringLiteral("-")) + QLatin1Char(' ') + c.nom;
    return lignes;
}
} // namespace

// Most of these tests call plain functions with a table of rows. A few leave something behind,
// such as a stored choice, translations or a line-up file, and need init() or their own cleanup to
// keep the tests independent.
class TestModeleTV : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and each data row. It undoes the translations
    // that choixEtOperateurs() installs, which would otherwise change the French phrases expected
    // elsewhere.
    void init() {
        installerTraductions({});
        Dossiers::reglages()->remove(QStringLiteral("corvelune.langue"));
    }

    void choixEnregistreSuitLaValeurExacte_data() {
        QTest::addColumn<QVariant>("stocke");
        QTest::addColumn<QString>("attendu");
        // An invalid QVariant means that the key is removed, which differs from the "vide" row,
        // where an empty string is stored. Both must read as no choice.
        QTest::newRow("absent") << QVariant() << "";
        QTest::newRow("tnt") << QVariant("tnt") << "tnt";
        QTest::newRow("orange") << QVariant("orange") << "orange";
        QTest::newRow("free") << QVariant("free") << "free";
        // The stored text is matched exactly, so a capital letter or a leading space is enough to
        // make it no choice at all.
        QTest::newRow("majuscule") << QVariant("Orange") << "";
        QTest::newRow("espace") << QVariant(" orange") << "";
        // "oqee" is the configuration key of Free, not its stored value, which is "free". Mixing
        // up the two strings would be caught here.
        QTest::newRow("cle de liste") << QVariant("oqee") << "";
        QTest::newRow("vide") << QVariant("") << "";
    }
    void choixEnregistreSuitLaValeurExacte() {
        QFETCH(QVariant, stocke);
        QFETCH(QString, attendu);
        auto reglages = Dossiers::reglages();
        if (stocke.isValid())
            reglages->setValue(ChoixTV::cle(), stocke);
        else
            reglages->remove(ChoixTV::cle());
        // The handle is let go before the reading, so the check does not lean on a settings object
        // still held by the test.
        reglages.reset();
        const auto choix = choixEnregistre();
        QCOMPARE(choix ? choix->valeur() : QString(), attendu);
    }

    void choixEtOperateurs() {
        // Free is the useful example because its two strings differ: valeur() gives "free" and
        // cleConfiguration() gives "oqee".
        QCOMPARE(ChoixTV::fournisseur(OperateurTV::free).valeur(), QStringLiteral("free"));
        QCOMPARE(cleConfiguration(OperateurTV::free), QStringLiteral("oqee"));
        QVERIFY(ChoixTV::fournisseur(OperateurTV::free) == ChoixTV::fournisseur(OperateurTV::free));
        QVERIFY(ChoixTV::fournisseur(OperateurTV::free) != ChoixTV::fournisseur(OperateurTV::sfr));
        QVERIFY(ChoixTV::fournisseur(OperateurTV::free) != ChoixTV::tnt());
        QCOMPARE(ChoixTV::tnt().descriptionChaines(), QStringLiteral("chaînes de la TNT"));
        QCOMPARE(ChoixTV::fournisseur(OperateurTV::bouygues).descriptionChaines(),
                 QStringLiteral("chaînes de Bouygues Telecom (Bbox)"));
        // In another language the phrase and the label are translated apart.
        installerTraductions({{"chaînes de %@", "%@ channels"}, {"Bouygues Telecom (Bbox)", "Bouygues (Bbox box)"}});
        // The label replaces %@ wherever the translated phrase puts it, here at the front, while
        // the French phrase has it at the end.
        QCOMPARE(ChoixTV::fournisseur(OperateurTV::bouygues).descriptionChaines(),
                 QStringLiteral("Bouygues (Bbox box) channels"));
    }

    // The second column is the name in lower case without accents, spaces or punctuation. The
    // third also loses a closing quality mark, so that "C8 HD" and "C8" share one key.
    void clesDeNoms_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("normalise");
        QTest::addColumn<QString>("cle");
        QTest::newRow("France 2") << "France 2"
                                  << "france2"
                                  << "france2";
        QTest::newRow("L’Équipe") << "L’Équipe"
                                  << "lequipe"
                                  << "lequipe";
        QTest::newRow("TF1 Séries Films") << "TF1 Séries Films"
                                          << "tf1seriesfilms"
                                          << "tf1seriesfilms";
        QTest::newRow("Côte d’Azur") << "France 3 Côte d’Azur"
                                     << "france3cotedazur"
                                     << "france3cotedazur";
        QTest::newRow("C8 HD") << "C8 HD"
                               << "c8hd"
                               << "c8";
        QTest::newRow("ARTE") << "ARTE"
                              << "arte"
                              << "arte";
        QTest::newRow("13e Rue") << "13e Rue"
                                 << "13erue"
                                 << "13erue";
        QTest::newRow("M6 4K") << "M6 4K"
                               << "m64k"
                               << "m6";
        // The order of the marks matters. Here "m6hd4k" loses 4k and keeps hd, giving "m6hd",
        // whereas "m64khd" in the next row loses hd and then 4k, giving "m6".
        QTest::newRow("M6 HD 4K") << "M6 HD 4K"
                                  << "m6hd4k"
                                  << "m6hd";
        QTest::newRow("M6 4K HD") << "M6 4K HD"
                                  << "m64khd"
                                  << "m6";
        // Removing the mark would leave an empty key, so a name made of nothing else keeps it.
        QTest::newRow("4K seul") << "4K"
                                 << "4k"
                                 << "4k";
        // The letters hd close a word here instead of standing as a word, so they are part of the
        // name.
        QTest::newRow("XHD") << "XHD"
                             << "xhd"
                             << "xhd";
        // Nothing remains once the punctuation is gone, and both keys are empty.
        QTest::newRow("ponctuation") << "« — ! »"
                                     << ""
                                     << "";
        QTest::newRow("vide") << ""
                              << ""
                              << "";
        // ß is a letter of its own, not an s with an accent, so it is neither unfolded to "ss" nor
        // dropped.
        QTest::newRow("ß reste une lettre") << "Straße TV"
                                            << "straßetv"
                                            << "straßetv";
    }
    void clesDeNoms() {
        QFETCH(QString, nom);
        QFETCH(QString, normalise);
        QFETCH(QString, cle);
        QCOMPARE(normaliserNomChaine(nom), normalise);
        QCOMPARE(cleNom(nom), cle);
    }

    void blancsRepliesEnUnSeulEspace() {
        // The no-break space separates words like the other blanks, and blanks at both ends give
        // no empty word.
        QCOMPARE(decouperMots(QStringLiteral("  un  deux\ntrois\tquatre\u00A0cinq  ")),
                 QStringList({"un", "deux", "trois", "quatre", "cinq"}));
        QVERIFY(decouperMots(QStringLiteral(" \t\n ")).isEmpty());
        // With a limit of 2, two words are split off and the rest stays whole, inner space
        // included. The double space before "c d" does not stay at its head.
        QCOMPARE(decouperMots(QStringLiteral("a b  c d"), 2), QStringList({"a", "b", "c d"}));
        // With -1 there is no limit, and false keeps the empty pieces: one before the leading
        // space and one between the two spaces in the middle.
        QCOMPARE(decouperMots(QStringLiteral(" a  b"), -1, false), QStringList({"", "a", "", "b"}));
        QCOMPARE(replierBlancs(QStringLiteral("  Un film\n\n sur  deux\tlignes.  ")),
                 QStringLiteral("Un film sur deux lignes."));
        // Written in place: the result is never longer, and signs outside the BMP stay whole.
        QVERIFY(replierBlancs(QStringLiteral(" \t\n\u00A0 ")).isEmpty());
        QCOMPARE(replierBlancs(QStringLiteral("D\u00E9j\u00E0 vu")), QStringLiteral("D\u00E9j\u00E0 vu"));
        // Each sign takes two UTF-16 units, which must move together when the text is shifted to
        // the left. The em spaces between them fold into one ordinary space.
        QCOMPARE(replierBlancs(QStringLiteral("\u00A0\U0001F4FA\u2003\u2003\U0001F4FA\n")),
                 QStringLiteral("\U0001F4FA \U0001F4FA"));
    }

    void clesDesLignesOperateur_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QStringList>("cles");
        // A name ending in TV also gets a key without it, while the others get one with "tv"
        // added. Both spellings of a channel can then meet whichever one the operator uses.
        QTest::newRow("BFM TV") << "BFM TV" << QStringList{"bfmtv", "bfm"};
        // The opening "La Chaîne" may be left out, which doubles the keys: with and without it,
        // each with and without "tv".
        QTest::newRow("La Chaîne Météo") << "La Chaîne Météo"
                                         << QStringList{"lachainemeteo", "lachainemeteotv", "meteo", "meteotv"};
        // The plus sign is either dropped as punctuation or spelt out, so "Canal+" answers to
        // "canal" and to "canalplus".
        QTest::newRow("Canal+") << "Canal+" << QStringList{"canal", "canaltv", "canalplus", "canalplustv"};
        // "(s)" gives a plural and a singular form. The singular has no "plus" spelling, hence six
        // keys and not eight.
        QTest::newRow("Canal+ Cinéma(s)")
            << "Canal+ Cinéma(s)" << QStringList{"canalcinemas",       "canalcinemastv", "canalpluscinemas",
                                                 "canalpluscinemastv", "canalcinema",    "canalcinematv"};
        // TV at the start of a name is not an ending, so it stays in both keys.
        QTest::newRow("TV5 Monde") << "TV5 Monde" << QStringList{"tv5monde", "tv5mondetv"};
        // Taking "tv" off would leave the single letter "k" as a key, so it stays.
        QTest::newRow("clé courte") << "KTV" << QStringList{"ktv", "ktvtv"};
        // No key is cut down to "france3", otherwise the regional channel would take the number of
        // France 3.
        QTest::newRow("France 3 Alpes") << "France 3 Alpes" << QStringList{"france3alpes", "france3alpestv"};
        QTest::newRow("vide") << "" << QStringList{};
    }
    void clesDesLignesOperateur() {
        QFETCH(QString, nom);
        QFETCH(QStringList, cles);
        // The lists are compared in order, so a change in the order of the keys fails this test
        // too.
        QCOMPARE(clesNom(nom), cles);
    }

    void lectureDUnTexteDeNumeros() {
        // Bad lines are skipped, the rest still read; the lowest number of a key wins wherever
        // its line stands.
        const Numeros numeros = lireNumeros(QStringLiteral("1981;TF1 4K\n1;TF1\nabc;Arte\nsans point-virgule\n"
                                                           "\n 13 ;BFM TV\n;;7;Arte\n40;La Chaîne Météo\n"
                                                           "-5x;Gulli\n2;"));
        // "TF1 4K" and "TF1" share the key "tf1", with 1981 and 1. The smaller number is kept
        // although the larger is read first.
        QCOMPARE(numeros.value("tf1"), 1);
        QCOMPARE(numeros.value("bfm"), 13);
        QCOMPARE(numeros.value("arte"), 7);
        QCOMPARE(numeros.value("meteo"), 40);
        QVERIFY(!numeros.contains("gulli"));
        // The listing writes the name in one word and the line in two; the shared key "bfmtv"
        // joins them.
        QCOMPARE(numeroChaine("BFMTV", "BFMTV.fr", numeros), OptInt(13));
        // Name and identifier give different numbers: the smallest.
        QCOMPARE(numeroChaine("Météo", "TF1.fr", numeros), OptInt(1));
        QCOMPARE(numeroChaine("France 3 Alpes", "France3Alpes.fr", lireNumeros("3;France 3")), std::nullopt);
    }

    // These rows read the line-ups delivered with the program, so a change to that text can change
    // the numbers expected here.
    void lignesLivreesDesOperateurs_data() {
        QTest::addColumn<int>("operateur");
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("identifiant");
        QTest::addColumn<OptInt>("numero");
        QTest::newRow("free LCP") << int(OperateurTV::free) << "La Chaîne Parlementaire"
                                  << "LCP.fr" << OptInt(8);
        // A second line for the 4K version must not replace the ordinary number of the channel.
        QTest::newRow("free TF1 4K garde 1") << int(OperateurTV::free) << "TF1"
                                             << "TF1.fr" << OptInt(1);
        QTest::newRow("free Canal+ Cinéma") << int(OperateurTV::free) << "Canal+ Cinéma"
                                            << "CanalplusCinema.fr" << OptInt(159);
        QTest::newRow("free L'Equipe") << int(OperateurTV::free) << "L'Équipe"
                                       << "LEquipe.fr" << OptInt(21);
        // The identifier "x" matches nothing, so 47 is found through the name alone.
        QTest::newRow("orange Canal+ Cinéma(s)") << int(OperateurTV::orange) << "CANAL+ Cinéma(s)"
                                                 << "x" << OptInt(47);
        QTest::newRow("sfr SFR Actu") << int(OperateurTV::sfr) << "SFR Actu"
                                      << "SFRActu.fr" << OptInt(44);
        QTest::newRow("bouygues France 2 UHD") << int(OperateurTV::bouygues) << "France 2 UHD"
                                               << "France2.fr" << OptInt(2);
        QTest::newRow("BFMTV partout") << int(OperateurTV::orange) << "BFMTV"
                                       << "BFMTV.fr" << OptInt(13);
        QTest::newRow("inconnue") << int(OperateurTV::sfr) << "Chaîne inventée"
                                  << "Inventee.fr" << OptInt();
    }
    void lignesLivreesDesOperateurs() {
        QFETCH(int, operateur);
        QFETCH(QString, nom);
        QFETCH(QString, identifiant);
        QFETCH(OptInt, numero);
        // The operator travels through the table as an int and is turned back into the enumeration
        // here.
        QCOMPARE(numeroChaine(nom, identifiant, numerosPour(OperateurTV(operateur))), numero);
    }

    void numerosPourLitUneFoisPourTous() {
        // A fetched line-up in the program folder is read from the next launch on; a bad one
        // (too few lines) is ignored in favour of the shipped text.
        ecrireFichier(fichierNumeros(OperateurTV::sfr), "1;TF1\n2;France 2\n");
        QVERIFY(texteNumeros(OperateurTV::sfr).contains("44;SFR Actu"));
        QByteArray recu;
        // This gives 25 lines and the one added below makes 26, enough to be accepted. That last
        // line has no newline, so a file may end without one.
        for (int i = 1; i <= 25; ++i)
            recu += QByteArray::number(i) + ";Chaîne " + QByteArray::number(i) + "\n";
        recu += "600;Ma Chaîne Locale";
        ecrireFichier(fichierNumeros(OperateurTV::sfr), recu);
        // The file is returned word for word, not merged with the shipped text. This second call
        // sees it in the same run, so texteNumeros() does not hold on to its first answer.
        QCOMPARE(texteNumeros(OperateurTV::sfr), QString::fromUtf8(recu));
        ecrireFichier(fichierNumeros(OperateurTV::sfr), "\xff\xfe" + recu);
        // The line count is still sufficient; the two leading bytes are not valid UTF-8, and that
        // alone refuses the text.
        QVERIFY(!texteNumerosAcceptable("\xff\xfe" + recu));
        // Removing the file keeps a later reading of this operator from finding these leftovers.
        QFile::remove(fichierNumeros(OperateurTV::sfr));

        // Two threads asking at once share one parse.
        auto a = QtConcurrent::run([] { return numerosPour(OperateurTV::bouygues); });
        auto b = QtConcurrent::run([] { return numerosPour(OperateurTV::bouygues); });
        const Numeros na = a.result(), nb = b.result();
        // isSharedWith() is true when both hashes point to the same data. Equal contents from two
        // separate parses would not satisfy it.
        QVERIFY(na.isSharedWith(nb));
        QCOMPARE(na.value("m6"), 6);
        QCOMPARE(na.value("france2"), 2);
    }

    void numerosTNT_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("identifiant");
        QTest::addColumn<OptInt>("numero");
        QTest::addColumn<bool>("exclue");
        QTest::newRow("TF1 HD") << "TF1 HD"
                                << "TF1HD.fr" << OptInt(1) << false;
        QTest::newRow("LCP-AN") << "LCP-Assemblée nationale"
                                << "LCP.fr" << OptInt(8) << false;
        // The name matches no TNT channel, so the number comes from the identifier.
        QTest::newRow("identifiant .fr") << "Cinquième"
                                         << "France5.fr" << OptInt(5) << false;
        // Same name and same stem as the row above, but the ending is not .fr, so the identifier
        // counts for nothing.
        QTest::newRow("identifiant .be") << "Cinquième"
                                         << "France5.be" << OptInt() << false;
        QTest::newRow("identifiant majuscule") << "Cinquième"
                                               << "FRANCE5.FR" << OptInt(5) << false;
        QTest::newRow("France 3") << "France 3"
                                  << "France3.fr" << OptInt(3) << false;
        // A regional version gets no number and is marked as excluded. The two answers come from
        // separate functions, and the last columns check them apart.
        QTest::newRow("France 3 Alpes") << "France 3 Alpes"
                                        << "France3Alpes.fr" << OptInt() << true;
        QTest::newRow("France 1ère") << "France 1ère"
                                     << "x" << OptInt() << true;
        QTest::newRow("La 1ère Guadeloupe") << "La 1ère Guadeloupe"
                                            << "x" << OptInt() << true;
        QTest::newRow("NRJ Hits") << "NRJ Hits"
                                  << "NRJHits.fr" << OptInt() << true;
        // Exclusion looks at the name: this identifier would suggest a regional France 3, yet the
        // channel is not excluded. It does not receive number 3 either.
        QTest::newRow("identifiant exclu ne compte pas") << "Canal Alpes"
                                                         << "France3Alpes.fr" << OptInt() << false;
        // "Première" written out is not the "1ère" of the excluded names above, so this channel
        // keeps its number.
        QTest::newRow("Paris Première") << "Paris Première"
                                        << "ParisPremiere.fr" << OptInt(26) << false;
        QTest::newRow("Novo") << "NOVO"
                              << "x" << OptInt(19) << false;
    }
    void numerosTNT() {
        QFETCH(QString, nom);
        QFETCH(QString, identifiant);
        QFETCH(OptInt, numero);
        QFETCH(bool, exclue);
        QCOMPARE(numeroTNT(nom, identifiant), numero);
        QCOMPARE(chaineExclue(nom, identifiant), exclue);
    }

    void listeTNT() {
        // Eleven channels go in and five come out. TF1 HD beats TF1 for number 1 with 12
        // programmes against 10, and La Chaîne Parlementaire beats LCP-Assemblée nationale with 3
        // against 2. M6 and M6 4K tie at 5, and M6 stays. France 3 Alpes is excluded, Arte has no
        // programme and Chaîne inventée has no TNT number.
        const QList<ChaineTV> chaines = construire({{"TF1.fr", "TF1", 10},
                                                    {"TF1HD.fr", "TF1 HD", 12},
                                                    {"M6.fr", "M6", 5},
                                                    {"M64K.fr", "M6 4K", 5},
                                                    {"LCP.fr", "La Chaîne Parlementaire", 3},
                                                    {"LCPAN.fr", "LCP-Assemblée nationale", 2},
                                                    {"France3.fr", "France 3", 4},
                                                    {"France3Alpes.fr", "France 3 Alpes", 4},
                                                    {"Arte.fr", "Arte", 0},
                                                    {"ParisPremiere.fr", "Paris Première", 2},
                                                    {"Inventee.fr", "Chaîne inventée", 8}},
                                                   ChoixTV::tnt());
        QCOMPARE(rendu(chaines),
                 QStringList({"1 TF1 HD", "3 France 3", "6 M6", "8 La Chaîne Parlementaire", "26 Paris Première"}));
        // The identifier must be that of the winning duplicate, because the programmes of the
        // guide are looked up by it.
        QCOMPARE(chaines.first().identifiant, QStringLiteral("TF1HD.fr"));
    }

    void listeOperateur() {
        // The set names channels that have no number with this operator. NRJ Hits is listed too,
        // with 9 programmes, but the exclusion is stronger than the list.
        const QSet<QString> liste{"Inventee.fr", "Canal10.fr", "Canal2.fr", "Ecole.fr", "NRJHits.fr"};
        const QList<Ch> fichier{{"TF1.fr", "TF1", 10},
                                {"SFRActu.fr", "SFR Actu", 4},
                                {"ParisPremiere.fr", "Paris Première", 2},
                                {"Inventee.fr", "Chaîne inventée", 8},
                                {"Absente.fr", "Absente de la liste", 8},
                                {"Canal10.fr", "Canal 10", 1},
                                {"Canal2.fr", "canal 2", 1},
                                {"Ecole.fr", "École TV", 1},
                                {"NRJHits.fr", "NRJ Hits", 9},
                                {"Gulli.fr", "Gulli", 3}};
        // Numbered channels come first, then the others by name. That order ignores case, puts
        // "canal 2" before "Canal 10" by value and files École under E. Paris Première is not in
        // the set and has no SFR number; being a TNT channel keeps it. "Absente de la liste" has
        // none of these grounds and goes.
        QCOMPARE(rendu(construire(fichier, ChoixTV::fournisseur(OperateurTV::sfr), liste)),
                 QStringList({"1 TF1", "12 Gulli", "44 SFR Actu", "- canal 2", "- Canal 10", "- Chaîne inventée",
                              "- École TV", "- Paris Première"}));
        // With an empty channel list, only the numbered and TNT channels stay.
        QCOMPARE(rendu(construire(fichier, ChoixTV::fournisseur(OperateurTV::sfr), {})),
                 QStringList({"1 TF1", "12 Gulli", "44 SFR Actu", "- Paris Première"}));
    }

    void resumesCourts_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("resume");
        const QString phrase80 = QStringLiteral("Un policier enquête sur la disparition d'une jeune femme dans un "
                                                "village du Jura.");
        QVERIFY(phrase80.size() >= 79);
        // The whole text is 16 characters long, so the first sentence is not enough and the second
        // is taken as well.
        QTest::newRow("16 caractères") << "Drôle. Très bon."
                                       << "Drôle. Très bon.";
        // The first sentence is already long enough by itself, so the summary ends there without
        // an ellipsis.
        QTest::newRow("80 caractères") << phrase80 + " Suite de l'histoire." << phrase80;
        // The first sentence has 59 characters with its full stop, still too short. Adding the
        // second gives 59 + 1 + 16 = 76, which is enough, so the third is left out.
        QTest::newRow("59 puis suite") << QStringLiteral("A").repeated(58) + ". Deuxième phrase. Troisième phrase."
                                       << QStringLiteral("A").repeated(58) + ". Deuxième phrase.";
        QString sansFin;
        while (sansFin.size() < 500)
            sansFin += QStringLiteral("mot, ");
        // Forty times "mot, " makes 200 characters, the limit. The cut then drops the final space
        // and the comma before it, leaving 198 characters and the ellipsis.
        QTest::newRow("500 sans fin de phrase") << sansFin << QStringLiteral("mot, ").repeated(40).left(198) + u'…';
        // With no space to step back to, the cut falls at exactly 200 characters, inside the word.
        QTest::newRow("200 sans espace") << QStringLiteral("x").repeated(250)
                                         << QStringLiteral("x").repeated(200) + u'…';
        QTest::newRow("blancs repliés") << "  Un  film\n\nde\tguerre.  "
                                        << "Un film de guerre.";
        // Each "e" with its combining accent is one visible character but two UTF-16 units. The
        // limit counts the visible ones, so 200 of them, or 400 units, remain and no accent is
        // parted from its letter.
        QTest::newRow("graphèmes") << QStringLiteral("e\u0301").repeated(250)
                                   << QStringLiteral("e\u0301").repeated(200) + u'…';
    }
    void resumesCourts() {
        QFETCH(QString, description);
        QFETCH(QString, resume);
        QCOMPARE(resumeCourt(description), std::optional<QString>(resume));
    }

    // Blank text gives no summary at all instead of an empty one, so a caller has a single case to
    // test.
    void resumeDeBlancs() {
        QCOMPARE(resumeCourt(QString()), std::nullopt);
        QCOMPARE(resumeCourt(QStringLiteral(" \n\t ")), std::nullopt);
    }

    void joursSaisis_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QDate>("reference");
        QTest::addColumn<OptInt>("decalage");
        // 10 June 2026 is a Wednesday; the offsets below are counted from it unless a row gives
        // another date.
        const QDate mercredi(2026, 6, 10);
        const QStringList zero{"aujourd’hui", "ce soir", "Tonight", "hoy", "heute", "oggi", "stasera", "soir"};
        for (const QString& t : zero)
            QTest::newRow(qPrintable(t)) << t << mercredi << OptInt(0);
        // "demain soir" must give 1: the word for the day prevails over "soir", which by itself
        // means today.
        for (const QString t : {"Demain", "mañana", "tomorrow", "morgen", "domani", "demain soir"})
            QTest::newRow(qPrintable(t)) << QString(t) << mercredi << OptInt(1);
        // Several of these contain a word for tomorrow, such as "demain", "tomorrow" or "mañana".
        // The longer phrase has to be recognised first, or they would give 1.
        for (const QString t :
             {"après-demain", "apres demain", "day after tomorrow", "pasado mañana", "übermorgen", "dopodomani"})
            QTest::newRow(qPrintable(t)) << QString(t) << mercredi << OptInt(2);
        // Containing "demain" is not enough to be read as tomorrow.
        QTest::newRow("pas demain") << "pas demain" << mercredi << OptInt();
        // The current weekday means today, not a week later. The furthest is the day before it:
        // "mardi" gives 6.
        QTest::newRow("mercredi") << "mercredi" << mercredi << OptInt(0);
        QTest::newRow("jeudi") << "jeudi" << mercredi << OptInt(1);
        QTest::newRow("mardi") << "mardi" << mercredi << OptInt(6);
        QTest::newRow("Sonntag") << "Sonntag" << mercredi << OptInt(4);
        QTest::newRow("sábado") << "sábado" << mercredi << OptInt(3);
        QTest::newRow("giovedì") << "giovedì" << mercredi << OptInt(1);
        QTest::newRow("Mié") << "Mié" << mercredi << OptInt(0);
        // The Friday is 12 June, two days away, while the 13th would be three. The weekday wins
        // over the number.
        QTest::newRow("jour avant nombre") << "vendredi 13" << mercredi << OptInt(2);
        QTest::newRow("15") << "15" << mercredi << OptInt(5);
        // Seven days ahead is the furthest a day of the month can be; the 18th, eight days ahead,
        // gives nothing.
        QTest::newRow("le 17") << "le 17" << mercredi << OptInt(7);
        QTest::newRow("18") << "18" << mercredi << OptInt();
        // The 9th was yesterday, and the next one falls in July, 29 days ahead and so out of
        // range.
        QTest::newRow("9") << "9" << mercredi << OptInt();
        QTest::newRow("1er") << "1er" << mercredi << OptInt();
        // 0 and 32 cannot be days of a month, so they are passed over and 12 is used.
        QTest::newRow("0 et 32 passés") << "0 32 12" << mercredi << OptInt(2);
        QTest::newRow("le 2024 12") << "le 2024 12" << mercredi << OptInt(2);
        // 18 can be a day of the month, so the search stops at it. It is too far ahead, and 12 is
        // not tried in its place.
        QTest::newRow("seul le premier nombre") << "18 12" << mercredi << OptInt();
        // The count carries over into July: two days to 30 June and two more make 4.
        QTest::newRow("28 d'un mois de 30, 2") << "2" << QDate(2026, 6, 28) << OptInt(4);
        // June has no 31st, and 31 July is 33 days ahead, so no day is given.
        QTest::newRow("28 d'un mois de 30, 31") << "31" << QDate(2026, 6, 28) << OptInt();
        QTest::newRow("vide") << "" << mercredi << OptInt();
        QTest::newRow("ponctuation") << "?!…" << mercredi << OptInt();
    }
    void joursSaisis() {
        QFETCH(QString, texte);
        QFETCH(QDate, reference);
        QFETCH(OptInt, decalage);
        // The reference is set at 21:00, three hours before midnight, yet "demain" must give 1:
        // the offset counts calendar days, not spans of 24 hours.
        QCOMPARE(SaisieJour::decalageJour(texte, QDateTime(reference, QTime(21, 0))), decalage);
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestModeleTV)
#include "tst_modeleTV.moc"
