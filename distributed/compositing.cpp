#include "distributed/compositing.h"

#include <IceT.h>
#include <IceTMPI.h>

#include <cstdlib>

MpiRun::MpiRun(int& argc, char**& argv)
{
    int initialised = 0;
    MPI_Initialized(&initialised);
    if (!initialised)
        MPI_Init(&argc, &argv);
    MPI_Comm_rank(MPI_COMM_WORLD, &ownRank);
    MPI_Comm_size(MPI_COMM_WORLD, &rankCount);
}

MpiRun::~MpiRun()
{
    int finalised = 0;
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
    icetDestroyMPICommunicator(iceTCommunicator);
    describePicture(width, height);
}

PictureCompositor::~PictureCompositor() { icetDestroyContext(iceT(context)); }

FloatPicture PictureCompositor::blend(const FloatPicture& own, const std::vector<int>& order)
{
    const double start = MPI_Wtime();
    icetSetContext(iceT(context));
    icetCompositeMode(ICET_COMPOSITE_MODE_BLEND);
    icetSetColorFormat(ICET_IMAGE_COLOR_RGBA_FLOAT);
    icetSetDepthFormat(ICET_IMAGE_DEPTH_NONE);
    icetEnable(ICET_ORDERED_COMPOSITE);
    std::vector<IceTInt> ranks(order.begin(), order.end());
    icetCompositeOrder(ranks.data());
    const IceTInt everyPixel[4] = {0, 0, width, height};
    const IceTImage image = icetCompositeImage(own.data(), nullptr, everyPixel, identity, identity, transparent);
    FloatPicture result;
    if (rank == 0) {
        result.resize(size_t(width) * size_t(height) * 4);
        icetImageCopyColorf(image, result.data(), ICET_IMAGE_COLOR_RGBA_FLOAT);
    }
    seconds = MPI_Wtime() - start;
    return result;
}

FloatPicture PictureCompositor::reduce(const FloatPicture& own, MPI_Op operation)
{
    const double start = MPI_Wtime();
    FloatPicture result(rank == 0 ? own.size() : 0);
    MPI_Reduce(own.data(), rank == 0 ? result.data() : nullptr, int(own.size()), MPI_FLOAT, operation, 0, communicator);
    seconds = MPI_Wtime() - start;
    return result;
}

FloatPicture PictureCompositor::maximum(const FloatPicture& own) { return reduce(own, MPI_MAX); }

FloatPicture PictureCompositor::sum(const FloatPicture& own) { return reduce(own, MPI_SUM); }

BytePicture PictureCompositor::nearest(const BytePicture& own, const std::vector<float>& depth)
{
    const double start = MPI_Wtime();
    icetSetContext(iceT(context));
    icetCompositeMode(ICET_COMPOSITE_MODE_Z_BUFFER);
    icetSetColorFormat(ICET_IMAGE_COLOR_RGBA_UBYTE);
    icetSetDepthFormat(ICET_IMAGE_DEPTH_FLOAT);
    icetDisable(ICET_ORDERED_COMPOSITE);
    const IceTInt everyPixel[4] = {0, 0, width, height};
    const IceTImage image =
        icetCompositeImage(own.data(), depth.data(), everyPixel, identity, identity, transparent);
    BytePicture result;
    if (rank == 0) {
        result.resize(size_t(width) * size_t(height) * 4);
        icetImageCopyColorub(image, result.data(), ICET_IMAGE_COLOR_RGBA_UBYTE);
    }
    seconds = MPI_Wtime() - start;
    return result;
}

RankFailure firstFailure(MPI_Comm communicator, const std::string& ownError)
{
    int rank = 0, ranks = 1;
    MPI_Comm_rank(communicator, &rank);
    MPI_Comm_size(communicator, &ranks);
    int failing = ownError.empty() ? ranks : rank;
    MPI_Allreduce(MPI_IN_PLACE, &failing, 1, MPI_INT, MPI_MIN, communicator);
    RankFailure failure;
    if (failing == ranks)
        return failure;
    failure.rank = failing;
    int length = rank == failing ? int(ownError.size()) : 0;
    MPI_Bcast(&length, 1, MPI_INT, failing, communicator);
    failure.reason = rank == failing ? ownError : std::string(size_t(length), ' ');
    MPI_Bcast(&failure.reason[0], length, MPI_CHAR, failing, communicator);
    return failure;
}
