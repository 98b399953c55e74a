// Options documents for tests: small builders for elements, and the table of hostile files that
// every options load must refuse whole (the message, what the second line names), shared by the
// loader's GL test and the program's system test.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace options_test {

// The text goes in as written, without XML escaping, so callers can pass "nan" or "1e30"
// unchanged, but a '<' or '&' in it would become markup.
inline std::string value(const std::string& name, const std::string& text)
{
    return "<" + name + ">" + text + "</" + name + ">";
}

inline std::string group(const std::string& name, const std::vector<std::string>& inner)
{
    // Each entry gets a tab before its first line only; the inner lines of a nested group keep the
    // indentation they already had. The result has no newline at its end, so whoever joins groups
    // adds it.
    std::string text = "<" + name + ">\n";
    for (const std::string& line : inner)
        text += "\t" + line + "\n";
    return text + "</" + name + ">";
}

// Writes the sixteen values in array order, the first digit of the name counting fours: m[6]
// becomes a23 and m[12] becomes a41. The stream's default of six significant digits is enough for
// the short values used here.
inline std::string matrix(const std::string& name, const float* m)
{
    std::vector<std::string> elements;
    for (int i = 0; i < 16; ++i) {
        std::ostringstream number;
        number << m[i];
        elements.push_back(value("a" + std::to_string(i / 4 + 1) + std::to_string(i % 4 + 1), number.str()));
    }
    return group(name, elements);
}

// Numbers are passed as strings so that a test can write text such as "nan(0x1)". The defaults
// give opaque white, so a caller can stop at the channel it wants to spoil.
inline std::string point(const std::string& x, const std::string& y, const std::string& r = "1",
    const std::string& g = "1", const std::string& b = "1", const std::string& a = "1")
{
    return group("point",
        {value("x", x), value("y", y), value("red", r), value("green", g), value("blue", b),
            value("alpha", a)});
}

inline std::string document(const std::vector<std::string>& groups)
{
    return "<?xml version=\"1.0\"?>\n" + group("volume_rendering_options", groups) + "\n";
}

// Despite its wording, this is the first line the table expects for bad values and broken XML as
// well; only "one_point" and "no_points" expect the other text.
inline const char* fileNotFound() { return "error while loading the xml config file: file not found"; }
inline const char* tooFewPoints()
{
    return "error while loading the xml config file: file empty or too few transferfunction points found";
}

// A light, a camera and clipping that are all fine, for files whose only fault is elsewhere.
inline std::string goodLightAndCamera()
{
    const float turned[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};   // 90 degrees about z
    return group("lightsource",
               {group("ambient", {value("red", "0.2"), value("green", "0.4"), value("blue", "0.6")}),
                   group("specular",
                       {value("red", "1"), value("green", "0"), value("blue", "0"),
                           value("exponent", "12.5")}),
                   matrix("orientation", turned)}) +
        "\n" + group("camera", {group("translation", {value("x", "0.25")}), value("zoom", "1.75")});
}

// Two points are the fewest the table lets pass, placed here at both ends of the x range 0 .. 4.
inline std::string goodPoints() { return group("transferfunction", {point("0", "0"), point("4", "1")}); }

struct HostileOptions {
    std::string label;   // also the file's base name: letters, digits and '_' only
    std::string content;
    std::string message;
    std::string detail;   // part of the second line
};

// One document whose only fault is the given group (the rest fine), or a fault beside good ones.
inline HostileOptions withPoints(const std::string& label, const std::vector<std::string>& points,
    const std::string& detail, const std::string& message = fileNotFound())
{
    return {label, document({goodLightAndCamera(), group("transferfunction", points)}), message, detail};
}

inline HostileOptions withGroup(
    const std::string& label, const std::string& faultyGroup, const std::string& detail)
{
    // Good points follow the faulty group because a file without them would be short of points
    // too, and might be refused with the other message.
    return {label, document({faultyGroup, goodPoints()}), fileNotFound(), detail};
}

