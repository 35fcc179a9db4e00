/*
 * Reads an XMLTV listing into `chaines` and `emissions`. `analyser` checks the size, counts the
 * programme tags, then tries a parallel reading in which the file is cut at programme tags and
 * each slice goes to its own reader; if that fails, it starts again in one serial pass. Both ways,
 * and `analyserDonnees` for data in memory, go through `lireSuite`, which feeds `debutElement` and
 * `finElement` and keeps its state in members between blocks. A reading succeeds only if the root
 * element was closed.
 */
#include "tv/LecteurXMLTV.h"

#include "app/BlancsHorizontaux.h"
#include "tv/ConstructeurChaines.h"

#include <QFile>
#include <QSemaphore>
#include <QThreadPool>
#include <QXmlStreamReader>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>

namespace {
constexpr char kBalise[] = "<programme";
constexpr qsizetype kLongueurBalise = 10;

// Counts raw bytes without parsing, so a tag inside a comment counts too. The result serves the
// percentage and the `programmesMax` limit, not the list itself.
qint64 compterDans(const char* debut, qsizetype taille) {
    qint64 compte = 0;
    const char* fin = debut + taille;
    const char* p = debut;
    while (fin - p >= kLongueurBalise) {
        const void* trouve = memmem(p, size_t(fin - p), kBalise, kLongueurBalise);
        if (!trouve)
            break;
        ++compte;
        p = static_cast<const char*>(trouve) + kLongueurBalise;
    }
    return compte;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
qint64 joursDepuisEpoque(int annee, int mois, int jour) {
    // Years are made to start in March, which puts the leap day last: January and February belong
    // to the year before.
    annee -= mois <= 2;
    const qint64 ere = (annee >= 0 ? annee : annee - 399) / 400;
    const int anneeEre = int(annee - ere * 400);
    const int jourAnnee = (153 * (mois + (mois > 2 ? -3 : 9)) + 2) / 5 + jour - 1;
    const int jourEre = anneeEre * 365 + anneeEre / 4 - anneeEre / 100 + jourAnnee;
    // 146097 is the number of days in 400 years, and 719468 brings 1970-01-01 to zero: that date
    // gives year 1969, era 4, year 369 of the era, day 306, so 584388 + 135080 - 719468 = 0.
    return ere * 146097 + jourEre - 719468;
}

// Accepts ASCII digits only, with no sign or space. The caller must make sure that `debut + n`
// lies within the text; after a false, `valeur` holds a partial number.
bool chiffres(QStringView texte, qsizetype debut, qsizetype n, int& valeur) {
    valeur = 0;
    for (qsizetype i = debut; i < debut + n; ++i) {
        const char16_t c = texte[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        valeur = valeur * 10 + (c - u'0');
    }
    return true;
}

struct Champs {
    int annee, mois, jour, heure, minute, seconde;
};

std::optional<Champs> lireChamps(QStringView texte) {
    Champs c{};
    // The length test has to stay first: it protects the indexing done by the calls after it. Text
    // beyond the fourteenth character is left for `lireDate` to judge.
    if (texte.size() < 14 || !chiffres(texte, 0, 4, c.annee) || !chiffres(texte, 4, 2, c.mois) ||
        !chiffres(texte, 6, 2, c.jour) || !chiffres(texte, 8, 2, c.heure) || !chiffres(texte, 10, 2, c.minute) ||
        !chiffres(texte, 12, 2, c.seconde))
        return std::nullopt;
    if (!QDate::isValid(c.annee, c.mois, c.jour) || c.heure > 23 || c.minute > 59 || c.seconde > 59)
        return std::nullopt;
    return c;
}
} // namespace

// Programme start tags seen by every reader of one reading, and the percentage reported: each
// value once, rising, whichever thread sees the tag.
class LecteurXMLTV::Compteur {
public:
    Compteur(qint64 total, const std::function<void(int)>& rapport) : m_total(total), m_rapport(rapport) {}

    void programme() {
        // A zero total would divide by zero below; nothing is reported then.
        if (m_total <= 0)
            return;
        std::lock_guard verrou(m_verrou);
        ++m_lus;
        // Held at 99 because the last tag seen is not yet the end of the reading. With 300
        // programmes, the first gives 0 and the third gives 1.
        const int pourcent = int(std::min<qint64>(m_lus * 100 / m_total, 99));
        if (pourcent > m_dernier) {
            m_dernier = pourcent;
            // Called with the lock held, which keeps the values in order between threads; the
            // callback must therefore not come back into this object.
            if (m_rapport)
                m_rapport(pourcent);
        }
    }
    // A second pass over the same file counts again without repeating a value.
    void recommencer() {
        std::lock_guard verrou(m_verrou);
        m_lus = 0;
    }

private:
    std::mutex m_verrou;
    const qint64 m_total;
    qint64 m_lus = 0;
    // Starts at -1 so that 0 counts as a new value. `recommencer` leaves it alone, which is what
    // keeps a second pass silent until it gets past the first.
    int m_dernier = -1;
    // A reference, so the function must outlive the counter.
    const std::function<void(int)>& m_rapport;
};

LecteurXMLTV::LecteurXMLTV() = default;
LecteurXMLTV::~LecteurXMLTV() = default;

qint64 LecteurXMLTV::compterProgrammes(const QByteArray& donnees) {
    return compterDans(donnees.constData(), donnees.size());
}

qint64 LecteurXMLTV::compterProgrammes(QIODevice& fichier) {
    // Each block is read behind the last nine bytes of the one before: a tag cut between two
    // blocks counts once, and no tag can lie wholly inside nine bytes.
    constexpr qsizetype kReport = kLongueurBalise - 1;
    QByteArray tampon(kReport + kTailleBloc, Qt::Uninitialized);
    char* const donnees = tampon.data();
    qsizetype report = 0;
    qint64 compte = 0;
    for (;;) {
        const qint64 lu = fichier.read(donnees + report, kTailleBloc);
        if (lu <= 0)
            break;
        const qsizetype taille = report + qsizetype(lu);
        compte += compterDans(donnees, taille);
        // If a block ends in "<prog", those bytes are carried over and the next block's "ramme"
        // completes the tag. A short first read may leave fewer than nine bytes to carry.
        report = std::min(kReport, taille);
        // The two ranges can overlap after a short read, hence `memmove`.
        std::memmove(donnees, donnees + taille - report, size_t(report));
    }
    return compte;
}

std::optional<QDateTime> LecteurXMLTV::lireDate(QStringView brut) {
    const QStringView texte = sansBlancsHorizontaux(brut);
    const auto champs = lireChamps(texte);
    if (!champs)
        return std::nullopt;
    const qint64 secondes = joursDepuisEpoque(champs->annee, champs->mois, champs->jour) * 86400 +
                            champs->heure * 3600 + champs->minute * 60 + champs->seconde;
    int zone = 0;
    // The offset counts only in the exact form "20240115203000 +0100": one space, a sign, four
    // digits and nothing more.
    if (texte.size() == 20 && texte[14] == u' ' && (texte[15] == u'+' || texte[15] == u'-') &&
        chiffres(texte, 16, 4, zone)) {
        const int heures = zone / 100, minutes = zone % 100;
        if (heures <= 23 && minutes <= 59) {
            // The offset is taken away to reach UTC: +0100 gives 3600 seconds, so 20:30 becomes
            // 19:30. An offset out of range, such as +2400, falls through to local time.
            const qint64 decalage = (heures * 3600 + minutes * 60) * (texte[15] == u'-' ? -1 : 1);
            return QDateTime::fromSecsSinceEpoch(secondes - decalage, Qt::UTC);
        }
    }
    // Anything else: the first fourteen digits, read as local time.
    const QDateTime local(QDate(champs->annee, champs->mois, champs->jour),
                          QTime(champs->heure, champs->minute, champs->seconde), Qt::LocalTime);
    if (!local.isValid())
        return std::nullopt;
    return local.toUTC();
}

const QString& LecteurXMLTV::identifiantPartage(QStringView canal) {
    // Programmes come grouped by channel: the last identifier is nearly always the one.
    if (canal == m_canal)
        return m_canal;
    // The table hands back the stored string, so programmes of one channel share a single buffer
    // instead of each holding a copy.
    const QString texte = canal.toString();
    auto trouve = m_identifiants.constFind(texte);
    if (trouve == m_identifiants.constEnd())
        trouve = m_identifiants.insert(texte, texte);
    return *trouve;
}

void LecteurXMLTV::debutElement(QXmlStreamReader& lecteur) {
    const QStringView nom = lecteur.name();
    if (nom == u"programme") {
        if (m_compteur)
            m_compteur->programme();
        const QXmlStreamAttributes attributs = lecteur.attributes();
        m_canal = identifiantPartage(attributs.value(QLatin1String("channel")));
        m_debut = lireDate(attributs.value(QLatin1String("start")));
        m_fin = lireDate(attributs.value(QLatin1String("stop")));
        m_titre.reset();
        m_resume.reset();
        m_resumeComplet.reset();
    } else if (nom == u"title" || nom == u"desc" || nom == u"display-name") {
        m_texte.clear();
        m_dansTexte = true;
    } else if (nom == u"channel") {
        const QXmlStreamAttributes attributs = lecteur.attributes();
        // A channel without an `id` leaves this empty, and `finElement` then ignores its names.
        if (attributs.hasAttribute(QLatin1String("id")))
            m_chaineEnCours = attributs.value(QLatin1String("id")).toString();
        else
            m_chaineEnCours.reset();
        m_premierNom = true;
    }
}

void LecteurXMLTV::finElement(QStringView nom) {
    if (nom == u"display-name") {
        if (m_chaineEnCours && m_premierNom) {
            const QString propre = m_texte.trimmed();
            // A blank name leaves `m_premierNom` true, so the first name with text is the one
            // kept.
            if (!propre.isEmpty()) {
                chaines.insert(*m_chaineEnCours, propre);
                m_premierNom = false;
            }
        }
        m_dansTexte = false;
    } else if (nom == u"channel") {
        m_chaineEnCours.reset();
    } else if (nom == u"title") {
        if (!m_titre) {
            const QString propre = m_texte.trimmed();
            if (!propre.isEmpty())
                m_titre = propre;
        }
        m_dansTexte = false;
    } else if (nom == u"desc") {
        // A blank description leaves `m_resume` empty, so a later `desc` of the same programme can
        // still fill it; once filled, it is not replaced.
        if (!m_resume) {
            const QString complet = replierBlancs(m_texte);
            m_resume = ConstructeurChaines::resumeCourtDeReplie(complet);
            if (!complet.isEmpty())
                m_resumeComplet = complet;
        }
        m_dansTexte = false;
    } else if (nom == u"programme") {
        // A start, a channel and a title are required; the end and the description may be missing.
        if (m_debut && !m_canal.isEmpty() && m_titre)
            emissions.append(EmissionTV{m_canal, *m_debut, m_fin, *m_titre, m_resume, m_resumeComplet});
        m_debut.reset();
        m_fin.reset();
        m_canal = QString();
        m_titre.reset();
        m_resume.reset();
        m_resumeComplet.reset();
        m_dansTexte = false;
    }
    m_texte.clear();
}

// Can be called again after each `addData`: depth, current text and programme stay in members, so
// an element may be split between two blocks.
bool LecteurXMLTV::lireSuite(QXmlStreamReader& lecteur) {
    while (!lecteur.atEnd()) {
        switch (lecteur.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++m_profondeur == 1)
                m_racine = lecteur.qualifiedName().toString();
            debutElement(lecteur);
            break;
        case QXmlStreamReader::EndElement:
            if (--m_profondeur == 0)
                m_racineFermee = true;
            finElement(lecteur.name());
            break;
        case QXmlStreamReader::Characters:
            // CDATA sections are character data too.
            if (m_dansTexte && m_texte.size() < kTexteMax) {
                const QStringView texte = lecteur.text();
                m_texte.append(texte.left(kTexteMax - m_texte.size()));
            }
            break;
        case QXmlStreamReader::DTD:
            // Slices are read without the document's DTD and could not resolve its entities, so
            // `analyserEnParallele` gives up when this is set.
            if (!lecteur.entityDeclarations().isEmpty())
                m_entites = true;
            break;
        default:
            break;
        }
    }
    // A premature end only means that more data is needed. Whether the document was really cut
    // short is judged by the callers, from `m_racineFermee`.
    return !lecteur.hasError() || lecteur.error() == QXmlStreamReader::PrematureEndOfDocumentError;
}

bool LecteurXMLTV::analyser(const QString& chemin) {
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::ReadOnly))
        return false;
    // The size is checked before counting, which reads the whole file.
    if (fichier.size() > tailleMax) {
        tropGrand = true;
        return false;
    }
    const qint64 total = compterProgrammes(fichier);
    if (total > programmesMax) {
        tropGrand = true;
        return false;
    }
    Compteur compteur(total, surProgression);
    // Counting left the position at the end of the file.
    if (!fichier.seek(0))
        return false;
    if (analyserEnParallele(fichier, compteur))
        return true;
    // Something unusual (or a broken file): one plain pass says what it really holds.
    chaines.clear();
    // The failed attempt may already have added the header's channels and some slices; without
    // this the serial pass would list programmes twice.
    emissions.clear();
    m_profondeur = 0;
    m_racineFermee = false;
    compteur.recommencer();
    return fichier.seek(0) && analyserEnSerie(fichier, compteur);
}

