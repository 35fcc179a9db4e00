/*
 * Builds yt-dlp's command line and interprets what it prints back. The markers requested in
 * argumentsTelechargement are the ones analyserLigneSortie looks for, so the two must change
 * together. DecoupeurLignes turns raw reads into lines; each output line then moves an EtatSortie
 * that has to last for the whole download, and yields only what the window should change. Standard
 * error takes its own path: LecteurErreurs keeps one line, which messageErreurVideo turns into a
 * sentence.
 */
#include "downloader/SortieYtDlp.h"

#include "app/Traduction.h"

#include <cctype>
#include <charconv>
#include <cmath>

const QList<FormatSortie>& formatsSortie() {
    static const QList<FormatSortie> formats{
        {traduire("La vidéo, en MP4"), std::nullopt},
        {traduire("Le son seul, en MP3 : le plus courant, lu partout"), QStringLiteral("mp3")},
        {traduire("Le son seul, en M4A : très bien pour Apple, iPhone et Musique"), QStringLiteral("m4a")},
        {traduire("Le son seul, en Opus : fichier très léger"), QStringLiteral("opus")},
        {traduire("Le son seul, en OGG Vorbis"), QStringLiteral("vorbis")},
        {traduire("Le son seul, en FLAC"), QStringLiteral("flac")},
        {traduire("Le son seul, en WAV : fichier très lourd"), QStringLiteral("wav")},
    };
    return formats;
}

QStringList argumentsTelechargement(const QString& lien, const QString& dossierFfmpeg, const QString& dossierVideos,
                                    const std::optional<QString>& audio) {
    // "--print" alone would make yt-dlp quiet and could stop it from downloading, hence
    // "--progress" and "--no-simulate". "--newline" ends each progress update with a line feed,
    // which DecoupeurLignes needs. ".150B" limits the title to 150 bytes in the file name, and
    // "after_move" gives the path once the file is in its final place.
    QStringList arguments{QStringLiteral("--ignore-config"),
                          QStringLiteral("--newline"),
                          QStringLiteral("--progress"),
                          QStringLiteral("--no-playlist"),
                          QStringLiteral("--no-mtime"),
                          QStringLiteral("--embed-metadata"),
                          QStringLiteral("--ffmpeg-location"),
                          dossierFfmpeg,
                          QStringLiteral("-P"),
                          dossierVideos,
                          QStringLiteral("-o"),
                          QStringLiteral("%(title).150B.%(ext)s"),
                          QStringLiteral("--progress-template"),
                          QStringLiteral("download:CRVPROGRES %(progress._percent_str)s"),
                          QStringLiteral("--print"),
                          QStringLiteral("before_dl:CRVTITRE %(title)s"),
                          QStringLiteral("--print"),
                          QStringLiteral("after_move:CRVFICHIER %(filepath)s"),
                          QStringLiteral("--no-simulate")};
    // "ba/b" takes the best sound-only stream, or the best combined file when there is none, and
    // "-x" extracts the sound; quality 0 is the best. For video, the "-S" order prefers H.264 and
    // then resolution, and the result is merged or remuxed into MP4.
    if (audio)
        arguments << QStringLiteral("-f") << QStringLiteral("ba/b") << QStringLiteral("-x")
                  << QStringLiteral("--audio-format") << *audio << QStringLiteral("--audio-quality")
                  << QStringLiteral("0");
    else
        arguments << QStringLiteral("-f") << QStringLiteral("bv*+ba/b") << QStringLiteral("-S")
                  << QStringLiteral("vcodec:h264,res,acodec:aac") << QStringLiteral("--merge-output-format")
                  << QStringLiteral("mp4") << QStringLiteral("--remux-video") << QStringLiteral("mp4");
    arguments << QStringLiteral("--") << lien;
    return arguments;
}

