// Picture quality of the ray caster: the default step against a fine one, shading that does not
// depend on the resolution, and views from close up and from inside the volume.
#include "tests/gl/render_fixture.h"

#include "app/screenshot.h"
#include "tools/volume_shapes.h"
#include "transfer/transfer_function.h"
#include "transfer/transfer_function_editor.h"
#include "textures/data_set.h"
#include "textures/crossing_bound_texture.h"

#include <filesystem>

using namespace render_test;

namespace {

using RenderQuality = RenderFixture;

constexpr int centre = RenderFixture::viewSize / 2;

// Root mean square difference of the colour channels, in percent of full scale.
double rmsePercent(const Image& a, const Image& b)
{
    double sum = 0.0;
    size_t count = 0;
    for (size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c, ++count) {
            const double d = (double(a.rgba[i + c]) - double(b.rgba[i + c])) / 255.0;
            sum += d * d;
        }
    return count > 0 ? 100.0 * std::sqrt(sum / double(count)) : 100.0;
}

// The lookup table of the transfer function that every new editor starts with.
std::function<Rgba(float)> defaultTransfer()
{
    TransferFunction function(4.0f, 1.0f);
    insertDefaultPoints(function, 4.0f, 1.0f);
    auto table = std::make_shared<std::vector<uint8_t>>(lookupTableBytes);
    evaluateLookupTable(function, 4.0f, table->data());
    return [table](float v) {
        const uint8_t* t = table->data() + std::lround(v * (lookupTexelCount - 1)) * 4;
        return Rgba{t[0], t[1], t[2], t[3]};
    };
}

// A thin opaque white band around density 0.5, transparent elsewhere: on a cone ball it is a
// shell that a coarse step samples only now and then.
Rgba sharpBand(float v) { return Rgba{255, 255, 255, uint8_t(std::abs(v - 0.5f) < 0.004f ? 160 : 0)}; }

}   // namespace

// The bands of a coarse step: the default step 0.005 against 0.001. Classifying segments
// instead of samples removes the bands of a narrow transfer-function feature (point samples:
// 9.5 % unlit, 5.5 % lit on the sharp band) and brings the demo head closer too (0.205 % and,
// cut open, 0.158 % with point samples). Ending each ray exactly at its termination opacity
// takes the demo head from 0.144 % to 0.12 % and, cut open, from 0.083 % to 0.043 %: a whole
// last segment overshoots by a step's opacity. What is left is the sampling of its sharp
// material edges.
TEST_F(RenderQuality, TheDefaultStepLooksLikeAFineOne)
{
    struct Case {
        const char* name;
        int volume;   // 0 cone ball with the sharp band, 1 demo head with the default function
        int lighting;
        float cut;            // the face side cut away
        double largestRmse;   // percent
    } cases[] = {
        {"demo head", 1, 0, 0.0f, 0.13},
        {"demo head, lit", 1, 1, 0.0f, 0.09},
        {"demo head, cut open", 1, 0, 0.5f, 0.06},
        {"sharp band", 0, 0, 0.0f, 0.5},
        {"sharp band, lit", 0, 1, 0.0f, 0.5},
    };
    setMethod(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderState.clipYPlus = c.cut;
        rayCaster->entryExitDirty = true;
        if (c.volume != 0) {
            uploadDemoHead(128, 128, 96);
            setTransferFunction(defaultTransfer());
            turnFaceToEye();
        } else {
            uploadVolume(64, 64, 64, coneBall(0.5f));
            setTransferFunction(sharpBand);
        }
        setUniformInt("lighting", c.lighting);
        setUniformFloat("dz", 0.005f);
        const Image coarse = renderFrame();
        setUniformFloat("dz", 0.001f);
        const Image fine = renderFrame();
        setUniformFloat("dz", 0.005f);
        const double rmse = rmsePercent(coarse, fine);
        std::printf("%s: RMSE(step 0.005, step 0.001) = %.3f %%\n", c.name, rmse);
        EXPECT_LE(rmse, c.largestRmse);
        EXPECT_GT(coarse.grey(centre, centre) + coarse.at(centre, centre)[1], 40)
            << "the picture should show the volume";
        if (c.volume == 0 && c.lighting == 0) {
            saveImage(coarse, "/tmp/render_test_band_step0.005.png");
            saveImage(fine, "/tmp/render_test_band_step0.001.png");
        }
    }
}

namespace {

struct SphereShot {
    Image image;
    int pixels = 0;      // covered by the sphere
    int pureWhite = 0;   // of those, at 255
};

}   // namespace

