// Any bytes as a live-channel frame, decoded and handed to the chat session's event handling:
// never a crash, the room list never above its cap. The session is not configured, so nothing
// goes out; the program folders live in a temporary folder.
#include "chat/DirectChat.h"
#include "chat/SessionChat.h"
#include "platform/Dialogues.h"
#include "platform/Sons.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QTemporaryDir dossier;
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, dossier.path().toUtf8());
    static QCoreApplication application(*argc, *argv);
    Sons::installer(std::make_unique<SonsEnregistres>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    static SessionChat session{QString()};
    const auto objet = DirectChat::decoderTrame(QByteArray(reinterpret_cast<const char*>(donnees), qsizetype(taille)));
    if (!objet)
        return 0;
    session.traiterDirect(*objet);
    if (session.messages().size() > SessionChat::kMaxSalon || session.messagesSalon().size() > SessionChat::kMaxSalon)
        __builtin_trap();
    // What one input recorded is of no use to the next; kept, it grows without end.
    static_cast<SonsEnregistres&>(Sons::courant()).joues.clear();
    Dialogues::courant().oublierQuestions();
    return 0;
}
