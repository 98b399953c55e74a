// Index of this file:
// [SECTION] Documents and the fixture
// [SECTION] Saving, and loading back what was saved
// [SECTION] What a document replaces and what it keeps
// [SECTION] Files that cannot be read or written
// [SECTION] Hostile and unusual files
// [SECTION] Loaded values and the panel

#include "options/options_file.h"

#include "core/render_context.h"
#include "core/render_state.h"
#include "options/xml_node.h"
#include "render/camera.h"
#include "render/light.h"
#include "render/render_objects.h"
#include "tests/support/gl_context.h"
#include "tests/support/options_documents.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "transfer/transfer_function.h"
#include "transfer/transfer_function_editor.h"
#include "volume/volume.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// [SECTION] Documents and the fixture -----------------------------------------------------

namespace {

// Saves the scene's light, camera, control points and clipping as XML and loads such files back,
// checking what is written, what a load replaces or keeps, and what makes it refuse. The tests
// work on the globals renderState and renderContext, which the fixture resets before each test,
// and on files in a temporary folder. A load needs at least two control points, so documents meant
// to succeed carry them even when the test is about something else. For hostile files a snapshot
// of the scene is taken before and after, and the two must be equal.
const char* const fileNotFound = "error while loading the xml config file: file not found";
// The refusal for fewer than two control points. The tests compare the whole text, so it must
// match the loader's message to the letter.
const char* const tooFewPoints =
    "error while loading the xml config file: file empty or too few transferfunction points found";

// The leading :: reaches the shared helper template; without it the name would find this function
// itself. When the action throws nothing the result is "(no failure)".
std::string failureOf(const std::function<void()>& action) { return ::failureOf<OptionsError>(action); }

using options_test::document;
using options_test::group;
using options_test::matrix;
using options_test::point;
using options_test::value;

// Elements 1 and 4 differ in sign, so a load or save that swapped rows and columns would be
// noticed.
const float turned[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};   // 90 degrees about z

// Each group holds at least one value that differs from a fresh scene's, so a group that was
// applied can be told from one that was not. There are no control points here: the caller adds
// them, or leaves them out to have the load refused.
std::string sceneLightAndCamera()
{
    return group("lightsource",
               {group("ambient", {value("red", "0.2"), value("green", "0.4"), value("blue", "0.6")}),
                   group("diffuse", {value("red", "0"), value("green", "0.5"), value("blue", "1")}),
                   group("specular",
                       {value("red", "1"), value("green", "0"), value("blue", "0"),
                           value("exponent", "12.5")}),
                   matrix("orientation", turned)}) +
        "\n" +
        group("camera",
            {group("translation", {value("x", "0.25"), value("y", "-1.5")}), matrix("rotation", turned),
                value("zoom", "1.75")});
}

// Each test starts from the objects of a fresh volume load with untouched controls.
class OptionsFile : public ::testing::Test {
protected:
    // The scene lives in globals, so without this reset what one test loads would reach the next.
    void SetUp() override
    {
        ensureGlContext();
        resetScene();
    }

    static void resetScene()
    {
        // Every fifth element, 0, 5, 10 and 15, is the diagonal of a 4 by 4 matrix, so this is the
        // identity.
        for (int i = 0; i < 16; ++i)
            renderState.lightRotation[i] = (i % 5 == 0) ? 1.0f : 0.0f;
        for (int i = 0; i < 16; ++i)
            renderState.cameraRotation[i] = (i % 5 == 0) ? 1.0f : 0.0f;
        renderState.cameraTranslation[0] = renderState.cameraTranslation[1] = 0.0f;
        renderState.zoom = 1.0f;
        renderState.specularExponent = 1.0f;
        for (float* clip : clips())
            *clip = 0.0f;
        // Comes last, once renderState is back at its start values: the camera works directly on
        // renderState's rotation array rather than on one of its own.
        createRenderObjects(volumeGridOf(currentVolume));
    }

