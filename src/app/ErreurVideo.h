#pragma once

#include <QString>

// The error of background work shared by the video downloader and the TV guide: one finished
// sentence, already translated when the error is made, shown or spoken as it stands.
struct ErreurVideo {
    QString message;

    const QString& description() const { return message; }
};
