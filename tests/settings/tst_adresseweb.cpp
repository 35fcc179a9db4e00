// A web address typed by the user is kept as typed (trimmed, "https://" added when it has no
// scheme) or refused with the sentence the user will see; two sites are the same only when
// those texts are equal.

#include "settings/AdresseWeb.h"
#include "settings/Site.h"
#include "support/EnvironnementTest.h"

#include <QtTest>

namespace {
const QString kInvalide = QStringLiteral("Saisissez une adresse HTTP ou HTTPS valide, par exemple www.wikipedia.org.");
const QString kVide = QStringLiteral("L'adresse est vide.");
} // namespace

class TestAdresseWeb : public QObject {
    Q_OBJECT

private slots:
    void normalisation_data() {
        QTest::addColumn<QString>("saisie");
        QTest::addColumn<QString>("attendu"); // empty: refused
        QTest::addColumn<QString>("message");

        QTest::newRow("sans schéma") << "exemple.fr"
                                     << "https://exemple.fr" << QString();
        QTest::newRow("http gardé") << "http://exemple.fr/page"
                                    << "http://exemple.fr/page" << QString();
        QTest::newRow("espaces et fins de ligne") << " \t exemple.fr/a \r\n"
                                                  << "https://exemple.fr/a" << QString();
        QTest::newRow("schéma en capitales") << "HTTPS://Exemple.FR/Page"
                                             << "HTTPS://Exemple.FR/Page" << QString();
        QTest::newRow("casse et barre finale gardées") << "Exemple.fr/"
                                                       << "https://Exemple.fr/" << QString();
        QTest::newRow("port et requête") << "exemple.fr:8080/a?b=c#d"
                                         << "https://exemple.fr:8080/a?b=c#d" << QString();
        QTest::newRow("pourcentages gardés") << "exemple.fr/a%20b"
                                             << "https://exemple.fr/a%20b" << QString();
        QTest::newRow("nom international") << "café.fr/été"
                                           << "https://café.fr/été" << QString();
        QTest::newRow("IPv6") << "http://[::1]:8000/"
                              << "http://[::1]:8000/" << QString();
        QTest::newRow("adresse de requête") << "https://exemple.fr/?u=http://x.fr"
                                            << "https://exemple.fr/?u=http://x.fr" << QString();

        // What browsers store unescaped in paths and queries (Chromium's bookmarks) is encoded.
        QTest::newRow("barre verticale en requête")
            << "https://fonts.example/css?family=Roboto|Open+Sans"
            << "https://fonts.example/css?family=Roboto%7COpen+Sans" << QString();
        QTest::newRow("crochets en requête") << "exemple.fr/?filtre[couleur]=rouge"
                                             << "https://exemple.fr/?filtre%5Bcouleur%5D=rouge" << QString();
        QTest::newRow("accolades, circonflexe, guillemet")
            << "exemple.fr/{x}^\"y\"#[z]"
            << "https://exemple.fr/%7Bx%7D%5E%22y%22#%5Bz%5D" << QString();
        QTest::newRow("nom à point final") << "exemple.fr./a"
                                           << "https://exemple.fr./a" << QString();
        QTest::newRow("souligné dans le nom") << "mon_blog.exemple.fr"
                                              << "https://mon_blog.exemple.fr" << QString();
        QTest::newRow("IPv4") << "http://192.168.1.10:8080/"
                              << "http://192.168.1.10:8080/" << QString();

        QTest::newRow("vide") << "" << QString() << kVide;
        QTest::newRow("blanc") << " \n\t " << QString() << kVide;
        QTest::newRow("espace dedans") << "exemple .fr" << QString() << kInvalide;
        QTest::newRow("tabulation dedans") << "https://exemple.fr/a\tb" << QString() << kInvalide;
        QTest::newRow("ftp") << "ftp://exemple.fr" << QString() << kInvalide;
        QTest::newRow("javascript") << "javascript://alert(1)" << QString() << kInvalide;
        QTest::newRow("file") << "file:///etc/passwd" << QString() << kInvalide;
        QTest::newRow(":// plus loin sans schéma") << "exemple.fr/?u=http://x.fr" << QString() << kInvalide;
        QTest::newRow("utilisateur") << "https://moi@exemple.fr" << QString() << kInvalide;
        QTest::newRow("utilisateur et mot de passe") << "https://moi:secret@exemple.fr" << QString() << kInvalide;
        QTest::newRow("utilisateur vide") << "https://@exemple.fr" << QString() << kInvalide;
        QTest::newRow("utilisateur sans schéma") << "moi@exemple.fr" << QString() << kInvalide;
        QTest::newRow("rien après le schéma") << "https://" << QString() << kInvalide;
        QTest::newRow("hôte vide avec chemin") << "https:///chemin" << QString() << kInvalide;
        QTest::newRow("hôte vide avec port") << "https://:443/" << QString() << kInvalide;
        QTest::newRow("port non numérique") << "exemple.fr:abc" << QString() << kInvalide;
        QTest::newRow("port trop grand") << "exemple.fr:70000" << QString() << kInvalide;
        QTest::newRow("pourcentage incomplet") << "exemple.fr/%2" << QString() << kInvalide;
        QTest::newRow("caractère interdit") << "exemple.fr/<script>" << QString() << kInvalide;
        QTest::newRow("caractère de contrôle")
            << QStringLiteral("exemple.fr/a") + QChar(0x7f) << QString() << kInvalide;
        QTest::newRow("http sans barres") << "http:exemple.fr" << QString() << kInvalide;
        // Hosts that can be neither a DNS name nor an IP literal: they would be saved and then
        // never open.
        QTest::newRow("virgule pour le point") << "www.exemple,fr" << QString() << kInvalide;
        QTest::newRow("point-virgule dans le nom") << "a;b.fr" << QString() << kInvalide;
        QTest::newRow("tiret en tête") << "-a.fr" << QString() << kInvalide;
        QTest::newRow("tiret en fin d'étiquette") << "a-.fr" << QString() << kInvalide;
        QTest::newRow("étiquette vide") << "a..b" << QString() << kInvalide;
        QTest::newRow("pourcentage dans le nom") << "%41.fr" << QString() << kInvalide;
        QTest::newRow("crochets dans le nom") << "https://ex[a]mple.fr/" << QString() << kInvalide;
        QTest::newRow("IPv6 fausse") << "http://[::zz]/" << QString() << kInvalide;
        QTest::newRow("étiquette trop longue") << QString(64, QLatin1Char('a')) + ".fr" << QString() << kInvalide;
    }

