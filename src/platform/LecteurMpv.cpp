#include "platform/LecteurMpv.h"

#include <QMetaObject>

#include <mpv/client.h>

#include <clocale>

namespace {
// More nested playlists than any station publishes: a playlist that names itself stops here.
constexpr int kRedirectionsMax = 8;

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
    // mpv waits for our word before it opens each entry, those of playlists included.
    mpv_hook_add(m_mpv, 0, "on_load", 0);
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
    m_entrees.clear();
    m_refusees.clear();
    m_redirections = 0;
    if (resultat.format == MPV_FORMAT_NODE_MAP)
        for (int i = 0; i < resultat.u.list->num; ++i)
            if (qstrcmp(resultat.u.list->keys[i], "playlist_entry_id") == 0 &&
                resultat.u.list->values[i].format == MPV_FORMAT_INT64)
                m_entrees.insert(resultat.u.list->values[i].u.int64);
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
            if (entreeDemarreeNotre())
                emit pret();
            break;
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto* propriete = static_cast<const mpv_event_property*>(evenement->data);
            if (entreeDemarreeNotre() && propriete->format == MPV_FORMAT_DOUBLE &&
                qstrcmp(propriete->name, "time-pos") == 0)
                emit temps(*static_cast<const double*>(propriete->data));
            break;
        }
        case MPV_EVENT_END_FILE:
            terminerEntree(*static_cast<const mpv_event_end_file*>(evenement->data));
            break;
        case MPV_EVENT_HOOK:
            verifierAvantOuverture(static_cast<const mpv_event_hook*>(evenement->data)->id);
            break;
        default:
            break;
        }
    }
}

void LecteurMpv::verifierAvantOuverture(quint64 crochet) {
    // Sent after the entry's start: it is the entry started last. A playlist may name local
    // files or other protocols; none of them is opened.
    char* nom = mpv_get_property_string(m_mpv, "stream-open-filename");
    const bool lisible = nom && adresseLisible(QUrl(QString::fromUtf8(nom)));
    mpv_free(nom);
    if (!lisible) {
        if (entreeDemarreeNotre())
            m_refusees.insert(m_entreeDemarree);
        const char* commande[] = {"playlist-remove", "current", nullptr};
        mpv_command(m_mpv, commande);
    }
    mpv_hook_continue(m_mpv, crochet);
}

void LecteurMpv::abandonner() {
    m_entrees.clear();
    m_refusees.clear();
    const char* commande[] = {"stop", nullptr};
    mpv_command(m_mpv, commande);
    emit fin(Fin::erreur);
}

void LecteurMpv::terminerEntree(const mpv_event_end_file& finFichier) {
    const qint64 entree = finFichier.playlist_entry_id;
    if (!m_entrees.remove(entree))
        return;
    const bool refusee = m_refusees.remove(entree);
    Fin raison = Fin::arrete;
    switch (finFichier.reason) {
    case MPV_END_FILE_REASON_REDIRECT:
        // A playlist: the entries it put in its place are the stream now.
        if (++m_redirections > kRedirectionsMax) {
            abandonner();
            return;
        }
        for (int i = 0; i < finFichier.playlist_insert_num_entries; ++i)
            m_entrees.insert(finFichier.playlist_insert_id + i);
        raison = Fin::erreur; // when it named nothing
        break;
    case MPV_END_FILE_REASON_EOF:
        raison = Fin::finDuFlux;
        break;
    case MPV_END_FILE_REASON_ERROR:
        raison = Fin::erreur;
        break;
    default:
        if (refusee) {
            raison = Fin::erreur;
            break;
        }
        // Stopped or replaced: the rest of the playlist goes with it.
        m_entrees.clear();
        m_refusees.clear();
        emit fin(Fin::arrete);
        return;
    }
    // mpv goes on with the next entry of the playlist; the stream ends with the last of ours.
    if (m_entrees.isEmpty())
        emit fin(raison);
}
