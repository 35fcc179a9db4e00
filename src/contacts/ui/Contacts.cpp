/*
 * Runs the address book window: a sorted list with keyboard commands, and the dialogs that add,
 * change, delete, import and use contacts. m_contacts holds the sorted list, and a table row is an
 * index into it, so the table is refilled whenever the list is replaced. A change is made on a
 * copy, given to m_enregistrer, and becomes m_contacts only when that returns true. The vCard
 * import runs straight through, while the Google one ends later by a signal; both finish in
 * fusionnerImport. afficher must run before the list holds anything.
 */
#include "contacts/ui/Contacts.h"

#include "app/Alertes.h"
#include "app/Traduction.h"
#include "app/widgets/FenetreOutil.h"
#include "app/widgets/LigneEtat.h"
#include "app/widgets/PhraseVue.h"
#include "contacts/ImportGoogle.h"
#include "contacts/LecteurVCard.h"
#include "contacts/RegleContact.h"
#include "contacts/ui/TableContacts.h"
#include "platform/Dialogues.h"
#include "platform/Espace.h"
#include "platform/PressePapiers.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// The imports' network: it lives as long as the program, so that a token's revocation still goes
// out when the import, or the whole tool, is gone.
QNetworkAccessManager* reseauImports() {
    static QPointer<QNetworkAccessManager> reseau;
    // The QPointer turns null when the application object deletes its child, so a later call makes
    // a new manager instead of returning a dead one.
    if (!reseau)
        reseau = new QNetworkAccessManager(QCoreApplication::instance());
    return reseau;
}
} // namespace

// Only keeps the callbacks and builds the hidden window; the contacts are read by afficher.
Contacts::Contacts(std::function<QList<Contact>()> lire, std::function<bool(const QList<Contact>&)> enregistrer)
    : m_lire(std::move(lire)), m_enregistrer(std::move(enregistrer)) {
    construireFenetre();
}

// Defined here, where FenetreOutil and ImportGoogle are complete types, as std::unique_ptr needs
// in order to delete them.
Contacts::~Contacts() = default;

// The window stays owned by this object: the pointer is for use, not for deletion, and dies with
// it.
QWidget* Contacts::fenetre() const {
    return m_fenetre.get();
}

void Contacts::construireFenetre() {
    m_fenetre = std::make_unique<FenetreOutil>();
    m_fenetre->setWindowTitle(traduire("Contacts"));
    m_fenetre->resize(620, 520);
    m_fenetre->setMinimumSize(420, 320);

    auto* contenu = new QWidget(m_fenetre.get());
    m_fenetre->setCentralWidget(contenu);
    auto* pile = new QVBoxLayout(contenu);
    pile->setContentsMargins(16, 16, 16, 16);
    pile->setSpacing(8);
    m_consigne =
        new LigneEtat(traduire("Contacts. Entrée pour la fiche et ses actions, Commande N pour ajouter, Commande "
                               "E pour modifier, Commande I pour importer des contacts, Suppr pour supprimer, "
                               "lettres pour aller à un nom, Échap pour fermer."),
                      contenu);
    m_consigne->setWordWrap(true);
    m_table = new TableContacts(contenu);
    QFont police = m_table->font();
    police.setPointSizeF(police.pointSizeF() + 2);
    m_table->setFont(police);
    m_table->definirHauteurLigne(26);
    m_table->setAccessibleName(traduire("Contacts"));
    m_consigne->setBuddy(m_table);
    pile->addWidget(m_consigne);
    pile->addWidget(m_table, 1);

    // The table and the window keep these callbacks. The QPointer turns null once this object is
    // destroyed, so a callback that comes late does nothing.
    const QPointer<Contacts> moi(this);
    // Makes a callback without arguments from a method, with the check on `moi` done at the time
    // of the call.
    auto relier = [moi](void (Contacts::*methode)()) {
        return [moi, methode] {
            if (moi)
                (moi->*methode)();
        };
    };
    m_table->onActivate = relier(&Contacts::ouvrirFiche);
    m_table->onDelete = relier(&Contacts::supprimerContact);
    m_table->onCancel = relier(&Contacts::fermer);
    m_table->surAjout = relier(&Contacts::ajouterContact);
    m_table->surModif = relier(&Contacts::modifierContact);
    m_table->surImport = relier(&Contacts::choisirSourceImport);
    // With `this` as context, Qt drops the connection when this object goes, so the lambda needs
    // no check of its own.
    connect(m_table, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { ouvrirFiche(); });
    // surFermeture is looked up when the window closes, so it can be set or replaced after
    // construction.
    m_fenetre->surFermeture = [moi] {
        if (moi && moi->surFermeture)
            moi->surFermeture();
    };

    // Centred in the available area, which leaves out the menu bar and the Dock. Without a screen
    // the window keeps its default place.
    if (const QScreen* ecran = QGuiApplication::primaryScreen()) {
        QRect cadre = m_fenetre->frameGeometry();
        cadre.moveCenter(ecran->availableGeometry().center());
        m_fenetre->move(cadre.topLeft());
    }
}

