// The ranks' pictures made one on rank 0: IceT's blend in the order the parts lie from the eye
// (compositing), its depth composite (first hit), MPI's maximum and sum (MIP, X-ray). Pictures
// are width x height pixels, rows bottom to top as glReadPixels gives them.
#pragma once

#include "distributed/picture_region.h"

#include <IceT.h>
#include <mpi.h>

#include <string>
#include <vector>

// MPI for the whole process: initialised once, finalised when it goes (also on failure, so
// that mpirun hears every rank end).
class MpiRun {
public:
    MpiRun(int& argc, char**& argv);
    ~MpiRun();
    MpiRun(const MpiRun&) = delete;
    MpiRun& operator=(const MpiRun&) = delete;
    int rank() const { return ownRank; }
    int ranks() const { return rankCount; }

private:
    int ownRank = 0;
    int rankCount = 1;
};

// Premultiplied RGBA, 4 floats a pixel.
using FloatPicture = std::vector<float>;
// RGBA, 4 bytes a pixel.
using BytePicture = std::vector<unsigned char>;

class PictureCompositor {
public:
    PictureCompositor(MPI_Comm communicator, int width, int height);
    ~PictureCompositor();
    PictureCompositor(const PictureCompositor&) = delete;
    PictureCompositor& operator=(const PictureCompositor&) = delete;

    // The float results are the compositor's own, kept until its next composite (a picture's
    // buffers are made once, not on every frame).

    // Every rank's picture blended front to back ("over"), order naming every rank once, the
    // front first. On rank 0 the result; elsewhere empty.
    const FloatPicture& blend(const FloatPicture& own, const std::vector<int>& order);
    // Per channel the largest, or the sum, of every rank's value; on rank 0, elsewhere empty.
    const FloatPicture& maximum(const FloatPicture& own);
    const FloatPicture& sum(const FloatPicture& own);
    // The same maximum of grey pictures, whose every channel is the alpha (MIP's white with the
    // intensity as alpha), by IceT's depth composite of one minus it: a quarter of the bytes.
    const FloatPicture& largestGrey(const FloatPicture& own);
    // Per pixel the colour of the rank with the nearest depth (0 near ... 1 nothing there); on
    // rank 0, elsewhere empty.
    BytePicture nearest(const BytePicture& own, const std::vector<float>& depth);

    // Wall-clock seconds of the last composite on this rank.
    double lastSeconds() const { return seconds; }

private:
    const FloatPicture& reduce(const FloatPicture& own, MPI_Op operation);
    // The result on rank 0, its size the picture's; elsewhere empty.
    FloatPicture& resultPicture();
    void useMode(IceTEnum mode, IceTEnum colour, IceTEnum depth, bool ordered) const;
    // IceT's composite in the mode set of this rank's buffers, their pixels outside the region
    // taken as nothing there.
    IceTImage compositeRegion(const void* colour, const float* depth, const PixelRegion& region) const;
    // The smallest region holding every rank's.
    PixelRegion regionOfEveryRank(const PixelRegion& own) const;
    MPI_Comm communicator;
    int width;
    int height;
    int rank = 0;
    void* context = nullptr;   // the IceT context
    double seconds = 0.0;
    FloatPicture result;
    std::vector<float> depth;   // MIP's, one a pixel
};

// The lowest rank whose step failed and its reason, the same on every rank; rank -1 when
// every rank's error was empty. Every rank must call it at the same step.
struct RankFailure {
    int rank = -1;
    std::string reason;
};
RankFailure firstFailure(MPI_Comm communicator, const std::string& ownError);