    // The order matters, because tests pair this list with arrays by index: entry 4 is clipZMinus.
    // The pointers lead into the global renderState, so writing through them changes the scene.
    static std::vector<float*> clips()
    {
        return {&renderState.clipXMinus, &renderState.clipXPlus, &renderState.clipYMinus,
            &renderState.clipYPlus, &renderState.clipZMinus, &renderState.clipZPlus};
    }
    std::string file(const std::string& name) const { return dir + "/" + name; }
    std::string writeOptions(const std::string& content, const std::string& name = "in.xml") const
    {
        // Binary mode keeps line ends exactly as given. The stream is a temporary that closes at
        // the end of this statement, so the file is complete before its path is returned.
        std::ofstream(file(name), std::ios::binary) << content;
        return file(name);
    }
    // This and the next two look the object up on every call, so they follow renderContext when
    // the objects are made anew. They need the object to exist.
    Light& light() const { return *renderContext->light; }
    Camera& camera() const { return *renderContext->camera; }
    TransferFunction& transfer() const { return *renderContext->transferFunction; }
    // Copies the points so that they can be compared after the list has been replaced. Each copy's
    // next still leads into the list it was taken from, so only the values should be used later.
    std::vector<ControlPoint> points() const
    {
        std::vector<ControlPoint> list;
        for (const ControlPoint* p = transfer().first; p; p = p->next)
            list.push_back(*p);
        return list;
    }

    const TempFolder folder{"kestrane_options"};
    // Must stay below folder: members are initialised in the order they are declared, and this one
    // reads the folder's path.
    const std::string dir = folder.path().string();
};

// Flattens a parsed tree into "PATH/TO/ELEMENT=text" lines in document order.
void flatten(const XMLNode& node, const std::string& prefix, std::vector<std::string>& out)
{
    // Only elements without children give a line, such as
    // "VOLUME_RENDERING_OPTIONS/CAMERA/ZOOM=1". Names come out in capitals although the file has
    // them in small letters.
    if (node.getChildren().empty())
        out.push_back(prefix + node.getName() + "=" + node.getText());
    for (const auto& child : node.getChildren())
        flatten(*child, prefix + node.getName() + "/", out);
}

void expectMatrixLines(std::vector<std::string>& out, const std::string& path, const char* const* values)
{
    // Row and column count from 1: element 6 has row 6 / 4 + 1 = 2 and column 6 % 4 + 1 = 3, so it
    // is A23.
    for (int i = 0; i < 16; ++i)
        out.push_back(path + "/A" + std::to_string(i / 4 + 1) + std::to_string(i % 4 + 1) + "=" + values[i]);
}

}   // namespace

// [SECTION] Saving, and loading back what was saved ---------------------------------------

TEST_F(OptionsFile, DefaultSceneIsWrittenWithTheDocumentedDefaults)
{
    // The first lines are compared as text, to fix the indentation and the line ends. The rest is
    // parsed and compared as a list, where the order of elements counts but their layout does not.
    saveOptions(file("options.xml"));
    const std::string text = readFile(file("options.xml"));
    // Searching backwards from position 0 can match only at the very start, so the result is 0 or
    // npos.
    EXPECT_EQ(
        text.rfind("<?xml version=\"1.0\"?>\r\n<volume_rendering_options>\n\t<lightsource>\n\t\t<ambient>\n"
                   "\t\t\t<red>1</red>\n",
            0),
        0u);

    XMLNode root;
    XMLNode::readDocument(file("options.xml"), root);
    std::vector<std::string> written;
    flatten(root, "", written);

    const char* const identity[16] = {
        "1", "0", "0", "0", "0", "1", "0", "0", "0", "0", "1", "0", "0", "0", "0", "1"};
    const std::string top = "VOLUME_RENDERING_OPTIONS/";
    std::vector<std::string> expected;
    for (const char* colour : {"AMBIENT", "DIFFUSE", "SPECULAR"})
        for (const char* channel : {"RED", "GREEN", "BLUE"})
            expected.push_back(top + "LIGHTSOURCE/" + colour + "/" + channel + "=1");
    expected.push_back(top + "LIGHTSOURCE/SPECULAR/EXPONENT=1");
    expectMatrixLines(expected, top + "LIGHTSOURCE/ORIENTATION", identity);
    expected.push_back(top + "CAMERA/TRANSLATION/X=0");
    expected.push_back(top + "CAMERA/TRANSLATION/Y=0");
    expectMatrixLines(expected, top + "CAMERA/ROTATION", identity);
    expected.push_back(top + "CAMERA/ZOOM=1");
    // Each row is x, y, red, green, blue, alpha. Colours pass through bytes and y does not: 0.7 *
    // 255 = 178.5 is cut to 178, and 178 / 255 is written as 0.698039, while y stays 0.7.
    const char* const defaultPoints[5][6] = {{"0", "0", "1", "0", "0", "0"},
        {"1", "0.4", "1", "1", "1", "0.4"}, {"1.33333", "0.2", "0", "1", "0", "0.2"},
        {"2.66667", "0.7", "1", "1", "0", "0.698039"}, {"4", "1", "0", "0", "1", "1"}};
    for (const auto& p : defaultPoints) {
        const char* names[6] = {"X", "Y", "RED", "GREEN", "BLUE", "ALPHA"};
        for (int i = 0; i < 6; ++i)
            expected.push_back(top + "TRANSFERFUNCTION/POINT/" + names[i] + "=" + p[i]);
    }
    // The plain name is the axis's minus cut and the inverse one its plus cut, in the same order
    // as clips().
    for (const char* clip : {"X", "X_INVERSE", "Y", "Y_INVERSE", "Z", "Z_INVERSE"})
        expected.push_back(top + "CLIPPING/" + clip + "=0");
    EXPECT_EQ(written, expected);
}

