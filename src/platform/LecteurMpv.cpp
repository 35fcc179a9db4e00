#include "platform/LecteurMpv.h"

#include <QMetaObject>

#include <mpv/client.h>

#include <clocale>

namespace {
void reveiller(void* contexte) {
    // Called on one of mpv's threads: the events are read on the main thread.
    QMetaObject::invokeMethod(static_cast<LecteurMpv*>(contexte), "traiterEvenements", Qt::QueuedConnection);
}
} // namespace

LecteurMpv::LecteurMpv(QObject* parent) : LecteurFlux(parent) {
    // mpv refuses to start under any other numeric locale (QApplication sets the user's).
    std::setlocale(LC_NUMERIC, "C");
    m_mpv = mpv_create();
    if (!m_mpv)
        return;
    const QByteArray sortie = qgetenv("CORVELUNE_SORTIE_AUDIO");
    const std::pair<const char*, const char*> options[] = {
        {"config", "no"},
        {"load-scripts", "no"},
        {"ytdl", "no"},
        {"vid", "no"},
        {"video", "no"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"terminal", "no"},
        {"idle", "yes"},
        {"network-timeout", "20"},
        {"audio-pitch-correction", "yes"},
        {"audio-display", "no"},
    };
    for (const auto& [nom, valeur] : options)
        mpv_set_option_string(m_mpv, nom, valeur);
    if (!sortie.isEmpty())
        mpv_set_option_string(m_mpv, "ao", sortie.constData());
    if (mpv_initialize(m_mpv) < 0) {
        mpv_terminate_destroy(m_mpv);
        m_mpv = nullptr;
        return;
    }
    mpv_observe_property(m_mpv, 0, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_set_wakeup_callback(m_mpv, reveiller, this);
}

LecteurMpv::~LecteurMpv() {
    if (!m_mpv)
        return;
    mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
    mpv_terminate_destroy(m_mpv);
}

bool LecteurMpv::charger(const QUrl& adresse) {
    if (!m_mpv || !adresseLisible(adresse))
        return false;
    const QByteArray texte = adresse.toEncoded();
    const char* commande[] = {"loadfile", texte.constData(), "replace", nullptr};
    mpv_node resultat{};
    if (mpv_command_ret(m_mpv, commande, &resultat) < 0)
        return false;
    m_entree = -1;
    if (resultat.format == MPV_FORMAT_NODE_MAP)
        for (int i = 0; i < resultat.u.list->num; ++i)
            if (qstrcmp(resultat.u.list->keys[i], "playlist_entry_id") == 0 &&
                resultat.u.list->values[i].format == MPV_FORMAT_INT64)
                m_entree = resultat.u.list->values[i].u.int64;
    mpv_free_node_contents(&resultat);
    int non = 0;
    mpv_set_property(m_mpv, "pause", MPV_FORMAT_FLAG, &non);
    return true;
}

void LecteurMpv::mettreEnPause(bool pause) {
    if (!m_mpv)
        return;
    int drapeau = pause ? 1 : 0;
    mpv_set_property(m_mpv, "pause", MPV_FORMAT_FLAG, &drapeau);
}

void LecteurMpv::arreter() {
    if (!m_mpv)
        return;
    // The entry stays ours until mpv reports its end (reason: stopped).
    const char* commande[] = {"stop", nullptr};
    mpv_command(m_mpv, commande);
}

void LecteurMpv::reglerVolume(double volume) {
    if (!m_mpv)
        return;
    double valeur = std::clamp(volume, 0.0, 1.0) * 100;
    mpv_set_property(m_mpv, "volume", MPV_FORMAT_DOUBLE, &valeur);
}

double LecteurMpv::volume() const {
    return proprieteReelle("volume").value_or(0) / 100;
}

void LecteurMpv::chercher(double secondes, bool relatif) {
    if (!m_mpv)
        return;
    const QByteArray valeur = QByteArray::number(secondes, 'f', 3);
    const char* commande[] = {"seek", valeur.constData(), relatif ? "relative" : "absolute", nullptr};
    mpv_command(m_mpv, commande);
}

std::optional<double> LecteurMpv::position() const {
    return proprieteReelle("time-pos");
}

std::optional<double> LecteurMpv::duree() const {
    return proprieteReelle("duration");
}

void LecteurMpv::reglerVitesse(double vitesse) {
    if (!m_mpv)
        return;
    mpv_set_property(m_mpv, "speed", MPV_FORMAT_DOUBLE, &vitesse);
}

std::optional<double> LecteurMpv::proprieteReelle(const char* nom) const {
    double valeur = 0;
    if (!m_mpv || mpv_get_property(m_mpv, nom, MPV_FORMAT_DOUBLE, &valeur) < 0)
        return std::nullopt;
    return valeur;
}

void LecteurMpv::traiterEvenements() {
    while (m_mpv) {
        const mpv_event* evenement = mpv_wait_event(m_mpv, 0);
        if (evenement->event_id == MPV_EVENT_NONE)
            break;
        switch (evenement->event_id) {
        case MPV_EVENT_START_FILE:
            m_entreeDemarree = static_cast<const mpv_event_start_file*>(evenement->data)->playlist_entry_id;
            break;
        case MPV_EVENT_FILE_LOADED:
            // Sent for the entry started last.
            if (m_entree >= 0 && m_entreeDemarree == m_entree)
                emit pret();
            break;
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto* propriete = static_cast<const mpv_event_property*>(evenement->data);
            if (m_entree >= 0 && m_entreeDemarree == m_entree && propriete->format == MPV_FORMAT_DOUBLE &&
                qstrcmp(propriete->name, "time-pos") == 0)
                emit temps(*static_cast<const double*>(propriete->data));
            break;
        }
        case MPV_EVENT_END_FILE:
            terminerEntree(*static_cast<const mpv_event_end_file*>(evenement->data));
            break;
        default:
            break;
        }
    }
}

void LecteurMpv::terminerEntree(const mpv_event_end_file& finFichier) {
    if (finFichier.playlist_entry_id != m_entree || m_entree < 0)
        return;
    m_entree = -1;
    switch (finFichier.reason) {
    case MPV_END_FILE_REASON_EOF:
        emit fin(Fin::finDuFlux);
        break;
    case MPV_END_FILE_REASON_ERROR:
        emit fin(Fin::erreur);
        break;
    default:
        emit fin(Fin::arrete);
        break;
    }
}
