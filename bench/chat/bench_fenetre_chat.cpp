// The chat window under load, shown offscreen: a "bienvenue" of 10 000 messages, then 200 live
// messages a second for 10 s through the live handling, Down pressed every 50 ms; then the same
// flood in a private conversation of 10 000 messages (uncapped). The conversation is put in the
// list model as the session does on opening one, without a server. Prints the welcome's time
// (target < 300 ms), the longest event-loop stall and the key latency (< 50 ms each), the memory
// and the rows at the end (500 in the room, 12 000 in the conversation).
#include "MesuresBench.h"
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

#include <functional>

#include <cstdio>

namespace {
QJsonObject message(int i, const char* auteur = "pseudo") {
    return {{"id", QStringLiteral("m%1").arg(i)},
            {"texte", QStringLiteral("Message %1, avec des accents é à ç et un émoji 😀\nsur deux lignes").arg(i)},
            {QLatin1String(auteur), QStringLiteral("Élodie%1").arg(i % 40)},
            {"date", "2024-03-05T10:20:30.123Z"}};
}

struct Flux {
    int recus = 0;
    qint64 pireArret = 0;
    qint64 pireTouche = 0;
    qint64 tempsTraitement = 0;
};

// 200 messages a second for 10 s, each handed to `recevoir` when due (a late turn of the event
// loop catches up), Down pressed every 50 ms; a 1 ms heartbeat measures the loop's stalls.
Flux inonder(QWidget* liste, const std::function<void(int)>& recevoir) {
    constexpr int kTotal = 2000;
    Flux flux;
    QElapsedTimer battement;
    battement.start();
    QTimer pouls;
    QObject::connect(&pouls, &QTimer::timeout, [&] { flux.pireArret = qMax(flux.pireArret, battement.restart()); });
    pouls.start(1);
    QEventLoop boucle;
    QElapsedTimer depuisDebut;
    QTimer envoi;
    envoi.setTimerType(Qt::PreciseTimer);
    QObject::connect(&envoi, &QTimer::timeout, [&] {
        const int dus = qMin<int>(kTotal, int(depuisDebut.elapsed() / 5) + 1);
        QElapsedTimer mesure;
        mesure.start();
        for (; flux.recus < dus; ++flux.recus)
            recevoir(flux.recus);
        flux.tempsTraitement += mesure.nsecsElapsed();
        if (flux.recus == kTotal) {
            envoi.stop();
            QTimer::singleShot(50, &boucle, &QEventLoop::quit);
        }
    });
    QTimer touches;
    QObject::connect(&touches, &QTimer::timeout, [&] {
        QElapsedTimer mesure;
        mesure.start();
        QKeyEvent bas(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(liste, &bas);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        flux.pireTouche = qMax(flux.pireTouche, mesure.elapsed());
    });
    depuisDebut.start();
    envoi.start(5);
    touches.start(50);
    battement.restart();
    boucle.exec();
    return flux;
}

void rapporter(const char* ou, const Flux& flux, int lignes, int attendues) {
    std::printf("%s: %d messages in 10 s; longest event-loop stall %lld ms, longest key %lld ms (targets < 50 ms)\n",
                ou, flux.recus, static_cast<long long>(flux.pireArret), static_cast<long long>(flux.pireTouche));
    objectif(flux.pireArret < 50, QByteArray(ou) + ": event-loop stall under 50 ms");
    objectif(flux.pireTouche < 50, QByteArray(ou) + ": key under 50 ms");
    std::printf("%s: live handling %.2f ms per message on average; rows at the end: %d (%d expected)\n", ou,
                double(flux.tempsTraitement) / 1e6 / qMax(1, flux.recus), lignes, attendues);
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
    std::printf("welcome of 10 000 messages: %.1f ms (target < 300 ms)\n", accueil);
    objectif(accueil < 300, "welcome of 10 000 messages under 300 ms");

    const Flux salon = inonder(chat.table(), [&](int i) {
        session.traiterDirect({{"type", "message"}, {"message", message(10000 + i)}});
    });
    rapporter("room", salon, session.messages().size(), 500);
    std::printf("memory %lld KiB\n", memoireResidenteKo());

    QList<MessageChat> conversation;
    for (int i = 0; i < 10000; ++i)
        conversation.append(*MessageChat::depuisPrive(message(i, "de")));
    chrono.restart();
    session.messages().remplacer(std::move(conversation));
    chat.table()->selectionnerLigne(session.messages().size() - 1);
    QApplication::processEvents();
    std::printf("private conversation of 10 000 messages opened: %.1f ms\n", double(chrono.nsecsElapsed()) / 1e6);
    const Flux prive = inonder(
        chat.table(), [&](int i) { session.messages().ajouter(*MessageChat::depuisPrive(message(20000 + i, "de"))); });
    rapporter("private", prive, session.messages().size(), 12000);
    std::printf("memory %lld KiB\n", memoireResidenteKo());
    return issueBench();
}
