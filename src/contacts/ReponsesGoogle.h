#pragma once

#include "settings/Contact.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Google's replies as the import reads them, in one pass over the JSON text. Each decoder is strict:
// a listed member that is missing or null is absent, unlisted members are ignored, and a listed
// member of another JSON type (or an element of a list that is not an object) fails the whole
// decoding.
//
//     if (const auto page = decoderPageGoogle(corps))
//         for (const PersonneGoogle& personne : page->connections) ...

// The token endpoint's reply.
struct JetonGoogle {
    std::optional<QString> access_token;
    std::optional<QString> error;
    std::optional<QString> error_description;
};

// One of the user's contacts, reduced to the four fields the import asks for.
struct PersonneGoogle {
    struct Nom {
        std::optional<QString> familyName, givenName, displayName;
    };
    struct Tel {
        std::optional<QString> value, type;
    };
    struct Mail {
        std::optional<QString> value;
    };
    struct Organisation {
        std::optional<QString> name;
    };
    QList<Nom> names;
    QList<Tel> phoneNumbers;
    QList<Mail> emailAddresses;
    QList<Organisation> organizations;

    // The contact made from this person: the first name record (or its display name, or the first
    // organisation), the first mobile and first landline number, the first e-mail address; its
    // number or address as name when it has none. Nothing when nothing usable is left.
    std::optional<Contact> versContact() const;
};

// One page of the listing of the user's connections.
struct PageGoogle {
    QList<PersonneGoogle> connections;
    std::optional<QString> nextPageToken;
};

std::optional<JetonGoogle> decoderJetonGoogle(const QByteArray& corps);
std::optional<PageGoogle> decoderPageGoogle(const QByteArray& corps);
