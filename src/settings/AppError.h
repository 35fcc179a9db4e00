#pragma once

// The user-facing validation error: one finished, translated sentence to show as it is.
//   AppError erreur;
//   if (!normaliserAdresse(texte, &erreur)) informer(traduire("Adresse invalide"), erreur.message);

#include <QString>

struct AppError {
    QString message;
};
