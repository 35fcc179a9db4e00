/*
 * Turns dictated addresses into text and addresses back into speech, and finds known words in
 * spoken answers, from one word table per interface language. The tables are built once and only
 * read afterwards. Answers are compared with case and accents folded, inside longer words too,
 * whereas dictated signs must match whole lower-case phrases, accents included. Each replacement
 * works on the text left by the one before, so the order of the phrases matters.
 */
#include "voice/MotsParles.h"

#include "app/BlancsHorizontaux.h"
#include "settings/FiltreSites.h"

#include <array>

namespace {
// Keeps the order of the list, in which adresseDictee applies the pairs, and puts the two shared
// words last. In English "forward slash" has thus become "/" before "slash" is tried; the other
// way round would leave "forward /".
QList<QPair<QString, QString>> paires(std::initializer_list<std::pair<const char*, const char*>> liste) {
    QList<QPair<QString, QString>> sortie;
    for (const auto& [phrase, signes] : liste)
        sortie.append({QString::fromUtf8(phrase), QString::fromUtf8(signes)});
    // Said the same way in every language.
    sortie.append({QStringLiteral("underscore"), QStringLiteral("_")});
    sortie.append({QStringLiteral("slash"), QStringLiteral("/")});
    return sortie;
}

QStringList mots(std::initializer_list<const char*> liste) {
    QStringList sortie;
    for (const char* mot : liste)
        sortie.append(QString::fromUtf8(mot));
    return sortie;
}

std::array<MotsParles, 5> construire() {
    std::array<MotsParles, 5> tables;
    // A phrase must stand ahead of a shorter one that it begins with: were "tiret" tried before
    // "tiret bas", "mon tiret bas site" would end as "mon-bassite" instead of "mon_site".
    tables[int(Langue::francais)] = {
        mots({"oui", "ouais", "ouaip", "exact", "correct", "c'est ca", "cest ca", "d'accord", "daccord", "valide",
              "confirme", "parfait", "ok", "okay"}),
        mots({"non", "nan", "faux", "incorrect", "recommence", "pas ca", "refaire"}),
        mots({"annule", "annuler", "arrete", "arreter", "stop", "laisse tomber", "abandonne"}),
        paires({{"double v double v double v", "www"},
                {"trois double v", "www"},
                {"triple double v", "www"},
                {"trait d'union", "-"},
                {"barre oblique", "/"},
                {"tiret bas", "_"},
                {"deux points", ":"},
                {"arobase", "@"},
                {"dièse", "#"},
                {"point", "."},
                {"tiret", "-"}}),
        mots({"point", "tiret", "tiret bas", "slash", "arobase"}),
    };
    tables[int(Langue::anglais)] = {
        mots({"yes", "yeah", "yep", "correct", "right", "exactly", "confirm", "perfect", "ok", "okay"}),
        mots({"no", "nope", "wrong", "incorrect", "again", "repeat"}),
        mots({"cancel", "stop", "abort", "forget it", "never mind"}),
        paires({{"triple w", "www"},
                {"w w w", "www"},
                {"forward slash", "/"},
                {"hyphen", "-"},
                {"colon", ":"},
                {"at sign", "@"},
                {"hash", "#"},
                {"dot", "."},
                {"dash", "-"},
                {"at", "@"}}),
        mots({"dot", "dash", "underscore", "slash", "at"}),
    };
    tables[int(Langue::espagnol)] = {
        mots({"si", "vale", "correcto", "exacto", "de acuerdo", "confirmo", "perfecto", "ok", "okay"}),
        mots({"no", "incorrecto", "falso", "otra vez", "repetir"}),
        mots({"cancelar", "cancela", "parar", "para", "stop", "olvidalo"}),
        paires({{"triple w", "www"},
                {"triple uve doble", "www"},
                {"guion bajo", "_"},
                {"barra", "/"},
                {"dos puntos", ":"},
                {"arroba", "@"},
                {"almohadilla", "#"},
                {"punto", "."},
                {"guion", "-"}}),
        mots({"punto", "guion", "guion bajo", "barra", "arroba"}),
    };
    // The answer words can do without umlauts ("aufhoren") because contientMot folds both sides.
    // The phrases for signs are compared as they stand, so they need their umlauts and lower case.
    // The last list is only spoken and keeps the capitals of German nouns.
    tables[int(Langue::allemand)] = {
        mots({"ja", "jawohl", "genau", "richtig", "korrekt", "bestatigen", "perfekt", "ok", "okay"}),
        mots({"nein", "falsch", "nochmal", "wiederholen"}),
        mots({"abbrechen", "stopp", "stop", "vergiss es", "aufhoren"}),
        paires({{"drei w", "www"},
                {"unterstrich", "_"},
                {"schrägstrich", "/"},
                {"doppelpunkt", ":"},
                {"klammeraffe", "@"},
                {"raute", "#"},
                {"punkt", "."},
                {"bindestrich", "-"},
                {"minus", "-"}}),
        mots({"Punkt", "Bindestrich", "Unterstrich", "Schrägstrich", "at"}),
    };
    tables[int(Langue::italien)] = {
        mots({"si", "esatto", "corretto", "giusto", "va bene", "confermo", "perfetto", "ok", "okay"}),
        mots({"no", "sbagliato", "errato", "di nuovo", "ripeti"}),
        mots({"annulla", "annullare", "ferma", "stop", "lascia perdere"}),
        paires({{"tripla vu", "www"},
                {"trattino basso", "_"},
                {"barra", "/"},
                {"due punti", ":"},
                {"chiocciola", "@"},
                {"cancelletto", "#"},
                {"punto", "."},
                {"trattino", "-"}}),
        mots({"punto", "trattino", "trattino basso", "barra", "chiocciola"}),
    };
    return tables;
}
} // namespace