TEST_F(OptionsFile, SavedSceneLoadsBackToSixDigits)
{
    light().setAmbient(0.2f, 0.4f, 0.6f);
    light().setExponent(12.345678f);
    light().setOrientation(turned);
    *camera().zoom = 1.2345678f;
    camera().translation[0] = 0.1f;
    // Six digits turn this into -123457, which is 0.3 off and within the 0.62 that near6 allows.
    camera().translation[1] = -123456.7f;
    // Tiny on purpose: six digits after the point would write it as 0, while six significant
    // digits keep it.
    camera().rotation[1] = -4.37114e-08f;
    transfer().replacePoints({ControlPoint{0.0f, 0.5f, controlPointSize, Color(1, 0, 0, 0.5f), nullptr},
        ControlPoint{3.3333333f, 0.125f, controlPointSize, Color(0, 1, 0, 1), nullptr},
        ControlPoint{4.0f, 1.0f, controlPointSize, Color(0, 0, 1, 1), nullptr}});
    // Pairs as the panel's limits allow them: the two cuts of an axis leave a slab.
    const float clipValues[6] = {0.2234567f, 0.3469134f, 0.4703701f, 0.5286299f, 0.0123457f, 0.9866543f};
    for (int i = 0; i < 6; ++i)
        *clips()[i] = clipValues[i];
    saveOptions(file("o.xml"));
    const std::vector<ControlPoint> savedPoints = points();
    std::vector<float> savedClips;
    for (float* clip : clips())
        savedClips.push_back(*clip);

    // New objects and cleared cuts make sure that the points and cuts compared below come from the
    // file and are not left over from before the save.
    createRenderObjects(volumeGridOf(currentVolume));
    for (float* clip : clips())
        *clip = 0.0f;
    loadOptions(file("o.xml"));

    // Rounding to six significant digits is off by at most 5 parts in a million of the value:
    // 12.345678 becomes 12.3457, an error of 0.00002 where 0.00006 is allowed.
    auto near6 = [](float expected) { return std::fabs(expected) * 5e-6f + 1e-30f; };
    EXPECT_EQ(light().getAmbient().g, Color(0, 0.4f, 0, 0).g);
    EXPECT_NEAR(light().getExponent(), 12.345678f, near6(12.345678f));
    EXPECT_EQ(renderState.specularExponent, light().getExponent());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(light().getOrientation()[i], turned[i]);
    EXPECT_NEAR(light().getLightDirWorld()[0], 0.707107f, 1e-6f);
    EXPECT_NEAR(*camera().zoom, 1.2345678f, near6(1.2345678f));
    EXPECT_NEAR(camera().translation[1], -123456.7f, near6(123456.7f));
    EXPECT_NEAR(camera().rotation[1], -4.37114e-08f, near6(4.37114e-08f));
    EXPECT_EQ(renderState.cameraRotation.data(), camera().rotation) << "written in place";
    const std::vector<ControlPoint> loaded = points();
    ASSERT_EQ(loaded.size(), savedPoints.size());
    for (size_t i = 0; i < loaded.size(); ++i) {
        EXPECT_NEAR(loaded[i].x, savedPoints[i].x, near6(savedPoints[i].x));
        // The heights 0.5, 0.125 and 1 fit in six digits, so they must come back exactly.
        EXPECT_EQ(loaded[i].y, savedPoints[i].y);
        // The size has no element in the file; a loaded point gets the standard one.
        EXPECT_EQ(loaded[i].size, controlPointSize);
    }
    for (size_t i = 0; i < savedClips.size(); ++i)
        EXPECT_NEAR(*clips()[i], savedClips[i], near6(savedClips[i]));
}

