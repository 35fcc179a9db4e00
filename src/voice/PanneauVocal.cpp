/*
 * Creates the panel of a voice conversation through a replaceable factory, which by default gives
 * a panel without a window.
 */
#include "voice/PanneauVocal.h"

namespace {
// Without the window library (tools that never show the panel): the flags alone.
class PanneauSansFenetre : public PanneauVocal {
public:
    void afficher() override {}
    void masquer() override {}
    void montrer(const QString&, const QString&) override { m_valide = false; }
    bool cancelled() const override { return false; }
    bool validated() const override { return m_valide; }
    bool prendreValidation() override { return std::exchange(m_valide, false); }

private:
    bool m_valide = false;
};

std::function<std::unique_ptr<PanneauVocal>()>& fabrique() {
    // Being local to the function, the default exists before its first use, even when a factory is
    // installed during static initialisation. An empty function installed here would make creer
    // throw.
    static std::function<std::unique_ptr<PanneauVocal>()> f = [] { return std::make_unique<PanneauSansFenetre>(); };
    return f;
}
} // namespace

std::unique_ptr<PanneauVocal> PanneauVocal::creer() {
    return fabrique()();
}

void PanneauVocal::installerFabrique(std::function<std::unique_ptr<PanneauVocal>()> f) {
    fabrique() = std::move(f);
}
