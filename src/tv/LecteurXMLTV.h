#pragma once

#include "tv/ModeleTV.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QFile;
class QIODevice;
class QXmlStreamReader;

// Reads an XMLTV file in one streaming pass: the channels it declares (identifier to first
// usable display name) and its usable programmes, in the order of their closing tags. The file
// is fed to the parser in blocks, never held whole in memory. One reader per reading; it runs on
// the thread that calls `analyser`.
class LecteurXMLTV {
public:
    LecteurXMLTV();
    ~LecteurXMLTV();
    LecteurXMLTV(const LecteurXMLTV&) = delete;
    LecteurXMLTV& operator=(const LecteurXMLTV&) = delete;

    // The full French listing is about 83 MB and 116,000 programmes: ten times that is no
    // listing, and reading it would take gigabytes.
    static constexpr qint64 kTailleMax = 850'000'000;
    static constexpr qint64 kProgrammesMax = 1'200'000;

    QHash<QString, QString> chaines;
    QList<EmissionTV> emissions;
    // Called with 0..99, each value once, as programme start tags go by.
    std::function<void(int)> surProgression;
    // Set when a file past `tailleMax` bytes or `programmesMax` programmes was refused.
    bool tropGrand = false;
    qint64 tailleMax = kTailleMax;
    qint64 programmesMax = kProgrammesMax;

    // True when the whole document was read without error.
    bool analyser(const QString& chemin);
    // The same over bytes already in memory (fuzzing, small documents).
    bool analyserDonnees(const QByteArray& donnees);

    // Occurrences of "<programme" in a file, counted block by block.
    static qint64 compterProgrammes(QIODevice& fichier);
    static qint64 compterProgrammes(const QByteArray& donnees);

    // "20240115203500 +0100" is that instant; 14 digits without a zone are local time.
    static std::optional<QDateTime> lireDate(QStringView texte);

    static constexpr qsizetype kTailleBloc = 1 << 20;
    // Below this a slice costs more to hand over than to read.
    static constexpr qsizetype kTailleTrancheMin = 64 * 1024;
    static constexpr qsizetype kTexteMax = 64 * 1024;

private:
    class Compteur;

    // One pass over the whole file, block by block.
    bool analyserEnSerie(QFile& fichier, Compteur& compteur);
    // The file cut before "<programme" tags into slices read side by side, each by its own
    // reader; false when anything looks unusual (the caller then reads in one pass).
    bool analyserEnParallele(QFile& fichier, Compteur& compteur);
    // Reads `donnees` after `prefixe` (the root's start tag); true when it ends inside the root
    // (`dernier`: when the root has closed).
    bool lireTranche(const QByteArray& prefixe, const QByteArray& donnees, bool dernier);
    bool lireSuite(QXmlStreamReader& lecteur);
    void debutElement(QXmlStreamReader& lecteur);
    void finElement(QStringView nom);
    const QString& identifiantPartage(QStringView canal);

    int m_profondeur = 0;
    bool m_racineFermee = false;
    Compteur* m_compteur = nullptr;
    QString m_racine;       // the root element's name, once the header is read
    bool m_entites = false; // the header declares entities: slices could not be read alone

    std::optional<QString> m_chaineEnCours;
    bool m_premierNom = true;
    bool m_dansTexte = false;
    QString m_texte;
    std::optional<QDateTime> m_debut;
    std::optional<QDateTime> m_fin;
    QString m_canal;
    std::optional<QString> m_titre;
    std::optional<QString> m_resume;
    std::optional<QString> m_resumeComplet;

    QHash<QString, QString> m_identifiants;
};
