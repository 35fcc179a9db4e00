/*
 * Signs the user in, creates an account or resets a password through a series of pages and
 * requests to the chat server. exigerCompte is the menu that starts these flows and comes back
 * until one signs in or the user leaves. The input pages loop: they show the fields, test the
 * input, send it, and on a correctable error come back with the message in front of the
 * instruction. The session token is saved by jetonRecu, which connexion and verifierEmail call, so
 * a sign-up is complete only after the e-mail check. The address is kept in the settings to fill
 * in later pages.
 */
#include "chat/CompteCorvelune.h"

#include "app/Alertes.h"
#include "app/Langue.h"
#include "app/Traduction.h"
#include "chat/TrousseauChat.h"
#include "platform/Dialogues.h"
#include "platform/Dossiers.h"

#include <QSettings>
#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

namespace CompteCorvelune {

namespace {
// Settings key of the remembered address; the token does not go there but to TrousseauChat.
const QString kCleEmail = QStringLiteral("chat.email");

// The page message goes in front of the instruction, so it is heard first.
QString consigneAvec(const QString& message, const QString& consigne) {
    return message.isEmpty() ? consigne : message + QLatin1Char(' ') + consigne;
}

// The common path of the pages in this namespace: it fills a DemandePage, shows it and returns the
// answer. In the result, choix is the position of the chosen button in actions, so callers that
// put Valider first test for 0. Without a focus, champInitial is left empty.
ResultatPage page(const QString& titre, const QString& consigne, const QList<ChampPage>& champs,
                  const QStringList& actions, std::optional<int> focus = std::nullopt,
                  const std::optional<QString>& texte = std::nullopt, const QList<QPair<QString, bool>>& cases = {}) {
    DemandePage demande;
    demande.titre = titre;
    demande.consigne = consigne;
    demande.champs = champs;
    demande.texte = texte;
    demande.cases = cases;
    demande.actions = actions;
    demande.champInitial = focus;
    ResultatPage resultat = Dialogues::courant().afficherPage(demande);
    // Pads the answer to one value per field, and below to one state per box, so a short answer
    // reads as empty text and unticked boxes.
    while (resultat.valeurs.size() < champs.size())
        resultat.valeurs << QString();
    while (resultat.cases.size() < cases.size())
        resultat.cases << false;
    return resultat;
}

QJsonObject objet(std::initializer_list<QPair<QString, QJsonValue>> membres) {
    QJsonObject resultat;
    for (const auto& membre : membres)
        resultat.insert(membre.first, membre.second);
    return resultat;
}

// More than a test: when the reply is a success and carries a text token, the token is saved
// before true is returned. A success without a token gives false, and the caller then treats the
// reply as an error.
bool jetonRecu(const ReponseChat& reponse) {
    const QJsonValue jeton = reponse.json.value(QLatin1String("jeton"));
    if (!ServeurChat::succes(reponse) || !jeton.isString())
        return false;
    TrousseauChat::enregistrerJeton(jeton.toString());
    return true;
}

// The reset and sign-up tests on a new password; the message to show, or nothing when it passes.
std::optional<QString> refusMotDePasse(const QString& motDePasse, const QString& confirmation) {
    // The order decides which message is shown, one at a time: "Abcdefghi" has 9 characters and
    // stops here, "abcdefghij" has 10 and stops at the uppercase test, and "Abcdefghij" then only
    // has to match its confirmation.
    if (nombreCaracteres(motDePasse) < 10)
        return traduire("Il faut au moins 10 caractères.");
    if (!contientMajuscule(motDePasse))
        return traduire("Il faut au moins une majuscule.");
    if (confirmation != motDePasse)
        return traduire("Les deux saisies diffèrent. Recommencez.");
    return std::nullopt;
}

QString valider() {
    return traduire("Valider");
}
QString annuler() {
    return traduire("Annuler");
}
} // namespace

// Strips spaces and tabs at both ends and keeps those inside: "  a b" followed by a tab becomes "a
// b". Text made only of blanks gives an empty string, since debut runs up to fin. Other white
// space, such as a line break, stays.
QString rogner(const QString& texte) {
    qsizetype debut = 0, fin = texte.size();
    auto blanc = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (debut < fin && blanc(texte[debut]))
        ++debut;
    while (fin > debut && blanc(texte[fin - 1]))
        --fin;
    return texte.mid(debut, fin - debut);
}

QString adresseMemorisee() {
    return Dossiers::reglages()->value(kCleEmail).toString();
}

void memoriserAdresse(const QString& email) {
    Dossiers::reglages()->setValue(kCleEmail, email);
}

// Counts what a reader sees as characters, not UTF-16 units: an "e" followed by a combining accent
// has size 2 but counts as 1. toNextBoundary returns -1 past the end, which stops the loop, and
// empty text gives 0.
int nombreCaracteres(const QString& texte) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, texte);
    int nombre = 0;
    while (graphemes.toNextBoundary() > 0)
        ++nombre;
    return nombre;
}

