/*
 * Keeps the interface language: its codes and names, the stored choice, and the dialogs that
 * change it. langueCourante reads the settings afresh at each call unless a language was imposed,
 * and the locale, tag and region helpers without argument follow it. The two choosing functions
 * store the new code first, then call redemarrer, because the new instance has to find it in the
 * settings. Texts already loaded by the translation module do not change when the code is stored;
 * that is what the restart is for.
 */
#include "app/Langue.h"

#include "app/Alertes.h"
#include "app/Traduction.h"
#include "platform/Dossiers.h"
#include "platform/Espace.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTimer>

namespace {
struct FicheLangue {
    const char* code;
    const char* nom;
    const char* libelle;
    const char* locale;
    const char* etiquette;
    const char* region;
};

// fiche uses the enum value as an index, so these rows must stay in the order of Langue. A
// language added to one must be added to the other, and to kToutesLesLangues, at the same place.
constexpr std::array<FicheLangue, 5> kFiches = {{
    {"fr", "Français", "French (Français)", "fr_FR", "fr-FR", "FR"},
    {"en", "English", "English", "en_GB", "en-GB", "GB"},
    {"es", "Español", "Spanish (Español)", "es_ES", "es-ES", "ES"},
    {"de", "Deutsch", "German (Deutsch)", "de_DE", "de-DE", "DE"},
    {"it", "Italiano", "Italian (Italiano)", "it_IT", "it-IT", "IT"},
}};

const FicheLangue& fiche(Langue langue) { return kFiches[static_cast<size_t>(langue)]; }

constexpr const char* kCleLangue = "corvelune.langue";

// Held inside a function so that it is built on first use, whatever the order in which globals
// start. Until definirQuitter replaces it, it is Qt's plain quit.
std::function<void()>& quitter() {
    static std::function<void()> f = [] { QCoreApplication::quit(); };
    return f;
}

std::optional<Langue>& langueImposee() {
    static std::optional<Langue> langue;
    return langue;
}

void enregistrerLangue(Langue langue) {
    auto reglages = Dossiers::reglages();
    reglages->setValue(QLatin1String(kCleLangue), codeLangue(langue));
    // Written out now and not at Qt's leisure: a new instance may be started right after this and
    // reads the same settings.
    reglages->sync();
}
} // namespace

QString codeLangue(Langue langue) { return QString::fromUtf8(fiche(langue).code); }
QString nomLangue(Langue langue) { return QString::fromUtf8(fiche(langue).nom); }
QString libellePremierLancement(Langue langue) { return QString::fromUtf8(fiche(langue).libelle); }
QString identifiantLocale(Langue langue) { return QString::fromUtf8(fiche(langue).locale); }
QString etiquetteLangue(Langue langue) { return QString::fromUtf8(fiche(langue).etiquette); }
QString regionLangue(Langue langue) { return QString::fromUtf8(fiche(langue).region); }

std::optional<Langue> langueDepuisCode(const QString& code) {
    for (Langue langue : kToutesLesLangues)
        if (code == QLatin1String(fiche(langue).code))
            return langue;
    return std::nullopt;
}

Langue langueCourante() {
    if (langueImposee())
        return *langueImposee();
    const QString code = Dossiers::reglages()->value(QLatin1String(kCleLangue)).toString();
    return langueDepuisCode(code).value_or(Langue::francais);
}

namespace {
// "de_CH.UTF-8@euro" → "de"
QString codeDeLocale(const QString& locale) {
    // Cutting at each separator in turn also copes with a locale that lacks some parts: "it.UTF-8"
    // has no underscore and still gives "it".
    return locale.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
}

bool localeNeutre(const QString& locale) {
    return locale == QLatin1String("C") || locale.startsWith(QLatin1String("C.")) || locale == QLatin1String("POSIX");
}
} // namespace

Langue langueSysteme() {
    // Looked up as gettext's programs do: LC_ALL, then the first language of the LANGUAGE list,
    // then LC_MESSAGES, then LANG. The first locale set decides ("C" and "POSIX" meaning English);
    // a LANGUAGE list whose first entry is empty or neutral leaves the choice to the next ones.
    for (const char* variable : {"LC_ALL", "LANGUAGE", "LC_MESSAGES", "LANG"}) {
        QString locale = qEnvironmentVariable(variable);
        if (qstrcmp(variable, "LANGUAGE") == 0) {
            locale = locale.section(QLatin1Char(':'), 0, 0, QString::SectionSkipEmpty);
            if (localeNeutre(locale))
                continue;
        }
        if (locale.isEmpty())
            continue;
        // The first variable that gets here settles the matter, even for an unknown language: with
        // LC_ALL at "pt_BR.UTF-8", "pt" matches no code and the answer is English, without a look
        // at LANG. "C" ends the same way.
        return langueDepuisCode(codeDeLocale(locale).toLower()).value_or(Langue::anglais);
    }
    return Langue::anglais;
}

