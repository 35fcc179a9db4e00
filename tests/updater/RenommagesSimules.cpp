// Loaded into the real program (LD_PRELOAD) for its folder exchange: a file system without the
// one-step exchange, as FUSE exFAT or some network shares, where renameat2 refuses
// RENAME_EXCHANGE. With COUPURE_AU_RENOMMAGE=n, the n-th rename is never done: the whole process
// group is killed just before it, as a power cut would take the install script with it.
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" int renameat2(int ancienDossier, const char* ancien, int nouveauDossier, const char* nouveau,
                         unsigned int drapeaux) {
    if (drapeaux & RENAME_EXCHANGE) {
        errno = EINVAL;
        return -1;
    }
    return int(::syscall(SYS_renameat2, ancienDossier, ancien, nouveauDossier, nouveau, drapeaux));
}

extern "C" int rename(const char* ancien, const char* nouveau) {
    static int renommages = 0;
    const char* coupure = std::getenv("COUPURE_AU_RENOMMAGE");
    if (coupure && std::atoi(coupure) == ++renommages)
        ::kill(0, SIGKILL);
    return int(::syscall(SYS_renameat2, AT_FDCWD, ancien, AT_FDCWD, nouveau, 0));
}