// The same sphere (radius 0.3: the iso surface 0.5 of a cone ball of radius 0.6) at two
// resolutions. Its gradient per voxel step is four times smaller at 512^3, but the gradient
// per box unit is the same, so the shading must be too; lit by a white light from the eye,
// at most a highlight's few pixels may reach white.
TEST_F(RenderQuality, FirstHitShadesTheSameShapeTheSameAtAnyResolution)
{
    setMethod(3);
    setUniformFloat("isoValue", 0.5f);
    SphereShot shots[2];
    const int sizes[2] = {128, 512};
    for (int k = 0; k < 2; ++k) {
        uploadLargeVolume(sizes[k], coneBall(0.6f));
        rayCaster->entryExitDirty = true;
        SphereShot& shot = shots[k];
        shot.image = renderFrame();
        saveImage(shot.image, "/tmp/render_test_sphere_" + std::to_string(sizes[k]) + ".png");
        for (int y = 0; y < shot.image.height; ++y)
            for (int x = 0; x < shot.image.width; ++x)
                if (shot.image.at(x, y)[3] != 0) {
                    ++shot.pixels;
                    shot.pureWhite += shot.image.grey(x, y) == 255;
                }
    }
    uploadVolume(8, 8, 8, coneBall(0.6f));   // the next test does not inherit a gigabyte of textures
    ASSERT_GT(shots[0].pixels, 5000);
    for (const SphereShot& shot : shots)
        EXPECT_LE(shot.pureWhite, shot.pixels / 100) << "of " << shot.pixels;
    // Pixel by pixel inside the silhouette (whose edge moves by a fraction of a pixel).
    int compared = 0, far = 0;
    double sum = 0.0;
    const Image& a = shots[0].image;
    const Image& b = shots[1].image;
    for (int y = 1; y + 1 < a.height; ++y)
        for (int x = 1; x + 1 < a.width; ++x) {
            bool inside = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    inside = inside && a.at(x + dx, y + dy)[3] != 0 && b.at(x + dx, y + dy)[3] != 0;
            if (!inside)
                continue;
            const int difference = std::abs(a.grey(x, y) - b.grey(x, y));
            sum += difference;
            far += difference > 4;
            ++compared;
        }
    ASSERT_GT(compared, shots[0].pixels * 9 / 10);
    std::printf(
        "sphere 128^3 against 512^3: mean difference %.2f grey levels, %d of %d pixels more than 4 apart; "
        "white pixels %d of %d and %d of %d\n",
        sum / compared, far, compared, shots[0].pureWhite, shots[0].pixels, shots[1].pureWhite,
        shots[1].pixels);
    EXPECT_LE(sum / compared, 1.5);
    EXPECT_LE(far, compared / 100);
}

// Zoomed in until the eye is near the volume, or inside it: the near plane cuts the box, and
// the rays of the cut-away front start on the near plane, so the middle of the view shows the
// volume (MIP of a constant density shows that density wherever a ray runs through it).
TEST_F(RenderQuality, ViewsFromCloseUpAndFromInsideShowTheVolumeAtTheCentre)
{
    uploadVolume(32, 32, 32, [](float, float, float) { return 0.6f; });
    const struct {
        const char* view;
        float zoom;
    } cases[] = {{"zoom 1", 1.0f}, {"zoom 0.3", 0.3f}, {"near plane through the box", 0.045f},
        {"eye inside the box", 0.01f}};
    for (int rendermode : {2, 0}) {
        setMethod(rendermode);
        setTransferFunction([](float v) { return Rgba{255, 255, 255, uint8_t(v * 255)}; });
        for (const auto& c : cases) {
            *camera->zoom = c.zoom;
            rayCaster->entryExitDirty = true;
            const Image image = renderFrame();
            if (c.zoom < 0.02f)
                saveImage(image,
                    std::string("/tmp/render_test_inside_") + (rendermode == 2 ? "mip" : "compositing") +
                        ".png");
            for (int offset : {-40, 0, 40}) {
                const Rgba pixel = image.at(centre + offset, centre + offset);
                EXPECT_NEAR(pixel[0], rendermode == 2 ? 153 : 255, 3)
                    << c.view << ", method " << rendermode << ", offset " << offset;
            }
        }
    }
}

namespace {

// Mean difference of the red channel, lit against unlit, over the pixels that show only the
// faint haze (unlit opacity below 100 of 255, above 0).
double hazeChange(const Image& unlit, const Image& lit)
{
    double sum = 0.0;
    int count = 0;
    for (int y = 0; y < unlit.height; ++y)
        for (int x = 0; x < unlit.width; ++x) {
            const Rgba u = unlit.at(x, y);
            if (u[3] == 0 || u[3] >= 100)
                continue;
            sum += std::abs(int(lit.at(x, y)[0]) - int(u[0]));
            ++count;
        }
    return count > 0 ? sum / count : 0.0;
}

}   // namespace

