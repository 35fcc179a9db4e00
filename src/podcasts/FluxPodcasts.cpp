/*
 * Downloads a podcast's feed, reads its RSS or Atom episodes and falls back on a stored copy when
 * the network gives none. chargerEpisodes tries each address in turn and passes the body to
 * lireFluxEntier, which prepares the bytes, then drives LectureFlux with the XML reader's events.
 * Dates, durations and texts go through their own tolerant readers, so a field that cannot be read
 * costs only that field, not the episode. A damaged feed still gives the episodes completed before
 * the damage, but only a feed read to its end may replace the copy.
 */
#include "podcasts/FluxPodcasts.h"

#include "app/Traduction.h"
#include "platform/Dossiers.h"
#include "podcasts/MemoirePodcasts.h"
#include "radio/AnnuaireRadio.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimeZone>
#include <QXmlStreamEntityResolver>
#include <QXmlStreamReader>

#include <unicode/ucnv.h>

#include <cmath>

namespace FluxPodcasts {

namespace {

// Elements open at once; the 257th level stops the reading.
constexpr int kProfondeurMax = 256;
// Counted in UTF-16 units, for the text gathered between two tags. Text beyond it is dropped
// without an error.
constexpr qsizetype kTexteMax = 1024 * 1024;

// HTML's named characters, which feeds write outside CDATA without declaring them.
class EntitesHtml : public QXmlStreamEntityResolver {
public:
    // Called by the reader for a name that the document does not declare. An empty result leaves
    // the entity unresolved, which the reader treats as an error that ends the parse.
    QString resolveUndeclaredEntity(const QString& nom) override {
        static const QHash<QString, char32_t> table = [] {
            QHash<QString, char32_t> t;
            const char* latin1 =
                "nbsp iexcl cent pound curren yen brvbar sect uml copy ordf laquo not shy reg macr deg plusmn sup2 "
                "sup3 acute micro para middot cedil sup1 ordm raquo frac14 frac12 frac34 iquest Agrave Aacute Acirc "
                "Atilde Auml Aring AElig Ccedil Egrave Eacute Ecirc Euml Igrave Iacute Icirc Iuml ETH Ntilde Ograve "
                "Oacute Ocirc Otilde Ouml times Oslash Ugrave Uacute Ucirc Uuml Yacute THORN szlig agrave aacute "
                "acirc atilde auml aring aelig ccedil egrave eacute ecirc euml igrave iacute icirc iuml eth ntilde "
                "ograve oacute ocirc otilde ouml divide oslash ugrave uacute ucirc uuml yacute thorn yuml";
            // The names above stand in code point order without a gap, from nbsp = 160 to yuml =
            // 255, so the position gives the character. Inserting or moving a name would shift all
            // those after it.
            char32_t code = 160;
            for (const QString& n : QString::fromLatin1(latin1).split(QLatin1Char(' ')))
                t.insert(n, code++);
            const std::pair<const char*, char32_t> autres[] = {
                {"OElig", 338},   {"oelig", 339},   {"Scaron", 352},  {"scaron", 353},  {"Yuml", 376},
                {"ensp", 8194},   {"emsp", 8195},   {"thinsp", 8201}, {"ndash", 8211},  {"mdash", 8212},
                {"lsquo", 8216},  {"rsquo", 8217},  {"sbquo", 8218},  {"ldquo", 8220},  {"rdquo", 8221},
                {"bdquo", 8222},  {"dagger", 8224}, {"bull", 8226},   {"hellip", 8230}, {"prime", 8242},
                {"lsaquo", 8249}, {"rsaquo", 8250}, {"euro", 8364},   {"trade", 8482}};
            for (const auto& [n, c] : autres)
                t.insert(QString::fromLatin1(n), c);
            return t;
        }();
        // Case matters: "Eacute" and "eacute" are two characters.
        const auto trouve = table.constFind(nom);
        if (trouve == table.constEnd())
            return {};
        // A character reference: the reader takes it as a character, never as markup.
        return QStringLiteral("&#%1;").arg(uint(*trouve));
    }
};

// The bytes as the reader takes them: blanks and a byte-order mark before the declaration
// dropped, and a declared single-byte encoding (windows-1252…) converted to UTF-8.
QByteArray preparer(const QByteArray& octets) {
    qsizetype debut = 0;
    if (octets.startsWith("\xEF\xBB\xBF"))
        debut = 3;
    // XML allows nothing before its declaration; a feed that begins with a blank line would
    // otherwise be refused at once.
    while (debut < octets.size() &&
           (octets[debut] == ' ' || octets[debut] == '\t' || octets[debut] == '\r' || octets[debut] == '\n'))
        ++debut;
    QByteArray donnees = octets.mid(debut);
    if (!donnees.startsWith("<?xml"))
        return donnees;
    const qsizetype finDeclaration = donnees.indexOf("?>");
    // A declaration is short: an end mark found further than 512 bytes away is not trusted to
    // belong to it, and the bytes are left alone.
    if (finDeclaration < 0 || finDeclaration > 512)
        return donnees;
    static const QRegularExpression motif(QStringLiteral("encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
    const QString declaration = QString::fromLatin1(donnees.left(finDeclaration));
    const QRegularExpressionMatch correspondance = motif.match(declaration);
    if (!correspondance.hasMatch())
        return donnees;
    const QString encodage = correspondance.captured(1).toLower();
    // These are left to the XML reader, with the declaration untouched.
    if (encodage == QLatin1String("utf-8") || encodage == QLatin1String("utf8") ||
        encodage.startsWith(QLatin1String("utf-16")) || encodage == QLatin1String("us-ascii"))
        return donnees;
    const QByteArray nom = correspondance.captured(1).toLatin1();
    const QByteArray corps = donnees.mid(finDeclaration + 2);
    UErrorCode erreur = U_ZERO_ERROR;
    // First pass with no output buffer: ICU only counts the bytes needed and reports a buffer
    // overflow, which is the expected outcome here and not a failure.
    const int32_t longueur = ucnv_convert("UTF-8", nom.constData(), nullptr, 0, corps.constData(),
                                          int32_t(std::min<qsizetype>(corps.size(), INT32_MAX / 4)), &erreur);
    if (erreur != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(erreur))
        return donnees; // an encoding we do not know: the reader decides
    QByteArray converti(longueur, Qt::Uninitialized);
    erreur = U_ZERO_ERROR;
    // The buffer has exactly the counted size, without room for a final zero. ICU signals that by
    // a warning, which U_FAILURE does not count.
    ucnv_convert("UTF-8", nom.constData(), converti.data(), longueur, corps.constData(), int32_t(corps.size()),
                 &erreur);
    if (U_FAILURE(erreur))
        return donnees;
    // The declaration must now say UTF-8, or the reader would decode the converted bytes a second
    // time with the old encoding. Only the name is replaced; the other attributes stay.
    QString nouvelle = declaration;
    nouvelle.replace(correspondance.capturedStart(1), correspondance.capturedLength(1), QStringLiteral("UTF-8"));
    return nouvelle.toLatin1() + "?>" + converti;
}

QString sansBlancs(const QString& texte) {
    return texte.trimmed();
}

// One item's raw fields while the reader is inside it.
struct Element {
    QString titre;
    QString adresse;
    // Kept apart from adresse because a media:content may come before the enclosure in the item,
    // and the enclosure must still win.
    QString adresseMedia;
    QString date;
    QString publie;
    QString misAJour;
    QString duree;
    QString description;
    QString resumeItunes;
    QString resumeAtom;
    QString contenuAtom;
};

// Reads RSS items and Atom entries in document order.
class LectureFlux {
public:
    // Filled as each item closes, so an item cut off by an error never gets in. lireFluxEntier
    // takes the list at the end.
    QList<EpisodePodcast> episodes;

    // Text is cleared at each opening tag, so a field gets only what follows its last child:
    // "<title>a<b>c</b>d</title>" gives "d".
    void debut(QStringView nom, const QXmlStreamAttributes& attributs) {
        m_texte.clear();
        if (nom == u"item" || nom == u"entry") {
            m_dansEpisode = true;
            m_element = Element();
            return;
        }
        // Outside an item nothing is read, so the channel's own title and links are not mistaken
        // for an episode's.
        if (!m_dansEpisode)
            return;
        // The first non-empty enclosure wins, whether it comes from RSS or from an Atom link; an
        // empty one leaves the place to the next.
        if (nom == u"enclosure" && m_element.adresse.isEmpty())
            m_element.adresse = attributs.value(QLatin1String("url")).toString().trimmed();
        else if (nom == u"link" && attributs.value(QLatin1String("rel")) == u"enclosure" && m_element.adresse.isEmpty())
            m_element.adresse = attributs.value(QLatin1String("href")).toString().trimmed();
        else if (nom == u"media:content" && m_element.adresseMedia.isEmpty())
            m_element.adresseMedia = attributs.value(QLatin1String("url")).toString().trimmed();
    }

    void texte(QStringView morceau) {
        // One element's text may arrive in several pieces, so they are added up and the bound
        // applies to their sum.
        const qsizetype place = kTexteMax - m_texte.size();
        if (place > 0)
            m_texte.append(morceau.left(place));
    }

    // Fields are stored on the closing tag, once their text is complete. Names are compared with
    // their prefix, so "itunes:title" does not count as "title".
    void fin(QStringView nom) {
        if (m_dansEpisode) {
            const QString v = sansBlancs(m_texte);
            // For titles and summaries the first non-empty value stays. Dates and the duration are
            // simply assigned, so there the last element counts.
            auto premier = [&](QString& champ) {
                if (champ.isEmpty())
                    champ = v;
            };
            if (nom == u"title")
                premier(m_element.titre);
            else if (nom == u"pubDate")
                m_element.date = v;
            else if (nom == u"itunes:duration")
                m_element.duree = v;
            else if (nom == u"description")
                premier(m_element.description);
            else if (nom == u"itunes:summary")
                premier(m_element.resumeItunes);
            else if (nom == u"published")
                m_element.publie = v;
            else if (nom == u"updated")
                m_element.misAJour = v;
            else if (nom == u"summary")
                premier(m_element.resumeAtom);
            else if (nom == u"content")
                premier(m_element.contenuAtom);
            else if (nom == u"item" || nom == u"entry")
                terminer();
        }
        // Also done outside items, so that text between two elements does not run into the next
        // one.
        m_texte.clear();
    }

private:
    void terminer() {
        m_dansEpisode = false;
        // A media:content address serves only an item without any enclosure.
        const QString adresse = m_element.adresse.isEmpty() ? m_element.adresseMedia : m_element.adresse;
        // An item without a media address cannot be played and gives no episode.
        if (adresse.isEmpty())
            return;
        EpisodePodcast episode;
        episode.titre =
            m_element.titre.isEmpty() ? traduire("Épisode sans titre", {}) : texteSansBalises(m_element.titre);
        episode.adresse = adresse;
        // Chosen by presence: pubDate, then published, then updated. If the chosen one cannot be
        // read the others are not tried and the episode has no date.
        const QString date = !m_element.date.isEmpty()     ? m_element.date
                             : !m_element.publie.isEmpty() ? m_element.publie
                                                           : m_element.misAJour;
        episode.date = lireDatePublication(date);
        episode.duree = lireDuree(m_element.duree);
        // The order is the preference; the first summary that is not empty is used, even if a
        // later one is longer.
        for (const QString* resume :
             {&m_element.resumeItunes, &m_element.description, &m_element.resumeAtom, &m_element.contenuAtom}) {
            if (!resume->isEmpty()) {
                episode.resume = texteSansBalises(*resume);
                break;
            }
        }
        episodes.append(episode);
    }

    // Set by an opening item or entry and cleared in terminer; it decides whether the other tags
    // are looked at.
    bool m_dansEpisode = false;
    QString m_texte;
    Element m_element;
};

// ---------------------------------------------------------------- dates

std::optional<int> moisAnglais(const QString& nom) {
    static const QStringList courts = {"jan", "feb", "mar", "apr", "may", "jun",
                                       "jul", "aug", "sep", "oct", "nov", "dec"};
    static const QStringList longs = {"january", "february", "march",     "april",   "may",      "june",
                                      "july",    "august",   "september", "october", "november", "december"};
    // Either list gives the month by its position: "Mar" and "march" are both at index 2, hence
    // month 3.
    const QString bas = nom.toLower();
    qsizetype i = courts.indexOf(bas);
    if (i < 0)
        i = longs.indexOf(bas);
    return i < 0 ? std::nullopt : std::optional<int>(int(i) + 1);
}

bool jourAnglais(const QString& nom) {
    static const QStringList jours = {"mon",    "tue",     "wed",       "thu",      "fri",    "sat",      "sun",
                                      "monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};
    return jours.contains(nom.toLower());
}

// Seconds ahead of UTC for a numeric offset, "Z", "GMT" or "UTC"; with `nomsUs`, the US zones.
std::optional<int> decalage(const QString& zone, bool nomsUs) {
    // Zone names are compared as written: "gmt" in lower case is refused.
    if (zone == QLatin1String("Z") || zone == QLatin1String("GMT") || zone == QLatin1String("UTC") ||
        zone == QLatin1String("UT"))
        return 0;
    static const QRegularExpression numerique(QStringLiteral("^([+-])(\\d{2}):?(\\d{2})\\z"));
    const QRegularExpressionMatch m = numerique.match(zone);
    if (m.hasMatch()) {
        const int heures = m.captured(2).toInt();
        const int minutes = m.captured(3).toInt();
        if (heures > 18 || minutes > 59)
            return std::nullopt;
        // The sign covers hours and minutes together: "-0330" gives -(3 × 3600 + 30 × 60) =
        // -12600.
        return (m.captured(1) == QLatin1String("-") ? -1 : 1) * (heures * 3600 + minutes * 60);
    }
    if (!nomsUs)
        return std::nullopt;
    // Hours from UTC, negative to the west; "PST" gives -28800 seconds.
    static const QHash<QString, int> us = {{"EST", -5}, {"EDT", -4}, {"CST", -6}, {"CDT", -5},
                                           {"MST", -7}, {"MDT", -6}, {"PST", -8}, {"PDT", -7}};
    const auto trouve = us.constFind(zone);
    if (trouve == us.constEnd())
        return std::nullopt;
    return *trouve * 3600;
}

std::optional<QDateTime> instant(int annee, int mois, int jour, int h, int mi, int s, int decalageSecondes) {
    const QDate date(annee, mois, jour);
    const QTime heure(h, mi, s);
    // Refuses what the patterns let through by digits alone, such as 31 February, hour 25 or
    // second 60.
    if (!date.isValid() || !heure.isValid())
        return std::nullopt;
    // The offset is taken off here: 10:00 at +3600 becomes 09:00 UTC, so dates from different
    // zones compare directly.
    return QDateTime(date, heure, Qt::OffsetFromUTC, decalageSecondes).toUTC();
}

} // namespace

// ---------------------------------------------------------------- public

std::optional<QByteArray> telecharger(const QUrl& adresse) {
    // The address is used as given; the filter on schemes is in adressesAEssayer.
    return AnnuaireRadio::requeteSynchrone(adresse, kDelai, kTailleMax);
}

// For a feed in plain http, the https form comes first and the original second; any other feed
// gives one address at most. The list may be empty, and chargerEpisodes then goes straight to the
// stored copy.
QList<QUrl> adressesAEssayer(const QString& flux) {
    QStringList textes;
    if (flux.startsWith(QLatin1String("http://")))
        textes.append(QStringLiteral("https://") + flux.mid(7));
    textes.append(flux);
    QList<QUrl> adresses;
    for (const QString& texte : textes) {
        const QUrl adresse(texte, QUrl::StrictMode);
        // Feeds may be plain http; other schemes (file:, data:, qrc:) are never fetched.
        if (!adresse.isValid() || adresse.host().isEmpty() ||
            (adresse.scheme() != QLatin1String("https") && adresse.scheme() != QLatin1String("http")))
            continue;
        adresses.append(adresse);
    }
    return adresses;
}

// Gives the episodes of the first address that yields at least one, else those of the stored copy,
// else nothing. The download is passed in as a function, so this logic does not depend on the
// network code.
std::optional<QList<EpisodePodcast>> chargerEpisodes(const PodcastTrouve& podcast,
                                                     const Telechargement& telechargement) {
    const QString copie = MemoirePodcasts::fichierCacheFlux(podcast);
    for (const QUrl& adresse : adressesAEssayer(podcast.flux)) {
        // When the program quits, nothing is returned at once, without reading the stored copy.
        if (AnnuaireRadio::abandonDemande())
            return std::nullopt;
        const auto corps = telechargement(adresse);
        if (!corps)
            continue;
        auto [episodes, entier] = lireFluxEntier(*corps);
        // A body without episodes, such as an error page sent in place of the feed, counts as a
        // failure and the next address is tried.
        if (!episodes || episodes->isEmpty())
            continue;
        // The copy only ever holds a whole feed that gave episodes: a body cut short shows what
        // it holds but never replaces a good copy. Failures to keep it are harmless.
        if (entier && Dossiers::creerPrive(MemoirePodcasts::dossierCacheFlux())) {
            // QSaveFile writes beside the target and replaces it only on commit. If the write
            // falls short, commit is not reached and the former copy stays whole.
            QSaveFile fichier(copie);
            if (fichier.open(QIODevice::WriteOnly) && fichier.write(*corps) == corps->size())
                fichier.commit();
        }
        return episodes;
    }
    // Reached only when no address gave an episode. The copy holds the raw bytes as downloaded, so
    // it is parsed again like a fresh body.
    QFile fichier(copie);
    if (!fichier.open(QIODevice::ReadOnly))
        return std::nullopt;
    return lireFlux(fichier.read(kTailleMax));
}

std::optional<QList<EpisodePodcast>> lireFlux(const QByteArray& octets) {
    return lireFluxEntier(octets).episodes;
}

// The second member tells whether the document was read to its end without error. It may be false
// with episodes present: a body cut in its 40th item still gives the first 39.
LectureEntiere lireFluxEntier(const QByteArray& octets) {
    const QByteArray donnees = preparer(octets);
    QXmlStreamReader xml(donnees);
    // Without namespace processing, names keep their prefix as written, which LectureFlux relies
    // on, and a prefix that the feed never declares is not an error.
    xml.setNamespaceProcessing(false);
    EntitesHtml entites;
    // The reader keeps only the pointer and does not own it, so entites must stay alive for the
    // whole loop.
    xml.setEntityResolver(&entites);
    LectureFlux lecture;
    int profondeur = 0;
    bool arrete = false;
    while (!xml.atEnd() && !arrete) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            // Bounds the nesting of a hostile or broken document; the episodes already completed
            // are kept.
            if (++profondeur > kProfondeurMax)
                arrete = true;
            else
                lecture.debut(xml.qualifiedName(), xml.attributes());
            break;
        case QXmlStreamReader::EndElement:
            --profondeur;
            lecture.fin(xml.qualifiedName());
            break;
        case QXmlStreamReader::Characters:
            // Covers CDATA sections too, which the reader reports as characters.
            lecture.texte(xml.text());
            break;
        default:
            break;
        }
    }
    const bool entier = !arrete && !xml.hasError();
    // With an error and no episode there is nothing to show. A sound document without episodes
    // gives an empty list instead.
    if (!entier && lecture.episodes.isEmpty())
        return {std::nullopt, false};
    QList<EpisodePodcast> episodes = std::move(lecture.episodes);
    // Ordered before the cut, so the episodes dropped are the last in that order and not the last
    // in the document.
    MemoirePodcasts::ordonnerEpisodes(episodes);
    if (episodes.size() > kEpisodesMax)
        episodes.resize(kEpisodesMax);
    return {std::move(episodes), entier};
}

// Tries the RSS form, then the ISO form. A text that matches the first but has a wrong part is
// refused there and not tried again.
std::optional<QDateTime> lireDatePublication(const QString& brut) {
    const QString texte = brut.trimmed();
    if (texte.isEmpty())
        return std::nullopt;
    // "Tue, 05 Mar 2024 10:00:00 +0100", with or without the weekday or the seconds; a weekday
    // that does not match the date is ignored.
    static const QRegularExpression rfc(QStringLiteral(
        "^(?:([A-Za-z]+),\\s*)?(\\d{1,2})\\s+([A-Za-z]+)\\s+(\\d{4})\\s+(\\d{2}):(\\d{2})(?::(\\d{2}))?\\s+(\\S+)\\z"));
    QRegularExpressionMatch m = rfc.match(texte);
    if (m.hasMatch()) {
        const bool avecJour = m.hasCaptured(1) && !m.captured(1).isEmpty();
        const bool avecSecondes = m.hasCaptured(7) && !m.captured(7).isEmpty();
        if (avecJour && !jourAnglais(m.captured(1)))
            return std::nullopt;
        // Without the weekday the seconds are required, and without the seconds the weekday.
        if (!avecJour && !avecSecondes)
            return std::nullopt;
        const auto mois = moisAnglais(m.captured(3));
        // US zone names count only in the full form: "Tue, 05 Mar 2024 10:00:00 EST" gives 15:00
        // UTC, while the same date without its weekday is refused.
        const auto zone = decalage(m.captured(8), avecJour && avecSecondes);
        if (!mois || !zone)
            return std::nullopt;
        return instant(m.captured(4).toInt(), *mois, m.captured(2).toInt(), m.captured(5).toInt(),
                       m.captured(6).toInt(), avecSecondes ? m.captured(7).toInt() : 0, *zone);
    }
    // "2024-03-05T09:00:00+0000", and the RFC 3339 forms of Atom feeds (fraction, "Z", "+01:00").
    static const QRegularExpression iso(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(?:\\.\\d{1,9})?(\\S+)\\z"));
    // The fraction is matched but dropped, and a zone is required: "2024-03-05T09:00:00.5+01:00"
    // gives 08:00:00 UTC, and without "+01:00" nothing.
    m = iso.match(texte);
    if (m.hasMatch()) {
        const auto zone = decalage(m.captured(7), false);
        if (!zone)
            return std::nullopt;
        return instant(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt(),
                       m.captured(5).toInt(), m.captured(6).toInt(), *zone);
    }
    return std::nullopt;
}

// Seconds from "h:m:s", "m:s" or a plain number. Parts are not limited to 59, so "90:00" gives
// 5400.
std::optional<double> lireDuree(const QString& brut) {
    // Blanks at both ends, but not line ends.
    auto blanc = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype debut = 0;
    qsizetype fin = brut.size();
    while (debut < fin && blanc(brut[debut]))
        ++debut;
    while (fin > debut && blanc(brut[fin - 1]))
        --fin;
    // Empty parts vanish instead of counting as zero: ":45" gives 45 and "1::30" gives 90.
    const QStringList morceaux = brut.mid(debut, fin - debut).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (morceaux.isEmpty())
        return std::nullopt;
    static const QRegularExpression nombre(
        QRegularExpression::anchoredPattern(QStringLiteral("[+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+)(?:[eE][+-]?\\d+)?")));
    double total = 0;
    for (const QString& morceau : morceaux) {
        if (!nombre.match(morceau).hasMatch())
            return std::nullopt;
        const double valeur = morceau.toDouble();
        // A number can match the pattern and still overflow, as "1e999" does.
        if (!std::isfinite(valeur))
            return std::nullopt;
        // Each part moves the former ones up by a factor of 60: "1:02:03" goes 1, then 62, then
        // 3723.
        total = total * 60 + valeur;
    }
    // Zero means an unknown duration, so "0:00" gives nothing, as does a negative total.
    if (!std::isfinite(total) || !(total > 0))
        return std::nullopt;
    return total;
}

// Turns HTML into plain lines. The order matters: line breaks, then tags, then entities. Decoding
// first would turn "&lt;b&gt;" into a tag and remove it, whereas it should show as "<b>".
QString texteSansBalises(const QString& texte) {
    static const QRegularExpression sauts(QStringLiteral("<br\\s*/?>|</p>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression balises(QStringLiteral("<[^>]+>"));
    static const QRegularExpression finsDeLigne(
        QStringLiteral("[\\n\\r\\x{000B}\\x{000C}\\x{0085}\\x{2028}\\x{2029}]"));
    QString resultat = texte;
    // Must come before the general removal, which would take these tags too and glue the two lines
    // together.
    resultat.replace(sauts, QStringLiteral("\n"));
    resultat.remove(balises);
    // "&amp;" last, so that an escaped entity ("&amp;lt;") stays as written.
    resultat.replace(QLatin1String("&lt;"), QLatin1String("<"));
    resultat.replace(QLatin1String("&gt;"), QLatin1String(">"));
    resultat.replace(QLatin1String("&quot;"), QLatin1String("\""));
    resultat.replace(QLatin1String("&#39;"), QStringLiteral("\u2019"));
    resultat.replace(QLatin1String("&apos;"), QStringLiteral("\u2019"));
    resultat.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    resultat.replace(QLatin1String("&amp;"), QLatin1String("&"));
    QStringList lignes;
    for (const QString& ligne : resultat.split(finsDeLigne)) {
        QStringList mots;
        qsizetype debut = 0;
        // Runs one step past the end so that the last word is stored as well. Runs of spaces and
        // tabs shrink to one space.
        for (qsizetype i = 0; i <= ligne.size(); ++i) {
            if (i == ligne.size() || ligne[i] == QLatin1Char(' ') || ligne[i] == QLatin1Char('\t')) {
                if (i > debut)
                    mots.append(ligne.mid(debut, i - debut));
                debut = i + 1;
            }
        }
        // Drops blank lines, including the empty one that "\r\n" produces because each of its two
        // characters splits the text.
        if (!mots.isEmpty())
            lignes.append(mots.join(QLatin1Char(' ')));
    }
    return lignes.join(QLatin1Char('\n'));
}

} // namespace FluxPodcasts
