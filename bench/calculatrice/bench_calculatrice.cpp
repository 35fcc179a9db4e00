// Speed of the calculator's engine: each typical line of the calculator's examples (median over
// many runs, in microseconds), and 1 MB pathological lines (time in milliseconds, result or error,
// and the stack the evaluation used, measured on a painted stack). Targets: typical lines well
// under a millisecond; every pathological line evaluated or refused in under 50 ms.

#include "MesuresBench.h"
#include "calculator/FormatCalcul.h"
#include "calculator/MoteurCalcul.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// 64 MiB, allocated and painted again for each pathological line, so that even very deep nesting
// has room on the measured stack.
constexpr size_t kPile = 64 * 1024 * 1024;
// The scan in pileDe stops at the first byte that differs from this one.
constexpr unsigned char kMotif = 0xA5;

// Filled in on the measured thread through a reference held by main, and read only after that
// thread has been joined.
struct Mesure {
    double ms = 0;
    QString issue;
    size_t pileUtilisee = 0;
};

// Gives the std::function an address that fits the single void* argument pthread_create hands
// over.
struct Travail {
    std::function<void()> action;
};

// Has the signature pthread_create asks for. The Travail belongs to pileDe, which joins the thread
// before leaving, so the pointer stays valid throughout.
void* executer(void* argument) {
    static_cast<Travail*>(argument)->action();
    return nullptr;
}

// Runs `action` on a thread whose stack is painted first; the untouched bytes left give the
// deepest the stack went.
size_t pileDe(const std::function<void()>& action) {
    std::vector<unsigned char> pile(kPile, kMotif);
    pthread_attr_t attributs;
    pthread_attr_init(&attributs);
    // The address given is the lowest byte of the block, whichever way the stack grows.
    pthread_attr_setstack(&attributs, pile.data(), pile.size());
    Travail travail{action};
    pthread_t fil;
    pthread_create(&fil, &attributs, executer, &travail);
    // The buffer and `travail` are locals still used by the thread, so the join must come before
    // the scan and before they are destroyed.
    pthread_join(fil, nullptr);
    pthread_attr_destroy(&attributs);
    // The stack grows down from the end of the buffer, so the bytes still painted are at its
    // start. With the first 60 MiB intact, the result is 4 MiB, which includes what starting the
    // thread itself put there.
    size_t intact = 0;
    while (intact < pile.size() && pile[intact] == kMotif)
        ++intact;
    return pile.size() - intact;
}

// A refused line gives its error message instead of a result, so both outcomes can be timed and
// printed the same way. Exceptions other than ErreurCalcul pass through.
QString evaluer(MoteurCalcul& moteur, const QString& ligne) {
    try {
        return QStringLiteral("= ") + FormatCalcul::formater(moteur.evaluer(ligne));
    } catch (const ErreurCalcul& erreur) {
        return erreur.message;
    }
}

double medianeMicro(const QString& ligne, int tours) {
    MoteurCalcul moteur;
    moteur.mode = ModeCalcul::scientifique;
    moteur.dernierResultat = 4;
    // medianeMs answers in milliseconds: 0.012 becomes 12 µs. One engine, set up outside the timed
    // part, serves all the runs.
    return 1000 * medianeMs(tours, [&] {
               const auto prepare = FormatCalcul::preparer(ligne, moteur);
               evaluer(moteur, prepare.expression);
               FormatCalcul::texteParle(prepare.calcul);
           });
}

