// The address book window driven by keys: what it says on opening, the form's prompts and
// retries, adding with the duplicate question, modifying, deleting, failed saves, the card's
// actions (call, write, copy), the vCard import with its merge and limits, the Google import as
// the window runs it, and the audit.
#include "app/Traduction.h"
#include "contacts/ImportGoogle.h"
#include "contacts/LecteurVCard.h"
#include "contacts/RegleContact.h"
#include "contacts/ui/Contacts.h"
#include "contacts/ui/TableContacts.h"
#include "platform/Dialogues.h"
#include "platform/Dossiers.h"
#include "platform/Espace.h"
#include "platform/PressePapiers.h"
#include "support/AuditAccessibilite.h"
#include "support/EnvironnementTest.h"
#include "support/NavigateurFactice.h"
#include "support/ServeurHttpTest.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace {
// Wraps one typed text as the answer to a form prompt. It is a QVariant so that it can stand in
// the same scripted list as plain values: for a prompt, 0 accepts the text the field starts with
// and 1 gives up; a yes/no question takes a bool, a choice takes a row number, and an empty
// QVariant means cancelled.
QVariant champ(const QString& texte) {
    return QVariant::fromValue(ResultatPage{0, {texte}, {}});
}
const QString kSecret = QStringLiteral("secret-du-client-77");
const QString kJeton = QStringLiteral("ya29.jeton-secret-88");

QStringList g_journal; // every message the program logged
// qInstallMessageHandler() takes a plain function, without captured state, so the messages go to a
// global list. The type and context are dropped because importGoogle() searches the texts alone.
void journaliser(QtMsgType, const QMessageLogContext&, const QString& message) {
    g_journal << message;
}

// The rank is padded to two digits so that alphabetical order is also numerical order: Nom02 sorts
// before Nom10, where Nom2 would come after it. Row 11 is therefore Nom11.
QList<Contact> douze() {
    QList<Contact> liste;
    for (int i = 0; i < 12; ++i)
        liste << Contact{QStringLiteral("Nom%1").arg(i, 2, 10, QLatin1Char('0')), "", "", "", ""};
    return liste;
}
} // namespace

// Each test drives one window through its keys while the environment answers the dialogs from a
// script and records questions, announcements, opened addresses and the clipboard. The stored list
// is m_stockes, reached through two callbacks. QtTest calls init() before each test function and
// each data row, so the window and the counters start afresh there.
class TestContacts : public QObject {
    Q_OBJECT

    QList<Contact> m_stockes;
    bool m_reussite = true;
    // Counts attempts: the save callback increments it before looking at m_reussite, so a refused
    // save counts too.
    int m_enregistrements = 0;
    int m_fermetures = 0;
    std::unique_ptr<Contacts> m_carnet;

    // Stores the list and shows the window. The window is built at the first call of a test and
    // reused by later ones, which lets ouverture() check that the selected row survives a
    // reopening. The load callback reads m_stockes when it is called, so a second call with
    // another list shows the new content.
    Contacts& ouvrir(const QList<Contact>& stockes) {
        m_stockes = stockes;
        if (!m_carnet) {
            // Both callbacks capture this and work on the members when called. m_carnet is
            // declared after those members, so it is destroyed first and cannot call back into a
            // list that is gone.
            m_carnet = std::make_unique<Contacts>([this] { return m_stockes; },
                                                  [this](const QList<Contact>& liste) {
                                                      ++m_enregistrements;
                                                      if (m_reussite)
                                                          m_stockes = liste;
                                                      return m_reussite;
                                                  });
            m_carnet->surFermeture = [this] { ++m_fermetures; };
            m_carnet->parametresGoogle = ParametresGoogle{}; // this build's client, if any, plays no part
        }
        m_carnet->afficher();
        // Without an active window QApplication::focusWidget() is null, and the focus check in
        // choixDeLaSource() would have nothing to compare with the table.
        QApplication::setActiveWindow(m_carnet->fenetre());
        return *m_carnet;
    }

