// Index of this file:
// [SECTION] Child processes, pipes and time-outs
// [SECTION] DevIL and Xlib, loaded on demand
// [SECTION] PNG files
// [SECTION] Starting and stopping
// [SECTION] Output, waits and exits
// [SECTION] Input
// [SECTION] The panel's layout file
// [SECTION] Window geometry and pictures

#include "tests/support/app_driver.h"
#include "tests/support/test_files.h"

#include <IL/il.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

#ifndef KESTRANE_EXECUTABLE
#error "KESTRANE_EXECUTABLE must name the program under test"
#endif
#ifndef KESTRANE_SOURCE_DIR
#error "KESTRANE_SOURCE_DIR must name the source tree"
#endif

// [SECTION] Child processes, pipes and time-outs ------------------------------------------

namespace {

using Clock = std::chrono::steady_clock;

// findWindow anchors this between ^ and $, so it must equal the whole title; with any other title
// windowId stays empty.
const char* const windowTitle = "Volume Rendering Application";

// A steady clock keeps time-outs right when the system time is changed. Fractions of a millisecond
// are cut off: 2.5 gives 2500 ms.
Clock::time_point deadlineAfter(double seconds)
{
    return Clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000.0));
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string readWholeFile(const std::string& name) { return readFile(name); }

// The result points into the strings of words, so words must stay alive and unchanged until the
// exec call. The closing null pointer is how exec finds the end.
std::vector<char*> argvOf(std::vector<std::string>& words)
{
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    return argv;
}

// In a child right after fork: the kernel sends it signal when the thread that forked it
// (the test's) ends, however it ends (a ctest time-out kills the test without running any
// destructor), so neither Xvfb nor the program nor a stuck tool outlives the test. The
// check after prctl covers a parent that was gone before the call.
void dieWithParent(pid_t parent, int signal)
{
    if (prctl(PR_SET_PDEATHSIG, signal) != 0 || getppid() != parent)
        _exit(125);
}

// Follows the shell's convention: exit(3) gives 3, a death by SIGKILL (9) gives 137. Tests can
// therefore tell a crash from an ordinary failure.
int statusOf(int waitStatus)
{
    if (WIFEXITED(waitStatus))
        return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus))
        return 128 + WTERMSIG(waitStatus);
    return -1;
}

