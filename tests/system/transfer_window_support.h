// Helpers for driving the transfer-function window of the real program: where a point of the
// window's own units (origin lower-left, 1.4 units high) lies in window pixels, the soft ball
// that makes every transfer-function change visible, and the options file read back as a tree.
#pragma once

#include "options/xml_node.h"
#include "tests/system/panel_test_support.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace tf_test {

// Densities fall from 1 at the centre to 0 at the rim, so every density has some voxels.
inline void writeSoftBall(const std::string& path)
{
    panel_test::writeVolume(path, 24, 24, 24, [](int x, int y, int z) {
        const double d =
            std::sqrt((x - 11.5) * (x - 11.5) + (y - 11.5) * (y - 11.5) + (z - 11.5) * (z - 11.5));
        return std::max(0.0, 1.0 - d / 12.0);
    });
}

// A render area 695 rows high gives a transfer-function window of 140 rows: one unit is then
// exactly 100 pixels, and positions such as (4.5, 0.7) are hit without rounding.
constexpr int exactWindowWidth = 1024;
constexpr int exactWindowHeight = 695;

// The inverse of the program's pointer mapping u = (x - left) / width * worldWidth,
// v = |y - height| / tfHeight * worldHeight, for the render area as it is now.
struct TransferWindowMap {
    int left = 0, width = 0, height = 0;

    int tfHeight() const { return static_cast<int>(height * 0.2 + 1.0); }
    float worldWidth() const
    {
        const float a = static_cast<float>(width) / static_cast<float>(tfHeight());
        return a >= 1.0f ? 2.0f * a * 0.7f : 1.4f;
    }
    float worldHeight() const
    {
        const float a = static_cast<float>(width) / static_cast<float>(tfHeight());
        return a >= 1.0f ? 1.4f : 2.0f / a * 0.7f;
    }
    int pixelX(double u) const { return left + static_cast<int>(std::lround(u / worldWidth() * width)); }
    int pixelY(double v) const
    {
        return height - static_cast<int>(std::lround(v / worldHeight() * tfHeight()));
    }
};

inline TransferWindowMap mapOf(panel_test::PanelRun& panel, const Image& image)
{
    TransferWindowMap map;
    map.left = panel.renderLeft();
    map.width = image.width - map.left;
    map.height = image.height;
    return map;
}

// Colour of the window pixel at window position (u, v).
inline const unsigned char* pixelAt(const Image& image, const TransferWindowMap& map, double u, double v)
{
    return image.pixel(map.pixelX(u), map.pixelY(v));
}

// The render view above the transfer-function window, below the status line, as RGB bytes.
inline std::vector<unsigned char> renderView(const Image& image, const TransferWindowMap& map)
{
    std::vector<unsigned char> pixels;
    for (int y = 30; y < map.height - map.tfHeight() - 1; ++y)
        for (int x = map.left; x < image.width; ++x)
            pixels.insert(pixels.end(), image.pixel(x, y), image.pixel(x, y) + 3);
    return pixels;
}

// The window's rows in [u0, u1] x [0, 1.4] as RGB bytes.
inline std::vector<unsigned char> windowStrip(
    const Image& image, const TransferWindowMap& map, double u0, double u1)
{
    std::vector<unsigned char> pixels;
    for (int y = map.height - map.tfHeight(); y < map.height; ++y)
        for (int x = map.pixelX(u0); x <= map.pixelX(u1) && x < image.width; ++x)
            pixels.insert(pixels.end(), image.pixel(x, y), image.pixel(x, y) + 3);
    return pixels;
}

// Everything of the render area that an options file decides: the render view and the plot
// (the colour chooser's pick is not part of the file).
inline std::vector<unsigned char> optionsPicture(const Image& image, const TransferWindowMap& map)
{
    std::vector<unsigned char> pixels = renderView(image, map);
    const std::vector<unsigned char> plot = windowStrip(image, map, 2.4, 6.9);
    pixels.insert(pixels.end(), plot.begin(), plot.end());
    return pixels;
}

// With KESTRANE_TEST_ARTIFACTS naming a folder, keeps the lower rows of a capture there as a
// PPM file for a person to look at; otherwise does nothing.
inline void keepWindowPicture(const Image& image, const TransferWindowMap& map, const std::string& name)
{
    const char* folder = std::getenv("KESTRANE_TEST_ARTIFACTS");
    if (folder == nullptr || *folder == '\0' || image.empty())
        return;
    std::filesystem::create_directories(folder);
    std::ofstream out(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
    const int top = map.height - map.tfHeight();
    out << "P6\n" << map.width << " " << map.tfHeight() << "\n255\n";
    for (int y = top; y < map.height; ++y)
        for (int x = map.left; x < image.width; ++x)
            out.write(reinterpret_cast<const char*>(image.pixel(x, y)), 3);
}

// Presses "Save Options" with name in the "Filename: " field (left as it is when empty) and
// waits for the file; false when it did not appear.
inline bool saveOptionsAs(
    AppRun& app, panel_test::PanelRun& panel, const std::string& fileName, const std::string& typedName = "")
{
    std::filesystem::remove(app.path(fileName));
    if (!panel.listed("Save Options"))
        panel.click("Save");
    if (!typedName.empty())
        panel.typeInto("Filename: ", typedName);
    panel.click("Save Options");
    const bool saved = app.waitForFile(fileName, 10.0);
    app.settle();
    return saved;
}

inline std::unique_ptr<XMLNode> readOptions(const std::string& path)
{
    auto root = std::make_unique<XMLNode>();
    try {
        XMLNode::readDocument(path, *root);
    } catch (const XMLError&) {
        return nullptr;
    }
    return root;
}

// The text of the element at a path of names below root, "(missing)" when there is none.
inline std::string valueAt(const XMLNode* root, const std::vector<std::string>& names)
{
    const XMLNode* node = root;
    for (const std::string& name : names) {
        node = node ? node->findChild(name) : nullptr;
    }
    return node ? node->getText() : "(missing)";
}

struct SavedPoint {
    float x = 0, y = 0;
    int red = 0, green = 0, blue = 0, alpha = 0;   // bytes, as the loader would restore them rounded
};

inline std::vector<SavedPoint> savedPoints(const XMLNode* root)
{
    std::vector<SavedPoint> points;
    const XMLNode* group = root ? root->findChild("transferfunction") : nullptr;
    if (group == nullptr)
        return points;
    auto byte = [](const XMLNode* point, const char* name) {
        return static_cast<int>(std::lround(std::atof(valueAt(point, {name}).c_str()) * 255.0));
    };
    for (const XMLNode* point : group->findChildren("point")) {
        SavedPoint p;
        p.x = static_cast<float>(std::atof(valueAt(point, {"x"}).c_str()));
        p.y = static_cast<float>(std::atof(valueAt(point, {"y"}).c_str()));
        p.red = byte(point, "red");
        p.green = byte(point, "green");
        p.blue = byte(point, "blue");
        p.alpha = byte(point, "alpha");
        points.push_back(p);
    }
    return points;
}

}   // namespace tf_test
