// Drives the real program for system tests: a private Xvfb server per run, kestrane started
// in a fresh temporary working directory (with shaders/ linked), its console captured, the
// window found by xdotool, input sent with xdotool, controls found by label through the
// panel's layout file, and pictures read back as RGBA.
#pragma once

#include <string>
#include <vector>

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;   // rows top to bottom
    const unsigned char* pixel(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    bool empty() const { return rgba.empty(); }
};

// Reads a PNG with DevIL, rows top to bottom.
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
    // put into workDir() before start() when given prepare = false.
    explicit AppRun(std::vector<std::string> args = {}, bool startNow = true);
    ~AppRun();
    AppRun(const AppRun&) = delete;
    AppRun& operator=(const AppRun&) = delete;

    void start();
    const std::string& workDir() const { return directory; }
    std::string path(const std::string& name) const { return directory + "/" + name; }

    // Waits until standard output (or the error stream) contains text.
    bool waitForOutput(const std::string& text, double seconds = 30.0);
    bool waitForError(const std::string& text, double seconds = 30.0);
    std::string output() const;
    std::string errors() const;
    // Waits until the program exits; returns its status, or -1 on time-out.
    int waitForExit(double seconds = 30.0);
    bool running();

    // Input in window pixels from the top-left corner of the main window.
    void moveTo(int x, int y);
    void click(int x, int y, int button = 1);
    void press(int button = 1);
    void release(int button = 1);
    void drag(int fromX, int fromY, int toX, int toY, int button = 1, int steps = 10);
    void key(const std::string& keysym);            // e.g. "ctrl+g", "Return"
    void type(const std::string& text);
    void resize(int width, int height);
    // Waits until the panel has drawn a few more frames, so earlier input has been handled.
    void settle();

    // The panel's layout file: where each control was last drawn.
    std::vector<ControlRect> controls();
    bool findControl(const std::string& label, ControlRect& found, int occurrence = 0);
    bool clickControl(const std::string& label, int occurrence = 0);

    // The whole main window as it is on screen.
    Image captureWindow();

private:
    std::string directory;
    std::vector<std::string> arguments;
    std::string display;
    int xvfbPid = -1;
    int appPid = -1;
    std::string windowId;
    bool exited = false;
    int exitStatus = -1;
};
