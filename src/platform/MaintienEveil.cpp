/*
 * Takes a logind sleep inhibitor over the system bus and keeps its descriptor in one process-wide
 * object, so the block lasts until that descriptor is replaced.
 */
#include "platform/MaintienEveil.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>

MaintienEveil& MaintienEveil::partage() {
    static MaintienEveil maintien;
    return maintien;
}

void MaintienEveil::tenir(const QString& raison) {
    if (m_tenu)
        return;
    // Set before the bus is tried, so `tenu` reports the request even when no inhibitor was
    // obtained; further calls return at once, their reason unused, until `relacher`.
    m_tenu = true;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    QDBusMessage appel = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    appel << QStringLiteral("sleep") << QStringLiteral("corvelune") << raison << QStringLiteral("block");
    // A short wait: a missing logind must not hold the window.
    const QDBusReply<QDBusUnixFileDescriptor> reponse = bus.call(appel, QDBus::Block, 2000);
    if (reponse.isValid())
        m_descripteur = reponse.value();
}

void MaintienEveil::relacher() {
    m_tenu = false;
    // Closing our copy of the descriptor ends the inhibition.
    m_descripteur = QDBusUnixFileDescriptor();
}
