// Speed of the settings file with 10 000 sites (save, and load up to the lists in clear), in
// clear and sealed, apart from the key derivation; and the key derivation against OpenSSL's own
// PBKDF2 measured in the same run. Prints one line per figure.

#include "MesuresBench.h"
#include "settings/Coffre.h"
#include "settings/Reglages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kSites = 10000;
constexpr int kTours = 15;

Configuration configurationDeSites() {
    Configuration c;
    for (int i = 0; i < kSites; ++i)
        c.sites.append({QStringLiteral("Site numéro %1 de la liste").arg(i),
                        QStringLiteral("https://www.site-%1.exemple.fr/chemin/page?x=%1").arg(i)});
    for (int i = 0; i < 200; ++i)
        c.contacts.append({QStringLiteral("Nom %1").arg(i), QStringLiteral("Prénom"), QStringLiteral("0601020304"),
                           QString(), QStringLiteral("x%1@exemple.fr").arg(i)});
    return c;
}

void mesurerFichier(const char* nom, Reglages& reglages, const Configuration& config, bool scelle) {
    bool ok = true;
    const double ecriture = medianeMs(kTours, [&] { ok = reglages.sauvegarderConfiguration(config) && ok; });
    std::size_t lus = 0;
    const double lecture = medianeMs(kTours, [&] {
        auto lue = lireConfiguration(reglages.cheminFichier());
        if (!lue) {
            ok = false;
            return;
        }
        if (scelle) {
            auto contenu = ouvrirContenuCoffre(*lue, *reglages.cleCoffre);
            ok = ok && contenu.has_value();
            lus = contenu ? std::size_t(contenu->first.size()) : 0;
        } else {
            lus = std::size_t(lue->sites.size());
        }
    });
    ok = ok && lus == std::size_t(kSites);
    std::printf("%-28s save %7.2f ms   load %7.2f ms   (target < 50 ms)%s\n", nom, ecriture, lecture,
                ok ? "" : "   FAILED");
    objectif(ok, QByteArray(nom) + ": read back whole");
    objectif(ecriture < 50.0 && lecture < 50.0, QByteArray(nom) + ": save and load under 50 ms");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTemporaryDir dossier;
    Reglages::Emplacements emplacements;
    emplacements.dossier = dossier.filePath(QStringLiteral("corvelune"));
    Reglages reglages(emplacements);

    Configuration clair = configurationDeSites();
    clair.sans_mot_de_passe = true;
    clair.require_password_on_startup = false;
    mesurerFichier("10 000 sites, in clear", reglages, clair, false);

    // Sealed: a password, the prompt at start-up and the vault key in hand (derivations done
    // beforehand, outside the measure).
    Configuration scelle = configurationDeSites();
    const auto cle = CleCoffre::nouvelle();
    hacherNouveauMotDePasse(scelle, QStringLiteral("mot de passe de mesure"));
    protegerCleCoffre(scelle, *cle, QStringLiteral("mot de passe de mesure"), nouvelleCleRecuperation());
    reglages.cleCoffre = cle;
    mesurerFichier("10 000 sites, sealed", reglages, scelle, true);

    // Key derivation at the real count: ours, then OpenSSL's PKCS5_PBKDF2_HMAC on the same input.
    const QString motDePasse = QStringLiteral("mot de passe de mesure");
    const QString sel = nouveauSel();
    const QByteArray secret = motDePasse.toUtf8();
    const QByteArray octetsSel = sel.toUtf8();
    unsigned char sortie[32];
    // Runs alternate, so a machine busy with something else slows both sides alike.
    std::vector<double> notres;
    std::vector<double> references;
    for (int i = 0; i < 9; ++i) {
        notres.push_back(medianeMs(1, [&] { pbkdf2Hexa(motDePasse, sel, kIterationsPbkdf2); }));
        references.push_back(medianeMs(1, [&] {
            PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                              reinterpret_cast<const unsigned char*>(octetsSel.constData()), int(octetsSel.size()),
                              int(kIterationsPbkdf2), EVP_sha256(), int(sizeof sortie), sortie);
        }));
    }
    std::sort(notres.begin(), notres.end());
    std::sort(references.begin(), references.end());
    const double notre = notres[notres.size() / 2];
    const double openssl = references[references.size() / 2];
    const double ecart = (notre - openssl) / openssl * 100.0;
    std::printf("PBKDF2-HMAC-SHA256 x%u      ours %7.1f ms   OpenSSL %7.1f ms   gap %+5.1f %% (target within 10 %%)\n",
                kIterationsPbkdf2, notre, openssl, ecart);
    const bool derivationOk = ecart <= 10.0;
    objectif(derivationOk, "PBKDF2 within 10 % of OpenSSL");
    return issueBench();
}
