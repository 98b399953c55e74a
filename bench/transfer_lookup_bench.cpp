// Cost of what every mouse event in the transfer-function window pays: one evaluation of the
// 4096-texel table, one computation of the pre-integrated segment table from it, and one
// rebuild with upload of both textures. Needs a display.
#include "core/window_state.h"
#include "gl/shader_program.h"
#include "transfer/color_chooser.h"
#include "transfer/preintegration.h"
#include "transfer/transfer_function_editor.h"
#include "volume/texels.h"
#include "volume/volume.h"

#include <GL/glew.h>
#include <GL/freeglut.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int runs = 1000;

// Each call of the step is timed on its own, so one run held up by the scheduler moves a single
// entry of the times and hardly touches the median.
template <typename Step> double medianMicroseconds(Step step)
{
    std::vector<double> times(runs);
    for (double& t : times) {
        const auto start = std::chrono::steady_clock::now();
        step();
        const auto end = std::chrono::steady_clock::now();
        t = std::chrono::duration<double, std::micro>(end - start).count();
    }
    // Only the middle entry has to be in its sorted place, so a full sort is not needed. With 1000
    // runs that is index 500, the upper of the two middle values, not their mean.
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[runs / 2];
}

// The order matters: GLEW looks up the GL functions through the current context, so the window has
// to exist before glewInit, and the shaders can be built only after both.
void openContext(int argc, char** argv)
{
    glutInit(&argc, argv);
    glutInitWindowSize(1024, 700);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    windowState.mainWindow = glutCreateWindow("transfer_lookup_bench");
    if (glewInit() != GLEW_OK) {
        std::fprintf(stderr, "GLEW could not be initialised\n");
        std::exit(1);
    }
    shaderProgram = new ShaderProgram();
    loadShaderProgram();   // shaders/ relative to the working directory
}

}   // namespace

int main(int argc, char** argv)
{
    openContext(argc, argv);
    // A uniform cube of 64^3 = 262144 samples; the three sizes set next must multiply to this
    // count.
    currentVolume.samples.assign(64 * 64 * 64, unorm16(0.5f));
    currentVolume.sizeX = currentVolume.sizeY = currentVolume.sizeZ = 64;
    currentColorChooser = new ColorChooser(0.5f, 1.2f, 0.7f);
    TransferFunctionEditor editor(2.5f, 0.2f, 4.0f, 1.0f);

    std::vector<uint8_t> table(lookupTableBytes);
    // These runs also leave the table filled, and the pre-integration below reads it, so this
    // measurement has to come first.
    const double evaluate =
        medianMicroseconds([&] { evaluateLookupTable(editor.transferFunction, 4.0f, table.data()); });
    std::vector<float> segments;
    const double preintegrate = medianMicroseconds([&] {
        computePreintegrationTable(table.data(), lookupTexelCount, preintegrationTableSize, segments);
    });
    const double rebuild = medianMicroseconds([&] {
        editor.rebuildLookupTexture();
        // Waits until GL has carried out the uploads; otherwise the time could cover little more
        // than queueing them.
        glFinish();
    });
    std::printf("evaluateLookupTable: median %.1f us over %d runs\n", evaluate, runs);
    std::printf("computePreintegrationTable (%d x %d): median %.1f us over %d runs\n",
        preintegrationTableSize, preintegrationTableSize, preintegrate, runs);
    std::printf(
        "rebuildLookupTexture (evaluate, pre-integrate, upload both, glFinish): median %.1f us over %d "
        "runs\n",
        rebuild, runs);
    return 0;
}
