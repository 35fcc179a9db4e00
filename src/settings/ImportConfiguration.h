#pragma once

#include "settings/Configuration.h"
#include "settings/ContexteSites.h"
#include "settings/Site.h"

#include <QList>

// Importing another settings file of this program: either only its sites (added to "Mes sites")
// or everything (sites, password, recovery key) once the file's own password has been given.
// Both paths build the new settings in memory and save once at the end; a cancel or a failure
// leaves the settings in memory and on disk as they were. Plus the two actions on the settings
// file itself: show it in the file manager, open it with the default application.
namespace ImportConfiguration {
// The sites of a settings file whose address passes the rule, first of each address kept,
// names as read and addresses normalised.
QList<Site> sitesCandidats(const Configuration& configuration);

void importerConfiguration(const ContexteSites& contexte);
void ajouterSitesImportes(const ContexteSites& contexte, const QList<Site>& candidats);
void remplacerConfiguration(const ContexteSites& contexte, const Configuration& importee);

void afficherFichierConfiguration(const ContexteSites& contexte);
void ouvrirFichierConfiguration(const ContexteSites& contexte);
} // namespace ImportConfiguration