// ---------------------------------------------------------------- the list

void Contacts::afficher() {
    // The contacts are read again at each showing, so changes made elsewhere appear; without a
    // read callback the list is empty.
    m_contacts = trierContacts(m_lire ? m_lire() : QList<Contact>());
    m_fenetre->show();
    m_fenetre->raise();
    m_fenetre->activateWindow();
    m_table->setFocus(Qt::OtherFocusReason);
    // The selected row number is kept from one showing to the next, not the contact that was on
    // it; with no selection the first row is taken.
    selectionnerLigne(std::max(m_table->ligneSelectionnee(), 0));
    // The other branch dereferences ligneValide() untested: it relies on the call above having
    // selected a row of a list that is not empty.
    if (m_contacts.isEmpty())
        annoncer(traduire("Contacts. Aucun contact. Commande N pour ajouter un contact, Commande I pour importer des "
                          "contacts."));
    else
        annoncerVue(
            traduire("Contacts. %@. %@",
                     {libelleNombreContacts(), PhraseVue::ligne(m_table, nomAffiche(m_contacts.at(*ligneValide())))}));
}

// Hides the window without destroying it. A Google import under way goes on, and its end shows the
// window again.
void Contacts::fermer() {
    m_fenetre->hide();
    if (surFermeture)
        surFermeture();
}

void Contacts::refocaliser() {
    // A hidden window is left hidden, so a command that ends after the closing does not bring the
    // focus back to it.
    if (m_fenetre->isVisible()) {
        m_fenetre->activateWindow();
        m_table->setFocus(Qt::OtherFocusReason);
    }
}

QString Contacts::libelleNombreContacts(qsizetype nombre) {
    // French uses the singular for zero too: "0 contact", "1 contact", "2 contacts".
    return nombre <= 1 ? traduire("%@ contact", {QString::number(nombre)})
                       : traduire("%@ contacts", {QString::number(nombre)});
}

// Refills the table from m_contacts, then selects. It has to follow each replacement of
// m_contacts, or the rows would no longer match the indexes.
void Contacts::selectionnerLigne(int rang) {
    QStringList lignes;
    lignes.reserve(m_contacts.size());
    for (const Contact& contact : std::as_const(m_contacts))
        lignes << nomAffiche(contact);
    m_table->definirLignes(lignes);
    // Leaves before the clamp, whose upper bound would be -1, below its lower one, which
    // std::clamp does not allow.
    if (m_contacts.isEmpty()) {
        m_table->clearSelection();
        return;
    }
    // A rank past the end falls on the last row: rank 4 in a list of four contacts selects row 3.
    m_table->selectionnerLigne(std::clamp(rang, 0, int(m_contacts.size()) - 1));
}

// The row as an index that can be used in m_contacts, or nothing when no row is selected or the
// row lies beyond the list.
std::optional<int> Contacts::ligneValide() const {
    const int ligne = m_table->ligneSelectionnee();
    if (ligne < 0 || ligne >= m_contacts.size())
        return std::nullopt;
    return ligne;
}

