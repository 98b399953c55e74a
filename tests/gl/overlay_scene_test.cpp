// The viewer's scene with an overlay: a refused overlay leaves the one before in place, and the
// options file saves and restores the overlay (file, opacity, colour table) as an element of its
// own that files without an overlay never hold.
#include "core/render_state.h"
#include "gl/shader_program.h"
#include "gl/uniform_names.h"
#include "scene/overlay.h"
#include "scene/scene.h"
#include "scene/scene_of_its_own.h"
#include "scene/scene_volume.h"
#include "tests/support/gl_context.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tools/scan_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

constexpr int sizeI = 24, sizeJ = 20, sizeK = 16;

// Sets every seventh value to 3 and leaves the rest 0: of 24 * 20 * 16 = 7680 values, indices 0,
// 7, ... 7679 are set, 1098 in all. Scans made here differ only in origin, so only their position
// can decide whether one is accepted.
ScanFile blockScan(const std::array<double, 3>& origin)
{
    ScanFile scan;
    scan.type = SampleType::Int16;
    scan.size = {sizeI, sizeJ, sizeK, 1};
    scan.origin = origin;
    scan.values.assign(size_t(sizeI) * sizeJ * sizeK, 0.0);
    for (size_t i = 0; i < scan.values.size(); i += 7)
        scan.values[i] = 3.0;
    return scan;
}

// Each test gets a new fixture and its own folder, but scene refers to the default scene, so
// changes to it outlast the test. The tests act through quietly, then compare the scene, the
// shader's uniforms and the captured errors.
class OverlayScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureGlContext();
        writeNiftiFile(file("head.nii"), makeHeadScan(sizeI, sizeJ, sizeK, {1.0, 1.0, 1.0}));
        writeNiftiFile(file("block.nii"), blockScan({0.0, 0.0, 0.0}));
        // Starts 500 along the second axis, where the head has only 20 voxels, so the two don't
        // meet. The refusal tests depend on this gap.
        writeNiftiFile(file("away.nii"), blockScan({0.0, 500.0, 0.0}));
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a
        // volume.
        ASSERT_TRUE(quietly([&] { return scene.loadVolume(file("head.nii")); })) << scene.statusText;
    }
    // Runs even after a failed assertion. An overlay left behind would reach the next test, where
    // a plain save has to be free of one.
    void TearDown() override { scene.removeOverlay(); }

    std::string file(const std::string& name) const { return (folder.path() / name).string(); }
    // The action must return something convertible to bool and must not call quietly itself, as
    // gtest allows one capture per stream at a time. Each call overwrites errors, so check them
    // before the next call.
    template <class Action> bool quietly(Action action)
    {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const bool done = action();
        ::testing::internal::GetCapturedStdout();
        errors = ::testing::internal::GetCapturedStderr();
        return done;
    }

    const TempFolder folder{"kestrane-overlay-scene"};
    Scene& scene = defaultScene();
    std::string errors;
};

}   // namespace

TEST_F(OverlayScene, ARefusedOverlayLeavesTheOneBefore)
{
    ASSERT_TRUE(quietly([&] { return scene.layOverlay(file("block.nii")); })) << errors;
    scene.setOverlayOpacity(0.3f);
    // The same name afterwards, still known to GL, shows that the refusal neither replaced nor
    // deleted the texture.
    const GLuint colors = scene.overlay().textures.colors;
    EXPECT_EQ(shaderProgram->layout.overlay, true);

    EXPECT_FALSE(quietly([&] { return scene.layOverlay(file("away.nii")); }));
    const std::string refusal =
        "Overlay '" + file("away.nii") + "' not laid over: it does not overlap the volume";
    EXPECT_EQ(scene.statusText, refusal);
    // Compares all of stderr, so one additional line of output would fail the test too.
    EXPECT_EQ(errors, "+ " + refusal + "\n");
    EXPECT_EQ(scene.overlay().file, file("block.nii"));
    EXPECT_EQ(scene.overlay().textures.colors, colors);
    EXPECT_TRUE(glIsTexture(colors));
    EXPECT_FLOAT_EQ(shaderProgram->floatValue(uniform::overlayOpacity), 0.3f);

    scene.setOverlayShown(false);
    EXPECT_FLOAT_EQ(shaderProgram->floatValue(uniform::overlayOpacity), 0.0f);
}

// The overlay lay on the voxels of the volume before: a load removes it and its code.
TEST_F(OverlayScene, AVolumeLoadRemovesTheOverlay)
{
    ASSERT_TRUE(quietly([&] { return scene.layOverlay(file("block.nii")); })) << errors;
    // Read before the load, because afterwards the overlay no longer holds the name.
    const GLuint colors = scene.overlay().textures.colors;
    ASSERT_TRUE(quietly([&] { return scene.loadVolume(file("block.nii")); })) << scene.statusText;
    EXPECT_FALSE(scene.overlay().active());
    EXPECT_FALSE(glIsTexture(colors));
    EXPECT_EQ(shaderProgram->layout.overlay, false);
}

