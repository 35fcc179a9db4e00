/*
 * Routes clipboard access through one replaceable object, the system clipboard until another is
 * installed; the system one asks Qt for its clipboard at each call and gives empty values when
 * there is none.
 */
#include "platform/PressePapiers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace {
std::unique_ptr<PressePapiers>& instance() {
    static std::unique_ptr<PressePapiers> pressePapiers = std::make_unique<PressePapiersSysteme>();
    return pressePapiers;
}
} // namespace

PressePapiers& PressePapiers::courant() {
    return *instance();
}

// Destroys the previous object, so a reference got earlier from `courant` must not be used
// afterwards; never pass null, which `courant` would dereference.
void PressePapiers::installer(std::unique_ptr<PressePapiers> pressePapiers) {
    instance() = std::move(pressePapiers);
}

void PressePapiersSysteme::copier(const QString& texte) {
    if (auto* clip = QGuiApplication::clipboard())
        clip->setText(texte);
}

QString PressePapiersSysteme::texte() const {
    auto* clip = QGuiApplication::clipboard();
    return clip ? clip->text() : QString();
}

QStringList PressePapiersSysteme::urlsFichiers() const {
    auto* clip = QGuiApplication::clipboard();
    const QMimeData* donnees = clip ? clip->mimeData() : nullptr;
    if (!donnees || !donnees->hasUrls())
        return {};
    QStringList fichiers;
    // Two files followed by a web link give an empty list: the paths already gathered are dropped.
    for (const QUrl& adresse : donnees->urls()) {
        // Only when every object is a local file: a copied web address is not a document.
        if (!adresse.isLocalFile())
            return {};
        fichiers << adresse.toLocalFile();
    }
    return fichiers;
}

QImage PressePapiersSysteme::image() const {
    auto* clip = QGuiApplication::clipboard();
    return clip ? clip->image() : QImage();
}
