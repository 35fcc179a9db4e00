#pragma once

#include "settings/Contact.h"

#include <QList>
#include <QString>
#include <QStringList>

// The rules every part of the address book derives from a contact: its name as listed, its
// sort key and the list order, its card text, and the telephone and e-mail rules. Pure.
// "Nom Prénom", the one that is set, or "Contact sans nom" (translated).
QString nomAffiche(const Contact& contact);
// The name folded for comparison: lower case, without diacritics, in composed form.
QString cleTriContact(const Contact& contact);
// True when key `a` orders before `b`: code point by code point (not UTF-16 unit).
bool clePrecede(const QString& a, const QString& b);
// Sorted by key, stable: namesakes keep their order. Each key is computed once.
QList<Contact> trierContacts(const QList<Contact>& contacts);
// The imported contacts whose name is neither in `carnet` nor earlier in the import, in order.
QList<Contact> contactsNouveaux(const QList<Contact>& carnet, const QList<Contact>& importes);
// The five translated lines of "Lire la fiche".
QString ficheContact(const Contact& contact);
// An optional leading "+" and the ASCII digits of the trimmed text, up to its first ";" (the
// parameters of a tel: number are not digits of it).
QString chiffresTelephone(const QString& texte);
// The digits of the number's extension (";ext=102"), or "".
QString extensionTelephone(const QString& texte);
// The number as it is dialled and copied: its digits, then ";ext=" and the extension's digits
// when it has one (the form of a tel: address).
QString numeroComplet(const QString& texte);
// Ten national digits in pairs ("06 12 34 56 78"); any other number as given.
QString telephoneLisible(const QString& texte);
// Three digits or more.
bool telephoneValide(const QString& texte);
// A mobile number by its types (CELL, MOBILE, IPHONE before HOME, WORK, MAIN, FAX, LANDLINE,
// substring tests), else by the French mobile prefixes.
bool estPortable(const QStringList& types, const QString& numero);
// Something, "@", something, ".", something, with no "@" or white space anywhere.
bool emailValide(const QString& texte);