bool contientMajuscule(const QString& texte) {
    // A character is uppercase when its first scalar has the Unicode property and lowering it
    // changes it while raising it does not.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, texte);
    qsizetype debut = 0;
    // Each turn takes the text between two grapheme boundaries. debut takes the old fin before fin
    // moves on, so the pieces follow each other without gap or overlap until toNextBoundary
    // returns -1.
    for (qsizetype fin = graphemes.toNextBoundary(); fin > 0; debut = fin, fin = graphemes.toNextBoundary()) {
        const QString caractere = texte.mid(debut, fin - debut);
        const char32_t premier = caractere.toUcs4().value(0);
        if (u_hasBinaryProperty(UChar32(premier), UCHAR_UPPERCASE) && caractere.toLower() != caractere &&
            caractere.toUpper() == caractere)
            return true;
    }
    return false;
}

// Keeps the code points to which Unicode gives a numeric type and drops the rest, so a code pasted
// as "123 456" or "123-456" becomes "123456". Text without such a character gives an empty code.
QString chiffresCode(const QString& texte) {
    QString code;
    for (const char32_t point : texte.toUcs4())
        if (u_getIntPropertyValue(UChar32(point), UCHAR_NUMERIC_TYPE) != U_NT_NONE)
            code += QString::fromUcs4(&point, 1);
    return code;
}

void pageMessage(const QString& titre, const QString& texte) {
    page(titre, texte, {}, {traduire("OK")});
}

// The title also labels the single field. No value means the user did not validate, while an empty
// string means an empty field was validated, so callers must tell the two apart.
std::optional<QString> pageChamp(const QString& titre, const QString& consigne, const QString& valeur, bool secret) {
    const ResultatPage resultat = page(titre, consigne, {{titre, valeur, secret}}, {valider(), annuler()});
    if (resultat.choix != 0)
        return std::nullopt;
    return resultat.valeurs.value(0);
}

// Returns the position of the chosen action in the list, so the order of actions must match the
// cases tested by the caller.
int pageChoix(const QString& titre, const QString& consigne, const QStringList& actions) {
    return page(titre, consigne, {}, actions).choix;
}

QString messageErreur(const ReponseChat& reponse) {
    // Maps error codes to messages worded here; a code that is not in the table falls back to the
    // text from ServeurChat. The static table holds the untranslated keys and traduire runs at
    // each call, so the wording is not fixed by the first call.
    static const QHash<QString, const char*> table = {
        {QStringLiteral("reseau"), cleTraduction("Le serveur de corvelune ne répond pas. Vérifiez votre connexion à "
                                                 "Internet, puis réessayez.")},
        {QStringLiteral("email_pris"), cleTraduction("Un compte corvelune existe déjà avec cette adresse e-mail. "
                                                     "Choisissez Se connecter.")},
        {QStringLiteral("identifiants_faux"), cleTraduction("Adresse e-mail, pseudo ou mot de passe incorrect.")},
        {QStringLiteral("session_expiree"),
         cleTraduction("Votre connexion à votre compte corvelune a expiré. Reconnectez-vous.")},
        {QStringLiteral("conditions_non_acceptees"),
         cleTraduction("Pour créer votre compte, vous devez accepter les conditions d’utilisation de corvelune.")},
        {QStringLiteral("mineur_interdit"), cleTraduction("corvelune est réservé aux personnes de 18 ans et plus.")},
    };
    const auto trouve = table.constFind(ServeurChat::codeErreur(reponse));
    if (trouve != table.constEnd())
        return traduire(TexteTraduit(trouve.value()));
    return ServeurChat::texteErreur(reponse);
}

