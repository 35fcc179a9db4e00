#pragma once

#include "app/contrats/ControleurOutil.h"

// What the shell's "Sites" menu, its options dispatch and its openers call on the site browser.
// `afficher` shows the window (built on first use) with the focus in "Mes sites";
// `afficherOptions` is the site browser's own options list.
class ContratNavigateurSites : public ControleurOutil {
public:
    virtual void openSelectedSite() = 0;
    virtual void addSite() = 0;
    virtual void addSiteByVoice() = 0;
    virtual void editSelectedSite() = 0;
    virtual void deleteSelectedSite() = 0;
    virtual void basculerListe() = 0;
    virtual void searchSites() = 0;
    virtual void clearSearch() = 0;
    virtual void importBookmarks() = 0;

    // For the menu rules: a site is selected in the list in front; a search filter is active.
    virtual bool siteSelectionne() const = 0;
    virtual bool filtreActif() const = 0;
};
