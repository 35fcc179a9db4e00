// The chat window under load, shown offscreen: a "bienvenue" of 10 000 messages, then 200 live
// messages a second for 10 s through the live handling, Down pressed every 50 ms. Prints the
// welcome's time (target < 300 ms), the longest event-loop stall and the key latency (< 50 ms
// each), the memory and the room's rows at the end (500).
#include "chat/SessionChat.h"
#include "chat/ui/Chat.h"
#include "chat/ui/TableChat.h"
#include "platform/Sons.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {
QJsonObject message(int i) {
    return {{"id", QStringLiteral("m%1").arg(i)},
            {"texte", QStringLiteral("Message %1, avec des accents é à ç et un émoji 😀\nsur deux lignes").arg(i)},
            {"pseudo", QStringLiteral("Élodie%1").arg(i % 40)},
            {"date", "2024-03-05T10:20:30.123Z"}};
}

long memoireKo() {
    QFile statut(QStringLiteral("/proc/self/status"));
    if (!statut.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& ligne : statut.readAll().split('\n'))
        if (ligne.startsWith("VmRSS:"))
            return ligne.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    QTemporaryDir dossier;
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, dossier.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Sons::installer(std::make_unique<SonsEnregistres>());

    Chat chat{QString()};
    SessionChat& session = chat.session();
    chat.fenetre()->show();
    chat.table()->setFocus();

    QJsonArray historique;
    for (int i = 0; i < 10000; ++i)
        historique.append(message(i));
    const QJsonObject bienvenue{{"type", "bienvenue"}, {"salon", "fr"}, {"pseudo", "Ana"}, {"historique", historique}};
    QElapsedTimer chrono;
    chrono.start();
    session.traiterDirect(bienvenue);
    QApplication::processEvents();
    const double accueil = double(chrono.nsecsElapsed()) / 1e6;

    int envoyes = 10000;
    qint64 pireArret = 0, pireTouche = 0;
    QElapsedTimer battement;
    battement.start();
    QTimer pouls;
    QObject::connect(&pouls, &QTimer::timeout, [&] { pireArret = qMax(pireArret, battement.restart()); });
    pouls.start(1);
    QTimer flux;
    flux.setTimerType(Qt::PreciseTimer);
    qint64 tempsTraitement = 0;
    QObject::connect(&flux, &QTimer::timeout, [&] {
        QElapsedTimer mesure;
        mesure.start();
        session.traiterDirect({{"type", "message"}, {"message", message(envoyes++)}});
        tempsTraitement += mesure.nsecsElapsed();
    });
    flux.start(5);
    QTimer touches;
    QObject::connect(&touches, &QTimer::timeout, [&] {
        QElapsedTimer mesure;
        mesure.start();
        QKeyEvent bas(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(chat.table(), &bas);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        pireTouche = qMax(pireTouche, mesure.elapsed());
    });
    touches.start(50);
    QTimer::singleShot(10000, &application, &QApplication::quit);
    battement.restart();
    application.exec();

    std::printf("welcome of 10 000 messages: %.1f ms (target < 300 ms)\n", accueil);
    std::printf("live: %d messages in 10 s; longest event-loop stall %lld ms, longest key %lld ms (targets < 50 ms)\n",
                envoyes - 10000, static_cast<long long>(pireArret), static_cast<long long>(pireTouche));
    std::printf("live handling: %.2f ms per message on average (the rest is layout and painting)\n",
                double(tempsTraitement) / 1e6 / qMax(1, envoyes - 10000));
    std::printf("memory %ld KiB; room rows at the end: %d (500 expected)\n", memoireKo(), session.messages().size());
    return 0;
}
