#include "voice/Voice.h"

#include "app/Langue.h"
#include "app/Traduction.h"
#include "platform/Attente.h"
#include "platform/LecteurEcran.h"
#include "platform/Sons.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <utility>

Voice& Voice::partage() {
    static Voice voix;
    return voix;
}

namespace {
// Longest wait for the voice list at the first prompt: the server may be starting.
constexpr double kAttenteListe = 10;
} // namespace

Voice::Voice() {
    choisir();
}

bool Voice::choisir() {
    if (!m_choisie) {
        if (const auto voix = Synthese::courante().voix()) {
            m_voix = choisirVoix(*voix, etiquetteLangue());
            m_choisie = true;
        }
    }
    return m_choisie;
}

void Voice::preparer() {
    choisir();
}

void Voice::dire(const QString& texte) {
    // The first prompt waits for the list, the event loop turning, to be said in the chosen voice.
    // A list that does not come (a server that hangs) is not waited for again: the default voice
    // speaks until it comes.
    if (!choisir() && !std::exchange(m_listeAttendue, true))
        attendreJusqua([this] { return choisir(); }, kAttenteListe);
    Synthese& synthese = Synthese::courante();
    synthese.parler(texte, codeLangue(langueCourante()), m_voix);
    // Next to a screen reader on the same speech server our prompt waits its turn behind what the
    // reader says (the panel just shown): it is still to be heard whole before anything follows.
    attendreJusqua([&synthese] { return synthese.parle(); }, LecteurEcran::actif() ? 30 : 3);
    attendreJusqua([&synthese] { return !synthese.parle(); }, 60);
    attendreJusqua({}, 0.12);
}

void Voice::arreter() {
    Synthese::courante().arreter();
}

QString Voice::nomVoix() const {
    return m_voix ? m_voix->nom : traduire("voix par défaut");
}

std::optional<VoixInstallee> Voice::choisirVoix(const QList<VoixInstallee>& voix, const QString& tag) {
    const QString prefixe = tag.left(2).toLower();
    std::optional<VoixInstallee> meilleure;
    int meilleurScore = -1;
    for (const VoixInstallee& v : voix) {
        if (!v.langue.toLower().startsWith(prefixe))
            continue;
        // No quality is reported here, so only the gender and the region count.
        const int score = (v.variante.contains(QLatin1String("female"), Qt::CaseInsensitive) ? 32 : 0) +
                          (v.langue.compare(tag, Qt::CaseInsensitive) == 0 ? 8 : 0);
        if (score > meilleurScore) {
            meilleure = v;
            meilleurScore = score;
        }
    }
    return meilleure;
}

namespace {
std::function<void()>& bipSysteme() {
    static std::function<void()> bip;
    return bip;
}
} // namespace

void Beep::definirBipSysteme(std::function<void()> bip) {
    bipSysteme() = std::move(bip);
}

Beep& Beep::partage() {
    static Beep bip;
    return bip;
}

QByteArray Beep::tampon(double duree, double frequence, int taux) {
    const auto nombre = quint32(std::max(0.0, duree * taux));
    QByteArray sortie(qsizetype(nombre) * 2, Qt::Uninitialized);
    for (quint32 i = 0; i < nombre; ++i) {
        const double t = double(i) / taux;
        const double montee = std::min(t / 0.01, 1.0);
        const double descente = (duree - t) / 0.035;
        const double enveloppe = std::clamp(std::min(montee, descente), 0.0, 1.0);
        const double valeur = std::sin(2 * M_PI * frequence * t) * enveloppe * 0.35;
        qToLittleEndian<qint16>(qint16(std::lround(valeur * 32767)), sortie.data() + qsizetype(i) * 2);
    }
    return sortie;
}

void Beep::jouer(double delai, double duree, double frequence) {
    if (delai > 0)
        attendreJusqua({}, delai);
    constexpr int kTaux = 44100;
    if (!Sons::courant().jouerEchantillons(tampon(duree, frequence, kTaux), kTaux)) {
        if (bipSysteme())
            bipSysteme()();
        return;
    }
    attendreJusqua({}, duree + 0.2);
}
