#include "chat/DatesChat.h"

#include "app/Langue.h"
#include "platform/Horloge.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>

#include <sys/stat.h>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <array>
#include <map>
#include <memory>
#include <optional>

namespace {
enum class Forme { longue, heure, dateHeure };

// The interface locale, read again only when the settings file changed: a history of thousands
// of rows must not read the settings once per row.
QString localeInterface() {
    static QMutex verrou;
    static std::optional<struct stat> connu;
    static QString locale;
    static const QByteArray chemin =
        QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                          QStringLiteral("/corvelune/corvelune.conf"));
    struct stat infos {};
    const bool existe = ::stat(chemin.constData(), &infos) == 0;
    auto meme = [&](const std::optional<struct stat>& avant) {
        if (!avant || avant->st_size != (existe ? infos.st_size : -1))
            return false;
        return !existe || (avant->st_mtim.tv_sec == infos.st_mtim.tv_sec &&
                           avant->st_mtim.tv_nsec == infos.st_mtim.tv_nsec && avant->st_ino == infos.st_ino);
    };
    QMutexLocker garde(&verrou);
    if (locale.isEmpty() || !meme(connu)) {
        locale = identifiantLocale(langueCourante());
        struct stat note = infos;
        if (!existe)
            note.st_size = -1;
        connu = note;
    }
    return locale;
}

// One formatter per locale and form, made on first use; ICU formatters are not thread-safe, so
// each use holds the lock.
QString formater(const QDateTime& date, Forme forme) {
    static QMutex verrou;
    static std::map<QString, std::array<std::unique_ptr<icu::DateFormat>, 3>> formats;
    const QString locale = localeInterface();
    QMutexLocker garde(&verrou);
    std::unique_ptr<icu::DateFormat>& format = formats[locale][size_t(forme)];
    if (!format) {
        const icu::Locale icuLocale(locale.toUtf8().constData());
        switch (forme) {
        case Forme::longue:
            format.reset(
                icu::DateFormat::createDateTimeInstance(icu::DateFormat::kLong, icu::DateFormat::kShort, icuLocale));
            break;
        case Forme::heure:
            format.reset(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, icuLocale));
            break;
        case Forme::dateHeure:
            format.reset(
                icu::DateFormat::createDateTimeInstance(icu::DateFormat::kShort, icu::DateFormat::kShort, icuLocale));
            break;
        }
    }
    if (!format)
        return date.toLocalTime().toString(Qt::ISODate);
    icu::UnicodeString sortie;
    format->format(UDate(date.toMSecsSinceEpoch()), sortie);
    return QString(reinterpret_cast<const QChar*>(sortie.getBuffer()), sortie.length());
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
    const qint64 local = ms + brut + ete;
    return local >= 0 ? local / 86400000 : -((-local + 86399999) / 86400000);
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
