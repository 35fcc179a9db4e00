// Part of every module: the version it was built for, which the program checks before it calls
// anything in it (a module left from another install is then absent).
#include <QtGlobal>

extern "C" Q_DECL_EXPORT const char corvelune_version_module[] = CORVELUNE_VERSION_MODULE;