TEST_F(OptionsFile, ColourBytesThroughSaveAndLoad)
{
    // The byte saved and the byte expected after loading. 3 / 255 is written as 0.0117647, and
    // 0.0117647 * 255 = 2.9999985 is cut to 2. 51 is written as 0.2 and returns unchanged, and 128
    // is rounded up to 0.501961, which still gives 128.
    const std::pair<uint8_t, uint8_t> bytes[] = {{3, 2}, {51, 51}, {255, 255}, {0, 0}, {128, 128}};
    std::vector<ControlPoint> list;
    for (const auto& entry : bytes) {
        ControlPoint p;
        // Gives the points x = 0, 1, 2, 3, 4, in ascending order.
        p.x = static_cast<float>(list.size());
        p.color.r = p.color.g = p.color.b = p.color.a = entry.first;
        list.push_back(p);
    }
    transfer().replacePoints(list);
    light().setAmbient(3 / 255.0f, 51 / 255.0f, 1.0f);   // bytes 2 (float rule), 51, 255
    const uint8_t ambientRed = light().getAmbient().r;
    saveOptions(file("o.xml"));
    // This text comes from the control point with byte 3; the ambient red holds byte 2 and is
    // written as 0.00784314.
    EXPECT_NE(readFile(file("o.xml")).find("<red>0.0117647</red>"), std::string::npos);
    loadOptions(file("o.xml"));
    const std::vector<ControlPoint> loaded = points();
    ASSERT_EQ(loaded.size(), std::size(bytes));
    for (size_t i = 0; i < loaded.size(); ++i) {
        EXPECT_EQ(loaded[i].color.r, bytes[i].second) << "byte " << int(bytes[i].first);
        EXPECT_EQ(loaded[i].color.a, bytes[i].second) << "byte " << int(bytes[i].first);
    }
    // Cutting to a byte may lower a colour on its way through the text but must not raise it, so
    // red is only bounded from above.
    EXPECT_LE(light().getAmbient().r, ambientRed);
    EXPECT_EQ(light().getAmbient().g, 51);
    EXPECT_EQ(light().getAmbient().b, 255);
}

// [SECTION] What a document replaces and what it keeps ------------------------------------

TEST_F(OptionsFile, TooFewPointsApplyNothing)
{
    // One point, a group without points, and no group at all.
    for (const std::string& transferGroup :
        {group("transferfunction", {point("0", "0.5")}), group("transferfunction", {}), std::string()}) {
        resetScene();
        // Neither the start value nor the file's 0.1, so both a reset and a partial load would
        // show.
        renderState.clipYPlus = 0.3f;
        const std::vector<ControlPoint> before = points();
        // Light, camera and clipping are valid here. The number of points alone refuses the
        // document, and the checks below show that none of the valid groups was applied either.
        const std::string path = writeOptions(document({sceneLightAndCamera(), transferGroup,
            group("clipping", {value("x", "0.5"), value("y_inverse", "0.1")})}));
        // Stands in until something is caught, so a load that throws nothing fails the comparison
        // of messages.
        OptionsError refused("(no failure)");
        try {
            loadOptions(path);
        } catch (const OptionsError& error) {
            refused = error;
        }
        EXPECT_STREQ(refused.what(), tooFewPoints);
        EXPECT_NE(refused.detail.find("at least 2 are needed"), std::string::npos) << refused.detail;

        EXPECT_EQ(light().getAmbient().r, 255);
        EXPECT_EQ(light().getExponent(), 1.0f);
        EXPECT_EQ(light().getOrientation()[4], 0.0f);
        EXPECT_EQ(*camera().zoom, 1.0f);
        EXPECT_EQ(camera().translation[1], 0.0f);
        EXPECT_EQ(camera().rotation[1], 0.0f);
        const std::vector<ControlPoint> after = points();
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i)
            EXPECT_EQ(after[i].x, before[i].x);
        EXPECT_EQ(renderState.clipXMinus, 0.0f);
        EXPECT_EQ(renderState.clipYPlus, 0.3f);
    }
}

