#include "contacts/ParametresGoogle.h"

// Generated at configure time in the build folder from the untracked settings file: the client
// secret never sits in the sources.
#include "ParametresGoogleConstruction.h"

ParametresGoogle ParametresGoogle::construction() {
    ParametresGoogle parametres;
    parametres.identifiantClient = QStringLiteral(CORVELUNE_GOOGLE_CLIENT_ID);
    parametres.secretClient = QStringLiteral(CORVELUNE_GOOGLE_CLIENT_SECRET);
    parametres.adresseAutorisation = QUrl(QStringLiteral(CORVELUNE_GOOGLE_ADRESSE_AUTORISATION), QUrl::StrictMode);
    parametres.adresseJeton = QUrl(QStringLiteral(CORVELUNE_GOOGLE_ADRESSE_JETON), QUrl::StrictMode);
    parametres.adresseRevocation = QUrl(QStringLiteral(CORVELUNE_GOOGLE_ADRESSE_REVOCATION), QUrl::StrictMode);
    parametres.adresseContacts = QUrl(QStringLiteral(CORVELUNE_GOOGLE_ADRESSE_CONTACTS), QUrl::StrictMode);
    return parametres;
}