    // The key goes straight to the table, whichever widget has the focus. Dialogs are answered
    // from the script, so a command has run to its end when this returns. The Google import is the
    // exception: it goes on in the event loop, and its tests wait for it.
    void touche(Qt::Key cle, Qt::KeyboardModifiers modificateurs = Qt::NoModifier) {
        QTest::keyClick(m_carnet->table(), cle, modificateurs);
    }
    static AnnonceurEnregistreur& annonces() { return EnvironnementTest::courant().annonces(); }
    static EspaceEnregistreur& espace() { return EnvironnementTest::courant().espace(); }
    // One string per dialog, in the form kind:title, in the order asked. Messages shown with
    // informer are listed too, although they take no answer from the script.
    static QStringList questions() { return EnvironnementTest::questionsPosees(); }
    static QString texteQuestion(int i) { return Dialogues::courant().questions().value(i).texte; }

private slots:
    void initTestCase() { chargerTraductions(); } // French, with this platform's wording

    void init() {
        EnvironnementTest::courant().reinitialiser();
        m_carnet.reset();
        m_reussite = true;
        m_enregistrements = 0;
        m_fermetures = 0;
    }

    void ouverture() {
        ouvrir({});
        QCOMPARE(annonces().derniere(), QStringLiteral("Contacts. Aucun contact. Contrôle N pour ajouter un contact, "
                                                       "Contrôle I pour importer des contacts."));
        QCOMPARE(m_carnet->table()->ligneSelectionnee(), -1);
        touche(Qt::Key_Return);
        QCOMPARE(annonces().derniere(), QStringLiteral("Aucun contact. Contrôle N pour ajouter un contact."));
        touche(Qt::Key_Escape);
        QVERIFY(!m_carnet->fenetre()->isVisible());
        QCOMPARE(m_fermetures, 1);

        ouvrir({{"Dupont", "Marie", "", "", ""}});
        QCOMPARE(annonces().derniere(), QStringLiteral("Contacts. 1 contact. Dupont Marie"));
        ouvrir(douze());
        // The last row is selected before the same twelve contacts are shown again, so the
        // announcement must name Nom11, the row kept, and not the first one.
        m_carnet->selectionnerLigne(11);
        ouvrir(douze());
        QCOMPARE(annonces().derniere(), QStringLiteral("Contacts. 12 contacts. Nom11"));
        // The stored list became shorter: the row is clamped.
        ouvrir(douze().mid(0, 3));
        QCOMPARE(m_carnet->table()->ligneSelectionnee(), 2);
        QCOMPARE(m_carnet->table()->lignes(), (QStringList{"Nom00", "Nom01", "Nom02"}));
        m_carnet->fenetre()->close();
        QCOMPARE(m_fermetures, 2);
    }

    void audit() {
        ouvrir(douze());
        const QStringList problemes = AuditAccessibilite::auditer(m_carnet->fenetre(), m_carnet->table());
        QVERIFY2(problemes.isEmpty(), qPrintable(problemes.join('\n')));
    }

