#include "offscreen/distributed_render.h"

#include "core/console.h"
#include "core/modes.h"
#include "core/render_context.h"
#include "core/render_state.h"
#include "core/still_frames.h"
#include "distributed/compositing.h"
#include "distributed/part_order.h"
#include "distributed/volume_parts.h"
#include "gl/shader_program.h"
#include "gl/texture_units.h"
#include "gl/uniform_names.h"
#include "offscreen/offscreen_scene.h"
#include "render/camera.h"
#include "render/ray_caster.h"
#include "render/render_objects.h"
#include "volume/data_set.h"
#include "volume/gradients.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// What this rank holds: the whole volume's layout and grid, and its own part.
struct RankPart {
    SlabLayout layout;
    VolumePart part;
    VolumeGrid wholeGrid;
    std::uint64_t bytesRead = 0;
};

// Every rank's error, or none: the first failing rank's reason on every rank.
bool allSucceeded(const std::string& error, std::string& failure)
{
    const RankFailure first = firstFailure(MPI_COMM_WORLD, error);
    if (first.rank < 0)
        return true;
    failure = "rank " + std::to_string(first.rank) + ": " + first.reason;
    return false;
}

// The reader of the load: the part only, made the volume of the load, and the layout it is a
// slab of set for the upload.
VolumeFileReader partReader(int rank, int ranks, RankPart& held)
{
    return [rank, ranks, &held](const std::string& path, Volume& volume, std::string* error, const VolumeSizeCheck&,
               SamplePassOutputs* outputs) {
        PartRead read;
        std::string reason;
        if (!readVolumePart(path, rank, ranks, read, reason)) {
            reportReadFailure(reason, error);
            return false;
        }
        if (read.layout.count != ranks) {
            reportReadFailure("The volume's " + std::to_string(read.volumeSizeZ) + " slices make " +
                    std::to_string(read.layout.count) + " parts of at least " + std::to_string(slabOverlap) +
                    " slices, fewer than the " + std::to_string(ranks) + " ranks.",
                error);
            return false;
        }
        held.layout = read.layout;
        held.part = read.part;
        held.bytesRead = read.bytesRead;
        held.wholeGrid.counts[0] = read.samples.sizeX;
        held.wholeGrid.counts[1] = read.samples.sizeY;
        held.wholeGrid.counts[2] = read.volumeSizeZ;
        held.wholeGrid.spacing[0] = read.samples.spacingX;
        held.wholeGrid.spacing[1] = read.samples.spacingY;
        held.wholeGrid.spacing[2] = read.samples.spacingZ;
        partOfLargerVolume = read.layout;
        partOfLargerVolume.ownSlab = rank;
        return prepareVolume(path, std::move(read.samples), volume, error, outputs);
    };
}

LoadSteps partLoadSteps(int rank, int ranks, RankPart& held)
{
    LoadSteps steps = programLoadSteps();
    steps.reader = partReader(rank, ranks, held);
    // The box, the camera and the rays are the whole volume's.
    steps.createRenderObjects = [&held](const VolumeGrid&) { createRenderObjects(held.wholeGrid); };
    return steps;
}

// Lighting measures the gradients against the whole volume's largest.
void sendWholeLargestGradient(const RankPart& held)
{
    float largest = held.part.empty() ? 0.0f
                                      : largestGradientOfSlices(currentVolume, held.part.firstHeld, held.part.firstOwn,
                                            held.part.endOwn, held.layout.volumeVoxels);
    MPI_Allreduce(MPI_IN_PLACE, &largest, 1, MPI_FLOAT, MPI_MAX, MPI_COMM_WORLD);
    sendUniformFloat(uniform::largestGradient, largest);
    // The brick grid is the part's: no skipping (the pictures are the same without).
    sendUniformInt(uniform::skipEmptySpace, 0);
}

// The eye in texture space along z: the scene's frame is the box's, its axes from -n to n.
double eyeAlongZ(const VolumeGrid& grid)
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    renderContext->camera->applyView();
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    glPopMatrix();
    // The eye e solves A e + b = 0 for the model-view's 3 x 3 part A and its translation b.
    auto a = [&m](int row, int column) { return m[column * 4 + row]; };
    const double b[3] = {-m[12], -m[13], -m[14]};
    const double determinant = a(0, 0) * (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) -
        a(0, 1) * (a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0)) + a(0, 2) * (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0));
    const double z = (a(0, 0) * (a(1, 1) * b[2] - b[1] * a(2, 1)) - a(0, 1) * (a(1, 0) * b[2] - b[1] * a(2, 0)) +
                         b[0] * (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0))) /
        determinant;
    float extent[3], longest = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        extent[axis] = float(grid.counts[axis]) * grid.spacing[axis];
        longest = std::max(longest, extent[axis]);
    }
    return (z / (extent[2] / longest) + 1.0) / 2.0;
}

