#pragma once

#include <QString>

#include <functional>
#include <optional>

class Reglages;
class SitesProposes;

// What the site flows (entry, imports, reset) need of the program around them: the settings,
// the suggested sites, and two calls back into the site browser, which work before its window
// exists. The site browser's controller builds one; tests build their own.
struct ContexteSites {
    Reglages& reglages;
    SitesProposes* proposes = nullptr;
    // Refilters and reloads both lists; the row is the one to select in "Mes sites" (none: keep).
    std::function<void(std::optional<int>)> rechargerListes;
    // Writes the status line and speaks the text.
    std::function<void(const QString&)> annoncerStatut;
    // Shows "Mes sites" without any row (while another file's settings stand in for the user's).
    std::function<void()> viderMesSites;

    void recharger(std::optional<int> ligne = std::nullopt) const {
        if (rechargerListes)
            rechargerListes(ligne);
    }
    void statut(const QString& texte) const;
};
