// Running part of a test as an ordinary user: root may read and write any file whatever its
// mode, so checks of file permissions drop to "nobody" in a forked child when the tests run as
// root (as in CI).
#pragma once

#include <functional>

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ordinary_user {

// The user the action runs as: "nobody" for root, else the user the tests run as; nullptr when
// root has no "nobody".
inline const passwd* account() { return geteuid() == 0 ? getpwnam("nobody") : getpwuid(geteuid()); }

// Runs action as account() and returns its result (0 .. 98; 99 when it died), or -1 when
// privileges could not be dropped. For root the action runs in a forked child, so it must report through its result
// only (no test assertions there).
inline int run(const std::function<int()>& action)
{
    if (geteuid() != 0)
        return action();
    const passwd* user = account();
    if (user == nullptr)
        return -1;
    const uid_t uid = user->pw_uid;
    const gid_t gid = user->pw_gid;
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 || setresuid(uid, uid, uid) != 0 ||
            geteuid() == 0)
            _exit(100);
        _exit(action());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    if (!WIFEXITED(status))
        return 99;   // the action died: a result no action gives
    return WEXITSTATUS(status) >= 100 ? -1 : WEXITSTATUS(status);
}

}   // namespace ordinary_user