// Scanner noise in the air around a head has gradients in every direction, and per box unit
// they grow with the resolution; lit, each would catch the light on its own, and the faint
// haze that the default function makes of the noise would turn grainy and dark. Lighting
// measures a gradient against the volume's strongest edges, so the haze keeps its unlit
// colour.
TEST_F(RenderQuality, LightingLeavesTheNoiseAroundTheHeadUnlit)
{
    // The head at 256^3 with up to 48 of 4095 of noise everywhere, as a scanner leaves it.
    const int size = 256;
    const std::vector<uint16_t> raw = makeVolumeShape(VolumeShape::Demo, size, size, size);
    auto noisyHead = [&](float u, float v, float w) {
        auto index = [&](float c) { return std::clamp(int(c * size), 0, size - 1); };
        const size_t i = (size_t(index(w)) * size + index(v)) * size + index(u);
        const uint32_t noise = (uint32_t(i) * 2654435761u) >> 16;
        return std::min(4095u, raw[i] + noise % 49u) / 4095.0f;
    };
    uploadLargeVolume(size, noisyHead);
    setTransferFunction(defaultTransfer());
    setMethod(0);
    const Image unlit = renderFrame();
    setUniformInt("lighting", 1);
    const Image lit = renderFrame();
    setUniformInt("lighting", 0);
    uploadVolume(8, 8, 8, coneBall(0.6f));   // the next test does not inherit the large textures
    saveImage(lit, "/tmp/render_test_noisy_head_lit.png");
    const double change = hazeChange(unlit, lit);
    std::printf("haze lit against unlit: %.2f levels of red on average\n", change);
    EXPECT_LE(change, 3.0);
}

namespace {

// Pixels the picture covers, as the radius of a disc of that area.
double silhouetteRadius(const Image& image)
{
    int covered = 0;
    for (size_t i = 3; i < image.rgba.size(); i += 4)
        covered += image.rgba[i] != 0;
    return std::sqrt(covered / M_PI);
}

// Mean and largest grey difference over the pixels both pictures cover.
struct ShadingDifference {
    double mean = 0.0;
    int largest = 0;
};

ShadingDifference shadingDifference(const Image& a, const Image& b)
{
    ShadingDifference d;
    int compared = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (a.at(x, y)[3] == 0 || b.at(x, y)[3] == 0)
                continue;
            const int difference = std::abs(a.grey(x, y) - b.grey(x, y));
            d.mean += difference;
            d.largest = std::max(d.largest, difference);
            ++compared;
        }
    d.mean /= std::max(compared, 1);
    return d;
}

}   // namespace

// A sphere of radius 16 voxels (the iso surface 0.5 of a cone ball): at coarse steps the first
// hit lies on the same surface as at a fine one. Taken at the first sample past the iso value
// it would lie up to a step (here up to 3 voxels) behind, on shells of equal ray length, and the
// shading would show them as rings; a silhouette that a coarse step misses would shrink.
TEST_F(RenderQuality, FirstHitFindsTheSurfaceAtCoarseSteps)
{
    constexpr int size = 64;
    constexpr double radiusVoxels = 16.0;
    uploadVolume(size, size, size, coneBall(0.5f));
    setMethod(3);
    setUniformFloat("isoValue", 0.5f);
    setLightTravel(-0.3f, -0.5f, -1.0f);
    setUniformFloat("dz", 0.001f);
    const Image fine = renderFrame();
    const double pixelsPerVoxel = silhouetteRadius(fine) / radiusVoxels;
    ASSERT_GT(pixelsPerVoxel, 1.0);
    for (float step : {0.01f, 0.02f, 0.05f}) {
        SCOPED_TRACE(step);
        setUniformFloat("dz", step);
        const Image coarse = renderFrame();
        const double radiusError = std::abs(silhouetteRadius(coarse) - silhouetteRadius(fine)) / pixelsPerVoxel;
        const ShadingDifference shading = shadingDifference(coarse, fine);
        std::printf("first hit, step %.2f against 0.001: silhouette radius %.3f voxels apart, shading %.2f grey "
                    "levels apart on average, %d at most\n",
            step, radiusError, shading.mean, shading.largest);
        EXPECT_LE(radiusError, 0.1);
        EXPECT_LE(shading.mean, 0.5);
        EXPECT_LE(shading.largest, 3);
    }
    setUniformFloat("dz", 0.005f);
}