    // Ctrl+N through every prompt; a refused number is asked again from the starting text and
    // a refused address from the refused text.
    void ajout() {
        ouvrir({{"Martin", "Anne", "", "", ""}});
        // Eight answers serve eleven dialogs, since the three messages take none. The mobile 12 is
        // refused; the 0 after it accepts the prompt's starting text, here empty, so no mobile is
        // stored and 06.12.34.56.78 answers the landline prompt. The address with a space is
        // refused, the next 0 accepts that same text and is refused again, hence two address
        // messages before the last answer.
        Dialogues::courant().repondre({champ(" Dupont "), champ("Marie"), champ("12"), 0, champ("06.12.34.56.78"),
                                       champ("m dupont@x.fr"), 0, champ("m.dupont@x.fr")});
        touche(Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(questions(), (QStringList{"alerteAvecChamp:Ajouter un contact", "alerteAvecChamp:Ajouter un contact",
                                           "alerteAvecChamp:Ajouter un contact", "informer:Numéro incorrect",
                                           "alerteAvecChamp:Ajouter un contact", "alerteAvecChamp:Ajouter un contact",
                                           "alerteAvecChamp:Ajouter un contact", "informer:Adresse e-mail incorrecte",
                                           "alerteAvecChamp:Ajouter un contact", "informer:Adresse e-mail incorrecte",
                                           "alerteAvecChamp:Ajouter un contact"}));
        QCOMPARE(texteQuestion(0), QStringLiteral("Nom de famille."));
        const Contact attendu{"Dupont", "Marie", "", "06.12.34.56.78", "m.dupont@x.fr"};
        QCOMPARE(m_stockes, (QList<Contact>{{"Martin", "Anne", "", "", ""}, attendu}));
        // The table is sorted by name while m_stockes keeps Martin first. The new contact is
        // selected where it lands in the table, row 0, and not by its place in storage, which is
        // 1.
        QCOMPARE(m_carnet->table()->lignes(), (QStringList{"Dupont Marie", "Martin Anne"}));
        QCOMPARE(m_carnet->table()->ligneSelectionnee(), 0);
        QCOMPARE(annonces().derniere(), QStringLiteral("Contact ajouté : Dupont Marie."));
    }

    void ajoutAnnuleOuSansNom() {
        ouvrir({});
        Dialogues::courant().repondre({champ("Dupont"), champ("Marie"), champ(""), champ(""), 1});
        touche(Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(annonces().derniere(), QStringLiteral("Ajout annulé."));
        EnvironnementTest::courant().reinitialiser();
        // A name made of spaces counts as empty. With no first name either, the message is the
        // last dialog: the form is left rather than asked again, and the outcome is announced as a
        // cancellation.
        Dialogues::courant().repondre({champ("   "), champ("")});
        touche(Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(questions().last(), QStringLiteral("informer:Contact sans nom"));
        QCOMPARE(annonces().derniere(), QStringLiteral("Ajout annulé."));
        QCOMPARE(m_enregistrements, 0);
    }

    // Other modifier combinations are not the address book's keys.
    void touchesEtrangeres() {
        ouvrir({{"Dupont", "Marie", "", "", ""}});
        Dialogues::courant().repondre({});
        touche(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        touche(Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
        touche(Qt::Key_I, Qt::ControlModifier | Qt::KeypadModifier);
        touche(Qt::Key_I, Qt::MetaModifier);
        QCOMPARE(questions(), QStringList());
    }

    void doublon() {
        ouvrir({{"Dupont", "Marie", "1", "", ""}, {"Martin", "", "", "", ""}});
        // The comparison ignores case, so DUPONT marie matches Dupont Marie. The question comes
        // after the five fields, and true, the sixth answer, adds the contact all the same.
        Dialogues::courant().repondre({champ("DUPONT"), champ("marie"), champ(""), champ(""), champ(""), true});
        touche(Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(questions().last(), QStringLiteral("confirmer:Ce nom existe déjà"));
        QCOMPARE(texteQuestion(int(questions().size()) - 1),
                 QStringLiteral("DUPONT marie est déjà dans vos contacts. L’ajouter quand même ?"));
        QCOMPARE(m_carnet->table()->lignes(), (QStringList{"Dupont Marie", "DUPONT marie", "Martin"}));
        QCOMPARE(m_carnet->table()->ligneSelectionnee(), 1);
    }

    // Modifying keeps the numbers as typed, asks no duplicate question; a phone retry starts
    // again from the old number.
    void modification() {
        ouvrir({{"Dupont", "Marie", "0611111111", "", ""}, {"Martin", "", "", "", ""}});
        m_carnet->selectionnerLigne(1);
        Dialogues::courant().repondre({0, champ("Marie"), champ(""), champ(""), 0});
        touche(Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(questions().first(), QStringLiteral("alerteAvecChamp:Modifier Martin"));
        QCOMPARE(annonces().derniere(), QStringLiteral("Contact modifié : Martin Marie."));
        EnvironnementTest::courant().reinitialiser();
        m_carnet->selectionnerLigne(0);
        // Six answers: both names kept, 12 refused, 0 to accept the field as it is asked again,
        // then the landline and the e-mail kept. The stored mobile proves that the retry began
        // with 0611111111 and not with 12 or an empty field.
        Dialogues::courant().repondre({0, 0, champ("12"), 0, 0, 0});
        touche(Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(m_stockes.value(0), (Contact{"Dupont", "Marie", "0611111111", "", ""}));
        QCOMPARE(questions().count("informer:Numéro incorrect"), 1);
    }

    void suppression() {
        ouvrir({{"A", "", "", "", ""}, {"B", "", "", "", ""}, {"C", "", "", "", ""}});
        m_carnet->selectionnerLigne(1);
        Dialogues::courant().repondre({false});
        touche(Qt::Key_Delete);
        QCOMPARE(questions(), QStringList{"confirmer:Supprimer B ?"});
        QCOMPARE(annonces().derniere(), QStringLiteral("Suppression annulée."));
        Dialogues::courant().repondre({true});
        touche(Qt::Key_Delete);
        QCOMPARE(m_carnet->table()->lignes(), (QStringList{"A", "C"}));
        // The row number stays at 1, which is now C, and the announcement adds that name to say
        // where the selection is.
        QCOMPARE(m_carnet->table()->ligneSelectionnee(), 1);
        QCOMPARE(annonces().derniere(), QStringLiteral("B supprimé. C"));
        Dialogues::courant().repondre({true, true});
        touche(Qt::Key_Delete);
        touche(Qt::Key_Delete);
        QCOMPARE(annonces().derniere(), QStringLiteral("A supprimé. Aucun contact."));
        QCOMPARE(m_carnet->table()->ligneSelectionnee(), -1);
        touche(Qt::Key_Delete);
        QCOMPARE(annonces().derniere(), QStringLiteral("Aucun contact à supprimer."));
    }

    // A refused save (the settings said why) changes and says nothing more.
    void enregistrementRefuse() {
        ouvrir({{"A", "", "", "", ""}, {"B", "", "", "", ""}});
        m_reussite = false;
        annonces().vider();
        // The first answer confirms the deletion and the five texts fill in a whole new contact.
        // Both commands thus reach the save callback, which refuses, and two attempts are counted.
        Dialogues::courant().repondre({true, champ("C"), champ(""), champ(""), champ(""), champ("")});
        touche(Qt::Key_Delete);
        touche(Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(m_enregistrements, 2);
        QCOMPARE(m_carnet->table()->lignes(), (QStringList{"A", "B"}));
        QCOMPARE(annonces().annonces(), QStringList());
    }

    void actionsDeLaFiche_data() {
        QTest::addColumn<Contact>("contact");
        QTest::addColumn<QStringList>("actions");
        // These lists fix the row numbers that the other tests answer with. An action with no data
        // to work on is left out and the rows below it move up: writing an e-mail is row 2 when
        // there is a number and row 1 when there is none.
        QTest::newRow("noms seuls") << Contact{"A", "B", "", "", ""}
                                    << QStringList{"Lire la fiche", "Modifier le contact", "Supprimer le contact"};
        QTest::newRow("e-mail seul") << Contact{"A", "", "", "", "a@b.c"}
                                     << QStringList{"Lire la fiche", "Écrire un e-mail", "Copier l’e-mail",
                                                    "Modifier le contact", "Supprimer le contact"};
        QTest::newRow("tout") << Contact{"A", "", "06", "01", "a@b.c"}
                              << QStringList{"Lire la fiche",       "Appeler",
                                             "Écrire un e-mail",    "Copier le portable",
                                             "Copier le fixe",      "Copier l’e-mail",
                                             "Modifier le contact", "Supprimer le contact"};
    }
    void actionsDeLaFiche() {
        QFETCH(Contact, contact);
        QFETCH(QStringList, actions);
        ouvrir({contact});
        Dialogues::courant().repondre({QVariant()});
        touche(Qt::Key_Return);
        QCOMPARE(Dialogues::courant().questions().value(0).choix, actions);
        QCOMPARE(Dialogues::courant().questions().value(0).titre, nomAffiche(contact));
    }

    void fiche() {
        ouvrir({{"Durand", "Luc", "06 12 34 56 78", "01.23.45.67.89", "a@b.c?bcc=x@y.z&body=%41#f"}});
        // Read the card, then call: with both numbers, the question; "Fixe" calls the landline.
        Dialogues::courant().repondre({0, 1, QVariant(), 1, 1});
        // Row 0 reads the card, which then comes back. Row 1 calls; the empty answer leaves the
        // number question and returns to the card, where 1 calls again and the last 1 picks the
        // landline, listed after the mobile. The abandoned call opens nothing, so a single address
        // is expected below.
        touche(Qt::Key_Return);
        QCOMPARE(questions(),
                 (QStringList{"choisir:Durand Luc", "informer:Fiche de Durand Luc", "choisir:Durand Luc",
                              "choisir:Appeler Durand Luc", "choisir:Durand Luc", "choisir:Appeler Durand Luc"}));
        QCOMPARE(texteQuestion(1),
                 QStringLiteral("Nom : Durand\nPrénom : Luc\nPortable : 06 12 34 56 78\nFixe : 01 23 45 "
                                "67 89\nE-mail : a@b.c?bcc=x@y.z&body=%41#f"));
        QCOMPARE(espace().m_adresses, QStringList{"tel:0123456789"});
        QCOMPARE(annonces().derniere(), QStringLiteral("Appel de Durand Luc."));

        // Copies are normalised; the address is encoded whole into one recipient.
        Dialogues::courant().repondre({3});
        touche(Qt::Key_Return);
        QCOMPARE(PressePapiers::courant().texte(), QStringLiteral("0612345678"));
        QCOMPARE(annonces().derniere(), QStringLiteral("Portable copié."));
        // Row 2 writes an e-mail. The address holds ?, &, % and #, which left bare in a mailto
        // address would end the recipient and add a blind copy or a body. The parsed URL must
        // therefore have neither query nor fragment, and its decoded path must be the stored text
        // to the letter.
        Dialogues::courant().repondre({2});
        touche(Qt::Key_Return);
        const QUrl courriel(espace().m_adresses.last());
        QCOMPARE(courriel.scheme(), QStringLiteral("mailto"));
        QVERIFY(courriel.query().isEmpty());
        QVERIFY(courriel.fragment().isEmpty());
        QCOMPARE(courriel.path(QUrl::FullyDecoded), QStringLiteral("a@b.c?bcc=x@y.z&body=%41#f"));
        QCOMPARE(annonces().derniere(), QStringLiteral("Nouveau message pour Durand Luc."));
    }

    // A vCard 4 number with an extension: dialled and copied with ";ext=", never as more digits.
    void numeroAvecPoste() {
        // The quoted TYPE contains a comma, and the value contains a colon and a semicolon of its
        // own, so cutting the line at plain punctuation would lose the number or its extension.
        const QList<Contact> lus = lireVCard(
            "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Tremblay;Louis;;;\r\nTEL;VALUE=uri;TYPE=\"work,voice\":"
            "tel:+1-514-555-0142;ext=31\r\nEND:VCARD\r\n");
        QCOMPARE(lus.size(), 1);
        ouvrir(lus);
        Dialogues::courant().repondre({1});
        touche(Qt::Key_Return);
        QCOMPARE(espace().m_adresses, QStringList{"tel:+15145550142;ext=31"});
        QCOMPARE(annonces().derniere(), QStringLiteral("Appel de Tremblay Louis."));
        Dialogues::courant().repondre({2});
        touche(Qt::Key_Return);
        QCOMPARE(PressePapiers::courant().texte(), QStringLiteral("+15145550142;ext=31"));
        QCOMPARE(annonces().derniere(), QStringLiteral("Fixe copié."));
    }

    // No telephone application: this platform's alert. A mail address with a space, or no mail
    // application: the alert, then the address copied and said.
    void appelsEtMessagesImpossibles() {
        ouvrir({{"Durand", "", "0612345678", "", "a b@c.d"}});
        espace().m_sansGestionnaire = QStringList{"tel"};
        Dialogues::courant().repondre({1});
        touche(Qt::Key_Return);
        QCOMPARE(questions().last(), QStringLiteral("informer:Appel impossible"));
        QCOMPARE(texteQuestion(1), QStringLiteral("Aucune application d’appel n’est installée sur cet ordinateur. "
                                                  "Copiez le numéro, puis appelez depuis votre téléphone."));
        QVERIFY(espace().m_adresses.isEmpty());
        // Two causes lead to the same outcome. The first round keeps the contact above, whose
        // address with a space is turned down; the second has a usable address but no application
        // to take mailto.
        for (const bool espaceDansAdresse : {true, false}) {
            EnvironnementTest::courant().reinitialiser();
            if (!espaceDansAdresse) {
                m_stockes = {{"Durand", "", "", "", "a@c.d"}};
                ouvrir(m_stockes);
                espace().m_sansGestionnaire = QStringList{"mailto"};
            }
            // The first contact has a mobile, so calling takes row 1 and writing is row 2. The
            // second has no number, and writing moves up to row 1.
            Dialogues::courant().repondre({espaceDansAdresse ? 2 : 1});
            touche(Qt::Key_Return);
            QCOMPARE(questions().last(), QStringLiteral("informer:Messagerie introuvable"));
            QCOMPARE(PressePapiers::courant().texte(),
                     espaceDansAdresse ? QStringLiteral("a b@c.d") : QStringLiteral("a@c.d"));
            QCOMPARE(annonces().derniere(), QStringLiteral("E-mail copié."));
            QVERIFY(espace().m_adresses.isEmpty());
        }
    }

    // Twelve cards, three of them names already in the book: nine imported after confirmation.
    void importFichier() {
        ouvrir({{"Dupont", "Marie", "", "", ""}, {"DURAND", "luc", "", "", ""}, {"Martin", "Anne", "", "", ""}});
        Dialogues::courant().repondre({QStringLiteral(CORVELUNE_SOURCES "/tests/data/contacts/douze.vcf"), true});
        touche(Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(questions(), (QStringList{"ouvrir:Importer des contacts", "confirmer:Importer 9 contact(s) ?"}));
        // 12 cards read less 3 already in the book leave 9, and those 9 added to the 3 stored make
        // 12 again; the two equal totals come from different sums.
        QCOMPARE(texteQuestion(1), QStringLiteral("12 contact(s) trouvé(s) dans le fichier. 3 déjà présent(s) ne "
                                                  "seront pas ajoutés en double."));
        QCOMPARE(m_stockes.size(), 12);
        QCOMPARE(m_carnet->table()->ligneSelectionnee(), 0);
        QCOMPARE(annonces().derniere(), QStringLiteral("9 contact(s) importé(s). 12 contacts au total."));

        // Again: nothing new.
        EnvironnementTest::courant().reinitialiser();
        Dialogues::courant().repondre({QStringLiteral(CORVELUNE_SOURCES "/tests/data/contacts/douze.vcf")});
        touche(Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(questions().last(), QStringLiteral("informer:Rien à importer"));
        QCOMPARE(texteQuestion(1), QStringLiteral("Les 12 contacts lus dans le fichier sont déjà dans vos contacts."));

        // Cancelled panel.
        EnvironnementTest::courant().reinitialiser();
        Dialogues::courant().repondre({QVariant()});
        touche(Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(annonces().derniere(), QStringLiteral("Import annulé."));
    }

    // Google against fakes on 127.0.0.1: a consent page that sends the browser back with a code,
    // a token endpoint and one page of three people, one of them already in the book.
    void preparerGoogle(ServeurHttpTest& google, int delaiJetonMs = 0) {
        // QtTest runs the slots that take no parameters, so this one, with its arguments, is a
        // helper and not a test. It ends by writing the settings into m_carnet, so ouvrir() has to
        // be called before it.
        auto* navigateur = new NavigateurFactice;
        Espace::installer(std::unique_ptr<Espace>(navigateur));
        // Plays the consent page: the browser is sent on to the redirect address found in the
        // request, with a fixed code and the state handed back, without which the import would end
        // as cancelled.
        google.repondreAvec("/auth", [](const ServeurHttpTest::Requete& requete) {
            const QUrlQuery q(QUrl::fromEncoded(requete.cible));
            return ServeurHttpTest::Reponse{302,
                                            {{"Location", q.queryItemValue("redirect_uri").toUtf8() +
                                                              "?code=c&state=" + q.queryItemValue("state").toUtf8()}},
                                            {}};
        });
        ServeurHttpTest::Reponse jeton{200, {}, "{\"access_token\":\"" + kJeton.toUtf8() + "\"}"};
        jeton.delaiMs = delaiJetonMs;
        google.repondre("/token", jeton);
        google.repondre("/revoke", {200, {}, {}});
        // Nom00 is also the first contact of douze(), so a merge into that book reads 3 people and
        // adds 2.
        QJsonArray gens;
        for (const char* nom : {"Nom00", "Zoé", "Abel"})
            gens.append(QJsonObject{{"names", QJsonArray{QJsonObject{{"familyName", nom}}}}});
        google.repondre("/people", {200, {}, QJsonDocument(QJsonObject{{"connections", gens}}).toJson()});
        ParametresGoogle p;
        p.identifiantClient = QStringLiteral("client-de-test");
        p.secretClient = kSecret;
        p.adresseAutorisation = google.adresse("/auth");
        p.adresseJeton = google.adresse("/token");
        p.adresseRevocation = google.adresse("/revoke");
        p.adresseContacts = google.adresse("/people");
        m_carnet->parametresGoogle = p;
    }

    // Ctrl+I offers both sources; Escape on the choice only gives the focus back to the list.
    void choixDeLaSource() {
        ouvrir(douze());
        ServeurHttpTest google;
        preparerGoogle(google);
        annonces().vider();
        Dialogues::courant().repondre({QVariant()});
        touche(Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(questions(), QStringList{"choisir:Importer des contacts"});
        QCOMPARE(Dialogues::courant().questions().first().choix,
                 (QStringList{"Depuis mon compte Google", "Depuis un fichier vCard (téléphone, iCloud, Outlook…)"}));
        QCOMPARE(Dialogues::courant().questions().first().selection, 0);
        QVERIFY(annonces().annonces().isEmpty());
        QCOMPARE(QApplication::focusWidget(), m_carnet->table());
        QVERIFY(google.requetes().isEmpty());

        // Row 1 is the file import.
        Dialogues::courant().repondre({1, QVariant()});
        touche(Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(questions().last(), QStringLiteral("ouvrir:Importer des contacts"));
    }

    // Google chosen twice in a row: the second is refused while the first waits; the first then
    // merges, leaving out the name already there, and the secrets are never shown, spoken or logged.
    void importGoogle() {
        ouvrir(douze());
        ServeurHttpTest google;
        preparerGoogle(google, 300);
        g_journal.clear();
        const QtMessageHandler precedent = qInstallMessageHandler(journaliser);
        Dialogues::courant().repondre({0, 0, true});
        touche(Qt::Key_I, Qt::ControlModifier);
        QVERIFY(m_carnet->importGoogleEnCours());
        QCOMPARE(annonces().derniere(), QStringLiteral("Connexion à Google : votre navigateur s’ouvre. Choisissez "
                                                       "votre compte, puis autorisez corvelune à lire vos contacts."));
        touche(Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(annonces().derniere(), QStringLiteral("Un import Google est déjà en cours. Terminez la connexion "
                                                       "dans votre navigateur."));
        QCOMPARE(espace().m_adresses.size(), 1);

        QTRY_VERIFY_WITH_TIMEOUT(!m_carnet->importGoogleEnCours(), 10000);
        qInstallMessageHandler(precedent);
        QCOMPARE(questions().last(), QStringLiteral("confirmer:Importer 2 contact(s) ?"));
        QCOMPARE(Dialogues::courant().questions().last().texte,
                 QStringLiteral("3 contact(s) trouvé(s) dans votre compte Google. 1 déjà présent(s) ne seront pas "
                                "ajoutés en double."));
        QCOMPARE(annonces().derniere(), QStringLiteral("2 contact(s) importé(s). 14 contacts au total."));
        QCOMPARE(m_stockes.size(), 14);
        QCOMPARE(m_carnet->table()->ligneSelectionnee(), 0);
        // The revocation may reach the server after the import has ended, so the test polls for
        // it, and google has to stay alive until it comes.
        QTRY_COMPARE(google.requetes().last().chemin, QStringLiteral("/revoke"));

        // Gathers what a user could see or hear and what a log would keep: announcements,
        // messages, the wording of the dialogs, accessibility events, and the names and titles of
        // the widgets alive at this point.
        QStringList vus = annonces().annonces() + g_journal;
        for (const Dialogues::Question& question : Dialogues::courant().questions())
            vus << question.titre << question.texte << question.choix;
        for (const auto& evenement : EnregistreurAccessibilite::evenements())
            vus << EnregistreurAccessibilite::decrire(evenement);
        for (const QWidget* widget : QApplication::allWidgets())
            vus << widget->accessibleName() << widget->accessibleDescription() << widget->windowTitle();
        for (const QString& vu : std::as_const(vus))
            QVERIFY2(!vu.contains(kSecret) && !vu.contains(kJeton), qPrintable(vu));
    }

    // A failed import tells why in an alert and frees the way for the next one.
    void importGoogleImpossible() {
        ouvrir(douze());
        ServeurHttpTest google;
        preparerGoogle(google);
        google.repondre("/people", {401, {}, "{}"});
        Dialogues::courant().repondre({0});
        touche(Qt::Key_I, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!m_carnet->importGoogleEnCours(), 10000);
        QCOMPARE(questions().last(), QStringLiteral("informer:Import Google impossible"));
        QCOMPARE(Dialogues::courant().questions().last().texte,
                 QStringLiteral("Google a renvoyé une erreur : lecture des contacts impossible. Vérifiez votre "
                                "connexion Internet, puis recommencez."));
        QCOMPARE(m_enregistrements, 0);

        // The token endpoint unreachable: the connection sentence.
        ParametresGoogle p = m_carnet->parametresGoogle;
        {
            // The server lives just long enough to obtain a port. Once the block ends nothing
            // listens there, so the token request fails at connection, which gives another
            // sentence than an error answered by Google.
            ServeurHttpTest passager;
            p.adresseJeton = passager.adresse("/token");
        }
        m_carnet->parametresGoogle = p;
        Dialogues::courant().repondre({0});
        touche(Qt::Key_I, Qt::ControlModifier);
        QVERIFY(m_carnet->importGoogleEnCours());
        QTRY_VERIFY_WITH_TIMEOUT(!m_carnet->importGoogleEnCours(), 10000);
        QCOMPARE(Dialogues::courant().questions().last().texte,
                 QStringLiteral("Vérifiez votre connexion Internet, puis recommencez."));
    }

    // The tool dropped (preferences reset) while the browser is open: nothing happens later.
    void controleurDisparu() {
        ouvrir(douze());
        ServeurHttpTest google;
        preparerGoogle(google, 300);
        Dialogues::courant().repondre({0});
        touche(Qt::Key_I, Qt::ControlModifier);
        QTRY_VERIFY(!google.requetes().isEmpty());
        m_carnet.reset();
        // This is twice the 300 ms that the token is held back, so a reply acting on the destroyed
        // window would have shown itself by then.
        QTest::qWait(600);
        QCOMPARE(questions(), QStringList{"choisir:Importer des contacts"});
    }

    void importRefuse() {
        ouvrir({{"A", "", "", "", ""}});
        const QString gros = EnvironnementTest::courant().racine() + QStringLiteral("/gros.vcf");
        QFile fichier(gros);
        QVERIFY(fichier.open(QIODevice::WriteOnly));
        // One byte past the limit. resize() gives the file its length without the test having to
        // write any content.
        QVERIFY(fichier.resize(Contacts::kTailleFichierMax + 1));
        fichier.close();
        const QString vide = EnvironnementTest::courant().racine() + QStringLiteral("/vide.vcf");
        QFile(vide).open(QIODevice::WriteOnly);
        // A file that is too large and one that is missing give the same alert. An empty file can
        // be read but holds no card, and that has an alert of its own.
        const QList<QPair<QString, QString>> cas{
            {gros, "informer:Import impossible"},
            {vide, "informer:Aucun contact trouvé"},
            {EnvironnementTest::courant().racine() + "/absent.vcf", "informer:Import impossible"}};
        for (const auto& [chemin, question] : cas) {
            EnvironnementTest::courant().reinitialiser();
            Dialogues::courant().repondre({chemin});
            touche(Qt::Key_I, Qt::ControlModifier);
            QCOMPARE(questions().last(), question);
        }
        QCOMPARE(m_enregistrements, 0);
        QCOMPARE(m_stockes, (QList<Contact>{{"A", "", "", "", ""}}));
    }
};

// The class with Q_OBJECT is declared in this source file rather than in a header, so the moc
// output has to be included after it for the slots to be known.
CORVELUNE_TEST_MAIN(TestContacts)
#include "tst_contacts.moc"