// Runs to completion (or kills it at the deadline); returns its status, -1 on time-out.
int runChild(std::vector<std::string> words, const std::string& display, std::string* out, double seconds)
{
    // Close-on-exec applies to the two original descriptors only; the copy that dup2 puts on the
    // child's stdout survives the exec.
    int pipeFds[2] = {-1, -1};
    if (out && pipe2(pipeFds, O_CLOEXEC) != 0)
        return -1;
    // Taken before the fork: in the child, getppid() could already name the process that adopted
    // it, and dieWithParent would have nothing to compare with.
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        dieWithParent(parent, SIGKILL);
        setenv("DISPLAY", display.c_str(), 1);
        int devNull = open("/dev/null", O_RDWR);
        // Without a caller's string the output is thrown away; stderr is thrown away in either
        // case.
        dup2(out ? pipeFds[1] : devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        std::vector<char*> argv = argvOf(words);
        execvp(argv[0], argv.data());
        // 127 is the shell's status for a command that could not be run. _exit leaves out the exit
        // handlers and stream buffers copied from the test process.
        _exit(127);
    }
    Clock::time_point deadline = deadlineAfter(seconds);
    if (out) {
        // As long as the parent held its own write end open, read would never report the end of
        // the output.
        close(pipeFds[1]);
        char buffer[4096];
        for (;;) {
            // Recomputed for every read, so a child that keeps trickling output cannot stretch the
            // time-out.
            int left = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
            if (left <= 0)
                break;
            pollfd p{pipeFds[0], POLLIN, 0};
            if (poll(&p, 1, left) <= 0)
                break;
            ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            out->append(buffer, static_cast<size_t>(n));
        }
        close(pipeFds[0]);
    }
    int status = 0;
    // The end of the output is not the end of the process, so the exit is waited for separately,
    // within what is left of the same deadline.
    while (Clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return statusOf(status);
        sleepMs(5);
    }
    // SIGKILL cannot be caught, so the blocking waitpid after it returns soon and leaves no zombie
    // behind.
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// [SECTION] DevIL and Xlib, loaded on demand ----------------------------------------------

void ensureDevIL()
{
    // DevIL's settings are global, so one set-up serves the whole process. The upper-left origin
    // makes row 0 the top row in every picture that readPng returns.
    static bool initialized = false;
    if (initialized)
        return;
    ilInit();
    ilEnable(IL_ORIGIN_SET);
    ilOriginFunc(IL_ORIGIN_UPPER_LEFT);
    initialized = true;
}

// The few Xlib calls needed to send WM_DELETE_WINDOW, loaded at run time so that the test
// program needs no X11 link of its own.
struct XlibCalls {
    void* library = nullptr;
    // The signatures write Display* as void* and Window and Atom as unsigned long, which is how
    // Xlib passes them on this platform. A wrong type here would go unnoticed by the compiler.
    void* (*openDisplay)(const char*) = nullptr;
    unsigned long (*internAtom)(void*, const char*, int) = nullptr;
    int (*sendEvent)(void*, unsigned long, int, long, void*) = nullptr;
    int (*flush)(void*) = nullptr;
    int (*closeDisplay)(void*) = nullptr;

    // Meant for one long-lived object: closeWindow keeps it static, so the library is opened once
    // and stays open.
    bool load()
    {
        if (library)
            return true;
        library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return false;
        openDisplay = reinterpret_cast<void* (*)(const char*)>(dlsym(library, "XOpenDisplay"));
        internAtom =
            reinterpret_cast<unsigned long (*)(void*, const char*, int)>(dlsym(library, "XInternAtom"));
        sendEvent =
            reinterpret_cast<int (*)(void*, unsigned long, int, long, void*)>(dlsym(library, "XSendEvent"));
        flush = reinterpret_cast<int (*)(void*)>(dlsym(library, "XFlush"));
        closeDisplay = reinterpret_cast<int (*)(void*)>(dlsym(library, "XCloseDisplay"));
        return openDisplay && internAtom && sendEvent && flush && closeDisplay;
    }
};

// Layout of XClientMessageEvent on LP64 (Xlib.h), without pulling Xlib into the driver.
struct ClientMessage {
    // Xlib reads these fields by position, so their order and types must stay as they are.
    int type;
    unsigned long serial;
    int sendEvent;
    void* display;
    unsigned long window;
    unsigned long messageType;
    int format;
    long data[5];
};
struct XEventStorage {
    union {
        ClientMessage message;
        // Brings the storage up to the size of Xlib's XEvent, which XSendEvent expects behind the
        // pointer it is given.
        long pad[24];
    };
};
constexpr int clientMessageType = 33;   // ClientMessage in X.h

}   // namespace

// [SECTION] PNG files ---------------------------------------------------------------------

Image readPng(const std::string& path)
{
    // A file that cannot be loaded or converted leaves the Image as constructed; no exception is
    // thrown, so callers look at its size.
    ensureDevIL();
    Image image;
    ILuint name = 0;
    ilGenImages(1, &name);
    ilBindImage(name);
    if (ilLoadImage(path.c_str()) && ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE)) {
        image.width = ilGetInteger(IL_IMAGE_WIDTH);
        image.height = ilGetInteger(IL_IMAGE_HEIGHT);
        // Four bytes per pixel without row padding: a picture of 2 x 3 takes 24 bytes. The cast
        // comes first so that the product is computed in size_t.
        image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
        ilCopyPixels(0, 0, 0, image.width, image.height, 1, IL_RGBA, IL_UNSIGNED_BYTE, image.rgba.data());
    }
    ilBindImage(0);
    ilDeleteImages(1, &name);
    return image;
}

// [SECTION] Starting and stopping ---------------------------------------------------------

