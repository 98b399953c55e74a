// The distributed renderer's compositing alone, under mpirun: every rank's synthetic
// premultiplied picture of 1920 x 1080 (or the size given) blended by IceT in order, its
// maximum by MPI, and MIP's maximum of grey pictures by IceT's depth composite, the median of --runs (20) after a barrier each. --cover F: the pictures hold
// something only in the centred rectangle of F times the picture's sides (1, every pixel, the
// default; a volume in the view covers a part). One line on rank 0:
//   RESULT ranks=<n> size=<WxH> cover=<f> blend_ms=<t> maximum_ms=<t> grey_ms=<t>
//   mpirun -np 8 bench/distributed_composite_bench [--size WxH] [--cover F] [--runs N]
#include "distributed/compositing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

FloatPicture syntheticPicture(int width, int height, double cover, int rank)
{
    FloatPicture picture(size_t(width) * height * 4, 0.0f);
    const int coverWidth = int(std::lround(width * cover)), coverHeight = int(std::lround(height * cover));
    const int left = (width - coverWidth) / 2, bottom = (height - coverHeight) / 2;
    for (size_t p = 0; p < picture.size() / 4; ++p) {
        const int x = int(p % size_t(width)), y = int(p / size_t(width));
        if (x < left || x >= left + coverWidth || y < bottom || y >= bottom + coverHeight)
            continue;
        const float alpha = 0.5f + 0.5f * std::sin(0.001f * float(p) + float(rank));
        for (int c = 0; c < 3; ++c)
            picture[p * 4 + c] = alpha * (0.25f * float(c + 1));
        picture[p * 4 + 3] = alpha;
    }
    return picture;
}

template <class Composite> double medianMilliseconds(int runs, const Composite& composite)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        MPI_Barrier(MPI_COMM_WORLD);
        const double start = MPI_Wtime();
        composite();
        double elapsed = MPI_Wtime() - start;
        // The composite is done when the slowest rank is.
        MPI_Allreduce(MPI_IN_PLACE, &elapsed, 1, MPI_DOUBLE, MPI_MAX, MPI_COMM_WORLD);
        times.push_back(elapsed * 1000.0);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}   // namespace

int main(int argc, char** argv)
{
    MpiRun mpi(argc, argv);
    int width = 1920, height = 1080, runs = 20;
    double cover = 1.0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--size") == 0 && std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2)
            continue;
        if (std::strcmp(argv[i], "--cover") == 0 && (cover = std::atof(argv[i + 1])) > 0.0 && cover <= 1.0)
            continue;
        if (std::strcmp(argv[i], "--runs") == 0 && (runs = std::atoi(argv[i + 1])) > 0)
            continue;
        if (mpi.rank() == 0)
            std::fprintf(stderr, "usage: distributed_composite_bench [--size WxH] [--cover F] [--runs N]\n");
        return 1;
    }
    PictureCompositor compositor(MPI_COMM_WORLD, width, height);
    const FloatPicture own = syntheticPicture(width, height, cover, mpi.rank());
    std::vector<int> order(mpi.ranks());
    std::iota(order.rbegin(), order.rend(), 0);
    const double blend = medianMilliseconds(runs, [&] { compositor.blend(own, order); });
    const double maximum = medianMilliseconds(runs, [&] { compositor.maximum(own); });
    FloatPicture grey = own;
    for (size_t p = 0; p < grey.size() / 4; ++p)
        std::fill_n(grey.begin() + p * 4, 3, grey[p * 4 + 3]);
    const double largestGrey = medianMilliseconds(runs, [&] { compositor.largestGrey(grey); });
    if (mpi.rank() == 0)
        std::printf("RESULT ranks=%d size=%dx%d cover=%.2f blend_ms=%.2f maximum_ms=%.2f grey_ms=%.2f\n",
            mpi.ranks(), width, height, cover, blend, maximum, largestGrey);
    return 0;
}