namespace {

// The picture's coverage: its alpha summed over the pixels, in whole pixels.
double coveredPixels(const Image& image)
{
    double covered = 0.0;
    for (size_t i = 3; i < image.rgba.size(); i += 4)
        covered += image.rgba[i] / 255.0;
    return covered;
}

}   // namespace

// A shell a few tenths of a voxel thick (iso 0.8 of a one-voxel ridge): a coarse step passes
// through it between two samples for most rays. The still frames search the segments whose
// bounds say they may hold it, so their picture covers it as a fine step does, where one frame
// leaves it full of holes.
TEST_F(RenderQuality, StillFramesOfFirstHitFindASurfaceTheSamplesPassBy)
{
    constexpr int size = 64;
    uploadVolume(size, size, size, [](float u, float v, float w) {
        return std::max(0.0f, 1.0f - std::abs(distanceFromCentre(u, v, w) - 0.3f) * size);
    });
    setMethod(3);
    setUniformFloat("isoValue", 0.8f);
    setLightTravel(-0.3f, -0.5f, -1.0f);
    setUniformFloat("dz", 0.0005f);
    const Image fine = renderFrame();
    setUniformFloat("dz", 0.02f);
    const Image one = renderFrame();
    const Image converged = renderConverged();
    std::printf("thin shell, step 0.02: one frame covers %.0f pixels, converged %.0f, step 0.0005 %.0f; RMSE one "
                "frame %.3f %%, converged %.3f %%\n",
        coveredPixels(one), coveredPixels(converged), coveredPixels(fine), rmsePercent(one, fine),
        rmsePercent(converged, fine));
    EXPECT_LT(coveredPixels(one), 0.8 * coveredPixels(fine));
    EXPECT_NEAR(coveredPixels(converged), coveredPixels(fine), 0.01 * coveredPixels(fine));
    EXPECT_LE(rmsePercent(converged, fine), 0.15 * rmsePercent(one, fine));
    // A volume's own upload leaves the bounds to its first still frame of first hit.
    uploadIntensityTexture();
    uploadGradientTexture();
    EXPECT_FALSE(volumeTextures.crossingBoundsKept);
    const Image again = renderConverged();
    EXPECT_TRUE(volumeTextures.crossingBoundsKept);
    EXPECT_NEAR(coveredPixels(again), coveredPixels(fine), 0.01 * coveredPixels(fine));
    setUniformFloat("dz", 0.005f);
}

// Still frames of an unchanged view: the frames after the first march at a finer step, each
// ray starting at another fraction of it, and their average comes much closer to the fine-step
// picture than one frame does (averaging at the step itself only takes away the noise of the
// per-pixel starts). The band shows every coarse step's sampling; X-ray sums the same samples
// without a transfer function; MIP and first hit find the ball's brightest point and its
// surface, whose edges the average smooths as the fine step's.
TEST_F(RenderQuality, StillFramesConvergeTowardsTheFineStep)
{
    const struct {
        const char* name;
        int rendermode, lighting;
        double largestShareOfOneFrame;   // converged RMSE over one frame's
    } cases[] = {
        {"compositing", 0, 0, 0.5},
        {"compositing lit", 0, 1, 0.5},
        {"x-ray", 1, 0, 0.4},
        {"mip", 2, 0, 0.7},
        {"first hit", 3, 0, 0.25},
    };
    uploadVolume(64, 64, 64, coneBall(0.5f));
    setTransferFunction(sharpBand);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setMethod(c.rendermode);
        setUniformInt("lighting", c.lighting);
        setUniformFloat("isoValue", 0.45f);
        setUniformFloat("dz", 0.0005f);
        const Image fine = renderFrame();
        setUniformFloat("dz", 0.01f);
        const Image one = renderFrame();
        int frames = 0;
        const Image converged = renderConverged(&frames);
        const double rmseOne = rmsePercent(one, fine), rmseConverged = rmsePercent(converged, fine);
        std::printf("%s, step 0.01 against 0.0005: RMSE one frame %.3f %%, converged %.3f %% after %d frames\n",
            c.name, rmseOne, rmseConverged, frames);
        EXPECT_LE(rmseConverged, c.largestShareOfOneFrame * rmseOne);
        EXPECT_LE(frames, stillFrameCap);
        if (c.rendermode == 0 && c.lighting == 0) {
            saveImage(one, "/tmp/render_test_band_one_frame.png");
            saveImage(converged, "/tmp/render_test_band_converged.png");
        }
    }
    setUniformInt("lighting", 0);
    setUniformFloat("dz", 0.005f);
}

