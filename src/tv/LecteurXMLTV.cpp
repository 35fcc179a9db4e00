#include "tv/LecteurXMLTV.h"

#include "tv/ConstructeurChaines.h"

#include <QFile>
#include <QTimeZone>
#include <QXmlStreamReader>

#include <cstring>

namespace {
constexpr char kBalise[] = "<programme";
constexpr qsizetype kLongueurBalise = 10;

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
    annee -= mois <= 2;
    const qint64 ere = (annee >= 0 ? annee : annee - 399) / 400;
    const int anneeEre = int(annee - ere * 400);
    const int jourAnnee = (153 * (mois + (mois > 2 ? -3 : 9)) + 2) / 5 + jour - 1;
    const int jourEre = anneeEre * 365 + anneeEre / 4 - anneeEre / 100 + jourAnnee;
    return ere * 146097 + jourEre - 719468;
}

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
    if (texte.size() < 14 || !chiffres(texte, 0, 4, c.annee) || !chiffres(texte, 4, 2, c.mois) ||
        !chiffres(texte, 6, 2, c.jour) || !chiffres(texte, 8, 2, c.heure) || !chiffres(texte, 10, 2, c.minute) ||
        !chiffres(texte, 12, 2, c.seconde))
        return std::nullopt;
    if (!QDate::isValid(c.annee, c.mois, c.jour) || c.heure > 23 || c.minute > 59 || c.seconde > 59)
        return std::nullopt;
    return c;
}

QStringView sansBlancsHorizontaux(QStringView texte) {
    qsizetype debut = 0, fin = texte.size();
    while (debut < fin && (texte[debut] == u' ' || texte[debut] == u'\t'))
        ++debut;
    while (fin > debut && (texte[fin - 1] == u' ' || texte[fin - 1] == u'\t'))
        --fin;
    return texte.mid(debut, fin - debut);
}
} // namespace

LecteurXMLTV::LecteurXMLTV() = default;
LecteurXMLTV::~LecteurXMLTV() = default;

qint64 LecteurXMLTV::compterProgrammes(const QByteArray& donnees) {
    return compterDans(donnees.constData(), donnees.size());
}

qint64 LecteurXMLTV::compterProgrammes(QIODevice& fichier) {
    // The last nine bytes of a block go in front of the next one: a tag cut between two blocks
    // counts once, and no tag can lie wholly inside nine bytes.
    QByteArray tampon;
    tampon.reserve(kTailleBloc + kLongueurBalise);
    qint64 compte = 0;
    QByteArray bloc(kTailleBloc, Qt::Uninitialized);
    for (;;) {
        const qint64 lu = fichier.read(bloc.data(), bloc.size());
        if (lu <= 0)
            break;
        tampon.append(bloc.constData(), lu);
        compte += compterDans(tampon.constData(), tampon.size());
        tampon = tampon.right(kLongueurBalise - 1);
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
    if (texte.size() == 20 && texte[14] == u' ' && (texte[15] == u'+' || texte[15] == u'-') &&
        chiffres(texte, 16, 4, zone)) {
        const int heures = zone / 100, minutes = zone % 100;
        if (heures <= 23 && minutes <= 59) {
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
    const QString texte = canal.toString();
    auto trouve = m_identifiants.constFind(texte);
    if (trouve == m_identifiants.constEnd())
        trouve = m_identifiants.insert(texte, texte);
    return *trouve;
}

void LecteurXMLTV::debutElement(QXmlStreamReader& lecteur) {
    const QStringView nom = lecteur.name();
    if (nom == u"programme") {
        ++m_lus;
        if (m_total > 0) {
            const int pourcent = int(std::min<qint64>(m_lus * 100 / m_total, 99));
            if (pourcent != m_dernierPourcent) {
                m_dernierPourcent = pourcent;
                if (surProgression)
                    surProgression(pourcent);
            }
        }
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
        if (!m_resume) {
            m_resume = ConstructeurChaines::resumeCourt(m_texte);
            const QString complet = replierBlancs(m_texte);
            if (!complet.isEmpty())
                m_resumeComplet = complet;
        }
        m_dansTexte = false;
    } else if (nom == u"programme") {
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

bool LecteurXMLTV::lireSuite(QXmlStreamReader& lecteur) {
    while (!lecteur.atEnd()) {
        switch (lecteur.readNext()) {
        case QXmlStreamReader::StartElement:
            ++m_profondeur;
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
        default:
            break;
        }
    }
    return !lecteur.hasError() || lecteur.error() == QXmlStreamReader::PrematureEndOfDocumentError;
}

bool LecteurXMLTV::analyser(const QString& chemin) {
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::ReadOnly))
        return false;
    m_total = compterProgrammes(fichier);
    if (!fichier.seek(0))
        return false;
    QXmlStreamReader lecteur;
    QByteArray bloc;
    for (;;) {
        bloc = fichier.read(kTailleBloc);
        if (bloc.isEmpty())
            break;
        lecteur.addData(bloc);
        if (!lireSuite(lecteur))
            return false;
    }
    if (fichier.error() != QFileDevice::NoError)
        return false;
    // Everything read: a document whose root is still open was cut short.
    return m_racineFermee;
}

bool LecteurXMLTV::analyserDonnees(const QByteArray& donnees) {
    m_total = compterProgrammes(donnees);
    QXmlStreamReader lecteur;
    for (qsizetype debut = 0; debut < donnees.size(); debut += kTailleBloc) {
        lecteur.addData(donnees.mid(debut, kTailleBloc));
        if (!lireSuite(lecteur))
            return false;
    }
    return m_racineFermee;
}
