// Arbitrary options files loaded into the objects of a freshly loaded scene (real Light,
// Camera and TransferFunction on a hidden GL context; needs a DISPLAY and the working
// directory at the source root for the shaders). Each input starts from the same scene; a
// refused file must leave that scene exactly as it was, a file that loads must save and load
// again, and the lookup table is evaluated from its points.
#include "options/options_file.h"

#include "core/render_context.h"
#include "core/render_state.h"
#include "render/camera.h"
#include "render/light.h"
#include "render/render_objects.h"
#include "tests/support/gl_context.h"
#include "transfer/transfer_function.h"
#include "transfer/transfer_function_editor.h"
#include "volume/volume.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string scratch(const char* name)
{
    return "/dev/shm/kestrane_options_fuzz_" + std::to_string(getpid()) + "_" + name;
}

const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

void resetScene()
{
    Light& light = *renderContext->light;
    light.setAmbient(1, 1, 1);
    light.setDiffuse(1, 1, 1);
    light.setSpecular(1, 1, 1);
    light.setExponent(1);
    light.setOrientation(identity);
    Camera& camera = *renderContext->camera;
    for (int i = 0; i < 16; ++i)
        camera.rotation[i] = identity[i];
    camera.translation[0] = camera.translation[1] = 0;
    *camera.zoom = 1;
    for (float* clip : {&renderState.clipXMinus, &renderState.clipXPlus, &renderState.clipYMinus,
             &renderState.clipYPlus, &renderState.clipZMinus, &renderState.clipZPlus})
        *clip = 0;
    ControlPoint low, high;
    high.x = 4.0f;
    high.y = 1.0f;
    renderContext->transferFunction->replacePoints({low, high});
    for (int i = 0; i < 16; ++i)
        renderState.lightRotation[i] = identity[i];
    renderState.zoom = 1;
}

std::string fileContent(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void fail(const std::string& what)
{
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

// The scene as a saved file, with the panel values a load may also set.
std::string sceneText(const std::string& path)
{
    saveOptions(path);
    std::string text = fileContent(path);
    for (int i = 0; i < 16; ++i)
        text += " " + std::to_string(renderState.lightRotation[i]);
    return text + " " + std::to_string(renderState.zoom);
}

}   // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ensureGlContext(64, 64);
    createRenderObjects(volumeGridOf(currentVolume));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string input = scratch("in.xml");
    static const std::string saved = scratch("saved.xml");
    static std::vector<uint8_t> table(lookupTableBytes);

    static std::string untouched;
    resetScene();
    if (untouched.empty())
        untouched = sceneText(saved);
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    try {
        loadOptions(input);
    } catch (const OptionsError& error) {
        if (error.detail.empty())
            fail(std::string("a refusal without a reason: ") + error.what());
        if (sceneText(saved) != untouched)
            fail("a refused file changed the scene: " + error.detail);
        return 0;
    }
    evaluateLookupTable(*renderContext->transferFunction, 4.0f, table.data());

    const int points = renderContext->transferFunction->pointCount();
    try {
        saveOptions(saved);
        loadOptions(saved);
    } catch (const OptionsError& error) {
        std::fprintf(stderr, "a loaded scene failed to save and load again: %s\n", error.what());
        std::abort();
    }
    if (renderContext->transferFunction->pointCount() != points) {
        std::fprintf(stderr, "the point count changed through save and load\n");
        std::abort();
    }
    return 0;
}
