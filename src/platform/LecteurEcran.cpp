/*
 * Answers from a forced value when one is set, otherwise from a D-Bus watcher created on the first
 * unforced call. The watcher subscribes to property changes, then reads the current value once.
 * Later signals update the same flag, which actif() returns without another bus call.
 */
#include "platform/LecteurEcran.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

namespace {
const QString kService = QStringLiteral("org.a11y.Bus");
const QString kChemin = QStringLiteral("/org/a11y/bus");
const QString kInterface = QStringLiteral("org.a11y.Status");
const QString kPropriete = QStringLiteral("ScreenReaderEnabled");

// Follows the property; lives as long as the program.
class Surveillance : public QObject {
    Q_OBJECT

public:
    explicit Surveillance(QObject* parent) : QObject(parent) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        // Subscribed before the read, so a change made between the two still arrives as a signal.
        bus.connect(kService, kChemin, QStringLiteral("org.freedesktop.DBus.Properties"),
                    QStringLiteral("PropertiesChanged"), this, SLOT(surChangement(QString, QVariantMap, QStringList)));
        // Read once, briefly: the bus answers at once or is not there.
        QDBusMessage question = QDBusMessage::createMethodCall(
            kService, kChemin, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        question << kInterface << kPropriete;
        // Blocks for at most 1000 ms; an error or time-out leaves m_actif false until a change
        // signal comes.
        const QDBusMessage reponse = bus.call(question, QDBus::Block, 1000);
        if (reponse.type() == QDBusMessage::ReplyMessage && !reponse.arguments().isEmpty())
            m_actif = reponse.arguments().constFirst().value<QDBusVariant>().variant().toBool();
    }

    bool m_actif = false;

public slots:
    void surChangement(const QString& interface, const QVariantMap& changees, const QStringList&) {
        // The signal may concern another interface or property of the object.
        if (interface == kInterface && changees.contains(kPropriete))
            m_actif = changees.value(kPropriete).toBool();
    }
};

std::optional<bool>& simulation() {
    static std::optional<bool> valeur;
    return valeur;
}
} // namespace

bool LecteurEcran::actif() {
    if (simulation())
        return *simulation();
    // Made on the main thread by the first dialog; goes with the application.
    static QPointer<Surveillance> surveillance = new Surveillance(QCoreApplication::instance());
    // Once the application has deleted its child, the QPointer is null and the static is not built
    // again: the answer is false.
    return surveillance && surveillance->m_actif;
}

void LecteurEcran::simuler(std::optional<bool> actif) {
    simulation() = actif;
}

#include "LecteurEcran.moc"