inline std::string colour(const std::string& name, const std::string& red)
{
    return group(name, {value("red", red), value("green", "0"), value("blue", "0")});
}

inline std::string light(const std::vector<std::string>& inner) { return group("lightsource", inner); }
inline std::string camera(const std::vector<std::string>& inner) { return group("camera", inner); }
inline std::string clipping(const std::vector<std::string>& inner) { return group("clipping", inner); }

// Each fault that once got through, and the edges of every range.
inline std::vector<HostileOptions> hostileOptionsFiles()
{
    const float scaled[16] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The 3 x 3 part is the identity; only m[12], written as a41, differs, which is a translation
    // in GL's column order.
    const float shifted[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1};
    // The axes have length 1 and stand at right angles, so only the determinant of -1 tells this
    // from a rotation.
    const float mirrored[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    const float zero[16] = {};
    // The range rows expect the parsed number, so 1e30 comes back as 1e+30. Points count from 1
    // and x must rise strictly, which "equal_x" tests with 2 after 2. Zoom has two allowed
    // stretches with a gap around 0, so -0.05 fails as 4.5 does. The two clips at 0.6 are each in
    // range but together cut 1.2 of the axis, above 0.999. The cut at 90 characters falls just
    // after the first red element, while ambient, lightsource and the root are still open.
    std::vector<HostileOptions> files = {
        withPoints("descending_points", {point("4", "1"), point("2", "0.5"), point("0", "0")},
            "point 2 has x 2, not above the x 4 of the point before it"),
        withPoints("equal_x", {point("0", "0"), point("2", "0.5"), point("2", "0.7"), point("4", "1")},
            "point 3 has x 2, not above the x 2"),
        withPoints("x_minus_50", {point("-50", "0"), point("4", "1")}, "point 1/x is -50, outside 0 .. 4"),
        withPoints("x_1e30", {point("0", "0"), point("1e30", "1")}, "point 2/x is 1e+30, outside 0 .. 4"),
        withPoints(
            "x_above_plot", {point("0", "0"), point("4.001", "1")}, "point 2/x is 4.001, outside 0 .. 4"),
        withPoints("y_above_plot", {point("0", "0"), point("4", "1.5")}, "point 2/y is 1.5, outside 0 .. 1"),
        withPoints(
            "y_below_plot", {point("0", "-0.1"), point("4", "1")}, "point 1/y is -0.1, outside 0 .. 1"),
        withPoints(
            "point_red_2", {point("0", "0", "2"), point("4", "1")}, "point 1/red is 2, outside 0 .. 1"),
        withPoints("point_alpha_negative", {point("0", "0", "1", "1", "1", "-0.5"), point("4", "1")},
            "point 1/alpha is -0.5, outside 0 .. 1"),
        withPoints("empty_point", {point("0", "0"), "<point></point>", point("4", "1")}, "point 2 has no x"),
        withPoints("one_point", {point("0", "0.5")}, "holds 1 \"point\" elements; at least 2 are needed",
            tooFewPoints()),
        {"no_points", document({goodLightAndCamera()}), tooFewPoints(),
            "holds 0 \"point\" elements; at least 2 are needed"},
        withGroup("clip_5_and_minus_3", clipping({value("x", "5"), value("x_inverse", "-3")}),
            "clipping/x is 5, outside 0 .. 1"),
        withGroup("clip_negative", clipping({value("y_inverse", "-0.25")}),
            "clipping/y_inverse is -0.25, outside 0 .. 1"),
        withGroup("clips_meet", clipping({value("z", "0.6"), value("z_inverse", "0.6")}),
            "clipping/z 0.6 and clipping/z_inverse 0.6 together cut more than 0.999 of the axis"),
        withGroup("zoom_1e30", camera({value("zoom", "1e30")}),
            "camera/zoom is 1e+30, outside -4 .. -0.1 and 0.1 .. 4"),
        withGroup(
            "zoom_0", camera({value("zoom", "0")}), "camera/zoom is 0, outside -4 .. -0.1 and 0.1 .. 4"),
        withGroup("zoom_minus_0_05", camera({value("zoom", "-0.05")}),
            "camera/zoom is -0.05, outside -4 .. -0.1 and 0.1 .. 4"),
        withGroup("zoom_4_5", camera({value("zoom", "4.5")}),
            "camera/zoom is 4.5, outside -4 .. -0.1 and 0.1 .. 4"),
        withGroup("zoom_minus_4_5", camera({value("zoom", "-4.5")}),
            "camera/zoom is -4.5, outside -4 .. -0.1 and 0.1 .. 4"),
        withGroup(
            "ambient_red_2", light({colour("ambient", "2")}), "lightsource/ambient/red is 2, outside 0 .. 1"),
        withGroup("diffuse_red_negative", light({colour("diffuse", "-0.5")}),
            "lightsource/diffuse/red is -0.5, outside 0 .. 1"),
        withGroup("orientation_scaled", light({matrix("orientation", scaled)}),
            "lightsource/orientation is not a rotation matrix"),
        withGroup("orientation_zero", light({matrix("orientation", zero)}),
            "lightsource/orientation is not a rotation matrix"),
        withGroup("rotation_shifted", camera({matrix("rotation", shifted)}),
            "camera/rotation is not a rotation matrix"),
        withGroup("rotation_mirrored", camera({matrix("rotation", mirrored)}),
            "camera/rotation is not a rotation matrix"),
        {"not_xml", group("volume_rendering_options", {goodPoints()}), fileNotFound(), "has no \"<?xml\""},
        {"truncated", document({goodLightAndCamera(), goodPoints()}).substr(0, 90), fileNotFound(),
            "ends before its root element is closed"},
        {"empty", "", fileNotFound(), "has no \"<?xml\""},
    };
    // Numbers that are not finite as a float, in every kind of field.
    const char* const texts[] = {"nan", "-nan", "inf", "-inf", "infinity", "1e39", "-1e400", "nan(0x1)"};
    // The bound 8 has to match the length of texts. 1e39 fits a double but not a float, whose
    // largest value is about 3.4e38, while -1e400 is beyond a double too.
    for (int i = 0; i < 8; ++i) {
        // The label takes the index because texts such as "-inf" or "nan(0x1)" hold characters a
        // label may not.
        const std::string t = texts[i], n = std::to_string(i);
        const std::string shown = "is \"" + t + "\", not a finite number";
        files.push_back(
            withGroup("ambient_" + n, light({colour("ambient", t)}), "lightsource/ambient/red " + shown));
        files.push_back(withGroup("exponent_" + n, light({group("specular", {value("exponent", t)})}),
            "lightsource/specular/exponent " + shown));
        // Only a11 is given, and the complaint expected is about its value, not about the rest of
        // the matrix or its failing to be a rotation.
        files.push_back(withGroup("orientation_" + n, light({group("orientation", {value("a11", t)})}),
            "lightsource/orientation/a11 " + shown));
        files.push_back(withGroup("translation_" + n, camera({group("translation", {value("x", t)})}),
            "camera/translation/x " + shown));
        // a44 is the last element where the orientation case uses the first, so both ends of a
        // matrix are covered.
        files.push_back(withGroup(
            "rotation_" + n, camera({group("rotation", {value("a44", t)})}), "camera/rotation/a44 " + shown));
        files.push_back(withGroup("zoom_" + n, camera({value("zoom", t)}), "camera/zoom " + shown));
        // The position and colours of this second point are valid, leaving alpha as its only
        // fault.
        files.push_back(withPoints(
            "point_" + n, {point("0", "0"), point("4", "1", "1", "1", "1", t)}, "point 2/alpha " + shown));
        files.push_back(withGroup("clip_" + n, clipping({value("x", t)}), "clipping/x " + shown));
    }
    return files;
}

}   // namespace options_test
