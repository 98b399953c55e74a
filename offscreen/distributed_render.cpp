#include "offscreen/distributed_render.h"

#include "core/console.h"
#include "core/modes.h"
#include "core/render_context.h"
#include "core/render_state.h"
#include "core/still_frames.h"
#include "distributed/compositing.h"
#include "distributed/part_order.h"
#include "distributed/store_part.h"
#include "distributed/volume_parts.h"
#include "gl/shader_program.h"
#include "gl/texture_units.h"
#include "gl/uniform_names.h"
#include "import/zarr_volume.h"
#include "offscreen/offscreen_scene.h"
#include "render/camera.h"
#include "render/ray_caster.h"
#include "render/render_objects.h"
#include "scene/scene.h"
#include "scene/view_layout.h"
#include "textures/data_set.h"
#include "volume/gradients.h"
#include "zarr/zarr_store.h"

#include <GL/glew.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

// What this rank holds: the whole volume's layout and grid, and its own part.
struct RankPart {
    SlabLayout layout;
    VolumePart part;
    VolumeGrid wholeGrid;
    std::uint64_t bytesRead = 0;
    std::uint64_t chunksRead = 0;
    int storeLevel = -1;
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
        const bool store = looksLikeZarrStore(path);
        if (!(store ? readStorePart(path, rank, ranks, read, reason)
                    : readVolumePart(path, rank, ranks, read, reason))) {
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
        held.chunksRead = read.chunksRead;
        held.storeLevel = read.storeLevel;
        held.wholeGrid.counts[0] = read.samples.sizeX;
        held.wholeGrid.counts[1] = read.samples.sizeY;
        held.wholeGrid.counts[2] = read.volumeSizeZ;
        held.wholeGrid.spacing[0] = read.samples.spacingX;
        held.wholeGrid.spacing[1] = read.samples.spacingY;
        held.wholeGrid.spacing[2] = read.samples.spacingZ;
        textureKnobs.partOfLargerVolume = read.layout;
        textureKnobs.partOfLargerVolume.ownSlab = rank;
        if (!prepareVolume(path, std::move(read.samples), volume, error, outputs))
            return false;
        loadedStoreLevel = read.storeLevel;
        return true;
    };
}

LoadSteps partLoadSteps(int rank, int ranks, RankPart& held)
{
    LoadSteps steps = defaultScene().loadSteps();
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

// The pixels of a tile that this rank's slab covers on screen (its own slices and one more
// each side, a pixel of margin): the corners of its box projected as the tile's frame projects
// them. The whole tile where the eye is not in front of every corner.
TilePixels slabOnScreen(const RankPart& held, const Tile& tile, float aspect)
{
    const TilePixels whole{0, 0, tile.width, tile.height};
    const VolumeGrid& grid = held.wholeGrid;
    float extent[3], longest = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        extent[axis] = float(grid.counts[axis]) * grid.spacing[axis];
        longest = std::max(longest, extent[axis]);
    }
    double half[3];
    for (int axis = 0; axis < 3; ++axis)
        half[axis] = extent[axis] / longest;
    const double sizeZ = grid.counts[2];
    const double zs[2] = {std::max(0.0, (held.part.firstOwn - 1) / sizeZ) * 2.0 - 1.0,
        std::min(1.0, (held.part.endOwn + 1) / sizeZ) * 2.0 - 1.0};
    defaultScene().setProjection(aspect, tile.part);
    double projection[16], view[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    renderContext->camera->applyView();
    glGetDoublev(GL_MODELVIEW_MATRIX, view);
    glPopMatrix();
    double low[2] = {1e30, 1e30}, high[2] = {-1e30, -1e30};
    for (int corner = 0; corner < 8; ++corner) {
        const double point[4] = {(corner & 1 ? 1 : -1) * half[0], (corner & 2 ? 1 : -1) * half[1],
            zs[(corner >> 2) & 1] * half[2], 1.0};
        double eye[4] = {0, 0, 0, 0}, clip[4] = {0, 0, 0, 0};
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k)
                eye[row] += view[k * 4 + row] * point[k];
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k)
                clip[row] += projection[k * 4 + row] * eye[k];
        if (clip[3] <= 1e-6)
            return whole;
        const double window[2] = {
            (clip[0] / clip[3] + 1.0) / 2.0 * tile.width, (clip[1] / clip[3] + 1.0) / 2.0 * tile.height};
        for (int axis = 0; axis < 2; ++axis) {
            low[axis] = std::min(low[axis], window[axis]);
            high[axis] = std::max(high[axis], window[axis]);
        }
    }
    const int size[2] = {tile.width, tile.height};
    int from[2], to[2];
    for (int axis = 0; axis < 2; ++axis) {
        from[axis] = int(std::clamp(std::floor(low[axis]) - 1.0, 0.0, double(size[axis])));
        to[axis] = int(std::clamp(std::ceil(high[axis]) + 1.0, 0.0, double(size[axis])));
    }
    return {from[0], from[1], std::max(0, to[0] - from[0]), std::max(0, to[1] - from[1])};
}