TEST_F(OverlayScene, OptionsFilesSaveAndRestoreTheOverlay)
{
    ASSERT_TRUE(quietly([&] { return scene.saveOptions(file("plain.xml")); }));
    EXPECT_EQ(readFile(file("plain.xml")).find("overlay"), std::string::npos);

    // Saved from the root: the file browser moves the working directory.
    const std::string relative = std::filesystem::relative(file("block.nii")).string();
    ASSERT_TRUE(quietly([&] { return scene.layOverlay(relative); })) << errors;
    scene.setOverlayOpacity(0.75f);
    ASSERT_TRUE(quietly([&] { return scene.saveOptions(file("overlaid.xml")); }));
    const std::string saved = readFile(file("overlaid.xml"));
    // The overlay was laid by a relative path, yet the full path must be saved. The match also
    // fixes the place, straight after clipping and last in the file, and shows no further element
    // after the opacity.
    EXPECT_NE(saved.find("\t</clipping>\n\t<overlay>\n\t\t<file>" + file("block.nii") +
                  "</file>\n\t\t<opacity>0.75</opacity>\n\t</overlay>\n</volume_rendering_options>"),
        std::string::npos)
        << saved;

    // Without this, the checks below would pass on the overlay still in place, even if
    // applyOptions restored nothing.
    scene.removeOverlay();
    ASSERT_TRUE(quietly([&] { return scene.applyOptions(file("overlaid.xml")); })) << errors;
    EXPECT_EQ(scene.overlay().file, file("block.nii"));
    EXPECT_FLOAT_EQ(scene.overlay().opacity, 0.75f);
    EXPECT_EQ(shaderProgram->layout.overlay, true);

    // A file without the element leaves the overlay as it is.
    ASSERT_TRUE(quietly([&] { return scene.applyOptions(file("plain.xml")); })) << errors;
    EXPECT_EQ(scene.overlay().file, file("block.nii"));
}

TEST_F(OverlayScene, AnOptionsFileWhoseOverlayIsRefusedAppliesNothing)
{
    ASSERT_TRUE(quietly([&] { return scene.saveOptions(file("plain.xml")); }));
    std::string text = readFile(file("plain.xml"));
    const std::string cut = "<x_inverse>0</x_inverse>";
    // Guards the replace below: std::string::replace throws when given npos as its position.
    ASSERT_NE(text.find(cut), std::string::npos);
    text.replace(text.find(cut), cut.size(), "<x_inverse>0.25</x_inverse>");
    // Replacing zero characters inserts the element just before the closing tag.
    text.replace(text.find("</volume_rendering_options>"), 0,
        "\t<overlay>\n\t\t<file>" + file("away.nii") + "</file>\n\t</overlay>\n");
    writeFile(file("away.xml"), text);
    EXPECT_FALSE(quietly([&] { return scene.applyOptions(file("away.xml")); }));
    // Compares only the first 32 characters of the path, so a message that shortens a longer path
    // still matches.
    EXPECT_NE(errors.find("overlay/file \"" + file("away.nii").substr(0, 32)), std::string::npos) << errors;
    EXPECT_NE(errors.find("it does not overlap the volume"), std::string::npos) << errors;
    // The changed 0.25 comes before the overlay in the file, so a reader applying elements as it
    // went would already have set it.
    EXPECT_FLOAT_EQ(scene.settings.clipXPlus, 0.0f);
    EXPECT_FALSE(scene.overlay().active());
}

// The overlay lies on the viewer's volume: a scene with a volume of its own draws none of it.
TEST_F(OverlayScene, AScenesOwnVolumeShowsNoneOfTheViewersOverlay)
{
    ASSERT_TRUE(quietly([&] { return scene.layOverlay(file("block.nii")); })) << errors;
    SceneOfItsOwn other;
    ASSERT_TRUE(quietly([&] { return other.scene().loadVolume(file("block.nii")); })) << other.scene().statusText;
    {
        // Needs its name and its own block: the switch lasts until the closing brace, and the
        // check after it expects the viewer's opacity back.
        const VolumeSwitch current(other.scene().volume, other.scene().objects);
        EXPECT_FLOAT_EQ(shaderProgram->floatValue(uniform::overlayOpacity), 0.0f);
    }
    EXPECT_FLOAT_EQ(shaderProgram->floatValue(uniform::overlayOpacity), defaultOverlayOpacity);
    EXPECT_TRUE(scene.overlay().active()) << "the second scene's load leaves the viewer's overlay";
}
