#pragma once

#include <QString>
#include <QUrl>

// The program's registration with Google and Google's service addresses. The values come from
// the build (never shown, logged or spoken); tests give their own, pointing at 127.0.0.1.
struct ParametresGoogle {
    QString identifiantClient;
    QString secretClient;
    QUrl adresseAutorisation;
    QUrl adresseJeton;
    QUrl adresseRevocation;
    QUrl adresseContacts;
    // How long the browser has to come back to the program.
    int attenteRetourMs = 300 * 1000;

    // The values this build was made with.
    static ParametresGoogle construction();
    // The import is offered only with a client identifier.
    bool disponible() const { return !identifiantClient.isEmpty(); }
};
