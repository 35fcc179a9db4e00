/*
 * Converts an address-book entry to and from a JSON object, and compares two entries field by
 * field. Writing and reading share the same five keys, so a key changed on one side alone would
 * make saved values read back as empty texts.
 */
#include "settings/Contact.h"

QJsonObject Contact::versJson() const {
    return QJsonObject{{QStringLiteral("nom"), nom},
                       {QStringLiteral("prenom"), prenom},
                       {QStringLiteral("portable"), portable},
                       {QStringLiteral("fixe"), fixe},
                       {QStringLiteral("email"), email}};
}

std::optional<Contact> Contact::depuisJson(const QJsonValue& valeur) {
    if (!valeur.isObject())
        return std::nullopt;
    const QJsonObject objet = valeur.toObject();
    Contact contact;
    // QJsonValue::toString gives an empty string for anything that is not text: a portable stored
    // as the number 601020304 reads as "", and the other fields are still kept.
    contact.nom = objet.value(QStringLiteral("nom")).toString();
    contact.prenom = objet.value(QStringLiteral("prenom")).toString();
    contact.portable = objet.value(QStringLiteral("portable")).toString();
    contact.fixe = objet.value(QStringLiteral("fixe")).toString();
    contact.email = objet.value(QStringLiteral("email")).toString();
    return contact;
}

namespace {
// Plain equality is tried first, so normalizing is paid for only by texts that differ.
bool memeTexte(const QString& a, const QString& b) {
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}
} // namespace

bool Contact::operator==(const Contact& autre) const {
    return memeTexte(nom, autre.nom) && memeTexte(prenom, autre.prenom) && memeTexte(portable, autre.portable) &&
           memeTexte(fixe, autre.fixe) && memeTexte(email, autre.email);
}