void imposerLangue(Langue langue) {
    langueImposee() = langue;
}

QLocale localeCourante() { return QLocale(identifiantLocale(langueCourante())); }
QString etiquetteLangue() { return etiquetteLangue(langueCourante()); }
QString regionLangue() { return regionLangue(langueCourante()); }

QStringList languesReconnaissance() {
    const Langue langue = langueCourante();
    // The order is the order of preference. German gives de-DE, fr-FR, en-US; French, already
    // first, is not added twice and gives fr-FR, en-US.
    QStringList langues{etiquetteLangue(langue)};
    if (langue != Langue::francais)
        langues << QStringLiteral("fr-FR");
    if (!langues.contains(QStringLiteral("en-US")))
        langues << QStringLiteral("en-US");
    return langues;
}

void definirQuitter(std::function<void()> f) { quitter() = std::move(f); }

bool redemarrer() {
    // The new instance is started before this one is told to quit, so a failure leaves the user
    // with a running program. The message still comes from the table loaded for the old language.
    if (!Espace::courant().demarrerNouvelleInstance()) {
        const QString message = traduire("corvelune n’a pas pu redémarrer. La nouvelle langue sera utilisée au prochain lancement.");
        annoncer(message);
        informer(traduire("Redémarrage impossible"), message);
        return false;
    }
    // Quit from the event loop, once the caller's dialog has unwound.
    QTimer::singleShot(0, qApp, [] { quitter()(); });
    return true;
}

bool choisirLangueInitiale() {
    const QString stocke = Dossiers::reglages()->value(QLatin1String(kCleLangue)).toString();
    // A known code in the settings means the question was already answered. An unknown one is
    // treated like none, and the user is asked again.
    if (langueDepuisCode(stocke))
        return false;
    QStringList libelles;
    for (Langue langue : kToutesLesLangues)
        libelles << libellePremierLancement(langue);
    // The title is in English and each label pairs the English name with the language's own, since
    // no interface language has been chosen yet.
    const auto choix = Dialogues::courant().choisir(QStringLiteral("Choose your language"), libelles, 0);
    // A cancelled dialog counts as French, and that is stored too, so the next launch does not ask
    // again.
    const Langue langue = choix && *choix >= 0 && *choix < int(kToutesLesLangues.size())
                              ? kToutesLesLangues[size_t(*choix)]
                              : Langue::francais;
    enregistrerLangue(langue);
    // French is what langueCourante falls back to without a valid code, so this choice needs no
    // restart and the launch goes on.
    if (langue == Langue::francais)
        return false;
    return redemarrer();
}

void changerLangue() {
    const Langue actuelle = langueCourante();
    QStringList lignes;
    for (Langue langue : kToutesLesLangues)
        lignes << (langue == actuelle ? nomLangue(langue) + QStringLiteral(" ✓") : nomLangue(langue));
    // The enum value serves as the row to preselect, which holds because kToutesLesLangues follows
    // the enum's order.
    const auto choix =
        Dialogues::courant().choisir(traduire("Langue de corvelune"), lignes, static_cast<int>(actuelle));
    if (!choix || *choix < 0 || *choix >= int(kToutesLesLangues.size()))
        return;
    const Langue nouvelle = kToutesLesLangues[size_t(*choix)];
    if (nouvelle == actuelle)
        return;
    const int bouton = Dialogues::courant().alerte(
        traduire("corvelune va redémarrer"),
        traduire("La nouvelle langue sera utilisée dès le redémarrage. La radio ou le podcast en cours s'arrêtera."),
        {traduire("Redémarrer"), traduire("Annuler")}, 1);
    // Only the first button, "Redémarrer", goes on. Nothing has been stored yet, so any other
    // answer leaves the language as it was.
    if (bouton != 0)
        return;
    enregistrerLangue(nouvelle);
    // The result can be ignored: on failure redemarrer tells the user itself, and the stored
    // choice takes effect at the next launch.
    redemarrer();
}
