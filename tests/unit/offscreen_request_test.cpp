// kestrane-render's command line: what each option asks of the scene, and the refusals that
// end the program before anything is drawn.
#include "offscreen/render_request.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Splits command lines into words, gives them to parseRenderRequest and checks the ParsedRequest
// that comes back: either an empty error and the settings in request, or an error that holds the
// reason. The first tests check defaults and accepted options, the table of bad lines checks the
// refusals, and the last ones cover help and the names of turntable frames. None of the files
// named in the lines is created here.
std::vector<std::string> words(const std::string& line)
{
    // Splitting is at white space only, without quotes, so a test can't give an argument that
    // contains a space. An empty line gives no words at all.
    std::istringstream in(line);
    std::vector<std::string> result;
    for (std::string word; in >> word;)
        result.push_back(word);
    return result;
}

// The words start with the first argument; the program's own name is not among them.
ParsedRequest parse(const std::string& line) { return parseRenderRequest(words(line)); }

TEST(RenderRequest, DefaultsAreTheViewersFirstWindowAndCompositing)
{
    const ParsedRequest parsed = parse("head.dat out.png");
    // The settings are looked at only after this, as they mean nothing when the line was refused.
    ASSERT_EQ(parsed.error, "");
    const RenderRequest& r = parsed.request;
    EXPECT_EQ(r.volume, "head.dat");
    EXPECT_EQ(r.output, "out.png");
    EXPECT_EQ(r.width, 704);
    EXPECT_EQ(r.height, 700);
    EXPECT_EQ(r.rendermode, RenderMode::compositing);
    EXPECT_FALSE(r.lighting);
    // Iso value, step size and slice are unset rather than zero, so the caller can tell "not
    // given" from a given value.
    EXPECT_FALSE(r.isoValue || r.stepSize || r.slice || r.adaptiveStep);
    EXPECT_EQ(r.turntableFrames, 0);
    EXPECT_FALSE(r.singleFrame);
}

TEST(RenderRequest, EveryOptionSetsItsSetting)
{
    // The volume and the picture stand between the options on purpose: their order counts, not
    // their place. The picture ends in .PNG, so the check of the extension must ignore case.
    const ParsedRequest parsed = parse("--options a.xml head.dat --method firsthit --lighting --iso 0.25 "
                                       "--step 0.002 --size 1920x1080 --slice y 12 --turntable 36 --single-frame "
                                       "--options presets/ct_bone.xml --hostmemory 64 out.PNG --labels on --colortable aal.lut "
                                       "--hitlabel 37 --overlay-colortable aal.lut --overlay aal.nii.gz");
    ASSERT_EQ(parsed.error, "");
    const RenderRequest& r = parsed.request;
    // --options may be repeated, and the files stay in the order of the command line.
    EXPECT_EQ(r.optionsFiles, (std::vector<std::string>{"a.xml", "presets/ct_bone.xml"}));
    EXPECT_EQ(r.rendermode, RenderMode::firstHit);
    EXPECT_TRUE(r.lighting);
    EXPECT_FLOAT_EQ(*r.isoValue, 0.25f);
    EXPECT_FLOAT_EQ(*r.stepSize, 0.002f);
    EXPECT_EQ(r.width, 1920);
    EXPECT_EQ(r.height, 1080);
    // Must hold before the two lines below, which read through r.slice.
    ASSERT_TRUE(r.slice);
    // The axis letter becomes an index, y being 1, while the slice number stays as typed.
    EXPECT_EQ(r.slice->direction, 1);
    EXPECT_EQ(r.slice->number, 12);
    EXPECT_EQ(r.turntableFrames, 36);
    EXPECT_TRUE(r.singleFrame);
    // Given in MB and kept in bytes: 64 becomes 67108864.
    EXPECT_EQ(r.hostMemory, size_t(64) << 20);
    EXPECT_EQ(r.output, "out.PNG");
    EXPECT_EQ(r.labels.labels, LabelSwitch::on);
    EXPECT_EQ(r.labels.colorTable, "aal.lut");
    EXPECT_EQ(r.labels.hitLabel, 37);
    EXPECT_EQ(r.overlay, "aal.nii.gz");
    // In the line above, --overlay-colortable comes before --overlay, so whether the overlay is
    // missing can only be decided once all words are read.
    EXPECT_EQ(r.overlayColorTable, "aal.lut");
}

TEST(RenderRequest, TheLayoutIsOneOrFour)
{
    EXPECT_TRUE(parse("v.dat o.png --layout four").request.fourViews);
    // The last --layout wins, so a later "one" takes back the "four".
    EXPECT_FALSE(parse("v.dat o.png --layout four --layout one").request.fourViews);
    EXPECT_FALSE(parse("v.dat o.png").request.fourViews);
}