    void normalisation() {
        QFETCH(QString, saisie);
        QFETCH(QString, attendu);
        QFETCH(QString, message);
        AppError erreur;
        const auto resultat = normaliserAdresse(saisie, &erreur);
        if (attendu.isEmpty()) {
            QVERIFY2(!resultat, qPrintable(resultat.value_or(QString())));
            QCOMPARE(erreur.message, message);
        } else {
            QVERIFY2(resultat, qPrintable(erreur.message));
            QCOMPARE(*resultat, attendu);
            // The open step reads it with Qt's strict parser: a saved address always opens.
            QVERIFY(QUrl(*resultat, QUrl::StrictMode).isValid());
        }
    }

    // Letter case and a trailing slash make different sites; names never matter.
    void memeSiteParAdresseExacte() {
        const Site a{QStringLiteral("A"), *normaliserAdresse(QStringLiteral("exemple.fr"))};
        const Site b{QStringLiteral("B"), *normaliserAdresse(QStringLiteral(" https://exemple.fr "))};
        const Site c{QStringLiteral("A"), *normaliserAdresse(QStringLiteral("exemple.fr/"))};
        const Site d{QStringLiteral("A"), *normaliserAdresse(QStringLiteral("Exemple.fr"))};
        // What an import adds to a list holding `a`: each other address once, in order.
        QCOMPARE(sitesNouveaux({a}, {b, c, d, c}), (QList<Site>{c, d}));
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestAdresseWeb)
#include "tst_adresseweb.moc"