bool LecteurXMLTV::analyserEnSerie(QFile& fichier, Compteur& compteur) {
    m_compteur = &compteur;
    QXmlStreamReader lecteur;
    for (;;) {
        const QByteArray bloc = fichier.read(kTailleBloc);
        if (bloc.isEmpty())
            break;
        lecteur.addData(bloc);
        if (!lireSuite(lecteur))
            return false;
    }
    m_compteur = nullptr;
    // Everything read: a document whose root is still open was cut short.
    return fichier.error() == QFileDevice::NoError && m_racineFermee;
}

bool LecteurXMLTV::lireTranche(const QByteArray& prefixe, const QByteArray& donnees, bool dernier) {
    QXmlStreamReader lecteur;
    lecteur.addData(prefixe);
    lecteur.addData(donnees);
    if (!lireSuite(lecteur))
        return false;
    // A slice has to end between two children of the root: depth 1, root still open. One that ends
    // inside a programme is at depth 2 or more and is refused. Only the last slice holds the
    // closing root tag.
    return dernier ? m_racineFermee : (!m_racineFermee && m_profondeur == 1);
}

bool LecteurXMLTV::analyserEnParallele(QFile& fichier, Compteur& compteur) {
    static const QByteArray kDebut = QByteArrayLiteral("<programme");
    // Enough slices for every thread, even for a file of a few megabytes (the TNT one):
    // a slice per megabyte left most of them idle.
    const int fils = std::max(1, QThread::idealThreadCount());
    const qsizetype tailleTranche = std::clamp<qint64>(fichier.size() / fils, kTailleTrancheMin, kTailleBloc);
    // The header: everything before the first programme, read here.
    QByteArray reste;
    qsizetype premier = -1;
    while (premier < 0) {
        const QByteArray bloc = fichier.read(tailleTranche);
        if (bloc.isEmpty())
            return false;
        reste += bloc;
        // Searches everything gathered so far, so a tag split between two reads is found. A file
        // without programmes runs out of data above and is left to the serial pass.
        premier = reste.indexOf(kDebut);
        if (reste.size() > 16 * kTailleBloc && premier < 0)
            return false;
    }
    // Read by this object itself, with no prefix since the header has the real root tag; this also
    // sets `m_racine` and `m_entites`, which decide whether slicing can go on.
    if (!lireTranche(QByteArray(), reste.left(premier), false) || m_entites || m_racine.isEmpty())
        return false;
    reste.remove(0, premier);
    // Put before each slice so that its programmes have a root to sit in and the reader sees a
    // well-formed start.
    const QByteArray prefixe = '<' + m_racine.toUtf8() + '>';

    // Slices go to a pool of their own (this reading may itself run on the global pool), with
    // few of them waiting at a time so that the file is never all in memory.
    QThreadPool pool;
    pool.setMaxThreadCount(fils);
    QSemaphore places(2 * fils);
    std::deque<QFuture<std::shared_ptr<LecteurXMLTV>>> tranches;
    const auto lancer = [&](QByteArray donnees, bool dernier) {
        // Blocks the reading of the file once two slices per thread are waiting or running. The
        // task gives its place back whether its slice was good or not; otherwise this would wait
        // forever.
        places.acquire();
        tranches.push_back(QtConcurrent::run(
            &pool,
            [&places, &compteur, &prefixe, donnees = std::move(donnees), dernier]() -> std::shared_ptr<LecteurXMLTV> {
                auto lecteur = std::make_shared<LecteurXMLTV>();
                lecteur->m_compteur = &compteur;
                const bool lu = lecteur->lireTranche(prefixe, donnees, dernier);
                lecteur->m_compteur = nullptr;
                places.release();
                return lu ? lecteur : nullptr;
            }));
    };
    bool fin = false;
    while (!fin) {
        const QByteArray bloc = fichier.read(tailleTranche);
        fin = bloc.isEmpty();
        if (fin) {
            lancer(std::move(reste), true);
            break;
        }
        reste += bloc;
        // Cuts before the last tag, since the programme it opens may be incomplete: "<programme
        // A…<programme B…" sends A and keeps B. `reste` thus begins with a tag each time.
        const qsizetype coupe = reste.lastIndexOf(kDebut);
        // Zero means a single programme has begun and may not be whole yet; another block is added
        // before trying again.
        if (coupe > 0) {
            lancer(reste.left(coupe), false);
            reste.remove(0, coupe);
        }
    }
    // An empty read ends the loop on an error as well as at the end of the file, so the two are
    // told apart here.
    bool toutLu = fichier.error() == QFileDevice::NoError;
    // Results are taken in launch order, whichever thread ends first, so `emissions` keeps the
    // order of the file. The loop goes on after a failed slice because the tasks still use this
    // function's local variables.
    for (auto& tranche : tranches) {
        const std::shared_ptr<LecteurXMLTV> lu = tranche.result();
        if (!lu) {
            toutLu = false;
            continue;
        }
        if (!toutLu)
            continue;
        for (auto it = lu->chaines.constBegin(); it != lu->chaines.constEnd(); ++it)
            chaines.insert(it.key(), it.value());
        emissions.append(std::move(lu->emissions));
    }
    pool.waitForDone();
    return toutLu;
}

bool LecteurXMLTV::analyserDonnees(const QByteArray& donnees) {
    const qint64 total = compterProgrammes(donnees);
    // Both limits are checked before any parsing, and either one sets `tropGrand`.
    if (donnees.size() > tailleMax || total > programmesMax) {
        tropGrand = true;
        return false;
    }
    Compteur compteur(total, surProgression);
    m_compteur = &compteur;
    QXmlStreamReader lecteur;
    bool lu = true;
    // Fed in blocks and in a single thread, stopping at the first block with a fault.
    for (qsizetype debut = 0; lu && debut < donnees.size(); debut += kTailleBloc) {
        lecteur.addData(donnees.mid(debut, kTailleBloc));
        lu = lireSuite(lecteur);
    }
    m_compteur = nullptr;
    return lu && m_racineFermee;
}
