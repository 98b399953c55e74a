// Scans opened directly keep where their voxels lie: every voxel of the volume maps to the
// file's own i, j, k (checked against the values the file holds there) and to millimetres in
// the scan's system through the matrix the file gives (NIfTI's sform, else its qform, as
// nibabel writes and reads them; NRRD's space directions and origin as the file names its
// space; DICOM's first slice position), and millimetres map back to the same voxel.
#include "app/slice_pointer.h"
#include "import/scan_volume.h"
#include "tests/support/temp_folder.h"
#include "tools/scan_files.h"
#include "volume/volume.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr std::array<int64_t, 3> fileSize{4, 5, 3};

// File voxel (i, j, k) holds this value, so that a volume voxel tells which file voxel it shows.
int valueAt(int64_t i, int64_t j, int64_t k)
{
    return int(i + fileSize[0] * (j + fileSize[1] * k));
}

// Row-major 3 x 4: millimetres = affine * (i, j, k, 1).
using Affine = std::array<double, 12>;

struct Opened {
    Volume volume;
    Affine affine{};   // as the file's writer gives it
};

Volume openScan(const std::string& path)
{
    Volume volume;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(readScanVolumeFile(path, volume));
    testing::internal::GetCapturedStdout();
    return volume;
}

// nibabel writes a NIfTI file with the given sform and qform (each with its code; 0: not set)
// and prints the matrix it reads back as the file's best one (sform, else qform).
Opened niftiByNibabel(const TempFolder& dir, const std::string& sform, int sformCode, const std::string& qform,
    int qformCode)
{
    const std::string path = (dir / "scan.nii.gz").string(), script = (dir / "write.py").string(),
                      printed = (dir / "affine.txt").string();
    std::ofstream(script) << "import nibabel, numpy\n"
                             "data = numpy.arange(60, dtype=numpy.int16).reshape((3, 5, 4)).transpose()\n"
                             "image = nibabel.Nifti1Image(data, None)\n"
                             "image.header.set_sform(numpy.array(" << sform << "), code=" << sformCode << ")\n"
                             "image.header.set_qform(numpy.array(" << qform << "), code=" << qformCode << ")\n"
                             "nibabel.save(image, '" << path << "')\n"
                             "best = nibabel.load('" << path << "').header.get_best_affine()\n"
                             "open('" << printed << "', 'w').write(' '.join(repr(float(v)) for v in best[:3].flatten()))\n";
    EXPECT_EQ(std::system(("/usr/bin/python3 '" + script + "'").c_str()), 0);
    Opened opened{openScan(path), {}};
    std::ifstream in(printed);
    for (double& v : opened.affine)
        in >> v;
    return opened;
}

// The file voxel the volume voxel shows, from the value stored there.
ScanPoint fileVoxelOfValue(const Volume& volume, int x, int y, int z)
{
    const int value = int(std::lround(volume.values.valueAt(volume.indexOf(x, y, z))));
    return {double(value % fileSize[0]), double(value / fileSize[0] % fileSize[1]),
        double(value / (fileSize[0] * fileSize[1]))};
}

ScanPoint through(const Affine& a, const ScanPoint& f)
{
    ScanPoint mm;
    for (int r = 0; r < 3; ++r)
        mm[r] = a[4 * r] * f[0] + a[4 * r + 1] * f[1] + a[4 * r + 2] * f[2] + a[4 * r + 3];
    return mm;
}

// Every voxel of the volume: its file voxel, its millimetres and the way back.
void expectPlacedAs(const Opened& opened, const std::string& system)
{
    const Volume& volume = opened.volume;
    const ScanGeometry& geometry = volume.scan.geometry;
    ASSERT_TRUE(geometry.known());
    EXPECT_EQ(geometry.fileSize, fileSize);
    EXPECT_EQ(geometry.placement.system, system);
    for (int z = 0; z < volume.sizeZ; ++z)
        for (int y = 0; y < volume.sizeY; ++y)
            for (int x = 0; x < volume.sizeX; ++x) {
                const ScanPoint voxel{double(x), double(y), double(z)};
                const ScanPoint file = geometry.fileOfVoxel(voxel);
                ASSERT_EQ(file, fileVoxelOfValue(volume, x, y, z)) << x << ", " << y << ", " << z;
                const ScanPoint mm = geometry.millimetresOfVoxel(voxel), expected = through(opened.affine, file);
                const ScanPoint back = geometry.voxelOfMillimetres(mm);
                for (int c = 0; c < 3; ++c) {
                    ASSERT_NEAR(mm[c], expected[c], 1e-4) << x << ", " << y << ", " << z;
                    ASSERT_NEAR(back[c], voxel[c], 1e-9);
                }
            }
}

const char* const offsetAnisotropic = "[[-2, 0, 0, 10], [0, 1.5, 0, -20], [0, 0, 3, 30.5], [0, 0, 0, 1]]";
const char* const rotated = "[[0, 0, 2.5, -7], [-1.25, 0, 0, 4], [0, 0.8, 0, 12], [0, 0, 0, 1]]";

