#pragma once

#include <QString>
#include <QtGlobal>

// The engines that only one tool needs (the stream engine, PDF reading and text recognition,
// speech capture and recognition) live in modules that the program opens the first time a tool
// asks for them, so that it starts with only what its home list needs. A module is looked for in
// lib/corvelune beside the installed program's bin folder, or, for a program run from its build
// tree (tests, benchmarks), in the build tree's module folder. Modules are never closed. Main
// thread or any thread: opening is serialised.
//
// A module that is there but unusable is absent, like a missing one: a file shorter than its
// own headers say (a partial copy), a symbol that does not resolve at load (a module left from
// another build, a library of its own missing), or a module of another version than the
// program's (each module names its version in `corvelune_version_module`).
class ModuleMoteur {
public:
    // The entry point `entree` of the module `nom` ("flux"), opened on the first call; nullptr
    // when the module is absent or lacks the entry point. A failure is remembered: the next call
    // answers at once.
    static QFunctionPointer fonction(const char* nom, const char* entree);

    // The table of functions `Table` that the entry point `entree` of the module `nom` hands
    // over; nullptr when the module is absent or the table is not of this program's shape (its
    // first member, `taille`, is the size of the table the module was built with).
    template <class Table> static const Table* table(const char* nom, const char* entree) {
        const auto acces = reinterpret_cast<const Table* (*)()>(fonction(nom, entree));
        const Table* table = acces ? acces() : nullptr;
        return table && table->taille == sizeof(Table) ? table : nullptr;
    }

    // Whether the module `nom` can be used (opening it if needed): what a caller asks to tell an
    // absent engine from a failing operation.
    static bool present(const char* nom);

    // Whether the file at `chemin` is a whole ELF shared object: as long as its program headers
    // and section headers say. Loading a shorter one would fault inside the system loader.
    static bool fichierEntier(const QString& chemin);

    // Tests: the folder searched instead of the usual places (empty: back to them). Modules
    // already opened stay open.
    static void definirDossier(const QString& dossier);
};