const MotsParles& MotsParles::pour(Langue langue) {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The index is not checked: a sixth language needs a larger array as well as its own table.
    static const std::array<MotsParles, 5> tables = construire();
    return tables[int(langue)];
}

bool contientMot(const QString& reponse, const QStringList& mots) {
    const QString reponsePliee = FiltreSites::plier(reponse.toLower());
    for (const QString& mot : mots)
        if (reponsePliee.contains(FiltreSites::plier(mot.toLower())))
            return true;
    return false;
}

QString adresseDictee(const QString& reconnu, Langue langue) {
    QString texte = reconnu.toLower();
    // The phrases are written with a straight apostrophe, so "trait d’union" would not match
    // without this. Commas and semicolons become spaces because a phrase is only found between
    // spaces, as in "mon site, point exemple".
    texte.replace(u'’', u'\'').replace(u',', u' ').replace(u';', u' ');
    // One left-to-right pass per phrase, each match using up the space after it: a phrase said
    // twice in a row is replaced once. Users have learnt to say a sign once.
    for (const auto& [phrase, signes] : MotsParles::pour(langue).remplacements) {
        // The added spaces let a phrase match at the very start or end of the text, while "pointe"
        // is left alone by "point".
        texte = QLatin1Char(' ') + texte + QLatin1Char(' ');
        texte.replace(QLatin1Char(' ') + phrase + QLatin1Char(' '), QLatin1Char(' ') + signes + QLatin1Char(' '));
        texte = sansBlancsHorizontaux(texte).toString();
    }
    QString sortie;
    sortie.reserve(texte.size());
    for (const QChar c : std::as_const(texte))
        if (!c.isSpace())
            sortie.append(c);
    // One pass is not enough: "..." first becomes "..", then ".".
    while (sortie.contains(QLatin1String("..")))
        sortie.replace(QLatin1String(".."), QLatin1String("."));
    // A text made of dots alone ends up empty, which the caller has to expect.
    while (sortie.endsWith(u'.'))
        sortie.chop(1);
    while (sortie.startsWith(u'.'))
        sortie.remove(0, 1);
    return sortie;
}

QString adresseParlee(const QString& adresse, Langue langue) {
    QString texte = adresse;
    // The schemes are handled before the signs, or their slashes would already have been replaced
    // by words.
    texte.remove(QLatin1String("https://"));
    texte.replace(QLatin1String("http://"), QLatin1String("h t t p, "));
    const QStringList& noms = MotsParles::pour(langue).nomsSignes;
    const std::array<QChar, 5> signes = {u'.', u'-', u'_', u'/', u'@'};
    // Signs and names are paired by position, so each table must give five names in this order. A
    // name must not contain a sign handled after it, or that sign would be replaced too. In French
    // "a_b.fr" becomes "a tiret bas b point fr".
    for (size_t i = 0; i < signes.size(); ++i)
        texte.replace(signes[i], QLatin1Char(' ') + noms[qsizetype(i)] + QLatin1Char(' '));
    return sansBlancsHorizontaux(texte).toString();
}