// Returns true once inscription or connexion has succeeded, and false when the user goes back to
// the home screen. A flow that is cancelled or fails brings this menu back, so the user can try
// another way in.
bool exigerCompte(const ServeurChat& serveur) {
    for (;;) {
        const int choix = pageChoix(
            traduire("Compte corvelune"),
            traduire("Le chat demande un compte corvelune, gratuit. Créez-le ou connectez-vous pour entrer dans "
                     "le chat."),
            {traduire("Créer votre compte corvelune"), traduire("Se connecter"), traduire("Mot de passe oublié"),
             traduire("Revenir à l’accueil")});
        switch (choix) {
        case 0:
            if (inscription(serveur))
                return true;
            break;
        case 1:
            if (connexion(serveur))
                return true;
            break;
        case 2:
            // The result is not used: a reset changes the password without saving a token, so the
            // menu returns for the user to sign in.
            motDePasseOublie(serveur);
            break;
        default:
            return false;
        }
    }
}

// Asks until the server accepts the sign-in, the user cancels, or an error comes that new input
// would not settle. identifiant, message and focus live outside the loop: the typed name is kept
// from one try to the next, while the password field starts empty each time.
bool connexion(const ServeurChat& serveur) {
    QString identifiant = adresseMemorisee();
    QString message;
    int focus = 0;
    for (;;) {
        const ResultatPage resultat =
            page(traduire("Se connecter"),
                 consigneAvec(message, traduire("Tapez l’adresse e-mail ou le pseudo de votre compte corvelune "
                                                "(c’est aussi votre compte du chat), puis Tabulation et votre mot "
                                                "de passe.")),
                 {{traduire("Adresse e-mail ou pseudo"), identifiant, false}, {traduire("Mot de passe"), {}, true}},
                 {valider(), annuler()}, focus);
        if (resultat.choix != 0)
            return false;
        // The name loses its outer blanks, but the password is sent exactly as typed, since a
        // space can be part of it.
        identifiant = rogner(resultat.valeurs.value(0));
        const QString motDePasse = resultat.valeurs.value(1);
        if (identifiant.isEmpty()) {
            message = traduire("Tapez l’adresse e-mail ou le pseudo de votre compte corvelune.");
            focus = 0;
            continue;
        }
        if (motDePasse.isEmpty()) {
            message = traduire("Tapez votre mot de passe.");
            focus = 1;
            continue;
        }
        annoncer(traduire("Connexion…"));
        const ReponseChat reponse = serveur.requete(
            QStringLiteral("POST"), QStringLiteral("/api/connexion"),
            objet({{QStringLiteral("email"), identifiant}, {QStringLiteral("motDePasse"), motDePasse}}));
        if (jetonRecu(reponse)) {
            const QJsonValue email =
                reponse.json.value(QLatin1String("compte")).toObject().value(QLatin1String("email"));
            // The address comes from the reply because the user may have typed a pseudo, which
            // would be wrong to remember as an e-mail.
            if (email.isString())
                memoriserAdresse(email.toString());
            annoncer(traduire("Vous êtes connecté à votre compte corvelune."));
            return true;
        }
        const QString code = ServeurChat::codeErreur(reponse);
        if (code == QLatin1String("email_non_verifie")) {
            const QJsonValue detail = ServeurChat::detailErreur(reponse).value(QLatin1String("email"));
            // The code is sent to an e-mail address, so the one given in the error detail is
            // preferred to what was typed, which may be a pseudo.
            const QString adresse = detail.isString() ? detail.toString() : identifiant;
            pageMessage(traduire("Adresse à vérifier"),
                        traduire("Votre adresse e-mail n’est pas encore vérifiée : un nouveau code va vous être "
                                 "envoyé."));
            serveur.requete(
                QStringLiteral("POST"), QStringLiteral("/api/renvoyer-code"),
                objet({{QStringLiteral("email"), adresse}, {QStringLiteral("but"), QStringLiteral("verification")}}));
            if (!verifierEmail(serveur, adresse))
                return false;
            // verifierEmail has already saved the token through jetonRecu, so the user is signed
            // in without a second /api/connexion request. It does not remember the address, which
            // is done here.
            memoriserAdresse(adresse);
            return true;
        }
        // These two errors bring the page back with the focus on the password (field 1) and the
        // name still filled in. Other codes show their message on a separate page and end the
        // flow.
        if (code == QLatin1String("identifiants_faux") || code == QLatin1String("trop_de_demandes")) {
            message = messageErreur(reponse);
            focus = 1;
            continue;
        }
        pageMessage(traduire("Connexion"), messageErreur(reponse));
        return false;
    }
}