TEST_F(OptionsFile, PointsReplaceTheListAndTheSelection)
{
    // Selects the default point at (0, 0). Without a selection to begin with, the last check of
    // this test would prove nothing.
    transfer().selectAt(0.0f, 0.0f);
    ASSERT_NE(transfer().selected, nullptr);
    const std::string path = writeOptions(document({group("transferfunction",
        {point("0", "0", "1", "0", "0", "0"), point("2.5", "0.25", "0", "1", "0", "0.2"),
            point("4", "1", "0", "0", "1", "1")})}));
    loadOptions(path);
    const std::vector<ControlPoint> loaded = points();
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0].x, 0.0f);
    EXPECT_EQ(loaded[0].color.r, 255);
    EXPECT_EQ(loaded[1].x, 2.5f);
    EXPECT_EQ(loaded[1].y, 0.25f);
    EXPECT_EQ(loaded[1].color.a, 51);
    EXPECT_EQ(loaded[2].x, 4.0f);
    // The selection pointed at a point of the old list, so it has to go with that list.
    EXPECT_EQ(transfer().selected, nullptr);
}

TEST_F(OptionsFile, ValueTextsConvertLikeAtof)
{
    // Leading spaces are skipped, reading stops at the first character that does not fit,
    // hexadecimal is accepted, and text without a number gives 0.
    const std::pair<const char*, float> texts[] = {
        {"abc", 0.0f},
        {"", 0.0f},
        {"  -2.5e+00xyz", -2.5f},
        {"1e-3", 0.001f},
        {"0x10", 16.0f},
        {"3.", 3.0f},
    };
    for (const auto& [text, expected] : texts) {
        const std::string path =
            writeOptions(document({group("camera", {group("translation", {value("x", text)})}),
                group("transferfunction", {point("0", "0"), point("4", "1")})}));
        loadOptions(path);
        EXPECT_EQ(camera().translation[0], expected) << '"' << text << '"';
    }
    // Within a range, the same conversion: text that is no number is 0.
    const std::string path =
        writeOptions(document({group("transferfunction", {point("0", "abc"), point("4", "1")}),
            group("clipping", {value("z_inverse", "0.25mm")})}));
    loadOptions(path);
    EXPECT_EQ(transfer().first->y, 0.0f);
    EXPECT_EQ(renderState.clipZPlus, 0.25f);
}

TEST_F(OptionsFile, NamesInAnyCaseExtraElementsAndDuplicates)
{
    // The first of two equal names wins, whatever their case: zoom is 2 rather than 3 and the x
    // cut 0.25 rather than 0.75. Unknown elements are passed over at every level, so notapoint
    // adds no fourth point.
    const std::string path = writeOptions(document(
        {"<EXTRA>1</EXTRA>", group("CAMERA", {value("ZOOM", "2"), value("zoom", "3"), value("unknown", "9")}),
            group("TransferFunction",
                {point("0", "0"), value("notapoint", "1"), point("1", "0.5"), point("4", "1")}),
            group("Clipping", {value("X", "0.25"), value("x", "0.75")})}));
    loadOptions(path);
    EXPECT_EQ(*camera().zoom, 2.0f);
    EXPECT_EQ(points().size(), 3u);
    EXPECT_EQ(renderState.clipXMinus, 0.25f);
}

TEST_F(OptionsFile, MissingItemsKeepTheirValues)
{
    // 0.5 * 255 = 127.5 is cut to byte 127, the value expected below.
    light().setDiffuse(0.5f, 0.5f, 0.5f);
    renderState.clipZMinus = 0.4f;
    // A colour with one channel absent is ignored whole, whereas a matrix is applied element by
    // element: a11, a12, a21 and a22 set elements 0, 1, 4 and 5 and leave the others.
    const std::string path = writeOptions(document(
        {group("lightsource",
             {group("diffuse", {value("red", "0"), value("green", "0")}),
                 group("orientation",
                     {value("a11", "0"), value("a12", "1"), value("a21", "-1"), value("a22", "0")})}),
            group("camera", {group("translation", {value("y", "2")})}),
            group("transferfunction", {point("0", "0"), point("4", "1")}),
            group("clipping", {value("x", "0.5")})}));
    loadOptions(path);
    EXPECT_EQ(light().getDiffuse().r, 127) << "a colour is applied only when all three channels are given";
    EXPECT_EQ(light().getOrientation()[0], 0.0f);
    EXPECT_EQ(light().getOrientation()[1], 1.0f);
    EXPECT_EQ(light().getOrientation()[10], 1.0f) << "the elements not named keep their values";
    EXPECT_EQ(camera().translation[0], 0.0f);
    EXPECT_EQ(camera().translation[1], 2.0f);
    EXPECT_EQ(*camera().zoom, 1.0f);
    EXPECT_EQ(camera().rotation[0], 1.0f);
    EXPECT_EQ(points().size(), 2u);
    EXPECT_EQ(renderState.clipXMinus, 0.5f);
    EXPECT_EQ(renderState.clipZMinus, 0.4f);
}

