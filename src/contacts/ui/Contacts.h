#pragma once

#include "app/contrats/ContratContacts.h"
#include "contacts/ParametresGoogle.h"
#include "settings/Contact.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class FenetreOutil;
class ImportGoogle;
class QLabel;
struct IssueImportGoogle;
class TableContacts;

// The address book: one window with an instruction line and the list of contacts in name
// order. Return opens a contact's card, Ctrl+N adds, Ctrl+E modifies, Delete deletes, Ctrl+I
// imports (a vCard file or, when the build has a Google client, the Google account), letters go to a name, Escape
// closes. It keeps no file of its own: it reads the contacts through `lire` and saves a whole new list through
// `enregistrer` (the settings), and speaks every result.
//
//     Contacts carnet(reglages.fonctionLireContacts(), reglages.fonctionEnregistrerContacts());
//     carnet.afficher();
class Contacts : public QObject, public ContratContacts {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Contacts)

public:
    // The card's actions, in the order the card lists them.
    enum class Action { lire, appeler, ecrire, copierPortable, copierFixe, copierEmail, modifier, supprimer };

    Contacts(std::function<QList<Contact>()> lire, std::function<bool(const QList<Contact>&)> enregistrer);
    ~Contacts() override;

    void afficher() override;
    QWidget* fenetre() const override;

    // The list and its saving.
    void selectionnerLigne(int rang);
    void enregistrerContacts(const QList<Contact>& liste, const Contact& contact, const QString& annonce);
    QString libelleNombreContacts() const { return libelleNombreContacts(m_contacts.size()); }
    static QString libelleNombreContacts(qsizetype nombre);
    const QList<Contact>& contacts() const { return m_contacts; }
    TableContacts* table() const { return m_table; }

    // The form.
    static std::optional<QString> demanderChamp(const QString& titre, const QString& invite, const QString& depart);
    static std::optional<QString> demanderTelephone(const QString& titre, const QString& invite, const QString& depart);
    static std::optional<Contact> saisirContact(const QString& titre, const Contact& depart);
    void ajouterContact();
    void modifierContact();
    void supprimerContact();

    // The import.
    void choisirSourceImport();
    void importerFichierVCard();
    void importerDepuisGoogle();
    bool importGoogleEnCours() const { return m_importGoogleEnCours; }
    // The Google registration and addresses; tests point them at 127.0.0.1.
    ParametresGoogle parametresGoogle = ParametresGoogle::construction();
    void fusionnerImport(const QList<Contact>& importes, const QString& source);
    static constexpr qint64 kTailleFichierMax = 64LL * 1024 * 1024;

    // The card.
    void ouvrirFiche();
    static QString libelleAction(Action action);
    static QList<Action> actionsOffertes(const Contact& contact);
    void appelerContact(const QString& numero, const Contact& contact);
    void ecrireContact(const Contact& contact);

private:
    void construireFenetre();
    void fermer();
    void refocaliser();
    std::optional<int> ligneValide() const;
    void finirImportGoogle(const IssueImportGoogle& issue);

    std::function<QList<Contact>()> m_lire;
    std::function<bool(const QList<Contact>&)> m_enregistrer;
    std::unique_ptr<FenetreOutil> m_fenetre;
    QLabel* m_consigne = nullptr;
    TableContacts* m_table = nullptr;
    QList<Contact> m_contacts;
    bool m_importGoogleEnCours = false;
    std::unique_ptr<ImportGoogle> m_importGoogle;
};