// Returns true once the server has accepted the code and its token is saved. The buttons are 0 to
// validate, 1 to send a new code and 2 to cancel. A refused code or a failed request does not end
// the loop: its message goes in front of the instruction, and the user can retype the code or ask
// for another.
bool verifierEmail(const ServeurChat& serveur, const QString& email) {
    QString message;
    for (;;) {
        const QString titre = traduire("Code de vérification");
        const ResultatPage resultat =
            page(titre,
                 consigneAvec(message, traduire("Tapez le code à 6 chiffres envoyé à %@. Il est valable 15 minutes. "
                                                "Pensez à regarder dans les courriers indésirables.",
                                                {email})),
                 {{titre, {}, false}}, {valider(), traduire("Renvoyer le code"), annuler()});
        if (resultat.choix == 1) {
            const ReponseChat reponse = serveur.requete(
                QStringLiteral("POST"), QStringLiteral("/api/renvoyer-code"),
                objet({{QStringLiteral("email"), email}, {QStringLiteral("but"), QStringLiteral("verification")}}));
            message = ServeurChat::succes(reponse) ? traduire("Nouveau code envoyé.") : messageErreur(reponse);
            continue;
        }
        if (resultat.choix != 0)
            return false;
        const ReponseChat reponse =
            serveur.requete(QStringLiteral("POST"), QStringLiteral("/api/verifier-email"),
                            objet({{QStringLiteral("email"), email},
                                   {QStringLiteral("code"), chiffresCode(resultat.valeurs.value(0))}}));
        if (jetonRecu(reponse)) {
            pageMessage(traduire("Compte prêt"),
                        traduire("Votre adresse est vérifiée : votre compte corvelune est prêt."));
            return true;
        }
        message = messageErreur(reponse);
    }
}

// Runs in two steps: ask for a code by e-mail, then send that code with the new password. True
// means that the password was changed, not that the user is signed in.
bool motDePasseOublie(const ServeurChat& serveur) {
    const QString titre = traduire("Mot de passe oublié");
    const auto saisie =
        pageChamp(titre, traduire("Adresse e-mail de votre compte corvelune :"), adresseMemorisee(), false);
    if (!saisie)
        return false;
    // The trimmed address is used for both requests, so the code and the new password concern the
    // same account.
    const QString adresse = rogner(*saisie);
    const ReponseChat demande = serveur.requete(QStringLiteral("POST"), QStringLiteral("/api/mot-de-passe-oublie"),
                                                objet({{QStringLiteral("email"), adresse}}));
    if (!ServeurChat::succes(demande)) {
        pageMessage(titre, messageErreur(demande));
        return false;
    }
    QString message = traduire("Si un compte corvelune existe avec cette adresse, un code vient d’y être envoyé. "
                               "Pensez à regarder dans les courriers indésirables.");
    for (;;) {
        const ResultatPage resultat =
            page(titre,
                 consigneAvec(message, traduire("Tapez le code à 6 chiffres reçu par e-mail, puis votre nouveau mot "
                                                "de passe deux fois : au moins 10 caractères, dont une majuscule.")),
                 {{traduire("Code reçu par e-mail"), {}, false},
                  {traduire("Nouveau mot de passe"), {}, true},
                  {traduire("Confirmez le mot de passe"), {}, true}},
                 {valider(), annuler()});
        if (resultat.choix != 0)
            return false;
        const QString nouveau = resultat.valeurs.value(1);
        // The local tests come before the request, so a password that is too short or badly
        // confirmed does not send the code. The three fields come back empty, and the code has to
        // be typed again too.
        if (const auto refus = refusMotDePasse(nouveau, resultat.valeurs.value(2))) {
            message = *refus;
            continue;
        }
        const ReponseChat reponse =
            serveur.requete(QStringLiteral("POST"), QStringLiteral("/api/mot-de-passe-reinitialiser"),
                            objet({{QStringLiteral("email"), adresse},
                                   {QStringLiteral("code"), chiffresCode(resultat.valeurs.value(0))},
                                   {QStringLiteral("nouveau"), nouveau}}));
        if (ServeurChat::succes(reponse)) {
            memoriserAdresse(adresse);
            pageMessage(traduire("Mot de passe changé"),
                        traduire("Votre nouveau mot de passe est enregistré. Choisissez maintenant Se connecter."));
            return true;
        }
        // Only a wrong code leads to another try on the same page; any other error is shown and
        // ends the reset.
        if (ServeurChat::codeErreur(reponse) == QLatin1String("code_faux")) {
            message = messageErreur(reponse);
            continue;
        }
        pageMessage(titre, messageErreur(reponse));
        return false;
    }
}