// [SECTION] Files that cannot be read or written ------------------------------------------

TEST_F(OptionsFile, UnreadableFilesApplyNothing)
{
    const std::string body = group("camera", {value("zoom", "5")});
    // These files exist, yet they get the same message as a path that does not. They also have no
    // control points, so a document that got past the reading would be refused with the other
    // message.
    const std::pair<const char*, std::string> files[] = {
        {"not xml", "<volume_rendering_options>\n" + body + "\n</volume_rendering_options>\n"},
        {"truncated", document({body}).substr(0, 60)},
        {"empty", ""},
    };
    for (const auto& [label, content] : files) {
        const std::string path = writeOptions(content);
        EXPECT_EQ(failureOf([&] { loadOptions(path); }), fileNotFound) << label;
        EXPECT_EQ(*camera().zoom, 1.0f) << label;
    }
    EXPECT_EQ(failureOf([&] { loadOptions(file("missing.xml")); }), fileNotFound);
}

TEST_F(OptionsFile, FailedSaveLeavesThePreviousFile)
{
    saveOptions(file("o.xml"));
    const std::string before = readFile(file("o.xml"));
    *camera().zoom = 7.0f;

    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    // By default this signal ends the process when a file passes the size limit. Ignored, it lets
    // the write return an error that saveOptions can report.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered; the hard one stays, so the process may raise it again
    // afterwards.
    small.rlim_cur = 512;   // the document is several kilobytes: its write fails part-way
    setrlimit(RLIMIT_FSIZE, &small);
    const std::string failure = failureOf([&] { saveOptions(file("o.xml")); });
    // The limit holds for every file this process writes, so it is lifted before anything is
    // checked or reported.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(failure, "SaveError");
    EXPECT_EQ(readFile(file("o.xml")), before);
    // A save into a folder that does not exist fails with the same error.
    EXPECT_EQ(failureOf([&] { saveOptions(dir + "/no/such/dir/o.xml"); }), "SaveError");
}

TEST_F(OptionsFile, WithoutSceneObjectsNothingIsTouched)
{
    // renderContext is global: this copy puts the objects back before each round, so that exactly
    // one is absent at a time, and once more at the end for the tests that follow.
    const RenderContext kept = *renderContext;
    const std::string path = writeOptions(document({group("clipping", {value("x", "0.5")})}));
    for (int missing = 0; missing < 3; ++missing) {
        *renderContext = kept;
        if (missing == 0)
            renderContext->light = nullptr;
        if (missing == 1)
            renderContext->camera = nullptr;
        if (missing == 2)
            renderContext->transferFunction = nullptr;
        EXPECT_NE(failureOf([&] { loadOptions(path); }), "(no failure)");
        EXPECT_EQ(failureOf([&] { saveOptions(file("n.xml")); }), "SaveError");
        // The refused save must not leave even an empty file; -1 means that the path does not
        // exist.
        EXPECT_EQ(access(file("n.xml").c_str(), F_OK), -1);
        EXPECT_EQ(renderState.clipXMinus, 0.0f);
    }
    *renderContext = kept;
}

// [SECTION] Hostile and unusual files -----------------------------------------------------

