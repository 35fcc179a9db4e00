#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// yt-dlp as the downloader drives it: the command line, the marker lines it prints on standard
// output, and the error lines of standard error turned into the user's sentence.

// One output format of the format question: its name (translated when the table is built) and
// the value after "--audio-format"; no value means the MP4 video.
struct FormatSortie {
    QString nom;
    std::optional<QString> audio;
};

// The seven formats, in the order the question shows them; the row is what "video.format" stores.
const QList<FormatSortie>& formatsSortie();

// The arguments of one download, "--ignore-config" first (neither the user's yt-dlp configuration
// nor a "yt-dlp.conf" in the output folder may change the markers or what runs), the link alone
// after "--".
QStringList argumentsTelechargement(const QString& lien, const QString& dossierFfmpeg, const QString& dossierVideos,
                                    const std::optional<QString>& audio);

// Cuts a byte stream into lines at each line feed; the bytes after the last one wait for the next
// read. Each line is decoded as UTF-8 with invalid sequences replaced, never dropped.
class DecoupeurLignes {
public:
    QStringList ajouter(const QByteArray& octets);
    // The last line when the stream ended without a line feed (empty list otherwise).
    QStringList terminer();
    void vider() { m_tampon.clear(); }

private:
    QByteArray m_tampon;
};

// The job's progress as the output lines move it.
struct EtatSortie {
    double pourcent = 0;
    int dernierPalier = 0;
    int partie = 1;
    QString titreEnCours;
    std::optional<QString> fichierFinal;
    // What the status line shows of the progress (part, whole percentage), so that the thousands
    // of lines yt-dlp prints for the same whole percentage change nothing; -1 when it shows
    // something else.
    int partieAffichee = 0;
    int entierAffiche = -1;
};

// What one output line asks of the window: a new status line, a new bar value, a sentence to speak
// (a quarter of part 1, at progress priority).
struct EffetLigne {
    std::optional<QString> etat;
    std::optional<int> barre;
    std::optional<QString> annonce;
};

// One output line, trimmed: "CRVPROGRES", "CRVTITRE " and "CRVFICHIER " move `etat`; anything else,
// and a progress value that is not a finite number, changes nothing.
EffetLigne analyserLigneSortie(EtatSortie& etat, const QString& ligne);

// The last standard-error line that contains "ERROR", across reads.
class LecteurErreurs {
public:
    void ajouter(const QByteArray& octets);
    void terminer();
    const QString& derniereErreur() const { return m_derniere; }
    void vider();

private:
    void examiner(const QStringList& lignes);
    DecoupeurLignes m_decoupeur;
    QString m_derniere;
};

// The user's sentence for yt-dlp's error line (translated); the rules are tried in order.
QString messageErreurVideo(const QString& ligneErreur);