// A small state machine: conditions, address, password, creation. A break leaves the switch and
// the outer loop runs the step now in etape, so a break without a change of etape asks the same
// question again. Cancelling any page ends the sign-up with false. adresse outlives the steps, so
// going back shows the last one typed.
bool inscription(const ServeurChat& serveur) {
    EtapeInscription etape = EtapeInscription::conditions;
    QString adresse = adresseMemorisee();
    QString motDePasse;
    for (;;) {
        switch (etape) {
        case EtapeInscription::conditions:
            if (!conditions())
                return false;
            etape = EtapeInscription::adresse;
            break;
        case EtapeInscription::adresse: {
            const auto saisie = pageChamp(traduire("Votre adresse e-mail"),
                                          traduire("Un code de vérification y sera envoyé. Elle n’est jamais montrée "
                                                   "aux autres."),
                                          adresse, false);
            if (!saisie)
                return false;
            adresse = rogner(*saisie);
            // A quick test for typing slips: "nom" or "nom@exemple" is refused here without a
            // request. The finer check is left to the server, whose email_invalide also leads back
            // to this step.
            if (!adresse.contains(QLatin1Char('@')) || !adresse.contains(QLatin1Char('.'))) {
                pageMessage(traduire("Adresse e-mail"), traduire("Cette adresse e-mail n’est pas valide."));
                break;
            }
            // False can also mean that the question got no usable answer. The sign-up then goes
            // on, and /api/inscription decides: its email_pris brings the user back to this step.
            if (!avantCreation(serveur, adresse)) {
                etape = EtapeInscription::motDePasse;
                break;
            }
            const int choix = pageChoix(traduire("Adresse déjà utilisée"),
                                        traduire("Désolé, un compte corvelune existe déjà avec l’adresse %@. "
                                                 "Connectez-vous avec ce compte, ou tapez une autre adresse.",
                                                 {adresse}),
                                        {traduire("Se connecter"), traduire("Taper une autre adresse"), annuler()});
            if (choix == 0) {
                // Remembered first, because connexion reads the stored address to fill in its name
                // field.
                memoriserAdresse(adresse);
                return connexion(serveur);
            }
            if (choix != 1)
                return false;
            break;
        }
        case EtapeInscription::motDePasse: {
            const auto choisi = choisirMotDePasse();
            if (!choisi)
                return false;
            motDePasse = *choisi;
            etape = EtapeInscription::creation;
            break;
        }
        case EtapeInscription::creation: {
            annoncer(traduire("Création du compte…"));
            // majeur and conditions can be sent as fixed true values because this step is reached
            // only after conditions() has returned true, which takes both boxes ticked.
            const ReponseChat reponse = serveur.requete(QStringLiteral("POST"), QStringLiteral("/api/inscription"),
                                                        objet({{QStringLiteral("email"), adresse},
                                                               {QStringLiteral("motDePasse"), motDePasse},
                                                               {QStringLiteral("langue"), codeLangue(langueCourante())},
                                                               {QStringLiteral("majeur"), true},
                                                               {QStringLiteral("conditions"), true}}));
            if (ServeurChat::succes(reponse)) {
                // Stored before the code is checked, so if the user cancels the check the address
                // is still filled in at the next sign-in.
                memoriserAdresse(adresse);
                return verifierEmail(serveur, adresse);
            }
            pageMessage(traduire("Création du compte"), messageErreur(reponse));
            const QString code = ServeurChat::codeErreur(reponse);
            // Sends the user back to the step that can correct the error, and the following steps
            // are then run again: after email_pris, a new address is followed by a new choice of
            // password. An error tied to no step, such as a network failure, ends the sign-up.
            if (code == QLatin1String("email_invalide") || code == QLatin1String("email_pris"))
                etape = EtapeInscription::adresse;
            else if (code == QLatin1String("mot_de_passe_court") || code == QLatin1String("mot_de_passe_majuscule"))
                etape = EtapeInscription::motDePasse;
            else if (code == QLatin1String("conditions_non_acceptees") || code == QLatin1String("mineur_interdit"))
                etape = EtapeInscription::conditions;
            else
                return false;
            break;
        }
        }
    }
}

