#include "app/widgets/PhraseVue.h"

#include "app/Alertes.h"
#include "platform/LecteurEcran.h"

#include <QWidget>

QString PhraseVue::ligne(const QWidget* liste, const QString& texte) {
    // The window's focus is the list even before the window manager makes the window active: the
    // reader reads the row as soon as it does.
    const bool lueParLecteur = liste && liste->isVisible() && liste->window()->focusWidget() == liste;
    return lueParLecteur && LecteurEcran::actif() ? QString() : texte;
}

QString PhraseVue::finir(const QString& phrase) {
    QString fini = phrase.trimmed();
    while (fini.endsWith(QLatin1Char(',')) || fini.endsWith(QLatin1Char(':')))
        fini = fini.chopped(1).trimmed();
    return fini;
}

void annoncerVue(const QString& phrase) {
    const QString fini = PhraseVue::finir(phrase);
    if (!fini.isEmpty())
        annoncer(fini);
}
