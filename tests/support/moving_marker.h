// A series in time for the tests: a dim block of 24 x 20 x 16 voxels with a bright marker of
// 4 x 8 x 8 that moves 4 voxels along i from one volume to the next. Written as NIfTI by
// nibabel (python3-nibabel, the library most such files come from), as NRRD with Teem, or as
// DICOM slices with a temporal position each (GDCM).
#pragma once

#include "tools/scan_files.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace moving_marker {

constexpr int sizeI = 24, sizeJ = 20, sizeK = 16;
constexpr int step = 4;   // voxels along i from one volume to the next
constexpr double dim = 100.0, bright = 1000.0;

inline bool inMarker(int i, int j, int k, int volume)
{
    return i >= 2 + step * volume && i < 6 + step * volume && j >= 6 && j < 14 && k >= 4 && k < 12;
}

// Written by nibabel; false when python3 or nibabel failed.
inline bool writeNifti(const std::string& path, int volumes)
{
    const std::string script = path + ".py";
    std::ofstream(script) << "import numpy as np, nibabel as nib\n"
                          << "n = " << volumes << "\n"
                          << "d = np.full((" << sizeI << ", " << sizeJ << ", " << sizeK << ", n), " << dim
                          << ", np.int16)\n"
                          << "for t in range(n):\n"
                          << "    d[2 + " << step << " * t:6 + " << step << " * t, 6:14, 4:12, t] = " << bright << "\n"
                          << "nib.save(nib.Nifti1Image(d, np.eye(4)), '" << path << "')\n";
    const bool written = std::system(("/usr/bin/python3 '" + script + "'").c_str()) == 0;
    std::remove(script.c_str());
    return written;
}

inline ScanFile scan(int volumes)
{
    ScanFile scan;
    scan.size = {sizeI, sizeJ, sizeK, volumes};
    for (int t = 0; t < volumes; ++t)
        for (int k = 0; k < sizeK; ++k)
            for (int j = 0; j < sizeJ; ++j)
                for (int i = 0; i < sizeI; ++i)
                    scan.values.push_back(inMarker(i, j, k, t) ? bright : dim);
    return scan;
}

inline void writeNrrd(const std::string& path, int volumes)
{
    ScanFile written = scan(volumes);
    written.oriented = false;
    writeNrrdFile(path, written, false);
}

// A series of one file a slice, each volume a temporal position.
inline void writeDicom(const std::string& folder, int volumes)
{
    DicomLayout layout;
    layout.temporalPositions = true;
    writeDicomImages(folder, scan(volumes), layout);
}

}   // namespace moving_marker