QStringList DecoupeurLignes::ajouter(const QByteArray& octets) {
    QStringList lignes;
    m_tampon.append(octets);
    qsizetype debut = 0;
    // Cutting at the byte before decoding keeps a UTF-8 character split between two reads whole.
    // With "ab\ncd", "ab" is returned and "cd" stays in the buffer, which is shifted once, after
    // the loop.
    for (qsizetype fin = m_tampon.indexOf('\n'); fin >= 0; fin = m_tampon.indexOf('\n', debut)) {
        lignes << QString::fromUtf8(m_tampon.constData() + debut, fin - debut);
        debut = fin + 1;
    }
    if (debut > 0)
        m_tampon.remove(0, debut);
    return lignes;
}

QStringList DecoupeurLignes::terminer() {
    QStringList lignes;
    // Emptying the buffer afterwards means a second call returns nothing.
    if (!m_tampon.isEmpty())
        lignes << QString::fromUtf8(m_tampon);
    m_tampon.clear();
    return lignes;
}

namespace {
// The number of a progress line, every "%" left out, white space around it ignored, a point as
// the decimal separator whatever the locale. Nothing when the rest is not one number.
std::optional<double> lirePourcentage(QStringView texte) {
    char chiffres[64];
    size_t taille = 0;
    for (const QChar c : texte) {
        if (c == QLatin1Char('%'))
            continue;
        // Text outside ASCII or over 64 characters is refused rather than cut, so a partial number
        // is never returned.
        if (c.unicode() > 127 || taille == sizeof chiffres)
            return std::nullopt;
        chiffres[taille++] = char(c.unicode());
    }
    size_t debut = 0;
    while (debut < taille && std::isspace(static_cast<unsigned char>(chiffres[debut])))
        ++debut;
    while (taille > debut && std::isspace(static_cast<unsigned char>(chiffres[taille - 1])))
        --taille;
    // from_chars accepts a minus sign but not a plus, so the plus is stepped over here.
    if (debut < taille && chiffres[debut] == '+')
        ++debut;
    double valeur = 0;
    const auto [fin, erreur] = std::from_chars(chiffres + debut, chiffres + taille, valeur);
    // The number must use up all the text: " 45.2%" gives 45.2, while "45 2" gives nothing.
    if (erreur != std::errc() || fin != chiffres + taille || debut == taille)
        return std::nullopt;
    return valeur;
}
} // namespace

EffetLigne analyserLigneSortie(EtatSortie& etat, const QString& brute) {
    EffetLigne effet;
    // Trimming also removes the space of a title or file marker with nothing after it, which then
    // matches no branch.
    const QStringView ligne = QStringView(brute).trimmed();
    static const QString kProgres = QStringLiteral("CRVPROGRES");
    static const QString kTitre = QStringLiteral("CRVTITRE ");
    static const QString kFichier = QStringLiteral("CRVFICHIER ");
    if (ligne.startsWith(kProgres)) {
        const std::optional<double> lu = lirePourcentage(ligne.mid(kProgres.size()));
        // yt-dlp prints words before it knows a percentage; "nan" or "inf" has no whole part.
        if (!lu || !std::isfinite(*lu))
            return effet;
        const double valeur = *lu;
        // A fall of more than 50 points is taken as the start of another file: 100 then 0 moves to
        // part 2, while 30 then 0 stays in the same part.
        if (etat.pourcent > valeur + 50) {
            ++etat.partie;
            etat.dernierPalier = 0;
        }
        etat.pourcent = valeur;
        // Converting a double outside int's range is undefined, so the value is bounded first.
        const int entier = int(std::clamp(std::trunc(valeur), -1.0e9, 1.0e9));
        effet.barre = std::clamp(entier, 0, 100);
        // A jump from 10 to 80 announces only 75, since palier goes straight from 0 to 3. At 100
        // nothing is announced.
        if (etat.partie == 1 && entier <= 99) {
            const int palier = std::max(entier, 0) / 25;
            if (palier > etat.dernierPalier) {
                etat.dernierPalier = palier;
                effet.annonce = traduire("%@ pour cent", {QString::number(palier * 25)});
            }
        }
        // The bar and any announcement are already in the effect; only the status text is spared.
        if (entier == etat.entierAffiche && etat.partie == etat.partieAffichee)
            return effet;
        etat.entierAffiche = entier;
        etat.partieAffichee = etat.partie;
        if (valeur >= 100) {
            effet.etat = traduire("Finalisation du fichier…");
        } else {
            const QString prefixe =
                etat.partie >= 2 ? traduire("Partie %@, ", {QString::number(etat.partie)}) : QString();
            effet.etat = traduire("%@téléchargement : %@ %", {prefixe, QString::number(entier)});
        }
    } else if (ligne.startsWith(kTitre)) {
        etat.titreEnCours = ligne.mid(kTitre.size()).toString();
        // Forgetting the displayed percentage lets the next progress line replace the title, even
        // at the same value.
        etat.entierAffiche = -1;
        effet.etat = traduire("Téléchargement de « %@ »…", {etat.titreEnCours});
    } else if (ligne.startsWith(kFichier)) {
        // The path is only stored for the caller; the effect stays empty.
        etat.fichierFinal = ligne.mid(kFichier.size()).toString();
    }
    return effet;
}