// `liste` is the whole new address book, not a change to it, and `contact` the one to select in it
// once sorted.
void Contacts::enregistrerContacts(const QList<Contact>& liste, const Contact& contact, const QString& annonce) {
    if (!m_enregistrer || !m_enregistrer(liste))
        return; // the settings already said why; the list stays as it was
    m_contacts = trierContacts(liste);
    // Searched from the end: an added contact comes last in `liste` and the sort is stable, so
    // among equal contacts the new one is the last. Rank 0 serves if none is equal.
    int rang = 0;
    for (int i = int(m_contacts.size()) - 1; i >= 0; --i)
        if (m_contacts.at(i) == contact) {
            rang = i;
            break;
        }
    selectionnerLigne(rang);
    refocaliser();
    annoncer(annonce);
}

// ---------------------------------------------------------------- the form

std::optional<QString> Contacts::demanderChamp(const QString& titre, const QString& invite, const QString& depart) {
    const ResultatPage resultat = Dialogues::courant().alerteAvecChamp(
        titre, invite, ChampPage{invite, depart, false}, false, {traduire("Valider"), traduire("Annuler")}, 1);
    // 0 is the place of "Valider" in the button list above. Callers must tell the two results
    // apart: nothing means cancelled, an empty text means validated and left blank.
    if (resultat.choix != 0)
        return std::nullopt;
    return resultat.valeurs.value(0).trimmed();
}

std::optional<QString> Contacts::demanderTelephone(const QString& titre, const QString& invite, const QString& depart) {
    for (;;) {
        const auto reponse = demanderChamp(titre, invite, depart);
        // A cancelled or empty answer leaves the loop as well as a valid one, so a number can be
        // cleared. "12" is refused, since telephoneValide wants three digits.
        if (!reponse || reponse->isEmpty() || telephoneValide(*reponse))
            return reponse;
        // Asked again from the starting text, not from the refused one.
        informer(traduire("Numéro incorrect"),
                 traduire("Un numéro de téléphone doit contenir des chiffres. Recommencez."));
    }
}

// Asks for the five fields one after the other, each starting from `depart`. Cancelling any of
// them drops the whole entry, and nothing is saved here: the caller does that with the contact
// returned.
std::optional<Contact> Contacts::saisirContact(const QString& titre, const Contact& depart) {
    Contact contact;
    const auto nom = demanderChamp(titre, traduire("Nom de famille."), depart.nom);
    if (!nom)
        return std::nullopt;
    const auto prenom = demanderChamp(titre, traduire("Prénom."), depart.prenom);
    if (!prenom)
        return std::nullopt;
    // Checked before the other questions, so nobody fills in numbers for a contact that will be
    // refused. The caller gets the same empty result as for a cancel.
    if (nom->isEmpty() && prenom->isEmpty()) {
        informer(traduire("Contact sans nom"),
                 traduire("Il faut au moins un nom ou un prénom. Le contact n’a pas été enregistré."));
        return std::nullopt;
    }
    const auto portable =
        demanderTelephone(titre, traduire("Téléphone portable. Laissez vide s’il n’y en a pas."), depart.portable);
    if (!portable)
        return std::nullopt;
    const auto fixe =
        demanderTelephone(titre, traduire("Téléphone fixe. Laissez vide s’il n’y en a pas."), depart.fixe);
    if (!fixe)
        return std::nullopt;
    // Kept outside the loop: it starts as the old address and then carries each refused answer to
    // the next question.
    QString email = depart.email;
    for (;;) {
        const auto reponse = demanderChamp(titre, traduire("Adresse e-mail. Laissez vide s’il n’y en a pas."), email);
        if (!reponse)
            return std::nullopt;
        email = *reponse;
        if (email.isEmpty() || emailValide(email))
            break;
        // Asked again with the refused text, to be corrected.
        informer(traduire("Adresse e-mail incorrecte"),
                 traduire("Une adresse e-mail s’écrit comme marie.dupont@exemple.fr. Recommencez."));
    }
    // A line break typed or pasted in a field reads as a space.
    auto uneLigne = [](QString texte) { return texte.replace(QLatin1Char('\n'), QLatin1Char(' ')); };
    // The values go by position and are all texts, so swapping two of them, the mobile and the
    // landline for instance, would still compile.
    return Contact{uneLigne(*nom), uneLigne(*prenom), uneLigne(*portable), uneLigne(*fixe), uneLigne(email)};
}

