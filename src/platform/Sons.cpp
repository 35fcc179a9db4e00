/*
 * Plays short sounds through PulseAudio's simple API, whose write and drain calls block, so they
 * run on a pool of one thread. Sounds therefore play one after another, in the order asked. A
 * named sound is read, parsed and cached on that thread; raw samples arrive there with a stream
 * that the caller's thread has already opened.
 */
#include "platform/Sons.h"

#include "platform/Ressources.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QThreadPool>
#include <QtEndian>

#include <pulse/error.h>
#include <pulse/simple.h>

namespace {
std::unique_ptr<Sons>& instance() {
    static std::unique_ptr<Sons> sons = std::make_unique<SonsPulse>();
    return sons;
}

struct Echantillons {
    pa_sample_spec format{};
    QByteArray donnees;
};

// A plain PCM WAV file (16-bit little-endian): its format and samples, or nothing.
std::optional<Echantillons> lireWav(const QByteArray& fichier) {
    if (fichier.size() < 12 || !fichier.startsWith("RIFF") || fichier.mid(8, 4) != "WAVE")
        return std::nullopt;
    Echantillons sortie;
    bool format = false;
    // After the 12-byte RIFF header come chunks: a 4-byte id, a 4-byte size, then the body.
    // Unknown ids are stepped over.
    for (qsizetype pos = 12; pos + 8 <= fichier.size();) {
        const QByteArray id = fichier.mid(pos, 4);
        const quint32 taille = qFromLittleEndian<quint32>(fichier.constData() + pos + 4);
        const qsizetype debut = pos + 8;
        // A chunk claiming more bytes than remain rejects the whole file, which keeps the reads
        // below in bounds.
        if (taille > quint32(fichier.size() - debut))
            return std::nullopt;
        if (id == "fmt " && taille >= 16) {
            const char* f = fichier.constData() + debut;
            // Format tag 1 is plain PCM; offset 14 holds the bits per sample.
            if (qFromLittleEndian<quint16>(f) != 1 || qFromLittleEndian<quint16>(f + 14) != 16)
                return std::nullopt;
            sortie.format.format = PA_SAMPLE_S16LE;
            sortie.format.channels = quint8(qFromLittleEndian<quint16>(f + 2));
            sortie.format.rate = qFromLittleEndian<quint32>(f + 4);
            format = true;
        } else if (id == "data") {
            sortie.donnees = fichier.mid(debut, taille);
        }
        // Chunks are padded to an even length: a 5-byte body at 20 puts the next header at 26.
        pos = debut + taille + (taille & 1);
    }
    if (!format || sortie.donnees.isEmpty() || !pa_sample_spec_valid(&sortie.format))
        return std::nullopt;
    return sortie;
}

std::optional<Echantillons> son(const QString& nom) {
    static QMutex verrou;
    static QHash<QString, std::optional<Echantillons>> lus;
    QMutexLocker garde(&verrou);
    if (!lus.contains(nom)) {
        QFile fichier(Ressources::chemin(QStringLiteral("sons/") + nom + QStringLiteral(".wav")));
        // A missing or unreadable file is remembered as nothing too, so a name is looked for on
        // disk once.
        lus.insert(nom, fichier.open(QIODevice::ReadOnly) ? lireWav(fichier.readAll()) : std::nullopt);
    }
    return lus.value(nom);
}

QThreadPool& poolSons() {
    static QThreadPool pool;
    pool.setMaxThreadCount(1);
    return pool;
}
} // namespace

Sons& Sons::courant() {
    return *instance();
}

void Sons::installer(std::unique_ptr<Sons> sons) {
    instance() = std::move(sons);
}

void SonsPulse::jouer(const QString& nom) {
    poolSons().start([nom] {
        const auto echantillons = son(nom);
        if (!echantillons)
            return;
        int erreur = 0;
        pa_simple* flux = pa_simple_new(nullptr, "corvelune", PA_STREAM_PLAYBACK, nullptr, nom.toUtf8().constData(),
                                        &echantillons->format, nullptr, nullptr, &erreur);
        if (!flux)
            return; // no sound server: silence
        pa_simple_write(flux, echantillons->donnees.constData(), size_t(echantillons->donnees.size()), &erreur);
        // Waits until the server has played everything; freeing at once would cut the end of the
        // sound.
        pa_simple_drain(flux, &erreur);
        pa_simple_free(flux);
    });
}

bool SonsPulse::jouerEchantillons(const QByteArray& echantillons, int taux) {
    // Connecting is quick and tells at once whether a server answers; the playing itself goes
    // to the worker.
    const pa_sample_spec format{PA_SAMPLE_S16LE, quint32(taux), 1};
    int erreur = 0;
    pa_simple* flux =
        pa_simple_new(nullptr, "corvelune", PA_STREAM_PLAYBACK, nullptr, "bip", &format, nullptr, nullptr, &erreur);
    if (!flux)
        return false;
    // The task now owns the stream and frees it; its own copy of the array keeps the samples
    // alive.
    poolSons().start([flux, echantillons] {
        int e = 0;
        pa_simple_write(flux, echantillons.constData(), size_t(echantillons.size()), &e);
        pa_simple_drain(flux, &e);
        pa_simple_free(flux);
    });
    return true;
}