namespace {

// Everything an options load may change, including the panel values it sets and the lookup table
// drawn from the points.
struct SceneSnapshot {
    // Holds the colours of the control points as well as the light's three.
    std::vector<uint8_t> lightBytes;
    std::vector<float> values;
    std::vector<uint8_t> lookupTable;
    // Floats are compared exactly, since a refused load must not touch them at all. The lengths
    // count too, so an added or lost control point makes two snapshots differ. A NaN in the values
    // would make a snapshot unequal even to itself.
    bool operator==(const SceneSnapshot& other) const
    {
        return lightBytes == other.lightBytes && values == other.values && lookupTable == other.lookupTable;
    }
};

// Needs light, camera and transfer function to exist. Values are appended in a fixed order, so two
// snapshots can be compared place by place.
SceneSnapshot snapshot()
{
    SceneSnapshot scene;
    const Light& light = *renderContext->light;
    for (const Color* c : {&light.getAmbient(), &light.getDiffuse(), &light.getSpecular()})
        scene.lightBytes.insert(scene.lightBytes.end(), {c->r, c->g, c->b, c->a});
    const Camera& camera = *renderContext->camera;
    std::vector<float>& v = scene.values;
    v.push_back(light.getExponent());
    // The panel keeps its own exponent, zoom and light rotation beside the objects' values. Both
    // sides are recorded, so a load that changed only one of them is noticed.
    v.push_back(renderState.specularExponent);
    v.insert(v.end(), light.getOrientation(), light.getOrientation() + 16);
    v.insert(v.end(), light.getLightDirWorld(), light.getLightDirWorld() + 3);
    v.insert(v.end(), renderState.lightRotation.begin(), renderState.lightRotation.end());
    v.insert(v.end(), camera.rotation, camera.rotation + 16);
    v.insert(v.end(), camera.translation, camera.translation + 2);
    v.push_back(*camera.zoom);
    v.push_back(renderState.zoom);
    for (const ControlPoint* p = renderContext->transferFunction->first; p; p = p->next) {
        v.insert(v.end(), {p->x, p->y, p->size});
        scene.lightBytes.insert(scene.lightBytes.end(), {p->color.r, p->color.g, p->color.b, p->color.a});
    }
    v.insert(v.end(),
        {renderState.clipXMinus, renderState.clipXPlus, renderState.clipYMinus, renderState.clipYPlus,
            renderState.clipZMinus, renderState.clipZPlus});
    scene.lookupTable.resize(lookupTableBytes);
    // Evaluated from the points on every call and over the same range up to 4, so tables of two
    // snapshots differ only when the points do.
    evaluateLookupTable(*renderContext->transferFunction, 4.0f, scene.lookupTable.data());
    return scene;
}

// Returns the whole error, because these tests also check its detail, which failureOf does not
// hand back. A load that succeeds gives "(no failure)", which matches none of the expected
// messages.
OptionsError refusalOf(const std::string& path)
{
    try {
        loadOptions(path);
    } catch (const OptionsError& error) {
        return error;
    }
    return OptionsError("(no failure)");
}

}   // namespace

// Every hostile file is refused whole: the message, a second line naming the fault, and the
// scene exactly as before (from a loaded, non-default scene).
TEST_F(OptionsFile, HostileFilesAreRefusedWholeAndChangeNothing)
{
    const std::string start =
        writeOptions(document({sceneLightAndCamera(),
                         group("transferfunction",
                             {point("0", "0.1"), point("1.5", "0.5", "0", "1", "0"), point("4", "1")}),
                         group("clipping", {value("x", "0.2"), value("y_inverse", "0.3")})}),
            "start.xml");
    loadOptions(start);
    const SceneSnapshot before = snapshot();
    // Stops here unless the start file really was applied; otherwise the comparisons below would
    // run on a default scene and miss a load that resets values.
    ASSERT_EQ(renderState.zoom, 1.75f);
    ASSERT_EQ(renderState.lightRotation[4], -1.0f);

    for (const options_test::HostileOptions& hostile : options_test::hostileOptionsFiles()) {
        SCOPED_TRACE(hostile.label);
        // The label also names the file, so it has to be usable as a file name.
        const std::string path = writeOptions(hostile.content, hostile.label + ".xml");
        const OptionsError refused = refusalOf(path);
        EXPECT_EQ(refused.what(), hostile.message);
        EXPECT_NE(refused.detail.find(hostile.detail), std::string::npos) << refused.detail;
        EXPECT_TRUE(snapshot() == before);
    }
}