// Shows the terms with the two boxes and returns true only when both are ticked and the user
// continues.
bool conditions() {
    const QString caseConditions = traduire("J’ai lu et j’accepte les conditions d’utilisation de corvelune");
    const QString caseAge = traduire("Je certifie avoir 18 ans ou plus");
    bool accepte = false;
    bool majeur = false;
    QString message;
    for (;;) {
        const ResultatPage resultat =
            page(traduire("Conditions d’utilisation de corvelune"),
                 consigneAvec(message, traduire("Lisez les conditions d’utilisation, puis cochez les deux cases pour "
                                                "créer votre compte. Tabulation pour passer du texte aux cases.")),
                 {}, {traduire("Continuer"), annuler()}, std::nullopt, conditionsUtilisation(),
                 {{caseConditions, accepte}, {caseAge, majeur}});
        if (resultat.choix != 0)
            return false;
        // The states are read back into the variables that fill the page, so a box already ticked
        // stays ticked on the next round. With neither ticked, the message asks for the terms
        // first; the one about age comes once the terms are accepted.
        accepte = resultat.cases.value(0);
        majeur = resultat.cases.value(1);
        if (accepte && majeur)
            return true;
        if (!accepte)
            message = traduire("Pour créer votre compte, cochez la case : J’ai lu et j’accepte les conditions "
                               "d’utilisation de corvelune.");
        else
            message = traduire("corvelune est réservé aux personnes de 18 ans et plus. Pour créer votre compte, "
                               "cochez la case : Je certifie avoir 18 ans ou plus.");
    }
}

// Returns a password that has passed refusMotDePasse, or nothing if the user cancels. After a
// refusal both fields are empty, so the password and its confirmation are typed again together.
std::optional<QString> choisirMotDePasse() {
    QString message;
    for (;;) {
        const ResultatPage resultat =
            page(traduire("Choisissez votre mot de passe"),
                 consigneAvec(message, traduire("Au moins 10 caractères, dont une majuscule. Ce mot de passe sert "
                                                "à tout corvelune, le chat compris.")),
                 {{traduire("Mot de passe"), {}, true}, {traduire("Confirmez le mot de passe"), {}, true}},
                 {valider(), annuler()});
        if (resultat.choix != 0)
            return std::nullopt;
        const QString motDePasse = resultat.valeurs.value(0);
        if (const auto refus = refusMotDePasse(motDePasse, resultat.valeurs.value(1))) {
            message = *refus;
            continue;
        }
        return motDePasse;
    }
}

// True only when the reply holds emailPris as the JSON value true. A missing field, another type
// or a reply without that data gives false, so false does not prove that the address is free.
bool avantCreation(const ServeurChat& serveur, const QString& email) {
    const ReponseChat reponse = serveur.requete(QStringLiteral("POST"), QStringLiteral("/api/compte/avant-creation"),
                                                objet({{QStringLiteral("email"), email}}));
    return reponse.json.value(QLatin1String("emailPris")) == QJsonValue(true);
}

QString conditionsUtilisation() {
    // The contact takes the first of these that is not empty: the support address, the address for
    // the rules, then a plain mention of the site. The last paragraph of the terms therefore has
    // something to show in place of %@.
    QString contact = ServeurChat::adresseSupportParDefaut();
    if (contact.isEmpty())
        contact = ServeurChat::adresseReglesParDefaut();
    if (contact.isEmpty())
        contact = traduire("le site de corvelune");
    return traduire(
        "CONDITIONS D’UTILISATION DE CORVELUNE\n\n"
        "1. Votre compte\n"
        "Votre compte corvelune est personnel. Vous êtes responsable de votre mot de passe et de tout ce qui est "
        "fait avec votre compte.\n\n"
        "2. Âge\n"
        "corvelune est réservé aux personnes de 18 ans et plus. En créant votre compte, vous certifiez avoir 18 ans "
        "ou plus. Aucune pièce d’identité n’est demandée : une fausse déclaration engage seulement la personne qui "
        "l’a faite.\n\n"
        "3. Le chat et sa modération\n"
        "Les contenus inappropriés sont interdits et sanctionnés par la modération : insultes, harcèlement, propos "
        "haineux, contenus illégaux ou sexuels, publicité. Les sanctions vont de la suppression du message à "
        "l’exclusion temporaire ou définitive du chat. Les règles du chat s’appliquent.\n\n"
        "4. Données personnelles\n"
        "Nous gardons votre adresse e-mail et votre pseudo uniquement pour faire fonctionner votre compte. Nous ne "
        "les vendons ni ne les partageons jamais. Vous pouvez supprimer votre compte à tout moment dans les "
        "réglages du chat.\n\n"
        "5. Contact\n"
        "Pour toute question : %@",
        {contact});
}

} // namespace CompteCorvelune
