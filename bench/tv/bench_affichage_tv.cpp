// The TV window's computations on a full guide (400 channels, 116 000 programmes, from the
// listings generator): refreshing the channel list with every evening programme (target 20 ms)
// and opening a channel's day (target 5 ms); with Apertium installed, one batch of 10 texts.
#include "MesuresBench.h"
#include "platform/Horloge.h"
#include "platform/TraducteurApertium.h"
#include "support/GenerateurXMLTV.h"
#include "tv/AffichageTV.h"
#include "tv/LectureGuide.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {} // namespace

// The steps depend on each other: the listing must be on disk and the manual clock installed
// before the guide is read and the display timed. The translation comes last because it is the one
// part that may be skipped.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTemporaryDir dossier;
    GenerateurXMLTV generateur;
    // 400 channels of 290 programmes each make the 116 000 programmes of the full guide.
    generateur.nombreChaines = 400;
    generateur.emissionsParChaine = 290;
    generateur.debut = QDateTime(QDate(2026, 6, 10), QTime(3, 0), Qt::UTC);
    const QString chemin = dossier.filePath(QStringLiteral("programme.xml"));
    {
        QFile f(chemin);
        f.open(QIODevice::WriteOnly);
        f.write(generateur.generer());
    }
    // The clock is fixed at 14:00 on the day the generated listing starts, so the evening
    // programmes exist in the guide and the result doesn't depend on the day of the run.
    Horloge::installer(std::make_unique<HorlogeManuelle>(QDateTime(QDate(2026, 6, 10), QTime(14, 0))));
    // Every channel listed: an operator list naming them all.
    QSet<QString> liste;
    // The identifiers come from the generator itself, so the set matches the channels it wrote.
    for (int i = 0; i < generateur.nombreChaines; ++i)
        liste.insert(GenerateurXMLTV::identifiant(i));
    AffichageTV affichage;
    affichage.guide = lireGuide(chemin, ChoixTV::fournisseur(OperateurTV::free), liste);
    affichage.choixAffiche = ChoixTV::fournisseur(OperateurTV::free);
    std::printf("guide: %lld channels\n", qint64(affichage.guide.chaines.size()));

    qsizetype lignes = 0;
    const double liste400 = medianeMs(21, [&] {
        // With no channel open, the calls below build the channel list rather than one channel's
        // day.
        affichage.chaineOuverte.reset();
        // Adds the rows and their search texts, one text per row, which is why the printed figure
        // is halved: 400 and 400 give 800, shown as 400 rows.
        lignes = affichage.lignes().size() + affichage.textesRecherche().size();
        affichage.titre();
        affichage.consigne();
    });
    std::printf("channel list refresh (%lld rows with their evening): %.2f ms (target 20 ms)\n", qint64(lignes / 2),
                liste400);
    objectif(liste400 <= 20, "channel list refresh within 20 ms");
    const double journee = medianeMs(21, [&] {
        // Opens a channel in the middle of the 400 before asking for the same texts, which now
        // describe its day.
        affichage.chaineOuverte = 200;
        affichage.lignes();
        affichage.titre();
        affichage.consigne();
    });
    std::printf("opening a channel's day: %.2f ms (target 5 ms)\n", journee);
    objectif(journee <= 5, "opening a channel's day within 5 ms");

    TraducteurApertium apertium;
    // The display figures are already judged at this point, so a machine without the Spanish pair
    // still ends with their outcome.
    if (!apertium.disponible(QStringLiteral("es"))) {
        std::printf("Apertium fr-es not installed: no translation timing\n");
        return issueBench();
    }
    affichage.chaineOuverte = 0;
    // mid takes at most 10 texts, fewer if the day has fewer; the printed count is the real one.
    const QStringList textes = affichage.textesDeLaJournee().mid(0, 10);
    QEventLoop boucle;
    QElapsedTimer chrono;
    chrono.start();
    bool reussi = false;
    // The callback receives an empty optional on failure. It writes to locals of main by
    // reference, which stay alive because exec() below blocks until quit() is called.
    apertium.traduire(textes, QStringLiteral("es"), [&](const std::optional<QStringList>& r) {
        reussi = r.has_value();
        boucle.quit();
    });
    boucle.exec();
    std::printf("one Apertium batch of %lld texts: %lld ms (%s)\n", qint64(textes.size()), chrono.elapsed(),
                reussi ? "translated" : "failed");
    return issueBench();
}
