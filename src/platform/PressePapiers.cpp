#include "platform/PressePapiers.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {
std::unique_ptr<PressePapiers>& instance() {
    static std::unique_ptr<PressePapiers> pressePapiers = std::make_unique<PressePapiersSysteme>();
    return pressePapiers;
}
} // namespace

PressePapiers& PressePapiers::courant() { return *instance(); }

void PressePapiers::installer(std::unique_ptr<PressePapiers> pressePapiers) { instance() = std::move(pressePapiers); }

void PressePapiersSysteme::copier(const QString& texte) {
    if (auto* clip = QGuiApplication::clipboard())
        clip->setText(texte);
}

QString PressePapiersSysteme::texte() const {
    auto* clip = QGuiApplication::clipboard();
    return clip ? clip->text() : QString();
}
