/*
 * Gives up the calling process's rights in a fixed sequence run by enterSandbox: descriptors
 * first, then new privileges, then file access through Landlock, then system calls through
 * seccomp. The helpers share no state: they report success as a bool, and the first failure makes
 * enterSandbox return -1 with the steps already done still in force. Neither kernel mechanism can
 * be undone, so this belongs in a process that has no other work left.
 */
#include "isolation/sandbox.h"

#include <fcntl.h>
#include <linux/landlock.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int keptDescriptor = 3;

long landlockAbi()
{
    // With this flag the call makes no ruleset and returns the highest Landlock version the kernel
    // supports, or -1 when Landlock is missing or disabled.
    return syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
}

// Every file-system right of the ABI: whatever is handled and not granted is refused.
__u64 handledRights(long abi)
{
    // These are the rights of version 1. The kernel rejects a whole ruleset that names a right it
    // does not know, so later rights are added by version.
    __u64 rights = LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_READ_FILE |
        LANDLOCK_ACCESS_FS_READ_DIR | LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
        LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
        LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK |
        LANDLOCK_ACCESS_FS_MAKE_SYM;
    if (abi >= 2)
        rights |= LANDLOCK_ACCESS_FS_REFER;
    if (abi >= 3)
        rights |= __u64(1) << 14;   // truncating, named in newer headers
    return rights;
}

bool allowReading(int ruleset, const std::string& path)
{
    // O_PATH yields a handle that only identifies the place, without opening the file for reading.
    const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;   // a file that is not there needs no right
    struct stat info;
    const bool folder = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    landlock_path_beneath_attr rule{};
    // The kernel rejects folder rights on a plain file, so READ_DIR is added only for folders.
    rule.allowed_access = LANDLOCK_ACCESS_FS_READ_FILE | (folder ? LANDLOCK_ACCESS_FS_READ_DIR : 0);
    rule.parent_fd = fd;
    const bool added = syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) == 0;
    ::close(fd);
    return added;
}

// false only when Landlock is there and still failed; without it, seccomp stands alone.
bool confineFiles(const SandboxRules& rules)
{
    const long abi = landlockAbi();
    if (abi < 1)
        return true;
    landlock_ruleset_attr attributes{};
    attributes.handled_access_fs = handledRights(abi);
    const int ruleset = int(syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0));
    if (ruleset < 0)
        return false;
    bool ok = true;
    for (const std::string& path : rules.readable)
        ok = ok && allowReading(ruleset, path);
    // Needs no-new-privileges, which enterSandbox sets beforehand.
    ok = ok && syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
    ::close(ruleset);
    return ok;
}

bool refuse(scmp_filter_ctx filter, int call, int error = EPERM)
{
    // With no argument compared, the call is refused whatever it is given; it fails with the error
    // and the process runs on.
    return seccomp_rule_add(filter, SCMP_ACT_ERRNO(error), call, 0) == 0;
}

// Processes, sockets, writing opens and file-system changes refused; threads stay allowed.
bool filterCalls()
{
    // Calls that match no rule are allowed, so each refusal needs its own rule.
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (filter == nullptr)
        return false;
    bool ok = true;
    for (int call : {SCMP_SYS(fork), SCMP_SYS(vfork), SCMP_SYS(execve), SCMP_SYS(execveat), SCMP_SYS(socket),
             SCMP_SYS(socketpair), SCMP_SYS(connect), SCMP_SYS(bind), SCMP_SYS(listen), SCMP_SYS(accept),
             SCMP_SYS(accept4), SCMP_SYS(ptrace), SCMP_SYS(process_vm_readv), SCMP_SYS(process_vm_writev),
             SCMP_SYS(creat), SCMP_SYS(mkdir), SCMP_SYS(mkdirat), SCMP_SYS(mknod), SCMP_SYS(mknodat),
             SCMP_SYS(unlink), SCMP_SYS(unlinkat), SCMP_SYS(rmdir), SCMP_SYS(rename), SCMP_SYS(renameat),
             SCMP_SYS(renameat2), SCMP_SYS(link), SCMP_SYS(linkat), SCMP_SYS(symlink), SCMP_SYS(symlinkat),
             SCMP_SYS(truncate), SCMP_SYS(chmod), SCMP_SYS(fchmod), SCMP_SYS(fchmodat), SCMP_SYS(chown),
             SCMP_SYS(fchown), SCMP_SYS(lchown), SCMP_SYS(fchownat), SCMP_SYS(setxattr), SCMP_SYS(lsetxattr),
             SCMP_SYS(fsetxattr), SCMP_SYS(mount), SCMP_SYS(umount2), SCMP_SYS(chroot), SCMP_SYS(pivot_root),
             SCMP_SYS(io_uring_setup), SCMP_SYS(bpf), SCMP_SYS(perf_event_open), SCMP_SYS(userfaultfd),
             SCMP_SYS(keyctl), SCMP_SYS(add_key), SCMP_SYS(request_key), SCMP_SYS(unshare), SCMP_SYS(setns)})
        ok = ok && refuse(filter, call);
    // clone3 hides its flags behind a pointer: glibc then falls back to clone, whose flags show.
    ok = ok && refuse(filter, SCMP_SYS(clone3), ENOSYS);
    // openat2 also keeps its flags behind a pointer, which a filter cannot follow; ENOSYS makes it
    // look like an older kernel.
    ok = ok && refuse(filter, SCMP_SYS(openat2), ENOSYS);
    // Matches when the CLONE_THREAD bit is absent, which means a new process rather than a thread.
    ok = ok &&
        seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(clone), 1,
            SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0)) == 0;
    // Any one of the writing flags: one rule each, as the comparison takes one mask and value.
    for (scmp_datum_t flag : {scmp_datum_t(O_WRONLY), scmp_datum_t(O_RDWR), scmp_datum_t(O_CREAT),
             scmp_datum_t(O_TRUNC), scmp_datum_t(O_APPEND)}) {
        // The flags are argument 1 of open but argument 2 of openat. O_RDONLY is 0 and matches
        // none of the rules.
        ok = ok && seccomp_rule_add(filter, SCMP_ACT_ERRNO(EACCES), SCMP_SYS(open), 1,
                       SCMP_A1(SCMP_CMP_MASKED_EQ, flag, flag)) == 0;
        ok = ok && seccomp_rule_add(filter, SCMP_ACT_ERRNO(EACCES), SCMP_SYS(openat), 1,
                       SCMP_A2(SCMP_CMP_MASKED_EQ, flag, flag)) == 0;
    }
    ok = ok && seccomp_load(filter) == 0;
    seccomp_release(filter);
    return ok;
}

}   // namespace

bool landlockAvailable() { return landlockAbi() >= 1; }

int enterSandbox(const SandboxRules& rules, int keptFd)
{
    if (keptFd != keptDescriptor && ::dup2(keptFd, keptDescriptor) < 0)
        return -1;
    // Opened before Landlock applies, as /dev/null need not be among the readable paths.
    const int nothing = ::open("/dev/null", O_RDONLY);
    if (nothing < 0 || ::dup2(nothing, STDIN_FILENO) < 0)
        return -1;
    ::close_range(keptDescriptor + 1, ~0U, 0);   // the parent's windows, sockets and files
    // Lets an unprivileged process install both the Landlock rules and the filter, so it must come
    // before them.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return -1;
    if (!confineFiles(rules) || !filterCalls())
        return -1;
    return keptDescriptor;
}
