// The program's side of the speech engine: where its objects are made. The engine itself
// (speech-dispatcher voices, capture through the sound server, pocketsphinx) is the module
// "voix", opened by the first voice feature used; what tests install is used without opening it.
// The module holds the same functions for its own use.
#include "platform/MoteurVocal.h"

#include "platform/Attente.h"
#include "platform/Horloge.h"
#include "platform/ModuleMoteur.h"

namespace {

// What the module takes from the program: named here so that every program that can open it
// holds them.
[[gnu::used]] const void* const kPourLeModule[] = {
    reinterpret_cast<const void*>(&attendreJusqua),
    reinterpret_cast<const void*>(&Horloge::courante),
};

template <class Fonction> Fonction entreeVoix(const char* nom) {
    return reinterpret_cast<Fonction>(ModuleMoteur::fonction("voix", nom));
}

// Without the module nothing is spoken, heard or recognised, and each feature says so itself.
class SyntheseMuette : public Synthese {
public:
    void parler(const QString&, const QString&, const std::optional<VoixInstallee>&) override {}
    bool parle() override { return false; }
    void arreter() override {}
    std::optional<QList<VoixInstallee>> voix() override { return QList<VoixInstallee>{}; }
};

class EntreeAudioAbsente : public EntreeAudio {
public:
    Demarrage demarrer(std::function<void(const qint16*, int)>) override { return {Demarrage::echec, {}}; }
    void arreter() override {}
};

std::unique_ptr<Synthese>& syntheseInstallee() {
    static std::unique_ptr<Synthese> s;
    return s;
}

std::function<std::unique_ptr<EntreeAudio>()>& fabriqueEntree() {
    static std::function<std::unique_ptr<EntreeAudio>()> f;
    return f;
}

std::function<std::unique_ptr<Reconnaisseur>(const QString&)>& fabriqueReconnaisseur() {
    static std::function<std::unique_ptr<Reconnaisseur>(const QString&)> f;
    return f;
}

std::unique_ptr<Autorisations>& autorisations() {
    static std::unique_ptr<Autorisations> a = std::make_unique<AutorisationsBureau>();
    return a;
}

} // namespace

Synthese& Synthese::courante() {
    if (syntheseInstallee())
        return *syntheseInstallee();
    if (const auto acces = entreeVoix<Synthese* (*)()>("corvelune_synthese"))
        if (Synthese* synthese = acces())
            return *synthese;
    static SyntheseMuette muette;
    return muette;
}

void Synthese::installer(std::unique_ptr<Synthese> synthese) {
    syntheseInstallee() = std::move(synthese);
}

std::unique_ptr<EntreeAudio> EntreeAudio::creer() {
    if (fabriqueEntree())
        return fabriqueEntree()();
    if (const auto creation = entreeVoix<EntreeAudio* (*)()>("corvelune_creer_entree_audio"))
        if (EntreeAudio* entree = creation())
            return std::unique_ptr<EntreeAudio>(entree);
    return std::make_unique<EntreeAudioAbsente>();
}

void EntreeAudio::installerFabrique(std::function<std::unique_ptr<EntreeAudio>()> fabrique) {
    fabriqueEntree() = std::move(fabrique);
}

std::unique_ptr<Reconnaisseur> Reconnaisseur::creer(const QString& etiquette) {
    if (fabriqueReconnaisseur())
        return fabriqueReconnaisseur()(etiquette);
    if (const auto creation = entreeVoix<Reconnaisseur* (*)(const QString&)>("corvelune_creer_reconnaisseur"))
        return std::unique_ptr<Reconnaisseur>(creation(etiquette));
    return nullptr;
}

bool Reconnaisseur::moteurDisponible() {
    return fabriqueReconnaisseur() || ModuleMoteur::present("voix");
}

void Reconnaisseur::installerFabrique(std::function<std::unique_ptr<Reconnaisseur>(const QString&)> fabrique) {
    fabriqueReconnaisseur() = std::move(fabrique);
}

Autorisations& Autorisations::courantes() {
    return *autorisations();
}

void Autorisations::installer(std::unique_ptr<Autorisations> a) {
    autorisations() = std::move(a);
}