// The length is counted in UTF-8 bytes, not characters: "é" takes 2 bytes, so 1 MiB holds 524 288
// of them. `motif` must not be empty, since its size is the divisor; one longer than `octets`
// still appears once.
QString repeter(const QString& motif, qsizetype octets) {
    return motif.repeated(std::max<qsizetype>(1, octets / motif.toUtf8().size()));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);

    const QStringList typiques = {
        "2+3×4",
        "(2+3)×4",
        "7:2",
        "3,5 + 1.5",
        "-2^2",
        "2^3^2",
        "2**10",
        "5²",
        "2^3!",
        "2pi",
        "3(4+1)",
        "(1+2)(3+4)",
        "sin 30",
        "asin 0.5",
        "acos -1",
        "log10(1000)",
        "log28",
        "ln e",
        "170!",
        "200 + 10%",
        "(200 + 10%) × 2",
        "1 000 000,5 + 1",
        "rés × 2",
        "+5",
        "1/0",
        "xyz",
        "2=3",
        "racine(16)+9",
    };
    std::printf("Lignes typiques (médiane de 2000 passages : préparer, évaluer, écrire, texte parlé)\n");
    double pire = 0;
    for (const QString& ligne : typiques) {
        const double micro = medianeMicro(ligne, 2000);
        // The target applies to the slowest line's median, so one slow kind of expression cannot
        // hide behind the quick ones.
        pire = std::max(pire, micro);
        std::printf("  %-22s %8.2f µs\n", qPrintable(ligne), micro);
    }
    std::printf("  pire ligne typique : %.2f µs (cible : bien moins de 1000 µs)\n\n", pire);
    objectif(pire < 1000, "pire ligne typique sous 1000 µs");

    const qsizetype mega = 1024 * 1024;
    const QList<QPair<const char*, QString>> pathologiques = {
        {"parenthèses ouvrantes", repeter("(", mega)},
        {"signes moins", repeter("-", mega) + "1"},
        {"puissances", repeter("2^", mega) + "2"},
        {"fonctions imbriquées", repeter("sin ", mega) + "1"},
        {"fonctions entre parenthèses", repeter("abs(", mega) + "1"},
        {"somme de un", "1" + repeter("+1", mega)},
        {"produits implicites", repeter("(1)", mega)},
        {"pour cent", "1" + repeter("%", mega)},
        {"chiffres", repeter("9", mega)},
        {"espaces insécables", "1" + repeter(QStringLiteral("\u00A0"), mega) + "0"},
        {"lettres", repeter("a", mega)},
        {"lettres accentuées", repeter(QStringLiteral("é"), mega)},
        {"accents combinants", "1" + repeter(QStringLiteral("\u0301"), mega)},
        {"blancs", repeter(" ", mega) + "1"},
        {"signes égal", "1" + repeter("=", mega)},
    };
    std::printf("Lignes pathologiques de 1 Mo (cible : moins de 50 ms chacune)\n");
    double pireMs = 0;
    size_t pirePile = 0;
    for (const auto& [nom, ligne] : pathologiques) {
        Mesure mesure;
        // The clock starts inside the thread, once the engine exists, so painting the stack and
        // creating the thread do not count in `ms`. Unlike the typical lines, these go straight to
        // the engine without FormatCalcul::preparer.
        mesure.pileUtilisee = pileDe([&] {
            MoteurCalcul moteur;
            moteur.mode = ModeCalcul::scientifique;
            QElapsedTimer chrono;
            chrono.start();
            mesure.issue = evaluer(moteur, ligne);
            mesure.ms = double(chrono.nsecsElapsed()) / 1e6;
        });
        pireMs = std::max(pireMs, mesure.ms);
        pirePile = std::max(pirePile, mesure.pileUtilisee);
        // The outcome is cut to 70 characters to keep each line of the table short.
        std::printf("  %-28s %8.2f ms  pile %7zu octets  %s\n", nom, mesure.ms, mesure.pileUtilisee,
                    qPrintable(mesure.issue.left(70)));
    }
    // The stack depth is only printed; the time alone has a target here.
    std::printf("  pire : %.2f ms, pile la plus profonde : %zu octets (limite d'imbrication : %d niveaux)\n", pireMs,
                pirePile, MoteurCalcul::kProfondeurMax);
    objectif(pireMs < 50, "ligne pathologique sous 50 ms");
    return issueBench();
}