TEST(ScanGeometry, NiftiSformWithAnOffsetAndAnisotropicSpacingPlacesEveryVoxel)
{
    TempFolder dir("kestrane_geometry");
    const Opened opened = niftiByNibabel(dir, offsetAnisotropic, 1, rotated, 1);
    EXPECT_EQ(opened.affine[3], 10.0);
    expectPlacedAs(opened, "RAS");
    // The upright order: x keeps i (towards the left), y keeps j, z runs k from head to feet.
    EXPECT_EQ(opened.volume.scan.geometry.millimetresOfVoxel({1, 2, 0}), (ScanPoint{8, -17, 36.5}));
}

// The four views' readout: the file's voxel from 0, its value, and its millimetres by system.
TEST(ScanGeometry, TheReadoutTellsTheFilesVoxelItsValueAndItsMillimetres)
{
    TempFolder dir("kestrane_geometry");
    const int voxel[3] = {1, 2, 0};
    EXPECT_EQ(scanReadout(niftiByNibabel(dir, offsetAnisotropic, 1, rotated, 0).volume, voxel),
        (std::vector<std::string>{"Voxel i, j, k 1, 2, 2: 49", "RAS 8, -17, 36.5 mm"}));
    EXPECT_EQ(scanReadout(niftiByNibabel(dir, offsetAnisotropic, 0, rotated, 0).volume, voxel),
        (std::vector<std::string>{"Voxel i, j, k 1, 2, 0: 9"}));
    Volume stored = volumeOfDensities(2, 2, 2, std::vector<float>(8, 1.0f));
    EXPECT_EQ(scanReadout(stored, voxel), (std::vector<std::string>{volumeReadout(stored, voxel)}));
}

TEST(ScanGeometry, NiftiWithoutSformTakesTheQform)
{
    TempFolder dir("kestrane_geometry");
    const Opened opened = niftiByNibabel(dir, offsetAnisotropic, 0, rotated, 2);
    EXPECT_EQ(opened.affine[2], 2.5);
    expectPlacedAs(opened, "RAS");
}

TEST(ScanGeometry, NiftiWithNeitherMatrixKeepsTheFileAxesUnplaced)
{
    TempFolder dir("kestrane_geometry");
    const Opened opened = niftiByNibabel(dir, offsetAnisotropic, 0, rotated, 0);
    const ScanGeometry& geometry = opened.volume.scan.geometry;
    EXPECT_FALSE(geometry.placement.known());
    EXPECT_EQ(geometry.fileOfVoxel({3, 4, 2}), (ScanPoint{3, 4, 2}));
}

// A detached NRRD header in the space it names, with permuted axes.
TEST(ScanGeometry, NrrdPlacesVoxelsInTheSpaceItNames)
{
    TempFolder dir("kestrane_geometry");
    std::vector<int16_t> samples;
    for (int64_t k = 0; k < fileSize[2]; ++k)
        for (int64_t j = 0; j < fileSize[1]; ++j)
            for (int64_t i = 0; i < fileSize[0]; ++i)
                samples.push_back(int16_t(valueAt(i, j, k)));
    std::ofstream((dir / "scan.raw").string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * sizeof(int16_t)));
    std::ofstream((dir / "scan.nhdr").string()) << "NRRD0004\ntype: short\ndimension: 3\n"
                                                   "space: left-posterior-superior\nsizes: 4 5 3\n"
                                                   "space directions: (0,2,0) (0,0,-1.5) (3,0,0)\n"
                                                   "space origin: (-5,6.5,70)\nkinds: domain domain domain\n"
                                                   "endian: little\nencoding: raw\ndata file: scan.raw\n";
    Opened opened{openScan((dir / "scan.nhdr").string()), {0, 0, 3, -5, 2, 0, 0, 6.5, 0, -1.5, 0, 70}};
    expectPlacedAs(opened, "LPS");
}

// Slices written in a shuffled order: the origin is the position of the first along the normal.
TEST(ScanGeometry, DicomPlacesVoxelsFromTheFirstSlicesPosition)
{
    TempFolder dir("kestrane_geometry");
    ScanFile scan;
    scan.size = {fileSize[0], fileSize[1], fileSize[2], 1};
    scan.spacing = {0.8, 0.9, 2.5};
    scan.origin = {-100, 50, 20};
    for (int n = 0; n < 60; ++n)
        scan.values.push_back(n);
    writeDicomSeries((dir / "series").string(), scan, {2, 0, 1});
    Opened opened{openScan((dir / "series").string()), {0.8, 0, 0, -100, 0, 0.9, 0, 50, 0, 0, 2.5, 20}};
    expectPlacedAs(opened, "LPS");
}

TEST(ScanGeometry, MillimetresBackToVoxelsNeedAxesThatSpanSpace)
{
    ScanGeometry flat;
    flat.fileSize = {2, 2, 2};
    flat.placement.system = "RAS";
    flat.placement.axes[2] = flat.placement.axes[0];
    EXPECT_TRUE(std::isnan(flat.voxelOfMillimetres({1, 1, 1})[0]));
}

// One slice is shown twice (a slab): both volume voxels are its sample 0, and back to 0.
TEST(ScanGeometry, ASingleSliceIsBothVoxelsOfItsSlab)
{
    ScanGeometry slab;
    slab.fileSize = {3, 4, 1};
    slab.order.reversed = {false, false, true};
    EXPECT_EQ(slab.fileOfVoxel({2, 1, 1}), (ScanPoint{2, 1, 0}));
    EXPECT_EQ(slab.voxelOfFile({2, 1, 0}), (ScanPoint{2, 1, 0}));
}

}   // namespace
