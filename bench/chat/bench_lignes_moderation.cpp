// Moderator console rows: the texts of 5 000 reports, 5 000 connection bans and 5 000 accounts
// (accents, emoji, long dates in the interface language) built from their JSON objects, each list
// under 50 ms so the console's lists open at once.
#include "MesuresBench.h"
#include "chat/MenusChat.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>
#include <functional>

namespace {
// Shared by the three generators, so the lists have equal lengths and their times can be compared.
constexpr int kLignes = 5000;

// Spreads the dates by remainders: i = 100 gives 2028-05-17T04:15:00Z. Days stop at 28, so each
// date exists whatever the month.
QString date(int i) {
    return QStringLiteral("20%1-%2-%3T%4:15:00Z")
        .arg(27 + i % 3)
        .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
        .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
        .arg(i % 24, 2, 10, QLatin1Char('0'));
}

// The remainders mix the cases a row can meet: a text with a line break, a private or public room,
// an empty reason for even i, a report handled or not.
QJsonArray signalements() {
    const QStringList textes = {QStringLiteral("Tu es vraiment nul, dégage 😡"),
                                QStringLiteral("Achetez des montres pas chères sur ce site !!!"),
                                QStringLiteral("Ligne un\nligne deux, à répéter 🎉")};
    QJsonArray liste;
    for (int i = 0; i < kLignes; ++i)
        liste.append(QJsonObject{{"id", QStringLiteral("s%1").arg(i)},
                                 {"auteurPseudo", QStringLiteral("Élodie%1").arg(i % 300)},
                                 {"texteMessage", textes[i % textes.size()]},
                                 {"salon", i % 4 == 0 ? QStringLiteral("prive") : QStringLiteral("fr")},
                                 {"motif", i % 2 ? QStringLiteral("insultes répétées") : QString()},
                                 {"traite", i % 5 == 0},
                                 {"decision", QStringLiteral("exclusion")},
                                 {"date", date(i)}});
    return liste;
}

QJsonArray bannissements() {
    QJsonArray liste;
    for (int i = 0; i < kLignes; ++i) {
        QJsonObject ban{{"id", QStringLiteral("b%1").arg(i)},
                        {"pseudo", i % 7 == 0 ? QString() : QStringLiteral("Jürgen_%1 🚫").arg(i)},
                        {"actif", i % 3 != 0},
                        {"motif", QStringLiteral("publicité")}};
        // One ban in ten has no "fin" key at all, rather than an empty one. Separately, one in
        // seven has an empty name.
        if (i % 10 != 0)
            ban.insert("fin", date(i));
        liste.append(ban);
    }
    return liste;
}

QJsonArray comptes() {
    QJsonArray liste;
    for (int i = 0; i < kLignes; ++i) {
        QJsonObject compte{{"id", QStringLiteral("c%1").arg(i)},
                           {"pseudo", QStringLiteral("Zoë%1").arg(i)},
                           {"role", i % 50 == 0 ? QStringLiteral("modo") : QStringLiteral("membre")},
                           {"enLigne", i % 3 == 0},
                           {"exclu", i % 8 == 0}};
        // A multiple of 16 is also a multiple of 8, so an end date only appears on an excluded
        // account. Of the 625 excluded accounts, 313 have one and the others do not.
        if (i % 16 == 0)
            compte.insert("excluJusqua", date(i));
        liste.append(compte);
    }
    return liste;
}

// Times five passes over a list and holds the best to the target, which leaves out first-call
// costs and interruptions by other programs. `libelle` turns one JSON object into the text of its
// row.
void mesurer(const char* nom, const QJsonArray& liste, const std::function<QString(const QJsonObject&)>& libelle) {
    double meilleur = 1e9;
    qsizetype taille = 0;
    for (int essai = 0; essai < 5; ++essai) {
        QElapsedTimer chrono;
        chrono.start();
        // Each pass starts with a new list, so building the strings and releasing none from an
        // earlier pass is what gets timed. Reserving first avoids reallocations as it grows.
        QStringList lignes;
        lignes.reserve(liste.size());
        for (const QJsonValue& element : liste)
            lignes.append(libelle(element.toObject()));
        meilleur = std::min(meilleur, chrono.nsecsElapsed() / 1e6);
        taille = lignes.size();
    }
    std::printf("%s: %lld rows in %.1f ms (target under 50 ms)\n", nom, static_cast<long long>(taille), meilleur);
    // The name of the list goes into the figure, so a miss tells which of the three was slow.
    objectif(meilleur < 50, QByteArray(nom) + " rows under 50 ms");
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // The JSON is generated while the arguments are evaluated, before the first clock starts, so
    // it does not count in the time.
    mesurer("reports", signalements(), &MenusChat::libelleSignalement);
    mesurer("bans", bannissements(), &MenusChat::libelleBannissement);
    mesurer("accounts", comptes(), &MenusChat::libelleCompte);
    return issueBench();
}
