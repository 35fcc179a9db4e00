/*
 * Finds the number an operator gives to a channel, by matching name keys instead of exact names.
 * `numerosPour` loads a line-up through `texteNumeros`, has `lireNumeros` turn it into a map, and
 * caches the map under a lock. `numeroChaine` then looks a channel up in that map. Both sides
 * build their keys with `clesNom`, so a change to the key rules applies to the line-up and the
 * listings together. Wherever several numbers compete, the lowest wins.
 */
#include "tv/NumerosOperateurs.h"

#include "app/BlancsHorizontaux.h"
#include "platform/Dossiers.h"
#include "platform/Ressources.h"

#include <QFile>
#include <QStringDecoder>

#include <map>
#include <mutex>

namespace NumerosOperateurs {

namespace {
// The longer endings come before "hd": if "hd" went first, "tf1uhd" would become "tf1u".
const char* const kSuffixesQualite[] = {"uhd", "fhd", "hd", "4k", "sd"};

std::mutex& verrouNumeros() {
    static std::mutex verrou;
    return verrou;
}

// Use this map only while holding `verrouNumeros`.
std::map<OperateurTV, Numeros>& cacheNumeros() {
    static std::map<OperateurTV, Numeros> cache;
    return cache;
}

// A decimal integer with an optional sign and nothing else.
std::optional<int> entier(QStringView texte) {
    if (texte.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negatif = false;
    if (texte[0] == u'+' || texte[0] == u'-') {
        negatif = texte[0] == u'-';
        i = 1;
    }
    if (i == texte.size())
        return std::nullopt;
    qint64 valeur = 0;
    for (; i < texte.size(); ++i) {
        const char16_t c = texte[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        valeur = valeur * 10 + (c - u'0');
        // Checking after each digit stops the total long before a `qint64` could overflow, however
        // many digits follow.
        if (valeur > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    return int(negatif ? -valeur : valeur);
}

// Number and name of a "number;name" line, or none.
std::optional<std::pair<int, QStringView>> lireLigne(QStringView ligne) {
    // Split once at ";", empty pieces dropped: leading separators give no piece, and exactly two
    // pieces are needed.
    qsizetype depart = 0;
    while (depart < ligne.size() && ligne[depart] == u';')
        ++depart;
    ligne = ligne.mid(depart);
    // Only the first separator after the number counts, so "5;A;B" gives the name "A;B".
    const qsizetype point = ligne.indexOf(u';');
    if (point < 0)
        return std::nullopt;
    const QStringView premier = ligne.left(point);
    const QStringView second = ligne.mid(point + 1);
    if (second.isEmpty())
        return std::nullopt;
    const auto numero = entier(sansBlancsHorizontaux(premier));
    if (!numero)
        return std::nullopt;
    // The name is not trimmed: blanks or a carriage return at its end disappear later, when
    // `normaliserNomChaine` builds the key.
    return std::make_pair(*numero, second);
}
} // namespace

QString retirerSuffixes(QString cle) {
    for (const char* suffixe : kSuffixesQualite) {
        const QLatin1String s(suffixe);
        // At least two characters must remain: "tf1hd" becomes "tf1", but "xhd" stays whole. Each
        // suffix is tried once, in table order.
        if (cle.endsWith(s) && cle.size() >= s.size() + 2)
            cle.chop(s.size());
    }
    return cle;
}

QStringList clesNom(const QString& nom) {
    QStringList variantes{nom};
    // Normalising drops "+", so "Canal+" alone would give only "canal"; this variant adds
    // "canalplus".
    variantes.append(QString(nom).replace(QLatin1Char('+'), QLatin1String("plus")));
    const QStringList morceaux = nom.split(QLatin1Char('('), Qt::SkipEmptyParts);
    // The first piece is shorter than the name only when there is a parenthesis. "Canal+ (Sport)"
    // then also gives the keys of "Canal+ ".
    if (!morceaux.isEmpty() && morceaux.first().size() < nom.size())
        variantes.append(morceaux.first());

    QStringList cles;
    auto ajouter = [&cles](const QString& cle) {
        if (!cles.contains(cle))
            cles.append(cle);
    };
    for (const QString& variante : variantes) {
        const QString cle = retirerSuffixes(normaliserNomChaine(variante));
        if (cle.isEmpty())
            continue;
        QStringList formes{cle};
        // "lachaine" has 8 letters and at least 3 must follow it. "La Chaîne L'Équipe" gives
        // "lachainelequipe" and also "lequipe".
        if (cle.startsWith(QLatin1String("lachaine")) && cle.size() > 10)
            formes.append(cle.mid(8));
        for (const QString& forme : formes) {
            ajouter(forme);
            // Each form is stored with and without "tv", so "bfm" and "bfmtv" meet whichever side
            // uses which. The length test keeps "mtv" from shrinking to "m".
            if (forme.endsWith(QLatin1String("tv")) && forme.size() > 4)
                ajouter(forme.left(forme.size() - 2));
            else
                ajouter(forme + QLatin1String("tv"));
        }
    }
    return cles;
}

Numeros lireNumeros(const QString& texte) {
    Numeros numeros;
    for (QStringView ligne : QStringView(texte).split(u'\n', Qt::SkipEmptyParts)) {
        const auto lue = lireLigne(ligne);
        if (!lue)
            continue;
        for (const QString& cle : clesNom(lue->second.toString())) {
            auto existant = numeros.find(cle);
            // Several lines can share a key: with "50;TF1 HD" and "1;TF1", "tf1" maps to 1 in
            // either order.
            if (existant == numeros.end())
                numeros.insert(cle, lue->first);
            else if (*existant > lue->first)
                *existant = lue->first;
        }
    }
    return numeros;
}

bool texteNumerosAcceptable(const QByteArray& contenu) {
    QStringDecoder decodeur(QStringDecoder::Utf8);
    const QString texte = decodeur(contenu);
    // The error state is meaningful only after the conversion to `QString` above has run.
    if (decodeur.hasError())
        return false;
    int lignes = 0;
    for (QStringView ligne : QStringView(texte).split(u'\n', Qt::SkipEmptyParts))
        if (lireLigne(ligne))
            ++lignes;
    return lignes >= 25;
}

QString fichierNumeros(OperateurTV operateur) {
    return Dossiers::programme() + QStringLiteral("/tv-numeros-") + valeurOperateur(operateur) + QStringLiteral(".txt");
}

QString texteNumeros(OperateurTV operateur) {
    QFile recu(fichierNumeros(operateur));
    if (recu.open(QIODevice::ReadOnly)) {
        // One byte more than the limit is requested, so a file of exactly 256 KiB is accepted
        // while a longer one is refused, not cut short.
        const QByteArray contenu = recu.read(256 * 1024 + 1);
        if (contenu.size() <= 256 * 1024 && texteNumerosAcceptable(contenu))
            return QString::fromUtf8(contenu);
    }
    QFile livre(
        Ressources::chemin(QStringLiteral("tv/numeros-") + valeurOperateur(operateur) + QStringLiteral(".txt")));
    // With no line-up to open, the text is empty, and so is the map made from it.
    if (!livre.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(livre.readAll());
}

Numeros numerosPour(OperateurTV operateur) {
    // The lock is held while the file is read and parsed, so threads asking at the same time wait
    // for one load instead of repeating it.
    std::lock_guard verrou(verrouNumeros());
    auto& cache = cacheNumeros();
    auto trouve = cache.find(operateur);
    if (trouve != cache.end())
        return trouve->second;
    Numeros numeros = lireNumeros(texteNumeros(operateur));
    // The map is kept even when empty, and a line-up fetched later in the run does not replace it.
    cache.emplace(operateur, numeros);
    return numeros;
}

std::optional<int> numeroChaine(const QString& nom, const QString& identifiant, const Numeros& numeros) {
    QStringList cles = clesNom(nom);
    // An identifier such as "TF1.fr" contributes the keys of "TF1", which helps when the display
    // name matches nothing.
    const QStringList morceaux = identifiant.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (!morceaux.isEmpty())
        cles.append(clesNom(morceaux.first()));
    std::optional<int> plusPetit;
    for (const QString& cle : cles) {
        const auto trouve = numeros.constFind(cle);
        if (trouve != numeros.constEnd() && (!plusPetit || *trouve < *plusPetit))
            plusPetit = *trouve;
    }
    return plusPetit;
}

} // namespace NumerosOperateurs
