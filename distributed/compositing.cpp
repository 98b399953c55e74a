/*
 * Combines the pictures of all ranks into one on rank 0, through IceT for blending and depth tests
 * and through MPI reductions for maximum and sum. Each IceT composite first selects its mode, then
 * hands over this rank's buffers with the region that holds anything, and rank 0 copies the image
 * out. The composites are collective: every rank must make the same calls in the same order, or
 * the others wait. The float composites share one result buffer, so the next one overwrites the
 * picture a caller still refers to.
 */
#include "distributed/compositing.h"

#include <IceT.h>
#include <IceTMPI.h>

#include <algorithm>
#include <cstdlib>

MpiRun::MpiRun(int& argc, char**& argv)
{
    int initialised = 0;
    // MPI may be initialised only once per process, so an MPI already running is joined as it is.
    MPI_Initialized(&initialised);
    if (!initialised)
        MPI_Init(&argc, &argv);
    MPI_Comm_rank(MPI_COMM_WORLD, &ownRank);
    MPI_Comm_size(MPI_COMM_WORLD, &rankCount);
}

MpiRun::~MpiRun()
{
    int finalised = 0;
    // Finalising twice is an error, so an MPI already ended elsewhere is left alone.
    MPI_Finalized(&finalised);
    if (!finalised)
        MPI_Finalize();
}

namespace {

const IceTDouble identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const IceTFloat transparent[4] = {0, 0, 0, 0};

IceTContext iceT(void* context) { return static_cast<IceTContext>(context); }

// One tile of the whole picture, shown on rank 0; no bounds are given, so every rank's picture
// counts as covering all of it.
void describePicture(int width, int height)
{
    icetResetTiles();
    icetAddTile(0, 0, width, height, 0);
    icetPhysicalRenderSize(width, height);
    icetStrategy(ICET_STRATEGY_SEQUENTIAL);
    icetSingleImageStrategy(ICET_SINGLE_IMAGE_STRATEGY_AUTOMATIC);
    icetDisable(ICET_CORRECT_COLORED_BACKGROUND);
    icetDiagnostics(ICET_DIAG_ERRORS | ICET_DIAG_ALL_NODES);
}

}   // namespace

PictureCompositor::PictureCompositor(MPI_Comm communicator, int width, int height)
    : communicator(communicator)
    , width(width)
    , height(height)
{
    MPI_Comm_rank(communicator, &rank);
    IceTCommunicator iceTCommunicator = icetCreateMPICommunicator(communicator);
    context = icetCreateContext(iceTCommunicator);
    // IceT's context keeps its own duplicate of the communicator, so this handle can go at once.
    // The new context is also the current one, which describePicture then sets up.
    icetDestroyMPICommunicator(iceTCommunicator);
    describePicture(width, height);
}

PictureCompositor::~PictureCompositor() { icetDestroyContext(iceT(context)); }

FloatPicture& PictureCompositor::resultPicture()
{
    // At an unchanged size this allocates nothing and keeps the old values, so callers must
    // overwrite or clear every pixel.
    result.resize(rank == 0 ? size_t(width) * size_t(height) * 4 : 0);
    return result;
}

const FloatPicture& PictureCompositor::blend(const FloatPicture& own, const std::vector<int>& order)
{
    // The time measured includes waiting for slower ranks, not just this rank's own work.
    const double start = MPI_Wtime();
    useMode(ICET_COMPOSITE_MODE_BLEND, ICET_IMAGE_COLOR_RGBA_FLOAT, ICET_IMAGE_DEPTH_NONE, true);
    std::vector<IceTInt> ranks(order.begin(), order.end());
    icetCompositeOrder(ranks.data());
    const IceTImage image = compositeRegion(own.data(), nullptr, occupiedRegion(own, width, height));
    // The composited image is defined only on the rank that shows the tile; elsewhere result stays
    // empty.
    if (rank == 0)
        icetImageCopyColorf(image, resultPicture().data(), ICET_IMAGE_COLOR_RGBA_FLOAT);
    seconds = MPI_Wtime() - start;
    return result;
}

void PictureCompositor::useMode(IceTEnum mode, IceTEnum colour, IceTEnum depth, bool ordered) const
{
    // IceT's settings act on the current context and last until changed, so each composite sets
    // them all again rather than inherit the previous one's.
    icetSetContext(iceT(context));
    icetCompositeMode(mode);
    icetSetColorFormat(colour);
    icetSetDepthFormat(depth);
    if (ordered)
        icetEnable(ICET_ORDERED_COMPOSITE);
    else
        icetDisable(ICET_ORDERED_COMPOSITE);
}

IceTImage PictureCompositor::compositeRegion(
    const void* colour, const float* depth, const PixelRegion& region) const
{
    // IceT takes the pixels outside the region as the background and sends none of them.
    const IceTInt valid[4] = {region.x, region.y, region.width, region.height};
    return icetCompositeImage(colour, depth, valid, identity, identity, transparent);
}

