#pragma once

#include <QDBusUnixFileDescriptor>
#include <QString>

// Keeps the computer from going to sleep while held (the radio alarm, while armed): a logind
// "sleep" inhibitor whose descriptor is held until `relacher`. Without a system bus it holds
// nothing and stays silent; `tenu` still tells what was asked. A closed lid follows the
// system's own settings (logind ignores inhibitors for the lid by default).
class MaintienEveil {
public:
    static MaintienEveil& partage();

    void tenir(const QString& raison);
    void relacher();
    bool tenu() const { return m_tenu; }

private:
    bool m_tenu = false;
    QDBusUnixFileDescriptor m_descripteur;
};