AppRun::AppRun(std::vector<std::string> args, bool startNow)
    : arguments(std::move(args))
    , executable(KESTRANE_EXECUTABLE)
{
    // mkdtemp replaces the six X in place, hence a writable string rather than a constant.
    std::string pattern = (fs::temp_directory_path() / "kestrane-run-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    // root holds the logs, the layout file and the captures; the program runs in root/work, so its
    // own files do not mix with the driver's.
    root = pattern;
    directory = root + "/work";
    fs::create_directory(directory);
    // The program starts in this directory, so the link lets it find the source tree's shaders
    // under a relative path.
    fs::create_directory_symlink(fs::path(KESTRANE_SOURCE_DIR) / "shaders", fs::path(directory) / "shaders");
    if (!startNow)
        return;
    try {
        start();
    } catch (...) {
        // No destructor runs for a constructor that throws.
        stopAll();
        throw;
    }
}

AppRun::~AppRun() { stopAll(); }

// The program goes before the server, so that it does not lose its display while ending.
// stopProcess ignores a pid that was never set, so this also cleans up after a start that failed
// halfway. A folder that cannot be removed raises no exception, as the destructor needs.
void AppRun::stopAll()
{
    stopProcess(appPid, 3.0);
    stopProcess(xvfbPid, 3.0);
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

// Puts real files in place of the link, so a test that edits a shader changes its own copy and not
// the source tree. Call it before start() and only once: fs::remove takes away a link, but throws
// on a folder with files in it.
void AppRun::useShaderCopies()
{
    fs::path shaders = fs::path(directory) / "shaders";
    fs::remove(shaders);
    fs::copy(fs::path(KESTRANE_SOURCE_DIR) / "shaders", shaders, fs::copy_options::recursive);
}

// Must come before start(), which reads executable. Removing the link leaves the folder it points
// to untouched.
void AppRun::useProgram(const std::string& program, const std::string& sourceDir)
{
    executable = program;
    fs::path shaders = fs::path(directory) / "shaders";
    fs::remove(shaders);
    fs::create_directory_symlink(fs::path(sourceDir) / "shaders", shaders);
}

// With the link gone the working directory has no shaders folder, so the program has to find its
// shaders elsewhere.
void AppRun::runWithOwnShaders(const std::string& program)
{
    executable = program;
    fs::remove(fs::path(directory) / "shaders");
}

// Takes effect at the next startProgram. The pairs are applied in order after DISPLAY and
// KESTRANE_PANEL_LAYOUT, so a later pair overrides an earlier one and can override those two as
// well.
void AppRun::setEnvironment(const std::string& name, const std::string& value)
{
    environment.emplace_back(name, value);
}

// Brings up the server, then the program, then waits for its window, its main loop and a settled
// panel. It throws if the server or the fork fails, but a program that ends by itself is no error
// here: the test sees that through running() and errors(). appPid stays set after such an end, so
// a second call does nothing.
void AppRun::start()
{
    if (appPid > 0)
        return;
    if (!startXvfb())
        throw std::runtime_error("cannot start Xvfb");
    // A busy server now and then turns the program's first connection away; it then ends at
    // once, before it did anything: start it again.
    for (int attempt = 0;; ++attempt) {
        startProgram();
        findWindow(30.0);
        // Three attempts at most. The loop also ends when the program is alive or died for another
        // reason; errors() speaks of the current attempt alone because startProgram empties the
        // logs.
        if (attempt == 2 || running() || errors().find("failed to open display") == std::string::npos)
            break;
        // running() has already reaped the dead process. Without this reset it would go on
        // reporting the new one as ended.
        exited = false;
        exitStatus = -1;
        appPid = -1;
        sleepMs(100);
    }
    // The first frames are drawn once the main loop runs.
    Clock::time_point deadline = deadlineAfter(30.0);
    while (Clock::now() < deadline && running() &&
        output().find("- Entering main loop ...") == std::string::npos)
        sleepMs(20);
    // A program that has ended draws no more panel frames, so there is nothing to wait for.
    if (running())
        settle();
}

// With -displayfd Xvfb picks a free display number itself and writes it, with a newline, once it
// accepts connections. Parallel tests thus get separate servers, and reading the number doubles as
// waiting for readiness: "99" and a newline become ":99".
bool AppRun::startXvfb()
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    std::string logName = root + "/xvfb.log";
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        // SIGTERM lets Xvfb remove its lock file and socket; the program, which needs the
        // server, goes with it in any case.
        dieWithParent(parent, SIGTERM);
        fcntl(fds[1], F_SETFD, 0);   // the one descriptor Xvfb keeps
        int log = open(logName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, STDIN_FILENO);
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        std::vector<std::string> words = {
            "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
        // Makes Xvfb keep its screen in a file in root, which liveScreen reads. The flag has to be
        // set before start(), as the server takes the option only at its launch.
        if (liveScreenWanted) {
            words.push_back("-fbdir");
            words.push_back(root);
        }
        std::vector<char*> argv = argvOf(words);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // Stored before the wait, so that stopAll ends the server even when no number arrives.
    xvfbPid = pid;
    // Leaves Xvfb as the only writer: if it dies, read returns 0 at once and the 20 seconds need
    // not run out.
    close(fds[1]);
    std::string number;
    Clock::time_point deadline = deadlineAfter(20.0);
    // The number may arrive in pieces; only the newline shows that it is complete.
    while (Clock::now() < deadline && number.find('\n') == std::string::npos) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char buffer[32];
            ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            number.append(buffer, static_cast<size_t>(n));
        }
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' '))
        number.pop_back();
    if (number.empty())
        return false;
    display = ":" + number;
    return true;
}