// The opacity gathered in front of this rank's part, per pixel of the whole view (as the
// shader's ray-start noise counts them: right of the render area's left), on its unit.
class FrontOpacity {
public:
    ~FrontOpacity()
    {
        if (texture == 0)
            return;
        glActiveTextureARB(glTextureUnit(textureUnit::frontOpacity));
        glBindTexture(GL_TEXTURE_RECTANGLE_ARB, 0);
        glActiveTextureARB(glTextureUnit(textureUnit::intensity));
        glDeleteTextures(1, &texture);
    }
    // alphas: one a pixel of the tile, rows bottom to top (empty: none in front).
    void set(const Tile& tile, const std::vector<float>& alphas, int pictureWidth, int pictureHeight)
    {
        const int left = surfaceForTile(PixelSize{0, 0}).width;
        glActiveTextureARB(glTextureUnit(textureUnit::frontOpacity));
        if (texture == 0)
            glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_RECTANGLE_ARB, texture);
        if (width != left + pictureWidth || height != pictureHeight) {
            width = left + pictureWidth;
            height = pictureHeight;
            glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, GL_R32F, width, height, 0, GL_RED, GL_FLOAT, nullptr);
        }
        const std::vector<float> none(size_t(tile.width) * tile.height, 0.0f);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, left + tile.x, tile.y, tile.width, tile.height, GL_RED, GL_FLOAT,
            alphas.empty() ? none.data() : alphas.data());
        glActiveTextureARB(glTextureUnit(textureUnit::intensity));
    }

private:
    GLuint texture = 0;
    int width = 0;
    int height = 0;
};