PixelRegion PictureCompositor::regionOfEveryRank(const PixelRegion& own) const
{
    // The corners as largest values: the left and bottom negated; an empty region is none.
    int corners[4] = {-width, -height, 0, 0};
    // An empty rank keeps the starting corners, which cannot win against an occupied one, since
    // its x is below width and its y below height.
    if (!own.empty()) {
        corners[0] = -own.x;
        corners[1] = -own.y;
        corners[2] = own.x + own.width;
        corners[3] = own.y + own.height;
    }
    // One maximum serves all four edges. Ranks covering x 10 to 30 and 20 to 50 give -10 and 50,
    // so the region starts at 10 and is 40 wide.
    MPI_Allreduce(MPI_IN_PLACE, corners, 4, MPI_INT, MPI_MAX, communicator);
    return {-corners[0], -corners[1], corners[2] + corners[0], corners[3] + corners[1]};
}

const FloatPicture& PictureCompositor::reduce(const FloatPicture& own, MPI_Op operation)
{
    const double start = MPI_Wtime();
    // Outside every rank's occupied rows the result is nothing: only those rows go over.
    const PixelRegion region = regionOfEveryRank(occupiedRegion(own, width, height));
    FloatPicture& result = resultPicture();
    // The buffer may still hold the previous composite, and the reduction writes the shared rows
    // alone.
    std::fill(result.begin(), result.end(), 0.0f);
    // Whole rows lie contiguous in memory, so one range is enough. At width 100, rows 10 to 19
    // start at float 4000 and hold 4000 floats.
    const size_t first = size_t(region.y) * size_t(width) * 4;
    const int count = int(region.empty() ? 0 : size_t(region.height) * size_t(width) * 4);
    // The region is the same on every rank, so either all of them enter this collective call or
    // all skip it.
    if (count > 0)
        MPI_Reduce(own.data() + first, rank == 0 ? result.data() + first : nullptr, count, MPI_FLOAT,
            operation, 0, communicator);
    seconds = MPI_Wtime() - start;
    return result;
}

const FloatPicture& PictureCompositor::maximum(const FloatPicture& own) { return reduce(own, MPI_MAX); }

const FloatPicture& PictureCompositor::sum(const FloatPicture& own) { return reduce(own, MPI_SUM); }

const FloatPicture& PictureCompositor::largestGrey(const FloatPicture& own)
{
    const double start = MPI_Wtime();
    useMode(ICET_COMPOSITE_MODE_Z_BUFFER, ICET_IMAGE_COLOR_NONE, ICET_IMAGE_DEPTH_FLOAT, false);
    const size_t pixels = size_t(width) * size_t(height);
    // The nearest depth is the largest grey; nothing there (0) is IceT's background depth 1.
    depth.resize(pixels);
    // An alpha of 0.75 becomes depth 0.25, which beats any larger depth; rank 0 turns it back into
    // 0.75 below. The colour channels of own are not read.
    for (size_t p = 0; p < pixels; ++p)
        depth[p] = 1.0f - own[p * 4 + 3];
    const IceTImage image = compositeRegion(nullptr, depth.data(), regionNearerThanFar(depth, width, height));
    if (rank == 0) {
        // The buffer that held this rank's depths is reused for the composited ones.
        icetImageCopyDepthf(image, depth.data(), ICET_IMAGE_DEPTH_FLOAT);
        FloatPicture& grey = resultPicture();
        for (size_t p = 0; p < pixels; ++p)
            std::fill_n(grey.begin() + p * 4, 4, 1.0f - depth[p]);
    }
    seconds = MPI_Wtime() - start;
    return result;
}

BytePicture PictureCompositor::nearest(const BytePicture& own, const std::vector<float>& depth)
{
    const double start = MPI_Wtime();
    // A depth test gives the same winner in any order, so no rank order is needed, unlike in
    // blend.
    useMode(ICET_COMPOSITE_MODE_Z_BUFFER, ICET_IMAGE_COLOR_RGBA_UBYTE, ICET_IMAGE_DEPTH_FLOAT, false);
    BytePicture result(rank == 0 ? size_t(width) * size_t(height) * 4 : 0);
    const IceTImage image =
        compositeRegion(own.data(), depth.data(), regionNearerThanFar(depth, width, height));
    if (rank == 0)
        icetImageCopyColorub(image, result.data(), ICET_IMAGE_COLOR_RGBA_UBYTE);
    seconds = MPI_Wtime() - start;
    return result;
}

RankFailure firstFailure(MPI_Comm communicator, const std::string& ownError)
{
    int rank = 0, ranks = 1;
    MPI_Comm_rank(communicator, &rank);
    MPI_Comm_size(communicator, &ranks);
    // A rank without an error offers ranks, one above the last valid number, so the minimum picks
    // the lowest failing rank. With 4 ranks of which 1 and 3 fail, the offers 4, 1, 4, 3 give 1.
    int failing = ownError.empty() ? ranks : rank;
    MPI_Allreduce(MPI_IN_PLACE, &failing, 1, MPI_INT, MPI_MIN, communicator);
    RankFailure failure;
    if (failing == ranks)
        return failure;
    failure.rank = failing;
    // The length goes first, so that the other ranks can size their string before the text arrives
    // in it.
    int length = rank == failing ? int(ownError.size()) : 0;
    MPI_Bcast(&length, 1, MPI_INT, failing, communicator);
    failure.reason = rank == failing ? ownError : std::string(size_t(length), ' ');
    MPI_Bcast(&failure.reason[0], length, MPI_CHAR, failing, communicator);
    return failure;
}
