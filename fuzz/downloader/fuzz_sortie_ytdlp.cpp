// Any bytes on yt-dlp's standard output and error, cut at any place: the line splitter and the
// marker parser never crash, the bar stays within 0-100, the part number never goes back, at most
// three quarters are spoken, and the error sentence is never empty.
#include "downloader/SortieYtDlp.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    if (taille == 0)
        return 0;
    // First byte: where the reads are cut.
    const size_t pas = size_t(donnees[0] % 31) + 1;
    const QByteArray octets(reinterpret_cast<const char*>(donnees + 1), qsizetype(taille - 1));
    DecoupeurLignes decoupeur;
    LecteurErreurs erreurs;
    EtatSortie etat;
    int annonces = 0;
    const auto lire = [&](const QStringList& lignes) {
        for (const QString& ligne : lignes) {
            const int partie = etat.partie;
            const EffetLigne effet = analyserLigneSortie(etat, ligne);
            if (effet.barre && (*effet.barre < 0 || *effet.barre > 100))
                __builtin_trap();
            if (etat.partie < partie)
                __builtin_trap();
            if (effet.annonce && etat.partie == 1)
                ++annonces;
        }
    };
    for (qsizetype debut = 0; debut < octets.size(); debut += qsizetype(pas)) {
        const QByteArray morceau = octets.mid(debut, qsizetype(pas));
        lire(decoupeur.ajouter(morceau));
        erreurs.ajouter(morceau);
    }
    lire(decoupeur.terminer());
    erreurs.terminer();
    if (annonces > 3 || messageErreurVideo(erreurs.derniereErreur()).isEmpty())
        __builtin_trap();
    return 0;
}
