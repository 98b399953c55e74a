// What a child that reads untrusted files may still do once its files are known: read those
// files (and folders, with everything beneath them) and nothing else, write only to the
// descriptors it keeps (its pipes), and create no process, no socket and no file. Landlock
// confines the reads and the file system changes where the kernel has it; a seccomp filter
// (libseccomp) refuses processes, sockets, opening for writing and every call that changes the
// file system in any case, so that without Landlock only reads stay open to any file.
#pragma once

#include <string>
#include <vector>

struct SandboxRules {
    bool enabled = false;
    std::vector<std::string> readable;   // files, or folders with everything beneath them
};

// Whether the kernel confines file access by Landlock.
bool landlockAvailable();

// Applied in the child: every descriptor but standard output and error and keptFd is closed
// (standard input reads nothing), keptFd becomes descriptor 3, then the rules hold for good.
// Returns the descriptor keptFd now has, or -1 when the sandbox could not be made (the child
// must then stop: it may not read unconfined).
int enterSandbox(const SandboxRules& rules, int keptFd);
