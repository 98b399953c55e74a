// Helpers shared by the panel's system tests: tiny volume files, typing into a panel field,
// the availability of controls from the layout file, and reading back the status line by its
// width in the program's own bitmap font.
#pragma once

#include "tests/support/app_driver.h"

#include <GL/freeglut.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace panel_test {

// A ".dat" file: three little-endian 16-bit sizes, then the samples, x fastest.
inline void writeVolume(
    const std::string& path, int sx, int sy, int sz, const std::function<double(int, int, int)>& unitValue)
{
    std::ofstream out(path, std::ios::binary);
    auto put16 = [&out](int v) {
        const char bytes[2] = {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)};
        out.write(bytes, 2);
    };
    put16(sx);
    put16(sy);
    put16(sz);
    for (int z = 0; z < sz; ++z)
        for (int y = 0; y < sy; ++y)
            for (int x = 0; x < sx; ++x)
                put16(static_cast<int>(unitValue(x, y, z) * 4095.0 + 0.5));
}

// freeglut's bitmap font record (fg_internal.h): reading the glyph advances from it needs
// no X connection in the test process, and they are the ones the status line is drawn with.
struct BitmapFont {
    const char* name;
    int quantity;
    int height;
    const unsigned char** characters;
    float xorig, yorig;
};

}   // namespace panel_test

// GLUT_BITMAP_HELVETICA_12 is only an id; freeglut keeps the font itself under this name.
extern "C" panel_test::BitmapFont fgFontHelvetica12;

namespace panel_test {

inline const BitmapFont& helvetica12() { return fgFontHelvetica12; }

// Guards the record layout above against another freeglut.
inline bool fontLooksRight()
{
    return helvetica12().quantity == 256 &&
        std::string(helvetica12().name).find("helvetica") != std::string::npos;
}

inline int textWidth(const std::string& text)
{
    int width = 0;
    for (unsigned char c : text)
        width += helvetica12().characters[c][0];
    return width;
}

inline bool isWhite(const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }

// The status line "Datafile: <text>": 10 pixels right of the render area's left edge, baseline
// 20 rows below its top. Its last lit column tells which of the known texts it shows.
inline int statusLineRight(const Image& image, int renderLeft)
{
    int right = -1;
    for (int y = 0; y < 30 && y < image.height; ++y)
        for (int x = renderLeft; x < image.width; ++x)
            if (isWhite(image.pixel(x, y)) && x > right)
                right = x;
    return right;
}

// The render area's pixels below the status line (RGB, row by row).
inline std::vector<unsigned char> renderAreaBelowStatus(const Image& image, int renderLeft)
{
    std::vector<unsigned char> pixels;
    for (int y = 30; y < image.height; ++y)
        for (int x = renderLeft; x < image.width; ++x)
            pixels.insert(pixels.end(), image.pixel(x, y), image.pixel(x, y) + 3);
    return pixels;
}

inline bool statusLineShows(const Image& image, int renderLeft, const std::string& text)
{
    const int right = statusLineRight(image, renderLeft);
    const int end = renderLeft + 10 + textWidth("Datafile: " + text);   // one past the advance
    if (end > image.width)   // a text wider than the window runs off its right edge
        return right >= image.width - 4;
    return right >= end - 4 && right <= end - 1;
}

struct PanelRun {
    AppRun& app;

    int renderLeft()
    {
        int x = 0, y = 0, w = 0, h = 0;
        return app.panelGeometry(x, y, w, h) ? w : 0;
    }

    // Clicks the field (which selects its text), types and confirms.
    void typeInto(const std::string& label, const std::string& text, int occurrence = 0)
    {
        ControlRect field;
        if (!app.findControl(label, field, occurrence))
            return;
        app.click(field.x + field.width / 2, field.y + field.height / 2);
        app.settle();
        app.type(text);
        app.key("Return");
        app.settle();
    }

    void click(const std::string& label, int occurrence = 0)
    {
        app.clickControl(label, occurrence);
        app.settle();
    }

    bool listed(const std::string& label, int occurrence = 0)
    {
        ControlRect c;
        return app.findControl(label, c, occurrence);
    }

    // 1 enabled, 0 disabled, -1 not shown (inside a closed rollout).
    int availability(const std::string& label, int occurrence = 0)
    {
        ControlRect c;
        if (!app.findControl(label, c, occurrence))
            return -1;
        return c.enabled ? 1 : 0;
    }

    // The window as on screen; a capture can come back empty while the window changes.
    Image capture()
    {
        Image image = app.captureWindow();
        for (int attempt = 0; attempt < 10 && image.empty(); ++attempt) {
            app.settle();
            image = app.captureWindow();
        }
        return image;
    }

    // The window once its picture has stopped changing: the view's still frames go on refining
    // after the panel has settled, for longer on a loaded machine.
    Image settledCapture()
    {
        Image last = capture();
        for (int attempt = 0; attempt < 60; ++attempt) {
            app.settle();
            Image now = capture();
            if (now.width == last.width && now.height == last.height && now.rgba == last.rgba)
                return now;
            last = now;
        }
        return last;
    }

    // Resizes the window and waits until the new size is drawn.
    void resize(int width, int height)
    {
        app.resize(width, height);
        for (int attempt = 0; attempt < 20; ++attempt) {
            app.settle();
            Image image = app.captureWindow();
            if (image.width == width && image.height == height && statusLineRight(image, renderLeft()) > 0)
                return;
        }
    }

    bool statusShows(const std::string& text) { return statusLineShows(capture(), renderLeft(), text); }

    int statusRight() { return statusLineRight(capture(), renderLeft()); }

    // Mean grey of a small square around the render view's centre.
    double centreGrey()
    {
        Image image = capture();
        const int left = renderLeft();
        const int cx = left + (image.width - left) / 2, cy = image.height / 2;
        double sum = 0.0;
        int n = 0;
        for (int y = cy - 2; y <= cy + 2; ++y)
            for (int x = cx - 2; x <= cx + 2; ++x, ++n)
                sum += image.pixel(x, y)[0];
        return sum / n;
    }
};

}   // namespace panel_test
