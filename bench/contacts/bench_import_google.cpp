// Speed of the Google import: decoding and mapping one generated page of 1 000 people (about
// 800 KB with Google's metadata, several numbers and addresses each; target under 20 ms, median of 15), and a whole
// 25-page, 25 000-contact import from fakes on 127.0.0.1, from the start to the last contact with
// a browser that comes back at once (target under 1.5 s). Prints its figures.
#include "MesuresBench.h"
#include "contacts/ImportGoogle.h"
#include "contacts/ReponsesGoogle.h"
#include "platform/Espace.h"
#include "support/NavigateurFactice.h"
#include "support/ServeurHttpTest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// A page as Google writes it: metadata around each field, three numbers, two addresses.
QByteArray page(int premier, int nombre, const QString& suivant) {
    // One metadata object is reused by every name, number and address below. Serialised, it is
    // repeated in full each time, which gives the page much of its weight.
    const QJsonObject source{{"primary", true}, {"source", QJsonObject{{"type", "CONTACT"}, {"id", "1a2b3c4d5e"}}}};
    QJsonArray gens;
    // The index runs over the whole import, not over one page, so people on different pages stay
    // distinct: page(1000, 1000, ...) writes people/c8000001000 to people/c8000001999.
    for (int i = premier; i < premier + nombre; ++i) {
        const QString nom = QStringLiteral("Lefèvre-%1").arg(i);
        gens.append(QJsonObject{
            {"resourceName", QStringLiteral("people/c%1").arg(8'000'000'000LL + i)},
            {"names",
             QJsonArray{QJsonObject{
                 {"metadata", source}, {"displayName", "Élise " + nom}, {"familyName", nom}, {"givenName", "Élise"}}}},
            {"phoneNumbers",
             QJsonArray{QJsonObject{{"metadata", source}, {"value", "06 12 34 56 78"}, {"type", "mobile"}},
                        QJsonObject{{"metadata", source}, {"value", "01 23 45 67 89"}, {"type", "home"}},
                        QJsonObject{{"metadata", source}, {"value", "01 40 00 00 00"}, {"type", "workFax"}}}},
            {"emailAddresses",
             QJsonArray{QJsonObject{{"metadata", source}, {"value", QStringLiteral("elise%1@exemple.fr").arg(i)}},
                        QJsonObject{{"metadata", source}, {"value", "travail@exemple.fr"}, {"type", "work"}}}},
        });
    }
    QJsonObject objet{{"connections", gens}, {"totalPeople", 25000}, {"totalItems", 25000}};
    // With an empty suivant the key is left out altogether rather than written as an empty string;
    // that is how the last page is marked.
    if (!suivant.isEmpty())
        objet.insert("nextPageToken", suivant);
    return QJsonDocument(objet).toJson(QJsonDocument::Compact);
}

// The verdict printed on the line is also handed to objectif, so the text and the recorded result
// can't disagree. Any false condition prints TOO SLOW, even one caused by a wrong count.
void chiffre(const char* quoi, double valeur, const char* unite, bool tenu) {
    std::printf("%-52s %9.1f %s  %s\n", quoi, valeur, unite, tenu ? "ok" : "TOO SLOW");
    objectif(tenu, quoi);
}
} // namespace

int main(int argc, char** argv) {
    QTemporaryDir dossier; // the settings read on the way stay out of the real home
    // Set before the application object exists, so that whatever looks up these folders from then
    // on finds the temporary one. All four share the same directory.
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, dossier.path().toUtf8());
    QCoreApplication application(argc, argv);

    const QByteArray unePage = page(0, 1000, "suivante");
    std::printf("one page: %.0f KB\n", double(unePage.size()) / 1e3);
    std::vector<double> durees;
    qsizetype faits = 0;
    // Each run decodes the same bytes again and builds a new list, so the time covers parsing,
    // mapping and the growth of the list, but not the generation of the page.
    for (int essai = 0; essai < 15; ++essai) {
        QElapsedTimer chrono;
        chrono.start();
        const auto decodee = decoderPageGoogle(unePage);
        QList<Contact> contacts;
        // A person for whom versContact gives nothing is skipped, so the list can be shorter than
        // the page; the count is compared with 1 000 at the end.
        for (const PersonneGoogle& personne : decodee->connections)
            if (auto contact = personne.versContact())
                contacts.append(std::move(*contact));
        durees.push_back(double(chrono.nsecsElapsed()) / 1e6);
        faits = contacts.size();
    }
    std::sort(durees.begin(), durees.end());
    // With 15 sorted durations the index is 15 / 2 = 7: seven runs lie on either side, so one slow
    // run doesn't move the figure.
    chiffre("decode and map a 1 000-person page (median)", durees[durees.size() / 2], "ms",
            durees[durees.size() / 2] < 20);

    ServeurHttpTest google;
    std::vector<QByteArray> pages;
    // Page i names its successor: page 0 carries "p1", page 23 carries "p24", and page 24 carries
    // no token. The pages are built before the clock starts.
    for (int i = 0; i < 25; ++i)
        pages.push_back(page(i * 1000, 1000, i < 24 ? QStringLiteral("p%1").arg(i + 1) : QString()));
    // Plays the consent step by redirecting straight to the redirect_uri of the request. The state
    // must go back unchanged, since an OAuth client uses it to match the answer to its own
    // request; the code can be any text.
    google.repondreAvec("/auth", [](const ServeurHttpTest::Requete& requete) {
        const QUrlQuery q(QUrl::fromEncoded(requete.cible));
        return ServeurHttpTest::Reponse{302,
                                        {{"Location", q.queryItemValue("redirect_uri").toUtf8() +
                                                          "?code=c&state=" + q.queryItemValue("state").toUtf8()}},
                                        {}};
    });
    google.repondre("/token", {200, {}, "{\"access_token\":\"jeton\"}"});
    google.repondre("/revoke", {200, {}, {}});
    // The number after the "p" is the index of the page: "p7" gives pages.at(7), and a first
    // request without pageToken gives page 0. The pages are captured by reference and must outlive
    // the server's use of them.
    google.repondreAvec("/people", [&pages](const ServeurHttpTest::Requete& requete) {
        const QString jeton = QUrlQuery(QUrl::fromEncoded(requete.cible)).queryItemValue("pageToken");
        return ServeurHttpTest::Reponse{200, {}, pages.at(size_t(jeton.isEmpty() ? 0 : jeton.mid(1).toInt()))};
    });
    // Must come before importer(), which needs the fake browser to follow the consent page.
    Espace::installer(std::make_unique<NavigateurFactice>());
    ParametresGoogle parametres;
    parametres.identifiantClient = QStringLiteral("banc");
    parametres.secretClient = QStringLiteral("banc");
    // All four addresses lead to the local server, so the figure holds no outside network time.
    parametres.adresseAutorisation = google.adresse("/auth");
    parametres.adresseJeton = google.adresse("/token");
    parametres.adresseRevocation = google.adresse("/revoke");
    parametres.adresseContacts = google.adresse("/people");
    QNetworkAccessManager reseau;
    ImportGoogle import(parametres, &reseau);
    QElapsedTimer chrono;
    qsizetype recus = 0;
    // Leaving the event loop here is what ends the timed span. recus keeps its initial 0 if the
    // signal never comes.
    QObject::connect(&import, &ImportGoogle::termine, &application, [&](const IssueImportGoogle& issue) {
        recus = issue.contacts.size();
        QCoreApplication::quit();
    });
    // The fake browser follows the consent page at once: no user's time is counted.
    chrono.start();
    import.importer();
    // Bounds the wait: without termine, the loop ends after 30 s with recus at 0, and both checks
    // on the import fail instead of the program hanging.
    QTimer::singleShot(30000, &application, &QCoreApplication::quit);
    application.exec();
    const double ms = double(chrono.nsecsElapsed()) / 1e6;
    std::printf("import: %lld contacts in %d pages\n", qlonglong(recus), 25);
    // The count is part of the condition, so an import that ends early with fewer contacts can't
    // pass for a fast one.
    chiffre("25-page, 25 000-contact import from the loopback", ms, "ms", ms < 1500 && recus == 25000);
    objectif(faits == 1000 && recus == 25000, "every contact read and received");
    return issueBench();
}
