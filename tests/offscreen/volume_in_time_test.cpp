// kestrane-render on a series in time: "--volume N" draws volume N of a 4D NIfTI (written by
// nibabel), of a 4D NRRD (written by Teem) and of a DICOM series of several temporal positions
// (GDCM), the marker where that volume has it; a volume
// that the file does not hold is refused by its number, also for a file of one volume.
#include "tests/support/moving_marker.h"
#include "tests/support/render_program.h"
#include "tests/support/temp_folder.h"
#include "tools/volume_shapes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace render_test;

namespace {

// The mean column of the marker's bright pixels in a picture of the slice view; -1 without any.
double markerColumn(const Image& image)
{
    double sum = 0.0;
    int count = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.pixel(x, y)[0] > 128) {
                sum += x;
                ++count;
            }
    return count > 0 ? sum / count : -1.0;
}

// runRender keeps the console beside the folder.
void removeRenderLogs(const std::string& folder)
{
    std::error_code ignored;
    std::filesystem::remove(folder + ".render-log.out", ignored);
    std::filesystem::remove(folder + ".render-log.err", ignored);
}

struct SeriesFile {
    const char* name;
    int volumes;
};

}   // namespace

TEST(VolumeInTimeRender, EachVolumeShowsItsMarker)
{
    const TempFolder temp("kestrane-time-render");
    const std::string folder = temp.path().string();
    ASSERT_TRUE(moving_marker::writeNifti(folder + "/moving.nii.gz", 4));
    moving_marker::writeNrrd(folder + "/moving.nrrd", 3);
    moving_marker::writeDicom(folder + "/moving-dicom", 3);
    for (const SeriesFile file :
        {SeriesFile{"moving.nii.gz", 4}, SeriesFile{"moving.nrrd", 3}, SeriesFile{"moving-dicom", 3}}) {
        SCOPED_TRACE(file.name);
        std::vector<double> columns;
        for (int volume = 1; volume <= file.volumes; ++volume) {
            const std::string picture = "v" + std::to_string(volume) + ".png";
            const RenderResult run = runRender(
                {file.name, picture, "--slice", "z", "8", "--size", "96x80", "--volume", std::to_string(volume)}, folder);
            ASSERT_EQ(run.status, 0) << run.errors;
            columns.push_back(markerColumn(readPng(folder + "/" + picture)));
            ASSERT_GE(columns.back(), 0.0);
        }
        // The marker moves the same way, by the same pixels, from each volume to the next.
        const double step = columns[1] - columns[0];
        EXPECT_GE(std::abs(step), 8.0);
        for (size_t k = 2; k < columns.size(); ++k)
            EXPECT_NEAR(columns[k] - columns[k - 1], step, 1.0) << "volume " << k + 1;
    }
    removeRenderLogs(folder);
}

TEST(VolumeInTimeRender, AVolumeNotThereOrUnalikeIsRefusedByName)
{
    const TempFolder temp("kestrane-time-refusal");
    const std::string folder = temp.path().string();
    moving_marker::writeNrrd(folder + "/moving.nrrd", 3);
    moving_marker::writeNrrd(folder + "/still.nrrd", 1);
    ASSERT_TRUE(writeShapeFile(folder + "/still.dat", VolumeShape::Constant, 8, 8, 8));
    moving_marker::writeDicom(folder + "/unalike", 2);
    std::filesystem::remove(folder + "/unalike/slice-31.dcm");   // the second volume's last slice
    struct Refusal {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::vector<Refusal> refusals = {
        {{"moving.nrrd", "out.png", "--volume", "4"}, "'moving.nrrd' holds 3 volumes: there is no volume 4 (1 to 3)."},
        {{"still.nrrd", "out.png", "--volume", "2"}, "'still.nrrd' holds one volume: there is no volume 2."},
        {{"still.dat", "out.png", "--volume", "2"}, "'still.dat' holds one volume: there is no volume 2."},
        {{"moving.nrrd", "out.png", "--volume", "0"}, "--volume"},
        {{"unalike", "out.png", "--volume", "1"}, "begins a temporal position of 15 slices 1 apart, the first has 16"},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.arguments[0] + " --volume " + refusal.arguments[3]);
        const RenderResult run = runRender(refusal.arguments, folder);
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.errors.find(refusal.message), std::string::npos) << run.errors;
        EXPECT_FALSE(std::filesystem::exists(folder + "/out.png"));
    }
    removeRenderLogs(folder);
}
