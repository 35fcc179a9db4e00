#pragma once

#include <QDateTime>
#include <QString>

#include <algorithm>
#include <mutex>
#include <optional>

// Small lock-protected boxes: the only things that the sound server's, the recogniser's and the
// permission threads touch. The main thread reads them between its waiting steps. No code holds
// two of these locks at once or calls out while holding one.

// The answer of a permission request.
class SignalBox {
public:
    void repondre(bool valeur) {
        std::lock_guard garde(m_verrou);
        m_valeur = valeur;
        m_repondu = true;
    }
    bool answered() const {
        std::lock_guard garde(m_verrou);
        return m_repondu;
    }
    bool value() const {
        std::lock_guard garde(m_verrou);
        return m_valeur;
    }

private:
    mutable std::mutex m_verrou;
    bool m_repondu = false;
    bool m_valeur = false;
};

// What the recogniser has understood so far during one listen. Besides the clock time of the
// latest result, the box keeps where it lies in the audio: a recogniser that falls behind its
// microphone (a busy processor) is still decoding the user's words while the clock runs on, so
// a pause is measured in the samples it has decoded, never in seconds since the result came.
class TranscriptBox {
public:
    struct Etat {
        QString text;
        QDateTime stamp;
        bool finished = false;
        std::optional<QString> failure;
        qint64 decodes = 0;  // samples decoded so far
        qint64 position = 0; // decoded sample at which the latest result holds
    };

    // `maintenant` is the time of the result (the program's clock, read by the caller).
    explicit TranscriptBox(QDateTime creation) { m_etat.stamp = std::move(creation); }

    // The result holds at `position` in the audio, by default at the end of what was decoded.
    void mettre(const QString& texte, bool final, const QDateTime& maintenant,
                std::optional<qint64> position = std::nullopt) {
        std::lock_guard garde(m_verrou);
        m_etat.text = texte;
        m_etat.stamp = maintenant;
        m_etat.position = position.value_or(m_etat.decodes);
        if (final)
            m_etat.finished = true;
    }
    // The recogniser has decoded this many samples. A recogniser notes its results of a block
    // before the block itself, so that no reader sees the audio of a result without the result.
    void avancer(qint64 decodes) {
        std::lock_guard garde(m_verrou);
        m_etat.decodes = std::max(m_etat.decodes, decodes);
    }
    void echouer(const QString& message) {
        std::lock_guard garde(m_verrou);
        m_etat.failure = message;
        m_etat.finished = true;
    }
    void terminer() {
        std::lock_guard garde(m_verrou);
        m_etat.finished = true;
    }
    Etat lire() const {
        std::lock_guard garde(m_verrou);
        return m_etat;
    }

private:
    mutable std::mutex m_verrou;
    Etat m_etat;
};

// The loudest sample of one listen (full scale is 1.0).
class LevelBox {
public:
    void noter(float echantillon) {
        std::lock_guard garde(m_verrou);
        if (echantillon > m_pic)
            m_pic = echantillon;
    }
    float peak() const {
        std::lock_guard garde(m_verrou);
        return m_pic;
    }

private:
    mutable std::mutex m_verrou;
    float m_pic = 0;
};
