/*
 * Records what is asked of each tool without doing any of the work. OutilFactice implements the
 * given contract's common part (show, window, options), and the concrete classes add the
 * operations of their own contract. Entries all go through noter(), which puts the tool's name in
 * front, so one list shared by several tools keeps their calls in the order they were made. A
 * close travels from the window through `surFermer` to the tool, which notes "fermeture" and then
 * calls `surFermeture`.
 */
#pragma once

// Stand-ins for the tool controllers, as the shell sees them: each owns one real window (a list
// and a text field) that hides and calls `surFermeture` when closed, and writes every call it
// receives ("calculatrice.changerMode") into a journal the test reads.

#include "app/contrats/ContratCalculatrice.h"
#include "app/contrats/ContratChat.h"
#include "app/contrats/ContratContacts.h"
#include "app/contrats/ContratLecteurDocuments.h"
#include "app/contrats/ContratNavigateurSites.h"
#include "app/contrats/ContratPodcasts.h"
#include "app/contrats/ContratProgrammeTV.h"
#include "app/contrats/ContratRadio.h"
#include "app/contrats/ContratTelechargeur.h"
#include "app/widgets/KeyTableView.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>

// A tool window: closing it only hides it and tells its owner; keys nobody took are noted.
class FenetreFactice : public QWidget {
public:
    explicit FenetreFactice(const QString& titre) {
        setWindowTitle(titre);
        auto* pile = new QVBoxLayout(this);
        // Created without a parent; adding it to the window's layout below gives it to the window,
        // which then deletes it.
        liste = new KeyTableView;
        liste->setAccessibleName(titre);
        liste->definirLignes({QStringLiteral("un"), QStringLiteral("deux")});
        champ = new QLineEdit;
        champ->setAccessibleName(QStringLiteral("Champ"));
        pile->addWidget(liste);
        pile->addWidget(champ);
        resize(300, 200);
    }

    std::function<void()> surFermer;
    QStringList touchesRecues;
    KeyTableView* liste = nullptr;
    QLineEdit* champ = nullptr;

protected:
    // The event is ignored so that Qt does not carry out the close itself; the window is only
    // hidden and can be shown again. It is hidden before the callback runs, so the owner already
    // finds it invisible.
    void closeEvent(QCloseEvent* evenement) override {
        hide();
        evenement->ignore();
        if (surFermer)
            surFermer();
    }
    // Reached when the focused child leaves a key unhandled, or when the window itself has the
    // focus. A modifier pressed alone is skipped, so Ctrl then K leaves the single entry "Ctrl+K".
    // The base call then lets the key go on as unhandled.
    void keyPressEvent(QKeyEvent* evenement) override {
        const int touche = evenement->key();
        if (touche != Qt::Key_Control && touche != Qt::Key_Shift && touche != Qt::Key_Alt && touche != Qt::Key_Meta)
            touchesRecues << QKeySequence(evenement->keyCombination()).toString();
        QWidget::keyPressEvent(evenement);
    }
};

template <class Contrat> class OutilFactice : public Contrat {
public:
    OutilFactice(QStringList& journal, const QString& nom) : m_journal(journal), m_nom(nom) {
        m_fenetre = std::make_unique<FenetreFactice>(nom);
        // Capturing `this` holds because the tool owns the window. The entry is written before
        // `surFermeture` runs, so whatever that callback journals comes after it.
        m_fenetre->surFermer = [this] {
            noter("fermeture");
            // `this->` is required: the member comes from a base that depends on the template
            // parameter, where a bare name is not looked up.
            if (this->surFermeture)
                this->surFermeture();
        };
    }

    // Activation is requested and the list takes the focus, so that keys typed next go to the list
    // rather than the text field.
    void afficher() override {
        noter("afficher");
        m_fenetre->show();
        m_fenetre->raise();
        m_fenetre->activateWindow();
        m_fenetre->liste->setFocus();
    }
    // The tool keeps ownership; the pointer is valid only as long as the tool lives.
    QWidget* fenetre() const override { return m_fenetre.get(); }
    // Journalled as "options", not under the method's name.
    void afficherOptions() override { noter("options"); }

    FenetreFactice* fenetreFactice() const { return m_fenetre.get(); }

protected:
    void noter(const char* operation) { m_journal << m_nom + QLatin1Char('.') + QLatin1String(operation); }

    // A reference to the test's own list, which must outlive the tool.
    QStringList& m_journal;
    QString m_nom;
    std::unique_ptr<FenetreFactice> m_fenetre;
};

