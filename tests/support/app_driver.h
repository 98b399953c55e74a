// Drives the real program for system tests: a private Xvfb server per run, kestrane started
// in a fresh temporary working directory (with shaders/ linked), its console captured, the
// window found by xdotool, input sent with xdotool, controls found by label through the
// panel's layout file, and pictures read back as RGBA.
// Every wait has a time-out, so a broken program fails a test instead of hanging it.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;   // rows top to bottom
    const unsigned char* pixel(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    bool empty() const { return rgba.empty(); }
};

// Reads a PNG with DevIL, rows top to bottom. Empty when the file cannot be read.
Image readPng(const std::string& path);

struct ControlRect {
    std::string label;
    int id = 0;
    int x = 0, y = 0, width = 0, height = 0;   // window pixels from the top-left corner
    bool enabled = true;
};

class AppRun {
public:
    // Starts Xvfb and kestrane with args in a new temporary working directory. Files can be
    // put into workDir() before start() when given startNow = false.
    // The console logs and window captures are kept beside the working directory, not in
    // it, so the program's file browser sees only what a test puts there.
    explicit AppRun(std::vector<std::string> args = {}, bool startNow = true);
    ~AppRun();
    AppRun(const AppRun&) = delete;
    AppRun& operator=(const AppRun&) = delete;

    // Returns once the main window exists and has been drawn, or the program has exited.
    void start();
    // start, then waits for the volume given on the command line ("- Gradients computed.") and
    // settles; false when the load never finished.
    bool startLoaded();
    const std::string& workDir() const { return directory; }
    std::string path(const std::string& name) const { return directory + "/" + name; }
    // Replaces the shaders link with a real folder holding copies of the source tree's
    // shaders, so that a test can remove or rewrite one before start().
    void useShaderCopies();
    // Runs another build of the program (a benchmark's baseline) with the shaders of its own
    // source tree; call before start().
    void useProgram(const std::string& executable, const std::string& sourceDir);
    // Runs that executable (this build's or an installed one) from a working directory
    // without shaders/, so that it finds the shaders it was built or installed with; call
    // before start().
    void runWithOwnShaders(const std::string& executable);
    // Adds a variable to the program's environment; call before start().
    void setEnvironment(const std::string& name, const std::string& value);
    // Has the X server keep its screen in a file, so that liveScreen() can read what is on
    // screen at any moment, also while the program is too busy to answer; call before start().
    void useLiveScreen() { liveScreenWanted = true; }
    const std::string& displayName() const { return display; }
    const std::string& window() const { return windowId; }
    // Process ids of the program and its X server, -1 when not running.
    int programProcess() const { return appPid; }
    int serverProcess() const { return xvfbPid; }

    // Waits until standard output (or the error stream) contains text.
    bool waitForOutput(const std::string& text, double seconds = 30.0);
    bool waitForError(const std::string& text, double seconds = 30.0);
    // Waits until a file of that name exists in the working directory.
    bool waitForFile(const std::string& name, double seconds = 15.0);
    std::string output() const;
    std::string errors() const;
    // Waits until the program exits; returns its status (128 + signal when killed by one),
    // or -1 on time-out.
    int waitForExit(double seconds = 30.0);
    bool running();

    // Input in window pixels from the top-left corner of the main window. Keyboard focus
    // follows the pointer (there is no window manager): key() and type() first move the
    // pointer into the render area when no earlier input has placed it.
    void moveTo(int x, int y);
    void click(int x, int y, int button = 1);
    void press(int button = 1);
    void release(int button = 1);
    void drag(int fromX, int fromY, int toX, int toY, int button = 1, int steps = 10);
    void key(const std::string& keysym);   // e.g. "ctrl+g", "Return"
    // Holds a key down (or lets it go) across other input, e.g. "ctrl" for a Ctrl+click.
    void holdKey(const std::string& keysym, bool down);
    void type(const std::string& text);
    void resize(int width, int height);
    // Asks the program to close its main window, as a window manager's close button does
    // (WM_DELETE_WINDOW).
    void closeWindow();
    // Waits until the panel has drawn a few more frames, so earlier input has been handled.
    void settle();

    // The panel's layout file: where each control was last drawn.
    int panelFrame();   // -1 before the first panel frame
    std::vector<ControlRect> controls();
    bool findControl(const std::string& label, ControlRect& found, int occurrence = 0);
    // Hovers the control until the panel shows it in place, then clicks its centre.
    bool clickControl(const std::string& label, int occurrence = 0);

    // The main window's size as the X server has it, or false when unknown.
    bool windowSize(int& width, int& height);
    // The docked panel's subwindow (the main window's first child) in window pixels.
    bool panelGeometry(int& x, int& y, int& width, int& height);
    // The whole main window as it is on screen.
    Image captureWindow();
    // The whole screen as it is now (the main window sits at its top-left corner), read from
    // the server's screen file without asking the server; empty without useLiveScreen().
    Image liveScreen();

private:
    bool startXvfb();
    void startProgram();
    void findWindow(double seconds);
    bool tool(const std::vector<std::string>& args, std::string* out = nullptr, double seconds = 10.0);
    std::string readLog(const std::string& name) const;
    std::string layoutFile() const;
    void placePointerForKeys();
    void stopProcess(int& pid, double graceSeconds);
    void stopAll();   // both processes and the temporary folder

    std::string root;        // temporary folder holding the working directory and the logs
    std::string directory;   // the program's working directory
    std::vector<std::string> arguments;
    std::string executable;   // the program under test unless useProgram() names another
    std::vector<std::pair<std::string, std::string>> environment;
    std::string display;
    int xvfbPid = -1;
    int appPid = -1;
    std::string windowId;
    bool exited = false;
    int exitStatus = -1;
    bool pointerPlaced = false;
    int captureCount = 0;
    bool liveScreenWanted = false;
};
