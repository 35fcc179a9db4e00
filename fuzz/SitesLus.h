#pragma once

// What both bookmark readers promise for any input: every site read has a non-empty name and an
// address the address rule accepts as it is. The fuzzer stops on the first site that breaks it.
#include "settings/AdresseWeb.h"
#include "settings/Site.h"

#include <QList>

#include <optional>

inline void verifierSitesLus(const std::optional<QList<Site>>& sites) {
    if (!sites)
        return;
    for (const Site& site : *sites) {
        if (site.name.isEmpty() || normaliserAdresse(site.url) != site.url)
            __builtin_trap();
    }
}