// Only regular files are read, and nothing blocks on the open.
TEST_F(OptionsFile, FilesThatAreNoRegularFilesAreRefused)
{
    // Nothing ever writes to this FIFO, so an ordinary open for reading would wait for ever and
    // hang the test.
    const std::string fifo = file("fifo.xml");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(mkdir(file("folder.xml").c_str(), 0755), 0);
    // Valid apart from its size: the padding alone is as long as the limit, and the tags around it
    // push the file over. The limit of 16777216 bytes is 16 * 1024 * 1024.
    writeOptions(document({group("transferfunction",
                     {point("0", "0"), point("4", "1"),
                         value("padding", std::string(XMLNode::maxDocumentBytes, ' '))})}),
        "huge.xml");
    const std::pair<std::string, std::string> cases[] = {
        {fifo, "is not a regular file (a FIFO)"},
        {file("folder.xml"), "is not a regular file (a directory)"},
        {"/dev/zero", "is not a regular file (a device)"},
        {file("huge.xml"), "is larger than 16777216 bytes"},
        {file("missing.xml"), "No such file or directory"},
    };
    const SceneSnapshot before = snapshot();
    for (const auto& [path, detail] : cases) {
        SCOPED_TRACE(path);
        const OptionsError refused = refusalOf(path);
        // The message is the same for every case; only the detail tells them apart.
        EXPECT_STREQ(refused.what(), fileNotFound);
        EXPECT_NE(refused.detail.find(detail), std::string::npos) << refused.detail;
        EXPECT_TRUE(snapshot() == before);
    }
}

// [SECTION] Loaded values and the panel ---------------------------------------------------

// A loaded light and zoom become the panel's values, so the next drag of their controls starts
// from them; whatever this program saves loads again.
TEST_F(OptionsFile, LoadedLightAndZoomBecomeThePanelsValues)
{
    loadOptions(writeOptions(document({sceneLightAndCamera(), options_test::goodPoints()})));
    EXPECT_EQ(renderState.zoom, 1.75f);
    // The matrix is taken over element by element, in the same order as in the light.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(renderState.lightRotation[i], turned[i]) << i;
    saveOptions(file("again.xml"));
    loadOptions(file("again.xml"));
    EXPECT_EQ(renderState.zoom, 1.75f);
}

// A negative zoom, which looks from the opposite diagonal, loads and saves like any other.
TEST_F(OptionsFile, NegativeZoomLoadsAndSavesAgain)
{
    loadOptions(
        writeOptions(document({group("camera", {value("zoom", "-2.5")}), options_test::goodPoints()})));
    EXPECT_EQ(*camera().zoom, -2.5f);
    EXPECT_EQ(renderState.zoom, -2.5f);
    saveOptions(file("again.xml"));
    // Sets the zoom back to 1, so the -2.5 checked next can only come from the saved file.
    resetScene();
    loadOptions(file("again.xml"));
    EXPECT_EQ(*camera().zoom, -2.5f);
}

// The "Exp." spinner has no limits, so a saved exponent outside what GL takes loads again: the
// light keeps the value and sends GL its share of 0 .. 128, with no GL error.
TEST_F(OptionsFile, ExponentOutsideWhatGlTakesLoadsAndReachesGlWithinIt)
{
    // The text in the file and the shininess GL should end up with: below 0 becomes 0, above 128
    // becomes 128.
    const std::pair<const char*, float> cases[] = {{"-5", 0.0f}, {"129", 128.0f}, {"1e30", 128.0f}};
    for (const auto& [text, sent] : cases) {
        SCOPED_TRACE(text);
        resetScene();
        // GL keeps an error until it is asked for, so older ones are cleared first; otherwise the
        // check below could report an error from before this load.
        while (glGetError() != GL_NO_ERROR) { }
        loadOptions(
            writeOptions(document({group("lightsource", {group("specular", {value("exponent", text)})}),
                options_test::goodPoints()})));
        // Converted the same way as the loader does it, so the two can be compared exactly.
        const float typed = static_cast<float>(std::atof(text));
        EXPECT_EQ(renderState.specularExponent, typed);
        // A value outside 0 to 128, so a query that writes nothing cannot pass for a result.
        float shininess = -1.0f;
        glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
        EXPECT_EQ(shininess, sent);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        saveOptions(file("again.xml"));
        resetScene();
        loadOptions(file("again.xml"));
        // The value as typed is what gets saved, not the limited one that GL received. The three
        // numbers fit in six digits, so they return exactly.
        EXPECT_EQ(renderState.specularExponent, typed);
    }
}