void LecteurErreurs::ajouter(const QByteArray& octets) {
    examiner(m_decoupeur.ajouter(octets));
}

void LecteurErreurs::terminer() {
    examiner(m_decoupeur.terminer());
}

void LecteurErreurs::vider() {
    m_decoupeur.vider();
    m_derniere.clear();
}

void LecteurErreurs::examiner(const QStringList& lignes) {
    // The match is case-sensitive, and a later error replaces an earlier one.
    for (const QString& ligne : lignes)
        if (ligne.contains(QStringLiteral("ERROR")))
            m_derniere = ligne;
}

QString messageErreurVideo(const QString& ligneErreur) {
    struct Regle {
        QStringList aiguilles;
        const char* cle;
    };
    // The first match wins, so a line with both "private video" and "sign in" is reported as
    // unavailable. New needles must be in lower case, because the line is lowered before the
    // search.
    static const QList<Regle> regles{
        {{QStringLiteral("unsupported url")},
         cleTraduction("Ce lien ne contient pas de vidéo que je sais télécharger.")},
        {{QStringLiteral("drm")},
         cleTraduction("Cette vidéo est protégée contre la copie. Téléchargement impossible.")},
        {{QStringLiteral("private video"), QStringLiteral("video unavailable"), QStringLiteral("has been removed"),
          QStringLiteral("not available")},
         cleTraduction("Cette vidéo n’est pas disponible : privée, supprimée, ou bloquée dans votre pays.")},
        {{QStringLiteral("sign in"), QStringLiteral("login"), QStringLiteral("cookies")},
         cleTraduction("Le site demande d’être connecté à un compte. Je ne peux pas télécharger cette vidéo.")},
        {{QStringLiteral("live event"), QStringLiteral("is live"), QStringLiteral("premieres in")},
         cleTraduction("C’est un direct ou une première qui n’est pas terminée. Réessayez plus tard.")},
        {{QStringLiteral("no space left")}, cleTraduction("Il n’y a plus assez de place sur le disque.")},
        {{QStringLiteral("unable to download"), QStringLiteral("timed out"), QStringLiteral("urlopen error"),
          QStringLiteral("network"), QStringLiteral("connection")},
         cleTraduction("Le site ne répond pas. Vérifiez votre connexion Internet, puis réessayez.")},
    };
    const QString ligne = ligneErreur.toLower();
    for (const Regle& regle : regles)
        for (const QString& aiguille : regle.aiguilles)
            if (ligne.contains(aiguille))
                return traduire(regle.cle);
    // Reached when no rule matches, an empty line included.
    return traduire("Le téléchargement a échoué. Essayez « Mettre à jour le moteur de téléchargement » dans les "
                    "Options, puis recommencez.");
}
