#include "chat/DatesChat.h"

#include "app/Langue.h"
#include "platform/Dossiers.h"
#include "platform/Horloge.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>

#include <sys/stat.h>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <array>
#include <map>
#include <memory>
#include <optional>

namespace {
enum class Forme { longue, heure, dateHeure };
constexpr qsizetype kTextesParFormat = 10000;
constexpr qint64 kExamenReglagesMs = 1000;

// Whole `unite`s since 1970, counted down for instants before it.
qint64 plancher(qint64 ms, qint64 unite) {
    return ms >= 0 ? ms / unite : -((-ms + unite - 1) / unite);
}

// The interface locale, read again only when the settings file changed: a history of thousands
// of rows must not read the settings, nor even look at the file, once per row. The file is
// looked at again after this program let go of a settings handle, and at least every second
// for another program's changes.
QString localeInterface() {
    static QMutex verrou;
    static std::optional<struct stat> connu;
    static QString locale;
    static quint64 generationVue = 0;
    static QElapsedTimer depuisExamen;
    static const QByteArray chemin =
        QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                          QStringLiteral("/corvelune/corvelune.conf"));
    QMutexLocker garde(&verrou);
    const quint64 generation = Dossiers::generationReglages();
    if (!locale.isEmpty() && generation == generationVue && depuisExamen.isValid() &&
        depuisExamen.elapsed() < kExamenReglagesMs)
        return locale;
    generationVue = generation;
    depuisExamen.start();
    struct stat infos {};
    const bool existe = ::stat(chemin.constData(), &infos) == 0;
    auto meme = [&](const std::optional<struct stat>& avant) {
        if (!avant || avant->st_size != (existe ? infos.st_size : -1))
            return false;
        return !existe || (avant->st_mtim.tv_sec == infos.st_mtim.tv_sec &&
                           avant->st_mtim.tv_nsec == infos.st_mtim.tv_nsec && avant->st_ino == infos.st_ino);
    };
    if (locale.isEmpty() || !meme(connu)) {
        locale = identifiantLocale(langueCourante());
        struct stat note = infos;
        if (!existe)
            note.st_size = -1;
        connu = note;
    }
    return locale;
}

// True when the pattern shows nothing finer than the minute and no time zone: its text is then
// the same for every instant of a minute of local time.
bool parMinute(const icu::DateFormat& format) {
    const auto* simple = dynamic_cast<const icu::SimpleDateFormat*>(&format);
    if (!simple)
        return false;
    icu::UnicodeString motif;
    simple->toPattern(motif);
    static const QString champsPermis = QStringLiteral("GyYuUrQqMLlwWdDFgEecahHkKm");
    bool cite = false;
    for (int32_t i = 0; i < motif.length(); ++i) {
        const char16_t c = motif.charAt(i);
        if (c == u'\'')
            cite = !cite;
        else if (!cite && ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) && !champsPermis.contains(QChar(c)))
            return false;
    }
    return true;
}

// One formatter per locale and form, made on first use; ICU formatters are not thread-safe, so
// each use holds the lock. A form that stops at the minute keeps its texts by minute of local
// time: a history of thousands of rows spans far fewer minutes, and formatting is the costliest
// part of a row.
struct Format {
    std::unique_ptr<icu::DateFormat> icu;
    bool parMinute = false;
    QHash<qint64, QString> textes;
};

QString formater(const QDateTime& date, Forme forme) {
    static QMutex verrou;
    static std::map<QString, std::array<Format, 3>> formats;
    const QString locale = localeInterface();
    QMutexLocker garde(&verrou);
    Format& format = formats[locale][size_t(forme)];
    if (!format.icu) {
        const icu::Locale icuLocale(locale.toUtf8().constData());
        switch (forme) {
        case Forme::longue:
            format.icu.reset(
                icu::DateFormat::createDateTimeInstance(icu::DateFormat::kLong, icu::DateFormat::kShort, icuLocale));
            break;
        case Forme::heure:
            format.icu.reset(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, icuLocale));
            break;
        case Forme::dateHeure:
            format.icu.reset(
                icu::DateFormat::createDateTimeInstance(icu::DateFormat::kShort, icu::DateFormat::kShort, icuLocale));
            break;
        }
        format.parMinute = format.icu && parMinute(*format.icu);
    }
    if (!format.icu)
        return date.toLocalTime().toString(Qt::ISODate);
    const qint64 ms = date.toMSecsSinceEpoch();
    std::optional<qint64> minute;
    if (format.parMinute) {
        int32_t brut = 0, ete = 0;
        UErrorCode statut = U_ZERO_ERROR;
        format.icu->getTimeZone().getOffset(UDate(ms), false, brut, ete, statut);
        // A zone offset with seconds (old local mean times) shifts the minute: no sharing there.
        if (U_SUCCESS(statut) && (brut + ete) % 60000 == 0)
            minute = plancher(ms + brut + ete, 60000);
    }
    if (minute)
        if (const auto connu = format.textes.constFind(*minute); connu != format.textes.cend())
            return *connu;
    icu::UnicodeString sortie;
    format.icu->format(UDate(ms), sortie);
    const QString texte(reinterpret_cast<const QChar*>(sortie.getBuffer()), sortie.length());
    if (minute) {
        if (format.textes.size() >= kTextesParFormat)
            format.textes.clear();
        format.textes.insert(*minute, texte);
    }
    return texte;
}
} // namespace

QString texteDateLongue(const QDateTime& date) {
    return formater(date, Forme::longue);
}

namespace {
// The local day of an instant, by ICU's time zone (read once): Qt's local-time conversions ask
// the C library, which looks at /etc/localtime on every call.
qint64 jourLocal(qint64 ms) {
    static QMutex verrou;
    static const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    int32_t brut = 0, ete = 0;
    UErrorCode statut = U_ZERO_ERROR;
    {
        QMutexLocker garde(&verrou);
        zone->getOffset(UDate(ms), false, brut, ete, statut);
    }
    if (U_FAILURE(statut))
        brut = ete = 0;
    return plancher(ms + brut + ete, 86400000);
}
} // namespace

qint64 jourLocal(const QDateTime& instant) {
    return jourLocal(instant.toMSecsSinceEpoch());
}

QString texteDateMessage(const QDateTime& date) {
    return texteDateMessage(date, Horloge::courante().maintenant());
}

QString texteDateMessage(const QDateTime& date, const QDateTime& maintenant) {
    const bool aujourdhui = jourLocal(date.toMSecsSinceEpoch()) == jourLocal(maintenant.toMSecsSinceEpoch());
    return formater(date, aujourdhui ? Forme::heure : Forme::dateHeure);
}
