/*
 * Unpacks gzip data block by block through zlib, so memory use stays at two fixed buffers whatever
 * the file size. `decompresser` holds the format rules and works on any pair of devices;
 * `decompresserFichier` gives it a temporary file behind a small write-only device, then turns the
 * outcome into an exit status. The destination is validated only after the whole input has been
 * accepted.
 */
#include "tv/Gunzip.h"

#include "platform/FichierProvisoire.h"

#include <QFile>

#include <zlib.h>

namespace Gunzip {

namespace {
constexpr qsizetype kBloc = 1 << 20;

// The unpacked bytes straight into the file that takes the destination's place once whole.
class SortieProvisoire : public QIODevice {
public:
    explicit SortieProvisoire(FichierProvisoire& fichier) : m_fichier(fichier) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // All or nothing: a failed write gives -1, which differs from the count `decompresser` expects
    // and ends the unpacking.
    qint64 writeData(const char* donnees, qint64 taille) override {
        return m_fichier.ecrire(donnees, taille) ? taille : -1;
    }

private:
    FichierProvisoire& m_fichier;
};
} // namespace

bool decompresser(QIODevice& entree, QIODevice& sortie, qint64 sortieMax, const std::atomic_bool* arret,
                  bool* tropGrand) {
    z_stream flux{};
    // Adding 16 to the window bits makes zlib accept a gzip wrapper only, and check its trailer.
    if (inflateInit2(&flux, 16 + MAX_WBITS) != Z_OK)
        return false;
    // Frees zlib's state on every return below.
    struct Fin {
        z_stream* f;
        ~Fin() { inflateEnd(f); }
    } fin{&flux};

    QByteArray bloc(kBloc, Qt::Uninitialized);
    QByteArray sortieBloc(kBloc, Qt::Uninitialized);
    qint64 ecrit = 0;
    bool dansMembre = false;  // a member has begun and not ended
    bool unMembre = false;    // at least one member ended
    bool apresMembre = false; // between members: zeros or a new member may follow
    bool remplissage = false; // zero padding seen: nothing but zeros may follow
    for (;;) {
        if (arret && arret->load())
            return false;
        const qint64 lu = entree.read(bloc.data(), bloc.size());
        if (lu < 0)
            return false;
        if (lu == 0)
            break;
        flux.next_in = reinterpret_cast<Bytef*>(bloc.data());
        flux.avail_in = uInt(lu);
        // One block may hold the end of a member and the start of the next, or fill the output
        // buffer several times, so it is worked through until no input is left.
        while (flux.avail_in > 0) {
            if (apresMembre) {
                // gunzip ignores zero padding after the last member; anything else must be the
                // header of a new member.
                if (*flux.next_in == 0) {
                    while (flux.avail_in > 0 && *flux.next_in == 0) {
                        ++flux.next_in;
                        --flux.avail_in;
                    }
                    remplissage = true;
                    continue;
                }
                // 0x1f is the first byte of a gzip header. `remplissage` outlives the block, so a
                // member that follows zeros is refused even when the zeros ended the previous
                // read.
                if (remplissage || *flux.next_in != 0x1f)
                    return false;
                inflateReset(&flux);
                apresMembre = false;
            }
            dansMembre = true;
            flux.next_out = reinterpret_cast<Bytef*>(sortieBloc.data());
            flux.avail_out = uInt(sortieBloc.size());
            const int resultat = inflate(&flux, Z_NO_FLUSH);
            if (resultat != Z_OK && resultat != Z_STREAM_END && resultat != Z_BUF_ERROR)
                return false;
            const qint64 produit = sortieBloc.size() - flux.avail_out;
            if (produit > 0) {
                // The total runs across members and is checked before writing, so no byte past the
                // cap reaches `sortie`.
                ecrit += produit;
                if (ecrit > sortieMax) {
                    if (tropGrand)
                        *tropGrand = true;
                    return false;
                }
                if (sortie.write(sortieBloc.constData(), produit) != produit)
                    return false;
            }
            if (resultat == Z_STREAM_END) {
                dansMembre = false;
                unMembre = true;
                apresMembre = true;
            } else if (resultat == Z_BUF_ERROR && produit == 0 && flux.avail_in > 0) {
                return false;
            }
        }
    }
    // Empty input ends no member, and truncated input leaves one open; both fail here.
    return unMembre && !dansMembre;
}

int decompresserFichier(const QString& archive, const QString& destination, const std::atomic_bool* arret,
                        qint64 sortieMax, int* erreurEcriture) {
    QFile entree(archive);
    if (!entree.open(QIODevice::ReadOnly))
        return 1;
    FichierProvisoire fichier(destination);
    const auto echecEcriture = [&] {
        if (erreurEcriture)
            *erreurEcriture = fichier.erreur();
        return kEcriture;
    };
    if (!fichier.ouvrir())
        return echecEcriture();
    SortieProvisoire sortie(fichier);
    bool tropGrand = false;
    // The second look at `arret` catches a stop requested after the last block, before the file is
    // put in place.
    if (!decompresser(entree, sortie, sortieMax, arret, &tropGrand) || (arret && arret->load())) {
        // `decompresser` returns the same false for every fault, so the file's own error is asked
        // first to tell a failed write from bad input.
        if (fichier.erreur())
            return echecEcriture();
        return tropGrand ? kTropGrand : 1;
    }
    return fichier.valider() ? 0 : echecEcriture();
}

} // namespace Gunzip
