#pragma once

#include <QString>

// The error of background work shared by the video downloader and the TV guide: one finished
// sentence, already translated when the error is made, shown or spoken as it stands.
struct ErreurVideo {
    QString message;
    // The disk, not the connection, is at fault (a full disk…): no advice to check the network.
    bool horsConnexion = false;

    const QString& description() const { return message; }
};