// The frames of a tile one by one, from the still frames' average after each and the one
// before it: the first frame, and the first still frame, are their pictures themselves.
class FrameOfAverage {
public:
    const FloatPicture& frame(const FloatPicture& average, int framesNow)
    {
        const float weight = framesNow <= 2 ? 1.0f : 1.0f / float(framesNow - 1);
        current.resize(average.size());
        for (size_t i = 0; i < average.size(); ++i)
            current[i] = framesNow <= 2 ? average[i] : (average[i] - (1.0f - weight) * previous[i]) / weight;
        previous = average;
        return current;
    }

private:
    FloatPicture previous;
    FloatPicture current;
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

// One process's still frames of a tile as its ray caster averages them (core/still_frames.h):
// the first frame alone, then the still frames' mean, done once one more moves no pixel of
// the picture shown (8 bits over black) by more than settledChange, or at the cap.
struct TileAverage {
    FloatPicture picture;
    std::vector<unsigned char> shownBefore;
    // The frame that makes framesNow; whether the average is done.
    bool add(const FloatPicture& frame, int framesNow)
    {
        float change = 255.0f;
        if (framesNow <= 2) {
            picture = frame;
        } else {
            const float weight = 1.0f / float(framesNow - 1);
            for (size_t i = 0; i < picture.size(); ++i)
                picture[i] = (1.0f - weight) * picture[i] + weight * frame[i];
        }
        if (framesNow >= 2) {
            std::vector<unsigned char> shown = opaqueBytes(picture);
            if (framesNow > 2)
                change = float(largestColourChange(shown, shownBefore));
            shownBefore.swap(shown);
        }
        return (framesNow > 1 && change <= settledChange) || framesNow >= stillFrameCap;
    }
    static int largestColourChange(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
    {
        int largest = 0;
        for (size_t i = 0; i < a.size(); ++i)
            if (i % 4 != 3)
                largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
        return largest;
    }
};

// The part a rank draws: its own among the ranks, or, for a benchmark's estimate of a larger
// run, any one of more parts drawn by a single process alone.
struct PartPlace {
    int part = 0;
    int parts = 1;
};

const char* const simulatedPartVariable = "KESTRANE_RENDER_PART";

// KESTRANE_RENDER_PART=P/N: part P (from 0) of N, N at least 2 (one part is the one-process
// run); none when unset, false when malformed.
bool simulatedPart(PartPlace& place, bool& simulated)
{
    const char* value = std::getenv(simulatedPartVariable);
    simulated = value != nullptr;
    if (!simulated)
        return true;
    char rest = '\0';
    return std::sscanf(value, "%d/%d%c", &place.part, &place.parts, &rest) == 2 && place.parts >= 2 &&
        place.part >= 0 && place.part < place.parts;
}

// Rank 0 says what each rank read of the file: its slices (with the overlap) and their bytes,
// for a store the level and its chunk files.
void reportReads(const RankPart& held, int ranks, const PartPlace& place)
{
    const std::uint64_t own[4] = {held.bytesRead, std::uint64_t(held.part.firstHeld),
        std::uint64_t(held.part.endHeld), held.chunksRead};
    std::vector<std::uint64_t> all(4 * size_t(ranks));
    MPI_Gather(own, 4, MPI_UINT64_T, all.data(), 4, MPI_UINT64_T, 0, MPI_COMM_WORLD);
    const std::string ofLevel = held.storeLevel < 0 ? "" : " of level " + std::to_string(held.storeLevel);
    for (int r = 0; r < ranks; ++r) {
        const std::uint64_t* read = &all[4 * size_t(r)];
        const std::string chunks =
            held.storeLevel < 0 ? "" : std::to_string(read[3]) + (read[3] == 1 ? " chunk, " : " chunks, ");
        printLine("- Rank " + std::to_string(place.parts == ranks ? r : place.part) + " read slices " +
            std::to_string(read[1]) + " to " + std::to_string(read[2] - 1) + ofLevel + ": " + chunks +
            std::to_string(read[0]) + " bytes.");
    }
}

// A store's level is chosen by each rank as one process would choose it, from the memory
// available to it: the ranks must agree.
// A rank that failed takes part without a level.
std::string levelDisagreement(const RankPart& held, bool prepared)
{
    int levels[2] = {INT_MIN, INT_MIN};
    if (prepared) {
        levels[0] = held.storeLevel;
        levels[1] = -held.storeLevel;
    }
    MPI_Allreduce(MPI_IN_PLACE, levels, 2, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
    if (!prepared || levels[0] == -levels[1])
        return "";
    return "the ranks chose levels " + std::to_string(-levels[1]) + " to " + std::to_string(levels[0]) +
        " of the store (the host memory available to them differs); set it with --hostmemory MB.";
}

class DistributedRun {
public:
    DistributedRun(const RenderRequest& request, const PictureSteps& steps, int rank, int ranks, PartPlace place)
        : request(request)
        , steps(steps)
        , rank(rank)
        , ranks(ranks)
        , place(place)
    {
    }
    bool run(std::string& failure);

private:
    bool prepare(std::string& error);
    void gatherOpacityInFront(const std::vector<int>& order);
    PictureCompositor& compositorFor(const Tile& tile);
    const FloatPicture& composite(const Tile& tile, const FloatPicture& own, const std::vector<int>& order);
    FloatPicture drawComposited(const std::vector<int>& order);
    std::function<TilePixels(const Tile&)> drawnPart() const;
    bool renderFrame(const std::string& name, std::string& failure);

    const RenderRequest& request;
    const PictureSteps& steps;
    int rank;
    int ranks;
    PartPlace place;
    HeadlessContext context;
    std::vector<Band> bands;
    RankPart held;
    std::map<std::pair<int, int>, std::unique_ptr<PictureCompositor>> compositors;   // by tile size
    FrontOpacity front;
    // Per tile and frame, the opacity in front of this rank's part (compositing).
    std::vector<std::vector<std::vector<float>>> opacityInFrontOf;
    double compositeSeconds = 0.0;
    int composites = 0;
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
        prepareScene(request, partLoadSteps(place.part, place.parts, held), error);
}

// Compositing: a ray of one process ends where its opacity reaches the shader's
// opaqueEnough. So each part is first drawn alone, every still frame of it, for the opacity
// that the parts in front of it gather per frame; drawn again from there, it hands over what
// it adds per light reaching it.
void DistributedRun::gatherOpacityInFront(const std::vector<int>& order)
{
    opacityInFrontOf.clear();
    FrameOfAverage frames;
    FrameHooks hooks;
    hooks.beforeTile = [&](const Tile& tile) {
        front.set(tile, {}, request.width, request.height);
        opacityInFrontOf.emplace_back();
        frames = FrameOfAverage();
    };
    hooks.afterFrame = [&](const Tile&, const FloatPicture& pixels) {
        const int framesNow = stillFrames.frames();
        opacityInFrontOf.back().push_back(opacityInFront(frames.frame(pixels, framesNow), order, place.part));
        const bool goOn = stillFrames.enabled && framesNow < stillFrameCap;
        if (goOn && stillFrames.converged())
            stillFrames.keepAccumulating();
        return goOn;
    };
    hooks.drawnPart = drawnPart();
    drawFramesForCompositing(request.width, request.height, bands, hooks);
    stillFrames.restart();
}

std::function<TilePixels(const Tile&)> DistributedRun::drawnPart() const
{
    const float aspect = aspectRatio(request.width, request.height);
    return [this, aspect](const Tile& tile) { return slabOnScreen(held, tile, aspect); };
}

PictureCompositor& DistributedRun::compositorFor(const Tile& tile)
{
    std::unique_ptr<PictureCompositor>& compositor = compositors[{tile.width, tile.height}];
    if (!compositor)
        compositor.reset(new PictureCompositor(MPI_COMM_WORLD, tile.width, tile.height));
    return *compositor;
}

const FloatPicture& DistributedRun::composite(const Tile& tile, const FloatPicture& own, const std::vector<int>& order)
{
    // MIP keeps the largest grey; the other methods blend front to back (X-ray's white layers
    // multiply their transmittances, first hit's opaque hits hide what lies behind).
    PictureCompositor& compositor = compositorFor(tile);
    // The composite's time is its own, not the wait for the slowest rank's drawing.
    MPI_Barrier(MPI_COMM_WORLD);
    const FloatPicture& result = renderState.rendermode == RenderMode::mip ? compositor.largestGrey(own)
                                                                                      : compositor.blend(own, order);
    compositeSeconds += compositor.lastSeconds();
    ++composites;
    return result;
}

// Every rank's frames composited one by one, and on rank 0 averaged as one process averages
// its still frames, until that average would settle: the ranks go on as one process would.
FloatPicture DistributedRun::drawComposited(const std::vector<int>& order)
{
    const bool compositing = renderState.rendermode == RenderMode::compositing;
    FloatPicture picture(rank == 0 ? size_t(request.width) * size_t(request.height) * 4 : 0);
    FrameOfAverage frames;
    TileAverage average;
    size_t tileIndex = 0;
    FrameHooks hooks;
    hooks.beforeTile = [&](const Tile& tile) {
        frames = FrameOfAverage();
        average = TileAverage();
        if (compositing)
            front.set(tile, opacityInFrontOf[tileIndex][0], request.width, request.height);
        ++tileIndex;
    };
    hooks.afterFrame = [&](const Tile& tile, const FloatPicture& pixels) {
        const int framesNow = stillFrames.frames();
        const FloatPicture& composited = composite(tile, frames.frame(pixels, framesNow), order);
        int goOn = 0;
        if (rank == 0) {
            const bool settled = average.add(composited, framesNow);
            goOn = stillFrames.enabled && !settled;
            placeTile(tile, average.picture, request.width, picture);
        }
        MPI_Bcast(&goOn, 1, MPI_INT, 0, MPI_COMM_WORLD);
        if (goOn && stillFrames.converged())
            stillFrames.keepAccumulating();
        if (goOn && compositing)
            front.set(tile, opacityInFrontOf[tileIndex - 1][size_t(framesNow)], request.width, request.height);
        return goOn == 1;
    };
    hooks.drawnPart = drawnPart();
    drawFramesForCompositing(request.width, request.height, bands, hooks);
    return picture;
}

bool DistributedRun::renderFrame(const std::string& name, std::string& failure)
{
    printLine("- Rendering '" + name + "' (" + std::to_string(request.width) + " x " + std::to_string(request.height) +
        ", " + (place.parts == ranks ? std::to_string(ranks) + " ranks" : "part " + std::to_string(place.part) + " of " + std::to_string(place.parts) + " alone") + ") ...");
    const std::vector<int> order = partOrderFromEye(held.layout, eyeAlongZ(held.wholeGrid), place.parts);
    const double start = MPI_Wtime();
    compositeSeconds = 0.0;
    composites = 0;
    if (renderState.rendermode == RenderMode::compositing)
        gatherOpacityInFront(order);
    const FloatPicture picture = drawComposited(order);
    double drawn = MPI_Wtime() - start - compositeSeconds;
    MPI_Allreduce(MPI_IN_PLACE, &drawn, 1, MPI_DOUBLE, MPI_MAX, MPI_COMM_WORLD);
    printLine("- Drawn in " + milliseconds(drawn) + " (the slowest rank), composited in " +
        milliseconds(compositeSeconds) + " (" + std::to_string(composites) + " frames, " +
        milliseconds(compositeSeconds / std::max(composites, 1)) + " each).");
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
    // Every rank takes part in the comparison, also one whose prepare failed.
    const std::string disagreement = levelDisagreement(held, prepared);
    if (prepared)
        error = disagreement;
    if (!allSucceeded(error, failure))
        return false;
    sendWholeLargestGradient(held);
    reportReads(held, ranks, place);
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
    PartPlace place{mpi.rank(), mpi.ranks()};
    bool simulated = false;
    if (mpi.ranks() == 1 && !simulatedPart(place, simulated)) {
        std::fprintf(stderr, "kestrane-render: %s must be PART/PARTS, PARTS from 2, PART from 0 to PARTS - 1\n", simulatedPartVariable);
        return 1;
    }
    if ((mpi.ranks() == 1 && !simulated) || request.slice)
        return mpi.rank() == 0 ? steps.renderAlone(request) : 0;
    // One console: the other ranks' lines would repeat rank 0's.
    if (mpi.rank() != 0 && std::freopen("/dev/null", "w", stdout) == nullptr)
        std::fclose(stdout);
    std::string failure;
    DistributedRun run(request, steps, mpi.rank(), mpi.ranks(), place);
    if (run.run(failure))
        return 0;
    if (mpi.rank() == 0) {
        std::fprintf(stderr, "kestrane-render: %s\n", failure.c_str());
        std::fflush(stderr);
    }
    return 1;
}
