#pragma once

#include <QUrl>

// The one rule for addresses of our own services and of outside services we call: https,
// or plain http to this machine only (tests run their servers on the loopback address).
bool adresseReseauAcceptable(const QUrl& adresse);