// The opacity gathered in front of this rank's part, per pixel of the whole view, on its unit.
class FrontOpacity {
public:
    ~FrontOpacity()
    {
        if (texture != 0)
            glDeleteTextures(1, &texture);
    }
    // alphas: one a picture pixel, rows bottom to top, placed right of the render area's left.
    void set(const std::vector<float>& alphas, int width, int height)
    {
        const int left = surfaceForTile(PixelSize{0, 0}).width;
        std::vector<float> texels(size_t(left + width) * size_t(height), 0.0f);
        for (int y = 0; y < height && !alphas.empty(); ++y)
            std::copy_n(alphas.begin() + size_t(y) * width, width, texels.begin() + size_t(y) * (left + width) + left);
        glActiveTextureARB(glTextureUnit(textureUnit::frontOpacity));
        if (texture == 0)
            glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_RECTANGLE_ARB, texture);
        glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, GL_R32F, left + width, height, 0, GL_RED, GL_FLOAT, texels.data());
        glActiveTextureARB(glTextureUnit(textureUnit::intensity));
    }

private:
    GLuint texture = 0;
};

// A communicator of every rank in the order from the eye, the front one first.
class CommunicatorInOrder {
public:
    explicit CommunicatorInOrder(const std::vector<int>& order, int rank)
    {
        const int position = int(std::find(order.begin(), order.end(), rank) - order.begin());
        MPI_Comm_split(MPI_COMM_WORLD, 0, position, &communicator);
        MPI_Comm_rank(communicator, &ownPosition);
    }
    ~CommunicatorInOrder() { MPI_Comm_free(&communicator); }
    CommunicatorInOrder(const CommunicatorInOrder&) = delete;
    CommunicatorInOrder& operator=(const CommunicatorInOrder&) = delete;
    MPI_Comm get() const { return communicator; }
    int position() const { return ownPosition; }

private:
    MPI_Comm communicator = MPI_COMM_NULL;
    int ownPosition = 0;
};

// Per pixel the opacity of the parts in front of this one, from each part's own: one minus
// the product of the light they let through.
std::vector<float> opacityInFront(const FloatPicture& own, const std::vector<int>& order, int rank)
{
    const size_t pixels = own.size() / 4;
    std::vector<float> through(pixels), inFront(pixels, 1.0f);
    for (size_t p = 0; p < pixels; ++p)
        through[p] = 1.0f - own[p * 4 + 3];
    const CommunicatorInOrder inOrder(order, rank);
    MPI_Exscan(through.data(), inFront.data(), int(pixels), MPI_FLOAT, MPI_PROD, inOrder.get());
    if (inOrder.position() == 0)
        std::fill(inFront.begin(), inFront.end(), 1.0f);
    for (float& value : inFront)
        value = 1.0f - value;
    return inFront;
}

std::string milliseconds(double seconds) { return std::to_string(std::lround(seconds * 1000.0)) + " ms"; }

std::vector<unsigned char> opaqueBytes(const FloatPicture& premultiplied)
{
    std::vector<unsigned char> bytes(premultiplied.size());
    for (size_t i = 0; i < premultiplied.size(); ++i)
        bytes[i] = i % 4 == 3 ? 255 : static_cast<unsigned char>(std::lround(std::clamp(premultiplied[i], 0.0f, 1.0f) * 255.0f));
    return bytes;
}

// Rank 0 says what each rank read of the file: its slices (with the overlap) and their bytes.
void reportReads(const RankPart& held, int ranks)
{
    const std::uint64_t own[3] = {held.bytesRead, std::uint64_t(held.part.firstHeld), std::uint64_t(held.part.endHeld)};
    std::vector<std::uint64_t> all(3 * size_t(ranks));
    MPI_Gather(own, 3, MPI_UINT64_T, all.data(), 3, MPI_UINT64_T, 0, MPI_COMM_WORLD);
    for (int r = 0; r < ranks; ++r)
        printLine("- Rank " + std::to_string(r) + " read slices " + std::to_string(all[3 * r + 1]) + " to " +
            std::to_string(all[3 * r + 2] - 1) + ": " + std::to_string(all[3 * r]) + " bytes.");
}

class DistributedRun {
public:
    DistributedRun(const RenderRequest& request, const PictureSteps& steps, int rank, int ranks)
        : request(request)
        , steps(steps)
        , rank(rank)
        , ranks(ranks)
    {
    }
    bool run(std::string& failure);

private:
    bool prepare(std::string& error);
    FloatPicture drawOwnPicture();
    FloatPicture drawOwnPart(const std::vector<int>& order);
    FloatPicture composite(const FloatPicture& own, const std::vector<int>& order);
    bool renderFrame(const std::string& name, std::string& failure);

    const RenderRequest& request;
    const PictureSteps& steps;
    int rank;
    int ranks;
    HeadlessContext context;
    std::vector<Band> bands;
    RankPart held;
    std::unique_ptr<PictureCompositor> compositor;
    FrontOpacity front;
};