TEST(RenderRequest, MethodsAndAdaptiveStep)
{
    // The numbers pin the values of RenderMode as well as the names, so reordering the enumeration
    // fails here.
    const std::pair<const char*, int> methods[] = {{"compositing", 0}, {"xray", 1}, {"mip", 2}, {"firsthit", 3}};
    for (const auto& [name, mode] : methods)
        EXPECT_EQ(parse(std::string("v.dat o.png --method ") + name).request.rendermode, RenderMode(mode)) << name;
    // --step takes a word or a number; the word sets a flag of its own.
    EXPECT_TRUE(parse("v.dat o.png --step adaptive").request.adaptiveStep);
}

TEST(RenderRequest, BadCommandLinesAreRefusedWithTheirReason)
{
    // "0x100" is a width of 0 and a height of 100, not a hexadecimal number. 99999999999 does not
    // fit a 32-bit int, and "nan" compares false with both bounds, so a range check has to be
    // written to refuse it. The later lines combine options that are valid alone but not together.
    const std::pair<const char*, const char*> cases[] = {
        {"", "a volume and a picture file are needed"},
        {"v.dat", "a volume and a picture file are needed"},
        {"v.dat o.jpg", "must end in .png"},
        {"v.dat o.png extra.png", "one volume and one picture file only"},
        {"v.dat o.png --method phong", "unknown method 'phong'"},
        {"v.dat o.png --method", "--method needs a value"},
        {"v.dat o.png --size 0x100", "--size takes WIDTHxHEIGHT"},
        {"v.dat o.png --size 100x0", "--size takes WIDTHxHEIGHT"},
        {"v.dat o.png --size large", "--size takes WIDTHxHEIGHT"},
        {"v.dat o.png --size 12x", "--size takes WIDTHxHEIGHT"},
        {"v.dat o.png --size -5x10", "--size takes WIDTHxHEIGHT"},
        {"v.dat o.png --size 99999999999x10", "--size takes WIDTHxHEIGHT"},
        {"v.dat o.png --iso 1.5", "--iso takes a number from 0 to 1"},
        {"v.dat o.png --iso nan", "--iso takes a number from 0 to 1"},
        {"v.dat o.png --step 0", "--step takes 'adaptive' or a number"},
        {"v.dat o.png --step fine", "--step takes 'adaptive' or a number"},
        {"v.dat o.png --slice w 3", "--slice takes x, y or z"},
        {"v.dat o.png --slice z 0", "--slice takes x, y or z"},
        {"v.dat o.png --slice z", "--slice needs a value"},
        {"v.dat o.png --turntable 0", "--turntable takes a number of frames"},
        {"v.dat o.png --turntable ten", "--turntable takes a number of frames"},
        {"v.dat o.png --labels yes", "--labels takes on or off"},
        {"v.dat o.png --colortable", "--colortable needs a value"},
        {"v.dat o.png --hitlabel -3", "--hitlabel takes a label number from 0"},
        {"v.dat o.png --hostmemory 0", "--hostmemory takes the host memory for a store in MB"},
        {"v.dat o.png --hostmemory lots", "--hostmemory takes the host memory for a store in MB"},
        {"v.dat o.png --zoom 2", "unknown option '--zoom'"},
        {"v.dat o.png --layout three", "--layout takes one or four, not 'three'"},
        {"v.dat o.png --layout four --slice z 3", "--layout four draws its own slices"},
        {"v.dat o.png --layout four --distributed", "--layout four is drawn by one process"},
        {"v.dat o.png --overlay", "--overlay needs a value"},
        {"v.dat o.png --overlay-colortable aal.lut", "--overlay-colortable names the colour table of an --overlay"},
        {"v.dat o.png --overlay aal.nii --distributed", "--overlay is not drawn by the distributed renderer"},
    };
    for (const auto& [line, reason] : cases) {
        const ParsedRequest parsed = parse(line);
        // Only a part of the error has to match. A line wrongly accepted has an empty error, which
        // contains no reason, and so fails too.
        EXPECT_NE(parsed.error.find(reason), std::string::npos) << "'" << line << "' gave: " << parsed.error;
    }
}

TEST(RenderRequest, HelpIsAnsweredWhateverElseIsThere)
{
    EXPECT_TRUE(parse("--help").request.helpWanted);
    // This line also lacks its picture and has a size that is refused elsewhere, yet the request
    // for help must come through.
    EXPECT_TRUE(parse("v.dat --size 0x0 -h").request.helpWanted);
}

TEST(RenderRequest, TurntableFramesAreNumberedBeforeTheExtension)
{
    // The number has four digits, filled with zeros, and counts from 0. The folder before it and
    // the extension's own spelling after it are kept.
    EXPECT_EQ(turntableFrameName("turn/head.png", 0), "turn/head-0000.png");
    EXPECT_EQ(turntableFrameName("head.PNG", 35), "head-0035.PNG");
}

}   // namespace
