/*
 * Gives the program one replaceable object for its requests to the desktop, and implements it with
 * Qt's URL opener, a D-Bus call to the file manager and external processes. Callers go through the
 * current instance, which is the real one until another is installed.
 */
#include "platform/Espace.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

namespace {
std::unique_ptr<Espace>& instance() {
    // Returned by reference so that installing can swap the object held here.
    static std::unique_ptr<Espace> espace = std::make_unique<EspaceSysteme>();
    return espace;
}
} // namespace

Espace& Espace::courant() {
    return *instance();
}

// The previous object is destroyed here, so references obtained earlier from courant() must not be
// kept. A null pointer must not be passed, since courant() dereferences it.
void Espace::installer(std::unique_ptr<Espace> espace) {
    instance() = std::move(espace);
}

bool EspaceSysteme::ouvrirUrl(const QUrl& adresse) {
    return QDesktopServices::openUrl(adresse);
}

bool EspaceSysteme::ouvrirFichier(const QString& chemin) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(chemin));
}

bool EspaceSysteme::reveler(const QString& chemin) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    message << QStringList{QUrl::fromLocalFile(chemin).toString()} << QString();
    // Blocks the caller for up to 3 seconds; an error or a timeout is not a ReplyMessage and leads
    // to the fallback.
    const QDBusMessage reponse = QDBusConnection::sessionBus().call(message, QDBus::Block, 3000);
    if (reponse.type() == QDBusMessage::ReplyMessage)
        return true;
    // No file manager speaks the interface: open the folder itself.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(chemin).absolutePath()));
}

bool EspaceSysteme::demarrerNouvelleInstance() {
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), {QStringLiteral("--nouvelle-instance")});
}

bool EspaceSysteme::gestionnaireDisponible(const QString& schema) {
    // xdg-open starts whatever the desktop registered; without a registration it fails later,
    // out of our sight. The registration is what xdg-mime reports.
    QProcess requete;
    requete.start(QStringLiteral("xdg-mime"),
                  {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + schema});
    // A missing xdg-mime fails at the start; one that hangs is killed and reaped, and the answer
    // is then no.
    if (!requete.waitForStarted(2000) || !requete.waitForFinished(3000)) {
        requete.kill();
        requete.waitForFinished(1000);
        return false;
    }
    // The output decides, not the exit code: for "tel", a bare line feed trims to nothing and
    // means no handler.
    return requete.exitStatus() == QProcess::NormalExit && !requete.readAllStandardOutput().trimmed().isEmpty();
}