void Contacts::ajouterContact() {
    const auto nouveau = saisirContact(traduire("Ajouter un contact"), Contact{});
    if (!nouveau) {
        annoncer(traduire("Ajout annulé."));
        refocaliser();
        return;
    }
    // Names are compared by key, without case or accents: "DUPONT Élise" and "Dupont Elise" both
    // give "dupont elise".
    const QString cle = cleTriContact(*nouveau);
    for (const Contact& existant : std::as_const(m_contacts)) {
        if (cleTriContact(existant) != cle)
            continue;
        if (!confirmer(traduire("Ce nom existe déjà"),
                       traduire("%@ est déjà dans vos contacts. L’ajouter quand même ?", {nomAffiche(*nouveau)}),
                       traduire("Ajouter quand même"))) {
            annoncer(traduire("Ajout annulé."));
            refocaliser();
            return;
        }
        // One question is enough, however many namesakes there are.
        break;
    }
    // The new contact is appended to a copy, so m_contacts is untouched if saving fails;
    // enregistrerContacts counts on its being last.
    enregistrerContacts(QList<Contact>(m_contacts) << *nouveau, *nouveau,
                        traduire("Contact ajouté : %@.", {nomAffiche(*nouveau)}));
}

void Contacts::modifierContact() {
    const auto ligne = ligneValide();
    if (!ligne) {
        annoncer(traduire("Aucun contact à modifier."));
        return;
    }
    // The contact is copied: it gives the form its starting texts and the title its name.
    const Contact ancien = m_contacts.at(*ligne);
    const auto nouveau = saisirContact(traduire("Modifier %@", {nomAffiche(ancien)}), ancien);
    if (!nouveau) {
        annoncer(traduire("Modification annulée."));
        refocaliser();
        return;
    }
    QList<Contact> liste = m_contacts;
    // Replaced in place in the copy; enregistrerContacts then sorts, so a changed name may move
    // the contact to another row, which gets selected.
    liste[*ligne] = *nouveau;
    enregistrerContacts(liste, *nouveau, traduire("Contact modifié : %@.", {nomAffiche(*nouveau)}));
}

void Contacts::supprimerContact() {
    const auto ligne = ligneValide();
    if (!ligne) {
        annoncer(traduire("Aucun contact à supprimer."));
        return;
    }
    // A copy, because the name is still spoken after the contact has left m_contacts.
    const Contact supprime = m_contacts.at(*ligne);
    if (!confirmer(traduire("Supprimer %@ ?", {nomAffiche(supprime)}),
                   traduire("Le contact sera effacé. C’est sans retour."), traduire("Supprimer"))) {
        annoncer(traduire("Suppression annulée."));
        refocaliser();
        return;
    }
    // Does not go through enregistrerContacts, which looks for a contact to select: here the
    // contact is gone, and the row is what has to be kept.
    QList<Contact> liste = m_contacts;
    liste.removeAt(*ligne);
    if (!m_enregistrer || !m_enregistrer(liste))
        return;
    m_contacts = trierContacts(liste);
    // The same row now holds the next contact. Deleting row 2 of five selects the former row 3;
    // deleting row 4, the last, selects row 3.
    selectionnerLigne(*ligne);
    refocaliser();
    // Nothing when the deleted contact was the only one.
    const auto suivant = ligneValide();
    annoncerVue(traduire("%@ supprimé. %@",
                         {nomAffiche(supprime), suivant ? PhraseVue::ligne(m_table, nomAffiche(m_contacts.at(*suivant)))
                                                        : traduire("Aucun contact.")}));
}

// ---------------------------------------------------------------- the import

void Contacts::choisirSourceImport() {
    // Without a client identifier only one source is left, so no question is asked.
    if (!parametresGoogle.disponible()) {
        importerFichierVCard();
        return;
    }
    const auto choix = Dialogues::courant().choisir(
        traduire("Importer des contacts"),
        {traduire("Depuis mon compte Google"), traduire("Depuis un fichier vCard (iPhone, iCloud, Outlook…)")}, 0);
    if (!choix) {
        refocaliser(); // a cancelled choice says nothing
        return;
    }
    // The numbers follow the order of the two labels given to choisir: they must change together.
    if (*choix == 0)
        importerDepuisGoogle();
    else if (*choix == 1)
        importerFichierVCard();
}

