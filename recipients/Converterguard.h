#pragma once

#include <sys/types.h>

// What a conversion leaves behind when the program ends in its middle: the outside
// converter's process group and the private folder it works in. While either is held here,
// the signals that end the program (SIGTERM, SIGINT, SIGHUP) first stop that group and remove
// that folder, then end the program as the signal would have, or run the handler that was
// there before. A signal the program ignores stays ignored. The handler uses system calls
// only, since it may interrupt any thread anywhere.
class ConverterGuard
{
public:
    // A private folder, open as folderFd (still the caller's) at path. Returns false when the
    // guard holds as many folders as it can; a folder it does not hold is left to the sweep of
    // a later conversion.
    static bool HoldFolder(int folderFd, const char* path);
    static void ReleaseFolder(int folderFd);
    // The process group of a started converter (its leader's id).
    static bool HoldGroup(pid_t group);
    static void ReleaseGroup(pid_t group);

    // Removes what the folder open as folderFd holds, folders inside it to a few levels deep,
    // never following a symbolic link; what lies deeper stays. System calls only, so that the
    // signal handler may run it.
    static void EmptyFolder(int folderFd);
};
