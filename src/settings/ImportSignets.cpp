/*
 * Finds bookmark files under the user's configuration folder, lets the user pick one or browse to
 * another, and adds its new sites to the settings. Control runs in one direction: the sources are
 * listed, the choice becomes a name, a path and a format, then the file is read into memory,
 * parsed, compared with the current list and saved. The steps keep no state between calls; the
 * settings reached through the context are what they share. Each early exit comes before the save
 * or on its failure, so the reload and the success messages follow a completed save.
 */
#include "settings/ImportSignets.h"

#include "app/Alertes.h"
#include "app/Traduction.h"
#include "settings/LecteurSignets.h"
#include "settings/Reglages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace ImportSignets {
namespace {
struct Navigateur {
    const char* nom; // a translation key, or a brand name kept as it is
    // True sends nom through traduire; false shows it unchanged.
    bool traduit;
    const char* dossier; // under the configuration folder
    bool profils;        // "Default" and "Profile N" folders, or the bookmarks file right there
};

// Linux homes of the Chromium-family browsers, in the order they are offered.
constexpr Navigateur kNavigateurs[] = {
    {cleTraduction("Google Chrome"), true, "google-chrome", true},
    {cleTraduction("Microsoft Edge"), true, "microsoft-edge", true},
    {"Brave", false, "BraveSoftware/Brave-Browser", true},
    {"Chromium", false, "chromium", true},
    {"Vivaldi", false, "vivaldi", true},
    {"Opera", false, "opera", false},
};

QString nomNavigateur(const Navigateur& navigateur) {
    return navigateur.traduit ? traduire(navigateur.nom) : QString::fromUtf8(navigateur.nom);
}
} // namespace

// Builds the candidates by testing paths on disk, without opening a file. A browser that is not
// installed needs no special case: its paths do not exist and listing its missing folder gives an
// empty list.
QList<SourceSignets> sourcesFavoris() {
    QList<SourceSignets> sources;
    const QString configuration = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    static const QRegularExpression kProfil(QStringLiteral("^Profile (\\d+)$"));
    for (const Navigateur& navigateur : kNavigateurs) {
        const QString base = configuration + QLatin1Char('/') + QString::fromUtf8(navigateur.dossier);
        const QString nom = nomNavigateur(navigateur);
        // Without profile folders the file sits directly in the browser's folder, so the search
        // for this browser ends here.
        if (!navigateur.profils) {
            const QString chemin = base + QStringLiteral("/Bookmarks");
            if (QFileInfo::exists(chemin))
                sources.append({nom, chemin, SourceSignets::Genre::Chromium});
            continue;
        }
        const QString defaut = base + QStringLiteral("/Default/Bookmarks");
        if (QFileInfo::exists(defaut))
            sources.append({nom, defaut, SourceSignets::Genre::Chromium});
        // Numbered profiles in their numeric order ("Profile 2" before "Profile 10").
        QList<std::pair<qulonglong, QString>> profils;
        // The wildcard is only a first sieve: it also lets through a folder such as "Profile old",
        // which the expression below rejects.
        const QStringList dossiers =
            QDir(base).entryList({QStringLiteral("Profile *")}, QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& profil : dossiers) {
            const auto correspondance = kProfil.match(profil);
            bool nombre = false;
            // Without a match the captured text is empty and the conversion fails; a number too
            // large for 64 bits fails too. Either way the folder is left out.
            const qulonglong numero = correspondance.captured(1).toULongLong(&nombre);
            if (correspondance.hasMatch() && nombre)
                profils.append({numero, correspondance.captured(1)});
        }
        // Pairs compare by number first, then by text. "Profile 10" and "Profile 2" give {10,
        // "10"} and {2, "2"}, so 2 comes first, where a sort of the names would put 10 first.
        std::sort(profils.begin(), profils.end());
        for (const auto& [numero, texte] : profils) {
            // The path is rebuilt from the captured digits, not from the number, so that leading
            // zeros in a folder name survive.
            const QString chemin = base + QStringLiteral("/Profile ") + texte + QStringLiteral("/Bookmarks");
            if (QFileInfo::exists(chemin))
                sources.append({traduire("%@, profil %@", {nom, texte}), chemin, SourceSignets::Genre::Chromium});
        }
    }
    return sources;
}