class CalculatriceFactice : public OutilFactice<ContratCalculatrice> {
public:
    explicit CalculatriceFactice(QStringList& journal) : OutilFactice(journal, QStringLiteral("calculatrice")) {}
    void changerMode() override { noter("changerMode"); }
    void changerAngle() override { noter("changerAngle"); }
    void copierResultat() override { noter("copierResultat"); }
    void ouvrirCalculsEnregistres() override { noter("ouvrirCalculsEnregistres"); }
    void vider() override { noter("vider"); }
    void ouvrirDossier() override { noter("ouvrirDossier"); }
    void afficherSignes() override { noter("afficherSignes"); }
    void supprimerDernierCalcul() override { noter("supprimerDernierCalcul"); }
};

class NavigateurFactice : public OutilFactice<ContratNavigateurSites> {
public:
    explicit NavigateurFactice(QStringList& journal) : OutilFactice(journal, QStringLiteral("navigateur")) {}
    void openSelectedSite() override { noter("openSelectedSite"); }
    void addSite() override { noter("addSite"); }
    void addSiteByVoice() override { noter("addSiteByVoice"); }
    void editSelectedSite() override { noter("editSelectedSite"); }
    void deleteSelectedSite() override { noter("deleteSelectedSite"); }
    void basculerListe() override { noter("basculerListe"); }
    void searchSites() override { noter("searchSites"); }
    void clearSearch() override { noter("clearSearch"); }
    void importBookmarks() override { noter("importBookmarks"); }
    // State queries leave no trace in the journal; they return the public flags below.
    bool siteSelectionne() const override { return selection; }
    bool filtreActif() const override { return filtre; }

    // Both flags start true, so a test sets one to false to present a browser with no selected
    // site or no active filter.
    bool selection = true;
    bool filtre = true;
};

class TelechargeurFactice : public OutilFactice<ContratTelechargeur> {
public:
    explicit TelechargeurFactice(QStringList& journal) : OutilFactice(journal, QStringLiteral("telechargeur")) {}
    void arreter() override { noter("arreter"); }
};

class ProgrammeTVFactice : public OutilFactice<ContratProgrammeTV> {
public:
    explicit ProgrammeTVFactice(QStringList& journal) : OutilFactice(journal, QStringLiteral("programmeTV")) {}
    void jourSuivant() override { noter("jourSuivant"); }
    void jourPrecedent() override { noter("jourPrecedent"); }
    void mettreAJour() override { noter("mettreAJour"); }
};

class RadioFactice : public OutilFactice<ContratRadio> {
public:
    explicit RadioFactice(QStringList& journal) : OutilFactice(journal, QStringLiteral("radio")) {}
    void basculerFavoriChoisi() override { noter("basculerFavoriChoisi"); }
    // Podcasts use the same operation name; the prefix tells "radio.viderListes" from
    // "podcasts.viderListes".
    void viderListes() override { noter("viderListes"); }
};

class PodcastsFactice : public OutilFactice<ContratPodcasts> {
public:
    explicit PodcastsFactice(QStringList& journal) : OutilFactice(journal, QStringLiteral("podcasts")) {}
    void basculerSuivi() override { noter("basculerSuivi"); }
    void menuVitesse() override { noter("menuVitesse"); }
    void viderListes() override { noter("viderListes"); }
};

class LecteurDocumentsFactice : public OutilFactice<ContratLecteurDocuments> {
public:
    explicit LecteurDocumentsFactice(QStringList& journal)
        : OutilFactice(journal, QStringLiteral("lecteurDocuments")) {}
};

class ContactsFactice : public OutilFactice<ContratContacts> {
public:
    // Journal entries and the window title use "carnet", not the class's name.
    explicit ContactsFactice(QStringList& journal) : OutilFactice(journal, QStringLiteral("carnet")) {}
};

// The chat keeps a live connection while its window is only hidden; closing the window ends it.
class ChatFactice : public OutilFactice<ContratChat> {
public:
    explicit ChatFactice(QStringList& journal) : OutilFactice(journal, QStringLiteral("chat")) {
        // Replaces the callback set by the base constructor instead of adding to it, so the entry
        // and the `surFermeture` call are repeated here. `connecte` falls first, so the code
        // called back already sees the chat disconnected. Hiding the window directly does not pass
        // through here and leaves the connection up.
        m_fenetre->surFermer = [this] {
            connecte = false;
            noter("fermeture");
            if (surFermeture)
                surFermeture();
        };
    }
    // Connected before the window is shown; showing again after a close reconnects.
    void afficher() override {
        connecte = true;
        OutilFactice::afficher();
    }
    bool connecte = false;
};