// Output goes to files rather than pipes: the program cannot block on a full pipe, and output()
// and errors() can read it from the start as often as needed.
void AppRun::startProgram()
{
    std::string stdoutName = root + "/stdout.txt";
    std::string stderrName = root + "/stderr.txt";
    std::string layout = layoutFile();
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("cannot start kestrane");
    if (pid == 0) {
        dieWithParent(parent, SIGKILL);
        // Relative arguments such as "volume.dat" and the shaders folder are looked up from here.
        if (chdir(directory.c_str()) != 0)
            _exit(126);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("KESTRANE_PANEL_LAYOUT", layout.c_str(), 1);
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        int devNull = open("/dev/null", O_RDWR);
        // Emptied at each launch, so text from an earlier attempt cannot satisfy a wait.
        int out = open(stdoutName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(stderrName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(devNull, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        std::vector<std::string> words = {executable};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv = argvOf(words);
        // Unlike execvp in runChild this does not search PATH, and the directory has already
        // changed, so executable should be an absolute path.
        execv(argv[0], argv.data());
        _exit(127);
    }
    appPid = pid;
}

// Asks xdotool again and again until the window exists, and takes the first id it prints. It gives
// up silently at the deadline or when the program ends; windowId then keeps its old value.
void AppRun::findWindow(double seconds)
{
    Clock::time_point deadline = deadlineAfter(seconds);
    while (Clock::now() < deadline) {
        std::string found;
        tool({"xdotool", "search", "--name", std::string("^") + windowTitle + "$"}, &found, 2.0);
        std::istringstream lines(found);
        std::string first;
        if (std::getline(lines, first) && !first.empty()) {
            windowId = first;
            // No window manager places it: freeglut's default position leaves the top row
            // and left column off screen.
            tool({"xdotool", "windowmove", windowId, "0", "0"});
            return;
        }
        if (!running())
            return;
        sleepMs(50);
    }
}

// Runs a command on this run's display and returns true only for exit status 0. Anything it prints
// is appended to out.
bool AppRun::tool(const std::vector<std::string>& args, std::string* out, double seconds)
{
    if (display.empty())
        return false;
    // A busy X server now and then turns a connection away; the tool then fails at once,
    // before it sent anything, so one that failed quickly and said nothing is run again.
    for (int attempt = 0;; ++attempt) {
        const Clock::time_point started = Clock::now();
        // out may hold earlier text, so silence means that its length did not grow.
        const size_t outputBefore = out ? out->size() : 0;
        if (runChild(args, display, out, seconds) == 0)
            return true;
        // A tool that fails silently after 20 ms is run again, up to three runs in all; one that
        // took 2 seconds may have sent its input already, and repeating it could click or type
        // twice.
        const bool quickSilentFailure =
            Clock::now() - started < std::chrono::milliseconds(500) && (!out || out->size() == outputBefore);
        if (attempt == 2 || !quickSilentFailure)
            return false;
        sleepMs(100);
    }
}

// [SECTION] Output, waits and exits -------------------------------------------------------

std::string AppRun::readLog(const std::string& name) const { return readWholeFile(root + "/" + name); }
// Reads the file anew at each call, so the result grows while the program runs and stays available
// after it has ended.
std::string AppRun::output() const { return readLog("stdout.txt"); }
std::string AppRun::errors() const { return readLog("stderr.txt"); }
// startProgram hands the same path to the program in KESTRANE_PANEL_LAYOUT; the program writes the
// file and the driver only reads it.
std::string AppRun::layoutFile() const { return root + "/layout.txt"; }

bool AppRun::waitForOutput(const std::string& text, double seconds)
{
    Clock::time_point deadline = deadlineAfter(seconds);
    for (;;) {
        if (output().find(text) != std::string::npos)
            return true;
        // The text may have been written between the search above and the program's end, so a last
        // look decides.
        if (Clock::now() >= deadline || !running())
            return output().find(text) != std::string::npos;
        sleepMs(20);
    }
}

bool AppRun::waitForError(const std::string& text, double seconds)
{
    Clock::time_point deadline = deadlineAfter(seconds);
    for (;;) {
        if (errors().find(text) != std::string::npos)
            return true;
        if (Clock::now() >= deadline || !running())
            return errors().find(text) != std::string::npos;
        sleepMs(20);
    }
}

// Existence alone ends the wait, so the file may still be growing; preset_pictures settles before
// it reads its screenshot. The program's end does not cut the wait short.
bool AppRun::waitForFile(const std::string& name, double seconds)
{
    Clock::time_point deadline = deadlineAfter(seconds);
    while (!fs::exists(path(name))) {
        if (Clock::now() >= deadline)
            return false;
        sleepMs(20);
    }
    return true;
}

// Also collects the exit status. A process can be reaped only once, so exited and exitStatus keep
// the result, and later calls answer from the flag instead of calling waitpid on a pid that is
// gone.
bool AppRun::running()
{
    if (appPid <= 0 || exited)
        return false;
    int status = 0;
    if (waitpid(appPid, &status, WNOHANG) == appPid) {
        exited = true;
        exitStatus = statusOf(status);
        return false;
    }
    return true;
}

// Returns the status in the form of statusOf, so a death by signal 11 gives 139. -1 stands for a
// time-out and for a program that was never started.
int AppRun::waitForExit(double seconds)
{
    Clock::time_point deadline = deadlineAfter(seconds);
    while (running()) {
        if (Clock::now() >= deadline)
            return -1;
        sleepMs(20);
    }
    return exited ? exitStatus : -1;
}

// pid refers to appPid or xvfbPid itself and is -1 afterwards, so a second call does nothing.
void AppRun::stopProcess(int& pid, double graceSeconds)
{
    if (pid <= 0)
        return;
    bool isApp = pid == appPid;
    // The program was already reaped by running(); its number may belong to another process by now
    // and must not get a signal.
    if (isApp && exited) {
        pid = -1;
        return;
    }
    int status = 0;
    // The polite signal comes first, which gives Xvfb the chance to remove its lock file and
    // socket; SIGKILL follows only after the grace time.
    kill(pid, SIGTERM);
    Clock::time_point deadline = deadlineAfter(graceSeconds);
    bool reaped = false;
    while (Clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            reaped = true;
            break;
        }
        sleepMs(10);
    }
    if (!reaped) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    // Keeps the status for waitForExit; a program ended by SIGTERM here reports 143.
    if (isApp) {
        exited = true;
        exitStatus = statusOf(status);
    }
    pid = -1;
}

// [SECTION] Input -------------------------------------------------------------------------

void AppRun::moveTo(int x, int y)
{
    // The coordinates count from the window's top left corner, as do those of the layout file that
    // clickControl passes on.
    tool({"xdotool", "mousemove", "--window", windowId, std::to_string(x), std::to_string(y)});
    // From now on keys go where the test put the pointer, and placePointerForKeys leaves it there.
    pointerPlaced = true;
}

void AppRun::click(int x, int y, int button)
{
    moveTo(x, y);
    tool({"xdotool", "click", std::to_string(button)});
}

// press and release act wherever the pointer is, so moveTo has to come first.
void AppRun::press(int button) { tool({"xdotool", "mousedown", std::to_string(button)}); }
void AppRun::release(int button) { tool({"xdotool", "mouseup", std::to_string(button)}); }

// Moves in small steps so that the program sees motion while the button is down, not a jump.
// Multiplying before dividing makes the last step land exactly on the target: from 10 to 20 in 4
// steps goes 12, 15, 17, 20.
void AppRun::drag(int fromX, int fromY, int toX, int toY, int button, int steps)
{
    moveTo(fromX, fromY);
    press(button);
    // With no step the loop would be skipped and the button released at the starting point.
    if (steps < 1)
        steps = 1;
    for (int i = 1; i <= steps; ++i) {
        sleepMs(15);
        moveTo(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
    }
    release(button);
}

void AppRun::placePointerForKeys()
{
    if (pointerPlaced)
        return;
    // Right edge, mid height: inside the render area whatever the panel's width.
    int width = 1024, height = 700;
    // A failed query leaves both numbers alone, so the defaults above hold: 1024 x 700 puts the
    // pointer at (1004, 350).
    windowSize(width, height);
    moveTo(width - 20, height / 2);
}

void AppRun::key(const std::string& keysym)
{
    placePointerForKeys();
    // --clearmodifiers lifts modifiers that are held down for the length of the stroke, so a
    // combination must be named in keysym, as in "ctrl+g".
    tool({"xdotool", "key", "--clearmodifiers", keysym});
}

// Does not place the pointer, unlike key() and type(). Each key held down needs a second call to
// let it go.
void AppRun::holdKey(const std::string& keysym, bool down)
{
    tool({"xdotool", down ? "keydown" : "keyup", keysym});
}

void AppRun::type(const std::string& text)
{
    placePointerForKeys();
    // The "--" keeps text that begins with a dash from being read as an option. At 20 ms a key,
    // 100 characters take about 2 seconds, hence the longer time-out.
    tool({"xdotool", "type", "--delay", "20", "--", text}, nullptr, 30.0);
}

// Returns once the request is sent; call settle() before relying on the new layout.
void AppRun::resize(int width, int height)
{
    tool({"xdotool", "windowsize", windowId, std::to_string(width), std::to_string(height)});
}

// Asks the window to close the way a window manager does, with a WM_DELETE_WINDOW message, so the
// program can run its own closing code. No signal is sent; waitForExit then tells whether it
// ended.
void AppRun::closeWindow()
{
    static XlibCalls x;
    if (windowId.empty() || !x.load())
        return;
    void* connection = x.openDisplay(display.c_str());
    if (!connection)
        return;
    XEventStorage event;
    std::memset(&event, 0, sizeof event);
    event.message.type = clientMessageType;
    // xdotool prints window ids in decimal, which is what stoul reads by default.
    event.message.window = std::stoul(windowId);
    event.message.messageType = x.internAtom(connection, "WM_PROTOCOLS", 0);
    // 32 tells the server that data holds five 32-bit items, although each sits in a long here.
    event.message.format = 32;
    event.message.data[0] = static_cast<long>(x.internAtom(connection, "WM_DELETE_WINDOW", 0));
    event.message.data[1] = 0;   // CurrentTime
    // With an empty event mask the server delivers the message to the client that created the
    // window.
    x.sendEvent(connection, event.message.window, 0, 0, &event);
    // Until it is flushed the message waits in Xlib's own buffer.
    x.flush(connection);
    x.closeDisplay(connection);
}

// [SECTION] The panel's layout file -------------------------------------------------------

int AppRun::panelFrame()
{
    // The first line reads "frame" and a number. A file that is absent or only partly written
    // gives -1, which settle() takes for no frame yet.
    std::ifstream in(layoutFile());
    std::string word;
    int frame = -1;
    if (in >> word >> frame && word == "frame")
        return frame;
    return -1;
}

// For tests that need the volume ready: "- Gradients computed." has to appear first. False means
// that it did not come in time or that the program ended before it.
bool AppRun::startLoaded()
{
    start();
    if (!waitForOutput("- Gradients computed."))
        return false;
    settle();
    return true;
}

void AppRun::settle()
{
    // Input sent by xdotool reaches the program within a few milliseconds; the panel then
    // draws. Wait for its frame counter to move and its layout to stop changing; a program
    // without panel frames gets the plain pause only.
    sleepMs(150);
    // Taken after the pause, so the frame waited for below is one drawn after the input had time
    // to arrive.
    int before = panelFrame();
    Clock::time_point deadline = deadlineAfter(0.6);
    while (Clock::now() < deadline && panelFrame() == before && running())
        sleepMs(20);
    if (panelFrame() == before)
        return;
    std::string last = readWholeFile(layoutFile());
    // A layout that never comes to rest, such as one with a running counter in a label, holds the
    // test up for about 3 seconds and no longer.
    Clock::time_point stableDeadline = deadlineAfter(3.0);
    while (Clock::now() < stableDeadline && running()) {
        sleepMs(120);
        std::string now = readWholeFile(layoutFile());
        // Leaves out the first line, whose frame number changes with each frame. Text without a
        // newline gives an empty body.
        auto body = [](const std::string& text) {
            return text.substr(std::min(text.find('\n'), text.size()));
        };
        // Two empty reads would also compare equal, so a file caught while being rewritten must
        // not count as settled.
        if (body(now) == body(last) && !now.empty())
            return;
        last = now;
    }
}

// Each line after the first holds id, enabled, x, y, width and height, each followed by a tab, and
// then the label. The values 7, 1, 10, 40, 180, 20 and "Rendering" give an enabled control whose
// centre, where clickControl clicks, is (100, 50).
std::vector<ControlRect> AppRun::controls()
{
    std::vector<ControlRect> result;
    std::istringstream lines(readWholeFile(layoutFile()));
    std::string line;
    std::getline(lines, line);   // frame <n>
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        size_t begin = 0;
        for (int i = 0; i < 6; ++i) {
            size_t tab = line.find('\t', begin);
            if (tab == std::string::npos)
                break;
            fields.push_back(line.substr(begin, tab - begin));
            begin = tab + 1;
        }
        // A line cut short while the program was writing lacks some tabs and is left out.
        if (fields.size() != 6)
            continue;
        ControlRect c;
        try {
            c.id = std::stoi(fields[0]);
            c.enabled = fields[1] == "1";
            c.x = std::stoi(fields[2]);
            c.y = std::stoi(fields[3]);
            c.width = std::stoi(fields[4]);
            c.height = std::stoi(fields[5]);
        } catch (const std::exception&) {
            // stoi throws on a field that is not a number; the line is dropped and the others
            // still count.
            continue;
        }
        // Everything after the sixth tab, so a label may contain tabs itself.
        c.label = line.substr(begin);
        result.push_back(c);
    }
    return result;
}

// The label must match in full. occurrence counts from 0 and goes down at matching labels only, so
// 1 finds the second control of that name. found keeps its value when nothing matches.
bool AppRun::findControl(const std::string& label, ControlRect& found, int occurrence)
{
    for (const ControlRect& c : controls()) {
        if (c.label == label && occurrence-- == 0) {
            found = c;
            return true;
        }
    }
    return false;
}

bool AppRun::clickControl(const std::string& label, int occurrence)
{
    // The layout is that of the last panel frame; hovering first makes the panel draw
    // again, so a control that moved since (a new file listed, a rollout opened) is
    // clicked where it is now.
    ControlRect c;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!findControl(label, c, occurrence))
            return false;
        // Hovering over the centre triggers a redraw, and settle() waits until the layout file
        // reflects it.
        moveTo(c.x + c.width / 2, c.y + c.height / 2);
        settle();
        ControlRect now;
        if (!findControl(label, now, occurrence))
            return false;
        // Same place before and after the redraw: the position can be relied on. Otherwise the new
        // place is hovered in turn, and after three rounds the last one seen is clicked.
        if (now.x == c.x && now.y == c.y && now.width == c.width && now.height == c.height)
            break;
        c = now;
    }
    click(c.x + c.width / 2, c.y + c.height / 2);
    // True means that the control was found and the click sent; whether the control was enabled is
    // not looked at.
    return true;
}