void Contacts::importerDepuisGoogle() {
    // The flag stays set until the merge's dialogs are closed, so no second Google import can
    // start over the first.
    if (m_importGoogleEnCours) {
        annoncer(traduire("Un import Google est déjà en cours. Terminez la connexion dans votre navigateur."));
        return;
    }
    m_importGoogleEnCours = true;
    annoncer(traduire("Connexion à Google : votre navigateur s’ouvre. Choisissez votre compte, puis autorisez "
                      "corvelune à lire vos contacts."));
    m_importGoogle = std::make_unique<ImportGoogle>(parametresGoogle, reseauImports());
    // Queued: the merge's dialogs run once the network reply that ended the import is done.
    connect(m_importGoogle.get(), &ImportGoogle::termine, this, &Contacts::finirImportGoogle, Qt::QueuedConnection);
    // Started only after the connection, so that an end signalled at once would still be received.
    m_importGoogle->importer();
}

// Qt copies the arguments of a queued signal, so `issue` stays valid although the import that sent
// it is given up below.
void Contacts::finirImportGoogle(const IssueImportGoogle& issue) {
    // release() empties m_importGoogle first, so the object has one deletion only, done by Qt from
    // the event loop.
    if (m_importGoogle)
        m_importGoogle.release()->deleteLater();
    // Back in front of the browser, as far as the window system lets a program take the focus.
    m_fenetre->show();
    m_fenetre->raise();
    m_fenetre->activateWindow();
    if (issue.reussie()) {
        fusionnerImport(issue.contacts, traduire("votre compte Google"));
    } else {
        // A known error has its own text; a failure without one is put down to the connection.
        informer(traduire("Import Google impossible"),
                 issue.erreur ? messageErreurGoogle(*issue.erreur)
                              : traduire("Vérifiez votre connexion Internet, puis recommencez."));
        refocaliser();
    }
    // Cleared last, after the dialogs above.
    m_importGoogleEnCours = false;
}