void importBookmarks(const ContexteSites& contexte) {
    const QList<SourceSignets> sources = sourcesFavoris();
    QStringList lignes;
    for (const SourceSignets& source : sources)
        lignes << traduire("Favoris de %@", {source.nom});
    // Added after the sources, so its index equals sources.size(). With two sources, 0 and 1 are
    // files found and 2 opens the file picker; the tests below rely on this order.
    lignes << traduire("Choisir un fichier moi-même…");
    const auto choix = Dialogues::courant().choisir(traduire("Importer des favoris"), lignes, 0);
    if (!choix || *choix < 0 || *choix > sources.size())
        return;
    SourceSignets source;
    if (*choix < sources.size()) {
        source = sources.at(*choix);
    } else {
        const auto chemin = contexte.reglages.choisirFichier(
            traduire("Choisissez un fichier Bookmarks (Chrome, Edge) ou un config.json"));
        if (!chemin || chemin->isEmpty())
            return;
        const QFileInfo info(*chemin);
        // The format is decided by the suffix alone, in any letter case; the content is not looked
        // at here.
        source = {info.fileName(), *chemin,
                  info.suffix().toLower() == QLatin1String("plist") ? SourceSignets::Genre::Safari
                                                                    : SourceSignets::Genre::Chromium};
    }
    importerSource(contexte, source);
}

// Reading problems are gathered in one text and reported at a single place, before any parsing.
// The settings are touched only once there is at least one new site.
void importerSource(const ContexteSites& contexte, const SourceSignets& source) {
    QFile fichier(source.chemin);
    QString probleme;
    QByteArray donnees;
    if (!fichier.open(QIODevice::ReadOnly)) {
        probleme = fichier.errorString();
    } else if (fichier.size() > LecteurSignets::kTailleMax) {
        probleme = traduire("le fichier est trop volumineux.");
    } else {
        // Bounded even when the size says nothing (a device or a pipe chosen by hand).
        donnees = fichier.read(LecteurSignets::kTailleMax + 1);
        if (donnees.size() > LecteurSignets::kTailleMax) {
            donnees.clear();
            probleme = traduire("le fichier est trop volumineux.");
        }
    }
    // A read that fails midway can still return some bytes; without this check a truncated file
    // would go on to the parser.
    if (probleme.isEmpty() && fichier.error() != QFileDevice::NoError)
        probleme = fichier.errorString();
    if (!probleme.isEmpty()) {
        informer(traduire("Lecture impossible"),
                 // clang-format off
                 traduire("%@ : %@\n\nSi c'est Safari, macOS demande l'autorisation « Accès complet au disque » pour cette application, dans Réglages Système, Confidentialité et sécurité.",
                          // clang-format on
                          {source.nom, probleme}));
        return;
    }

    const auto lus = source.genre == SourceSignets::Genre::Safari ? LecteurSignets::lirePlist(donnees)
                                                                  : LecteurSignets::lireChromium(donnees);
    // A file that could not be parsed and one without usable bookmarks both become an empty list
    // and get the same message.
    const QList<Site> trouves = lus.value_or(QList<Site>{});
    if (trouves.isEmpty()) {
        informer(traduire("Aucun favori trouvé"),
                 traduire("Le fichier %@ ne contient aucune adresse exploitable.", {source.nom}));
        return;
    }

    Reglages& reglages = contexte.reglages;
    const QList<Site> ajouts = sitesNouveaux(reglages.config.sites, trouves);
    if (ajouts.isEmpty()) {
        informer(traduire("Rien à importer"), traduire("Tous ces favoris sont déjà dans votre liste."));
        return;
    }

    // The sites are added to a copy, so a failed save does not leave them in the list held in
    // memory.
    Configuration copie = reglages.config;
    copie.sites.append(ajouts);
    if (!reglages.sauvegarderConfiguration(copie))
        return;
    contexte.recharger();
    // Counts the sites really added, not those found in the file.
    const QString nombre = QString::number(ajouts.size());
    contexte.statut(traduire("%@ favori(s) importé(s).", {nombre}));
    informer(traduire("Import terminé"),
             traduire("%@ site(s) ajouté(s) depuis %@. Les doublons et adresses invalides ont été ignorés.",
                      {nombre, source.nom}));
}
} // namespace ImportSignets
