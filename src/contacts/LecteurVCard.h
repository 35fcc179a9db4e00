#pragma once

#include "settings/Contact.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Reads vCard files (2.1, 3.0, 4.0) into contacts: the names (or a replacement name), the first
// mobile and landline numbers and the first e-mail address of each card. Never fails: what it
// cannot use is skipped. Pure functions.
//
//     const QList<Contact> contacts = lireVCard(texteFichierVCard(octets));
namespace LecteurVCard {
// A logical line longer than this (a huge photo) is skipped; reading stops after so many cards.
inline constexpr qsizetype kLigneMax = 1024 * 1024;
inline constexpr int kCartesMax = 100000;

// The file's bytes as text: a UTF-8 byte-order mark dropped, a UTF-16 one read as UTF-16, else
// UTF-8 when valid, else Latin-1.
QString texteFichierVCard(const QByteArray& octets);
} // namespace LecteurVCard

// Every card of the text, in order.
QList<Contact> lireVCard(const QString& texte);
// The logical lines: folded lines joined, quoted-printable soft breaks joined.
QStringList lignesVCard(const QString& texte);
// "=XX" escapes decoded; the bytes read as UTF-8, else in `charset` when Qt knows it, else Latin-1.
QString decoderQuotedPrintable(const QString& valeur, const QString& charset = QString());
// Backslash escapes undone; "\n" becomes a space.
QString desechapperVCard(const QString& valeur);
// The ";"-separated fields of a structured value, unescaped and trimmed.
QStringList champsVCard(const QString& valeur);
