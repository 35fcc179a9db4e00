#pragma once

#include <QString>
#include <QtGlobal>

// The engines that only one tool needs (the stream engine, PDF reading and text recognition,
// speech capture and recognition) live in modules that the program opens the first time a tool
// asks for them, so that it starts with only what its home list needs. A module is looked for in
// lib/corvelune beside the installed program's bin folder, or, for a program run from its build
// tree (tests, benchmarks), in the build tree's module folder. Modules are never closed. Main
// thread or any thread: opening is serialised.
class ModuleMoteur {
public:
    // The entry point `entree` of the module `nom` ("flux"), opened on the first call; nullptr
    // when the module is missing, cannot be loaded (a library of its own is missing, a symbol
    // is undefined) or lacks the entry point. A failure is remembered: the next call answers at
    // once.
    static QFunctionPointer fonction(const char* nom, const char* entree);

    // Tests: the folder searched instead of the usual places (empty: back to them). Modules
    // already opened stay open.
    static void definirDossier(const QString& dossier);
};
