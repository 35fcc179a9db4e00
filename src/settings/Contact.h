#pragma once

// One address-book entry, kept in the settings (sealed with the sites when a password is set).
//   Contact c{"Durand", "Anne", "0601020304", "", "anne@exemple.fr"};
//   QJsonObject o = c.versJson();  Contact::depuisJson(o);

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

struct Contact {
    QString nom;
    QString prenom;
    QString portable;
    QString fixe;
    QString email;

    QJsonObject versJson() const;
    // Any JSON object reads; a missing or non-text field is empty. Nothing for a non-object.
    static std::optional<Contact> depuisJson(const QJsonValue& valeur);

    // Texts compare under canonical equivalence: "é" typed or imported as e + accent is one text.
    bool operator==(const Contact& autre) const;
};