// [SECTION] Window geometry and pictures --------------------------------------------------

bool AppRun::windowSize(int& width, int& height)
{
    std::string text;
    if (windowId.empty() || !tool({"xdotool", "getwindowgeometry", "--shell", windowId}, &text))
        return false;
    int w = -1, h = -1;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // The --shell form prints lines such as WIDTH=1024; the offsets 6 and 7 skip the key and
        // its equals sign.
        if (line.rfind("WIDTH=", 0) == 0)
            w = std::atoi(line.c_str() + 6);
        if (line.rfind("HEIGHT=", 0) == 0)
            h = std::atoi(line.c_str() + 7);
    }
    // The caller's variables are written only when both numbers were found, which
    // placePointerForKeys relies on for its defaults.
    if (w < 0 || h < 0)
        return false;
    width = w;
    height = h;
    return true;
}

bool AppRun::panelGeometry(int& x, int& y, int& width, int& height)
{
    std::string text;
    if (windowId.empty() || !tool({"xwininfo", "-children", "-id", windowId}, &text))
        return false;
    // Child lines read: "     0x600008 (has no name): ()  200x700+0+0  +0+0".
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Skips the heading lines: a child's line has both an id and the end of its name part.
        if (line.find("0x") == std::string::npos || line.find("):") == std::string::npos)
            continue;
        // Everything up to the last bracket is name and class. Of the two words left, the first is
        // read: size and position within the parent, 200 x 700 at (0, 0) in the line above.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        std::string geometry;
        int w, h, gx, gy;
        char cross, plus1, plus2;
        if (rest >> geometry &&
            std::istringstream(geometry) >> w >> cross >> h >> plus1 >> gx >> plus2 >> gy && cross == 'x') {
            x = gx;
            y = gy;
            width = w;
            height = h;
            return true;
        }
    }
    return false;
}

