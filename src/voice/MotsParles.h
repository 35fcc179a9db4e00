#pragma once

#include "app/Langue.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The words of a voice conversation in each interface language: what means yes, no and cancel,
// the spoken phrases that stand for the signs of a web address, and the words for those signs
// when an address is read back. They are program data, never passed through the translation
// table: a recogniser hears them in the language itself.
struct MotsParles {
    QStringList oui;
    QStringList non;
    QStringList annuler;
    // Applied in this order, each over the whole text.
    QList<QPair<QString, QString>> remplacements;
    // Spoken for ".", "-", "_", "/" and "@", in that order.
    QStringList nomsSignes;

    static const MotsParles& pour(Langue langue);
};

// Whether the answer holds one of the words, ignoring case and accents; a word inside a longer
// word counts ("arrêtez" holds "arrete").
bool contientMot(const QString& reponse, const QStringList& mots);

// A dictated address as text: lower case, spoken signs turned into characters, every space
// removed, no dot at either end; no scheme is added.
//     adresseDictee("Mon Site, point exemple", Langue::francais) == "monsite.exemple"
QString adresseDictee(const QString& reconnu, Langue langue = langueCourante());

// How an address is read back: the https scheme left out, http spelled, signs named.
//     adresseParlee("mon-site.exemple/contact", Langue::francais)
//         == "mon tiret site point exemple slash contact"
QString adresseParlee(const QString& adresse, Langue langue = langueCourante());
