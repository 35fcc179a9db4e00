#include "radio/TableauJson.h"

#include <QByteArrayView>
#include <QJsonDocument>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// Below this many bytes a slice is not worth a thread of its own.
constexpr qsizetype kTailleTranche = 256 * 1024;

bool blanc(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool toutBlanc(QByteArrayView texte) {
    return std::all_of(texte.begin(), texte.end(), blanc);
}

// Where to cut the array's text: runs of whole elements between the outer brackets, split at
// the commas that separate elements. Nothing when the text is small or anything looks unusual:
// it is then read whole, and QJsonDocument alone says whether it is an array. The cuts need no
// trust in this scan: each slice is read by QJsonDocument, and slices that all read make, joined
// by their commas, the valid array they came from.
std::optional<QList<QByteArrayView>> decouper(const QByteArray& donnees) {
    const char* debut = donnees.constData();
    const char* fin = debut + donnees.size();
    while (debut < fin && blanc(*debut))
        ++debut;
    while (fin > debut && blanc(fin[-1]))
        --fin;
    if (fin - debut < 2 * kTailleTranche || *debut != '[' || fin[-1] != ']')
        return std::nullopt;
    ++debut;
    --fin;
    QList<QByteArrayView> tranches;
    const char* debutTranche = debut;
    int profondeur = 0;
    for (const char* p = debut; p < fin;) {
        const char c = *p;
        if (c == '"') {
            // To the closing quote: the first one after an even run of backslashes.
            const char* apres = p + 1;
            for (;;) {
                const auto* guillemet = static_cast<const char*>(std::memchr(apres, '"', size_t(fin - apres)));
                if (!guillemet)
                    return std::nullopt;
                const char* q = guillemet;
                while (q > apres && q[-1] == '\\')
                    --q;
                apres = guillemet + 1;
                if ((guillemet - q) % 2 == 0)
                    break;
            }
            p = apres;
            continue;
        }
        if (c == '[' || c == '{') {
            ++profondeur;
        } else if (c == ']' || c == '}') {
            if (--profondeur < 0)
                return std::nullopt;
        } else if (c == ',' && profondeur == 0 && p - debutTranche >= kTailleTranche) {
            tranches.append(QByteArrayView(debutTranche, p));
            debutTranche = p + 1;
        }
        ++p;
    }
    if (profondeur != 0)
        return std::nullopt;
    tranches.append(QByteArrayView(debutTranche, fin));
    // An empty element (",," or a comma before the closing bracket) would read as an empty slice.
    for (QByteArrayView tranche : tranches)
        if (toutBlanc(tranche))
            return std::nullopt;
    return tranches;
}

} // namespace

std::optional<QList<QJsonArray>> lireTableauJson(const QByteArray& donnees) {
    const std::optional<QList<QByteArrayView>> tranches = decouper(donnees);
    if (!tranches || tranches->size() < 2) {
        const QJsonDocument document = QJsonDocument::fromJson(donnees);
        if (!document.isArray())
            return std::nullopt;
        return QList<QJsonArray>{document.array()};
    }
    QList<QJsonArray> tableaux(tranches->size());
    std::atomic<bool> illisible{false};
    auto lireTranche = [&](qsizetype i) {
        const QByteArrayView tranche = tranches->at(i);
        QByteArray texte;
        texte.reserve(tranche.size() + 2);
        texte.append('[').append(tranche).append(']');
        const QJsonDocument document = QJsonDocument::fromJson(texte);
        if (document.isArray())
            tableaux[i] = document.array();
        else
            illisible = true;
    };
    pourChaqueIndice(tranches->size(), lireTranche, 1);
    if (illisible)
        return std::nullopt;
    return tableaux;
}