Image AppRun::captureWindow()
{
    if (windowId.empty())
        return {};
    // The counter gives each capture a file of its own, so an earlier picture is never read again
    // when import fails.
    std::string file = root + "/capture" + std::to_string(captureCount++) + ".png";
    if (!tool({"import", "-window", windowId, "png:" + file}, nullptr, 20.0))
        return {};
    return readPng(file);
}

namespace {

// The bytes 0, 0, 1, 4 give 260. Each is widened before the shift, since a first byte of 0x80 or
// more would not fit a signed int.
uint32_t bigEndian32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The shift of a channel mask's lowest bit (0xff0000 gives 16).
int maskShift(uint32_t mask)
{
    int shift = 0;
    // An empty mask has no lowest bit; without the first test the loop would not end.
    while (mask != 0 && (mask & 1u) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

}   // namespace

// Reads the file that the server draws into, without any X request, so it needs no external tool
// and does not wait for the program. The result is the whole screen, not just the window, and is
// empty unless liveScreenWanted was set before start().
Image AppRun::liveScreen()
{
    // Xvfb's screen file is an XWD image: a header of big-endian 32-bit fields, the window
    // name, the colour map, then the pixels in the server's byte order.
    std::ifstream file(root + "/Xvfb_screen0", std::ios::binary);
    // 25 fields of 4 bytes, the fixed part of the header; the window name follows it and is
    // counted in headerSize.
    unsigned char header[100];
    if (!liveScreenWanted || !file.read(reinterpret_cast<char*>(header), sizeof header))
        return {};
    auto field = [&](int index) { return bigEndian32(header + 4 * index); };
    const uint32_t headerSize = field(0), width = field(4), height = field(5);
    const bool lsbFirst = field(7) == 0;
    const uint32_t bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    const uint32_t masks[3] = {field(14), field(15), field(16)};
    // Only 32-bit pixels are decoded below. A line may be longer than its pixels because of
    // padding, but a shorter one would make the loop read into the next line.
    if (bitsPerPixel != 32 || width == 0 || height == 0 || bytesPerLine < 4 * width)
        return {};
    std::vector<unsigned char> pixels(size_t(bytesPerLine) * height);
    // Each colour map entry takes 12 bytes: a header of 160 bytes and 256 entries put the first
    // pixel at byte 3232.
    file.seekg(std::streamoff(headerSize) + std::streamoff(colours) * 12);
    if (!file.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(pixels.size())))
        return {};
    Image image;
    image.width = int(width);
    image.height = int(height);
    image.rgba.resize(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = &pixels[size_t(y) * bytesPerLine + 4 * x];
            // Puts the four bytes together in the server's order, so the masks apply to the same
            // number on either kind of server.
            const uint32_t value = lsbFirst
                ? (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0]
                : bigEndian32(p);
            unsigned char* out = &image.rgba[(size_t(y) * width + x) * 4];
            // Masks out one channel and moves it down to the lowest bits: 0x336699 with the mask
            // 0xff00 gives 0x6600, and shifted by 8 it is 0x66.
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<unsigned char>((value & masks[c]) >> maskShift(masks[c]));
            // The fourth byte of a screen pixel carries no alpha, so the picture is made opaque.
            out[3] = 255;
        }
    return image;
}
