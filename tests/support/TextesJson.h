#pragma once

// The keys and strings of a JSON text in the order of a walk, read once by the one-pass reader
// and once from Qt's document: the reader's test and its fuzzer compare the two.
#include "platform/LecteurJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <functional>
#include <optional>

// Objects are read sorted (lireObjetTrie), so they come in the order Qt's document keeps; nothing
// when the reader stops, on a text that is not JSON or an object out of that order.
inline std::optional<QStringList> textesLusEnOrdre(QByteArrayView texte) {
    LecteurJson json(texte);
    QStringList textes;
    std::function<bool()> lireValeur = [&] {
        switch (json.genre()) {
        case LecteurJson::Genre::texte:
            return json.lireTexte(textes.emplace_back());
        case LecteurJson::Genre::tableau:
            return json.lireTableau(lireValeur);
        case LecteurJson::Genre::objet:
            return json.lireObjetTrie([&](const CleJson& cle) {
                textes.append(QString::fromUtf8(cle.brut()));
                return lireValeur();
            });
        default:
            return json.sauter();
        }
    };
    if (!json.lireRacine(lireValeur))
        return std::nullopt;
    return textes;
}

inline void ajouterTextesDeQt(const QJsonValue& valeur, QStringList& textes) {
    if (valeur.isString()) {
        textes.append(valeur.toString());
    } else if (valeur.isArray()) {
        for (const QJsonValue& element : valeur.toArray())
            ajouterTextesDeQt(element, textes);
    } else if (valeur.isObject()) {
        const QJsonObject objet = valeur.toObject();
        for (auto it = objet.begin(); it != objet.end(); ++it) {
            textes.append(it.key());
            ajouterTextesDeQt(it.value(), textes);
        }
    }
}

// Nothing when Qt's parser refuses the text.
inline std::optional<QStringList> textesDeQt(const QByteArray& texte) {
    QJsonParseError erreur{};
    const QJsonDocument document = QJsonDocument::fromJson(texte, &erreur);
    if (erreur.error != QJsonParseError::NoError || document.isNull())
        return std::nullopt;
    QStringList textes;
    ajouterTextesDeQt(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()), textes);
    return textes;
}