// Every kind of change starts the average again from one frame; a frame of an unchanged view
// adds to it, and a converged one adds nothing and shows the same picture.
TEST_F(RenderQuality, AnyChangeStartsTheStillFramesAgain)
{
    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"view", [&] { turnFaceToEye(); }},
        {"transfer function", [&] { setTransferFunction(demoTransfer); }},
        {"light colour", [&] { light->setDiffuse(0.5f, 0.8f, 1.0f); }},
        {"light direction", [&] {
             const float turn[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
             light->setOrientation(turn);
             light->uploadLightDirection();
         }},
        {"setting", [&] { setUniformFloat("dz", 0.004f); }},
        {"volume", [&] { uploadVolume(48, 48, 48, coneBall(0.45f)); }},
    };
    setMethod(0);
    setUniformInt("lighting", 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uploadVolume(64, 64, 64, coneBall(0.5f));
        setTransferFunction(sharpBand);
        setUniformFloat("dz", 0.01f);
        const Image converged = renderConverged();
        ASSERT_TRUE(stillFrames.converged());
        ASSERT_GE(stillFrames.frames(), 2);
        EXPECT_EQ(largestDifference(renderNextFrame().rgba, converged.rgba), 0);
        c.change();
        renderNextFrame();
        EXPECT_EQ(stillFrames.frames(), 1);
        renderNextFrame();
        EXPECT_EQ(stillFrames.frames(), 2);
    }
    setUniformInt("lighting", 0);
    setUniformFloat("dz", 0.005f);
}

namespace {

// The render area of a screenshot file, rows bottom first like readView.
Image readScreenshot(const std::string& name)
{
    Image image;
    ILuint id = 0;
    ilGenImages(1, &id);
    ilBindImage(id);
    if (ilLoadImage(name.c_str())) {
        image.width = ilGetInteger(IL_IMAGE_WIDTH);
        image.height = ilGetInteger(IL_IMAGE_HEIGHT);
        image.rgba.resize(size_t(image.width) * image.height * 4);
        ilCopyPixels(0, 0, 0, image.width, image.height, 1, IL_RGBA, IL_UNSIGNED_BYTE, image.rgba.data());
    }
    ilDeleteImages(1, &id);
    return image;
}

// The screenshot shows colour only, and the status line over the top of the view: both are
// left out of the comparison.
void keepBelowStatusLine(Image& image)
{
    constexpr int statusRows = 30;
    for (size_t i = 3; i < image.rgba.size(); i += 4)
        image.rgba[i] = 255;
    const size_t kept = size_t(std::max(image.height - statusRows, 0)) * image.width * 4;
    std::fill(image.rgba.begin() + std::min(kept, image.rgba.size()), image.rgba.end(), 0);
}

}   // namespace

// Ctrl+G right after a change saves the picture that the display shows once left alone: the
// still frames still to come are drawn first. Without them the file would hold one frame.
TEST_F(RenderQuality, ScreenshotAfterAChangeHoldsTheConvergedPicture)
{
    namespace fs = std::filesystem;
    const fs::path previous = fs::current_path();
    std::string folder = (fs::temp_directory_path() / "kestrane-still-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    fs::current_path(folder);
    const GLuint savedTexture = volumeTextures.intensity;
    uploadVolume(64, 64, 64, coneBall(0.5f));
    setTransferFunction(sharpBand);
    setMethod(0);
    setUniformFloat("dz", 0.02f);
    volumeTextures.intensity = volumeTexture();
    renderState.dataLoaded = true;

    Image converged = renderConverged();
    Image oneFrame = renderFrame();
    setUniformFloat("dz", 0.004f);
    setUniformFloat("dz", 0.02f);   // a change that comes back to the same view
    saveScreenshot();
    Image saved = readScreenshot("Kestrane0000.png");

    volumeTextures.intensity = savedTexture;
    fs::current_path(previous);
    fs::remove_all(folder);
    setUniformFloat("dz", 0.005f);
    ASSERT_EQ(saved.rgba.size(), converged.rgba.size());
    saveImage(saved, "/tmp/render_test_screenshot_saved.png");
    for (Image* image : {&saved, &converged, &oneFrame})
        keepBelowStatusLine(*image);
    EXPECT_GT(largestDifference(oneFrame.rgba, converged.rgba), 4) << "averaging should show in this picture";
    EXPECT_LE(largestDifference(saved.rgba, converged.rgba), 1);
}
