#pragma once

#include "chat/ServeurChat.h"

#include <QString>
#include <QStringList>

#include <optional>

// The account pages: sign up, verify the address, log in, set a new password. Form pages shown
// one after the other in the host window through the dialog service; each request goes through
// `serveur` without a token. They end with a session token in the token file, or with nothing.
// Nothing is kept between calls but the remembered address "chat.email".
namespace CompteCorvelune {

enum class EtapeInscription { conditions, adresse, motDePasse, creation };

// The account home page's loop: true once a token is stored, false when the person gives up.
bool exigerCompte(const ServeurChat& serveur);
bool connexion(const ServeurChat& serveur);
bool verifierEmail(const ServeurChat& serveur, const QString& email);
bool motDePasseOublie(const ServeurChat& serveur);
bool inscription(const ServeurChat& serveur);
bool conditions();
std::optional<QString> choisirMotDePasse();
bool avantCreation(const ServeurChat& serveur, const QString& email);

// The account wording of a failed reply (the general wording for most codes).
QString messageErreur(const ReponseChat& reponse);
// The terms of use, translated.
QString conditionsUtilisation();

// The three page shapes.
void pageMessage(const QString& titre, const QString& texte);
std::optional<QString> pageChamp(const QString& titre, const QString& consigne, const QString& valeur, bool secret);
int pageChoix(const QString& titre, const QString& consigne, const QStringList& actions);

// Rules shared by the password pages: user-perceived characters, and the uppercase test.
int nombreCaracteres(const QString& texte);
bool contientMajuscule(const QString& texte);
// The characters of a typed code that are numbers in the Unicode sense, in order.
QString chiffresCode(const QString& texte);

// Spaces and tabs removed at both ends (other white space is the server's to judge).
QString rogner(const QString& texte);

// The remembered address ("chat.email").
QString adresseMemorisee();
void memoriserAdresse(const QString& email);

} // namespace CompteCorvelune
