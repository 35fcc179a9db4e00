#pragma once

#include <QDateTime>
#include <QString>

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

// What the recogniser has understood so far during one listen.
class TranscriptBox {
public:
    struct Etat {
        QString text;
        QDateTime stamp;
        bool finished = false;
        std::optional<QString> failure;
    };

    // `maintenant` is the time of the result (the program's clock, read by the caller).
    explicit TranscriptBox(QDateTime creation) { m_etat.stamp = std::move(creation); }

    void mettre(const QString& texte, bool final, const QDateTime& maintenant) {
        std::lock_guard garde(m_verrou);
        m_etat.text = texte;
        m_etat.stamp = maintenant;
        if (final)
            m_etat.finished = true;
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