void Contacts::importerFichierVCard() {
    // The file panel has no message line of its own: the message is spoken as it opens.
    annoncer(traduire("Choisissez un fichier de contacts au format vCard (.vcf), par exemple exporté de Google "
                      "Contacts."));
    const auto chemin = Dialogues::courant().choisirFichier(
        traduire("Importer des contacts"), {traduire("Contacts vCard (*.vcf *.vcard)")},
        QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    if (!chemin || chemin->isEmpty()) {
        annoncer(traduire("Import annulé."));
        refocaliser();
        return;
    }
    QFile fichier(*chemin);
    if (!fichier.open(QIODevice::ReadOnly)) {
        informer(traduire("Import impossible"), traduire("Le fichier n’a pas pu être lu."));
        return;
    }
    // Tested before reading, so a huge file is refused without being loaded.
    if (fichier.size() > kTailleFichierMax) {
        informer(traduire("Import impossible"),
                 traduire("Le fichier dépasse 64 Mo : ce n’est pas un carnet d’adresses que corvelune peut lire."));
        return;
    }
    // One byte more than the limit is asked for: if the file has grown since the size test, the
    // extra byte shows it, and the file is refused instead of being cut short unnoticed.
    const QByteArray octets = fichier.read(kTailleFichierMax + 1);
    // read() gives an empty array on failure as for an empty file; only error() tells them apart.
    // An empty file goes on and ends as "no contact found".
    if (fichier.error() != QFileDevice::NoError || octets.size() > kTailleFichierMax) {
        informer(traduire("Import impossible"), traduire("Le fichier n’a pas pu être lu."));
        return;
    }
    fusionnerImport(lireVCard(LecteurVCard::texteFichierVCard(octets)), traduire("le fichier"));
}

// The common end of both imports: sort out the new contacts, ask, save, show. `source` is a
// translated phrase placed inside the messages, not a path.
void Contacts::fusionnerImport(const QList<Contact>& importes, const QString& source) {
    if (importes.isEmpty()) {
        informer(traduire("Aucun contact trouvé"), traduire("Aucun contact n’a été trouvé dans %@.", {source}));
        return;
    }
    // Only the name counts: an imported namesake with another number is neither added nor used to
    // update the existing contact.
    const QList<Contact> pris = contactsNouveaux(m_contacts, importes);
    const QString nombreImportes = QString::number(importes.size());
    if (pris.isEmpty()) {
        informer(traduire("Rien à importer"),
                 traduire("Les %@ contacts de %@ sont déjà dans vos contacts.", {nombreImportes, source}));
        return;
    }
    QString texte = traduire("%@ contact(s) trouvé(s) dans %@.", {nombreImportes, source});
    // Counts the repeats inside the import too: of ten contacts, three already in the book and one
    // given twice, six are taken and four set aside.
    if (const qsizetype ecartes = importes.size() - pris.size(); ecartes > 0)
        texte += QLatin1Char(' ') +
                 traduire("%@ déjà présent(s) ne seront pas ajoutés en double.", {QString::number(ecartes)});
    if (!confirmer(traduire("Importer %@ contact(s) ?", {QString::number(pris.size())}), texte, traduire("Importer"))) {
        annoncer(traduire("Import annulé."));
        refocaliser();
        return;
    }
    // Saved in one go, so the import goes in whole or not at all; when saving fails m_contacts
    // stays as it was.
    const QList<Contact> liste = QList<Contact>(m_contacts) << pris;
    if (!m_enregistrer || !m_enregistrer(liste))
        return;
    m_contacts = trierContacts(liste);
    selectionnerLigne(0);
    refocaliser();
    annoncer(
        traduire("%@ contact(s) importé(s). %@ au total.", {QString::number(pris.size()), libelleNombreContacts()}));
}

// ---------------------------------------------------------------- the card

QString Contacts::libelleAction(Action action) {
    // No default case, so that the compiler can warn when an Action is added without its label.
    switch (action) {
    case Action::lire:
        return traduire("Lire la fiche");
    case Action::appeler:
        return traduire("Appeler");
    case Action::ecrire:
        return traduire("Écrire un e-mail");
    case Action::copierPortable:
        return traduire("Copier le portable");
    case Action::copierFixe:
        return traduire("Copier le fixe");
    case Action::copierEmail:
        return traduire("Copier l’e-mail");
    case Action::modifier:
        return traduire("Modifier le contact");
    case Action::supprimer:
        return traduire("Supprimer le contact");
    }
    return {};
}

// The order here is the order of the menu, and ouvrirFiche takes its choice as an index into this
// list. With only a mobile number the list is lire, appeler, copierPortable, modifier, supprimer,
// so index 2 is copierPortable.
QList<Contacts::Action> Contacts::actionsOffertes(const Contact& contact) {
    QList<Action> actions{Action::lire};
    if (!contact.portable.isEmpty() || !contact.fixe.isEmpty())
        actions << Action::appeler;
    if (!contact.email.isEmpty())
        actions << Action::ecrire;
    if (!contact.portable.isEmpty())
        actions << Action::copierPortable;
    if (!contact.fixe.isEmpty())
        actions << Action::copierFixe;
    if (!contact.email.isEmpty())
        actions << Action::copierEmail;
    return actions << Action::modifier << Action::supprimer;
}

void Contacts::ouvrirFiche() {
    const auto ligne = ligneValide();
    if (!ligne) {
        annoncer(traduire("Aucun contact. Commande N pour ajouter un contact."));
        return;
    }
    // A copy for as long as the menu lives, since two of its actions replace m_contacts.
    const Contact contact = m_contacts.at(*ligne);
    const QList<Action> actions = actionsOffertes(contact);
    QStringList libelles;
    // Built from `actions` in the same order, so that a label's index is its action's index.
    for (const Action action : actions)
        libelles << libelleAction(action);
    int preselection = 0;
    // The menu comes back only through `continue`, after reading the card or giving up the choice
    // of a number. A `break` leaves the switch, gives the focus back and closes the menu.
    for (;;) {
        const auto choix = Dialogues::courant().choisir(nomAffiche(contact), libelles, preselection);
        if (!choix || *choix < 0 || *choix >= actions.size()) {
            refocaliser();
            return;
        }
        // When the menu comes back, it opens on the action just used.
        preselection = *choix;
        switch (actions.at(*choix)) {
        case Action::lire:
            informer(traduire("Fiche de %@", {nomAffiche(contact)}), ficheContact(contact));
            continue;
        case Action::appeler: {
            // With a single number there is nothing to ask; with both, this value is replaced by
            // the choice below.
            QString numero = contact.portable.isEmpty() ? contact.fixe : contact.portable;
            if (!contact.portable.isEmpty() && !contact.fixe.isEmpty()) {
                const auto lequel = Dialogues::courant().choisir(traduire("Appeler %@", {nomAffiche(contact)}),
                                                                 {traduire("Portable"), traduire("Fixe")}, 0);
                if (!lequel)
                    continue;
                numero = *lequel == 1 ? contact.fixe : contact.portable;
            }
            appelerContact(numero, contact);
            break;
        }
        case Action::ecrire:
            ecrireContact(contact);
            break;
        case Action::copierPortable:
            // Copied in dialling form, not as displayed: "+33 6 12 34 56 78;ext=102" becomes
            // "+33612345678;ext=102".
            PressePapiers::courant().copier(numeroComplet(contact.portable));
            annoncer(traduire("Portable copié."));
            break;
        case Action::copierFixe:
            PressePapiers::courant().copier(numeroComplet(contact.fixe));
            annoncer(traduire("Fixe copié."));
            break;
        case Action::copierEmail:
            PressePapiers::courant().copier(contact.email);
            annoncer(traduire("E-mail copié."));
            break;
        case Action::modifier:
            // modifierContact and supprimerContact take no argument: they act on the row selected
            // in the table, the one this card was opened from.
            modifierContact();
            break;
        case Action::supprimer:
            supprimerContact();
            break;
        }
        refocaliser();
        return;
    }
}

void Contacts::appelerContact(const QString& numero, const Contact& contact) {
    const QString chiffres = chiffresTelephone(numero);
    // "06 12 34 56 78" gives "tel:0612345678". In strict mode a malformed address becomes invalid
    // instead of being corrected.
    const QUrl adresse(QStringLiteral("tel:") + numeroComplet(numero), QUrl::StrictMode);
    Espace& espace = Espace::courant();
    // The tests run from left to right and ouvrirUrl comes last, so the system is asked to open
    // the address only when there are digits, a valid URL and a program for "tel".
    if (chiffres.isEmpty() || !adresse.isValid() || !espace.gestionnaireDisponible(QStringLiteral("tel")) ||
        !espace.ouvrirUrl(adresse)) {
        informer(traduire("Appel impossible"),
                 traduire("Le Mac n’a pas pu lancer l’appel. Pour appeler depuis le Mac, l’iPhone doit utiliser le "
                          "même compte Apple, et l’option Appels sur d’autres appareils doit être activée sur "
                          "l’iPhone."));
        return;
    }
    annoncer(traduire("Appel de %@.", {nomAffiche(contact)}));
}

void Contacts::ecrireContact(const Contact& contact) {
    // Built by QUrl, so that "?", "#" and "%" in an imported address stay part of the address
    // and never add recipients or a body; white space and control characters form no address.
    bool formable = !contact.email.isEmpty();
    // Format characters are invisible ones such as the zero-width space: the address would look
    // right and yet be another one.
    for (const QChar c : contact.email)
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            formable = false;
    QUrl adresse;
    adresse.setScheme(QStringLiteral("mailto"));
    // Decoded mode takes the text literally: a "%" in it is a character to encode, not the start
    // of an escape.
    adresse.setPath(contact.email, QUrl::DecodedMode);
    Espace& espace = Espace::courant();
    // As for a call, opening is the last test, so a malformed address never reaches the mail
    // program.
    if (!formable || !adresse.isValid() || !espace.gestionnaireDisponible(QStringLiteral("mailto")) ||
        !espace.ouvrirUrl(adresse)) {
        informer(traduire("Messagerie introuvable"),
                 traduire("Aucune messagerie n’a pu s’ouvrir. L’adresse a été copiée."));
        PressePapiers::courant().copier(contact.email);
        annoncer(traduire("E-mail copié."));
        return;
    }
    annoncer(traduire("Nouveau message pour %@.", {nomAffiche(contact)}));
}
