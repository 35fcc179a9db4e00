#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// One chat message, from the room or from a private conversation. Its texts come cleaned by
// TexteServeur (messages 4 000 characters, pseudos 64).
struct MessageChat {
    QString id;
    QString pseudo;
    QString texte;
    QDateTime date;
    bool moi = false;
    bool annonce = false;

    // A room message object ("id", "texte", "pseudo", "date", "moi", "annonce"); nothing when
    // "id" or "texte" is not a text.
    static std::optional<MessageChat> depuisSalon(const QJsonObject& objet);
    // A private message object ("de" in place of "pseudo"; never an announcement).
    static std::optional<MessageChat> depuisPrive(const QJsonObject& objet);

    // The text on one line: line breaks become single spaces, empty pieces dropped.
    QString texteUneLigne() const;
    // The row: "Pseudo : texte. 10:20", "Vous : …", "Annonce de corvelune : …".
    QString texteLigne() const;
    // The same against a given "now" (a list of rows reads the clock once).
    QString texteLigne(const QDateTime& maintenant) const;
    // What is spoken: "Pseudo : texte" (line breaks kept), or the announcement.
    QString texteParle() const;
};

// "Salon Français"; an unknown code is named as it is.
QString nomSalon(const QString& code);
