#pragma once

#include "radio/PourChaqueIndice.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QList>

#include <algorithm>
#include <optional>
#include <type_traits>
#include <vector>

// A large JSON array read in slices side by side: a page of the directory or the world cache
// holds thousands of records, and QJsonDocument reads one text on a single core.

// The array's elements, a run of them per slice and in order; nothing exactly when
// QJsonDocument::fromJson gives no array for these bytes.
std::optional<QList<QJsonArray>> lireTableauJson(const QByteArray& donnees);

// Every element through `convertir`, on the global pool's threads, in the array's order; nothing
// when the bytes are not a JSON array.
template <class Conversion> auto convertirTableauJson(const QByteArray& donnees, Conversion&& convertir) {
    using Resultat = std::invoke_result_t<Conversion&, const QJsonValue&>;
    std::optional<std::vector<Resultat>> resultat;
    const std::optional<QList<QJsonArray>> tranches = lireTableauJson(donnees);
    if (!tranches)
        return resultat;
    std::vector<std::vector<Resultat>> parTranche(size_t(tranches->size()));
    auto convertirTranche = [&](qsizetype i) {
        std::vector<Resultat>& sortie = parTranche[size_t(i)];
        sortie.reserve(size_t(tranches->at(i).size()));
        for (const QJsonValue& element : tranches->at(i))
            sortie.push_back(convertir(element));
    };
    pourChaqueIndice(tranches->size(), convertirTranche, 1);
    resultat.emplace();
    size_t total = 0;
    for (const auto& tranche : parTranche)
        total += tranche.size();
    resultat->reserve(total);
    for (auto& tranche : parTranche)
        for (auto& element : tranche)
            resultat->push_back(std::move(element));
    return resultat;
}

// The compact JSON text of an array of n elements, `element(i)` making each one on the global
// pool's threads: the same bytes as QJsonDocument writes for the whole array.
template <class Element> QByteArray ecrireTableauJson(qsizetype n, Element&& element) {
    constexpr qsizetype kBloc = 2048;
    const qsizetype blocs = (n + kBloc - 1) / kBloc;
    std::vector<QByteArray> textes(static_cast<size_t>(blocs));
    auto ecrireBloc = [&](qsizetype b) {
        QJsonArray tableau;
        for (qsizetype i = b * kBloc; i < std::min(n, (b + 1) * kBloc); ++i)
            tableau.append(element(i));
        const QByteArray texte = QJsonDocument(tableau).toJson(QJsonDocument::Compact);
        textes[size_t(b)] = texte.sliced(1, texte.size() - 2); // without its brackets
    };
    pourChaqueIndice(blocs, ecrireBloc, 1);
    qsizetype taille = 2 + blocs;
    for (const QByteArray& texte : textes)
        taille += texte.size();
    QByteArray resultat;
    resultat.reserve(taille);
    resultat.append('[');
    for (size_t b = 0; b < textes.size(); ++b) {
        if (b > 0)
            resultat.append(',');
        resultat.append(textes[b]);
    }
    resultat.append(']');
    return resultat;
}