bool DistributedRun::prepare(std::string& error)
{
    if (rank == 0 && (!steps.outputFolderExists(request.output, error) || !steps.initializeDevIL(error)))
        return false;
    if (!context.open(error))
        return false;
    bands = planBands(request.width, request.height, tileForSurface(context.largestImage()), steps.tileLimit(context));
    return steps.fitsInMemory(request, bands, error) &&
        context.useSurface(surfaceForTile(largestTileOf(bands)), error) && loadShaders(error) &&
        prepareScene(request, partLoadSteps(rank, ranks, held), error);
}

// This rank's picture of its part; every rank draws as many still frames: as long as any of
// them would, as one process goes on while any pixel moves.
FloatPicture DistributedRun::drawOwnPicture()
{
    return drawPremultipliedPicture(request.width, request.height, bands, [](bool wouldGoOn) {
        int goOn = wouldGoOn ? 1 : 0;
        MPI_Allreduce(MPI_IN_PLACE, &goOn, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
        if (goOn == 1 && !wouldGoOn && stillFrames.enabled && stillFrames.frames() > 0)
            stillFrames.keepAccumulating();
        return goOn == 1;
    });
}

// Compositing: a ray of one process ends where its opacity reaches the shader's opaqueEnough,
// so each part is drawn again from the opacity its own first picture and those of the parts
// in front of it give, and hands over what it adds to the light reaching it.
FloatPicture DistributedRun::drawOwnPart(const std::vector<int>& order)
{
    if (renderState.rendermode != modeValue(RenderMode::compositing))
        return drawOwnPicture();
    front.set({}, request.width, request.height);
    const FloatPicture alone = drawOwnPicture();
    front.set(opacityInFront(alone, order, rank), request.width, request.height);
    stillFrames.restart();
    return drawOwnPicture();
}

FloatPicture DistributedRun::composite(const FloatPicture& own, const std::vector<int>& order)
{
    // MIP keeps the largest; the other methods blend front to back (X-ray's white layers
    // multiply their transmittances, first hit's opaque hits hide what lies behind).
    if (renderState.rendermode == modeValue(RenderMode::mip))
        return compositor->maximum(own);
    return compositor->blend(own, order);
}

bool DistributedRun::renderFrame(const std::string& name, std::string& failure)
{
    printLine("- Rendering '" + name + "' (" + std::to_string(request.width) + " x " + std::to_string(request.height) +
        ", " + std::to_string(ranks) + " ranks) ...");
    const std::vector<int> order = partOrderFromEye(held.layout, eyeAlongZ(held.wholeGrid), ranks);
    const double start = MPI_Wtime();
    const FloatPicture own = drawOwnPart(order);
    double drawn = MPI_Wtime() - start;
    const FloatPicture picture = composite(own, order);
    const double composited = MPI_Wtime() - start - drawn;
    MPI_Allreduce(MPI_IN_PLACE, &drawn, 1, MPI_DOUBLE, MPI_MAX, MPI_COMM_WORLD);
    printLine("- Drawn in " + milliseconds(drawn) + " (the slowest rank), composited in " + milliseconds(composited) + ".");
    std::string error;
    std::vector<unsigned char> bytes = opaqueBytes(picture);
    if (rank == 0 && !steps.writePicture(name, request.width, request.height, bytes, error))
        error = error.empty() ? "cannot write '" + name + "'" : error;
    if (!allSucceeded(error, failure))
        return false;
    printLine("- Wrote '" + name + "'.");
    return true;
}

bool DistributedRun::run(std::string& failure)
{
    std::string error;
    const bool prepared = prepare(error);
    if (!allSucceeded(error, failure))
        return false;
    (void)prepared;
    sendWholeLargestGradient(held);
    reportReads(held, ranks);
    compositor.reset(new PictureCompositor(MPI_COMM_WORLD, request.width, request.height));
    if (request.turntableFrames == 0)
        return renderFrame(request.output, failure);
    for (int frame = 0; frame < request.turntableFrames; ++frame) {
        turnCamera(360.0 * frame / request.turntableFrames);
        printLine("- Frame " + std::to_string(frame + 1) + " of " + std::to_string(request.turntableFrames));
        if (!renderFrame(turntableFrameName(request.output, frame), failure))
            return false;
    }
    return true;
}

}   // namespace

int renderDistributed(int& argc, char**& argv, const RenderRequest& request, const PictureSteps& steps)
{
    MpiRun mpi(argc, argv);
    if (mpi.ranks() == 1 || request.slice)
        return mpi.rank() == 0 ? steps.renderAlone(request) : 0;
    // One console: the other ranks' lines would repeat rank 0's.
    if (mpi.rank() != 0 && std::freopen("/dev/null", "w", stdout) == nullptr)
        std::fclose(stdout);
    std::string failure;
    DistributedRun run(request, steps, mpi.rank(), mpi.ranks());
    if (run.run(failure))
        return 0;
    if (mpi.rank() == 0) {
        std::fprintf(stderr, "kestrane-render: %s\n", failure.c_str());
        std::fflush(stderr);
    }
    return 1;
}
