#pragma once

#include "radio/PourChaqueIndice.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>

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
