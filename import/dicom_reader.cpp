// DICOM series: a folder holding the slice files of one series, read with GDCM and ordered
// by their image position along the slice normal. Each slice's rescale slope and intercept
// are applied as it is read (they may differ between slices), so the scan holds the values meant.
#include "import/scan_reader.h"

#include "import/console.h"
#include "import/conversion.h"
#include "import/dicom_checks.h"
#include "import/scan_checks.h"

#include <gdcmIPPSorter.h>
#include <gdcmImageReader.h>
#include <gdcmReader.h>
#include <gdcmScanner.h>
#include <gdcmTrace.h>

#include <cmath>
#include <filesystem>
#include <cstring>
#include <set>
#include <type_traits>
#include <vector>

namespace {

const gdcm::Tag seriesTag(0x0020, 0x000e);
const gdcm::Tag positionTag(0x0020, 0x0032);

// The folder's DICOM files, each checked before GDCM sees it; files without the DICOM
// signature may share the folder (notes, thumbnails) and are named in a note.
std::vector<std::string> checkedSliceFiles(const std::string& folder, Scan& scan)
{
    std::vector<std::string> slices;
    const DicomSlice* first = nullptr;
    std::vector<DicomSlice> checked;
    for (const std::string& file : dicomFolderFiles(folder)) {
        if (!hasDicomSignature(file)) {
            scan.notes.push_back("'" + file + "' is not a DICOM file and is left out.");
            continue;
        }
        checked.push_back(checkDicomFile(file));
    }
    for (const DicomSlice& slice : checked) {
        first = first != nullptr ? first : &slice;
        if (slice.rows != first->rows || slice.columns != first->columns)
            throw ImportError("'" + slice.path + "' is " + std::to_string(slice.columns) + " x " +
                std::to_string(slice.rows) + " pixels, unlike the other slices of its series.");
        slices.push_back(slice.path);
    }
    if (slices.empty())
        throw ImportError("The folder '" + folder + "' holds no DICOM file.");
    return slices;
}

// The series' slice files, in order along the normal of their image plane.
std::vector<std::string> sortedSlices(const std::string& folder, double& zSpacing, Scan& scan)
{
    const std::vector<std::string> files = checkedSliceFiles(folder, scan);
    gdcm::Scanner scanner;
    scanner.AddTag(seriesTag);
    scanner.AddTag(positionTag);
    scanner.Scan(files);
    std::set<std::string> series;
    for (const std::string& file : files) {
        if (!scanner.IsKey(file.c_str()))
            throw ImportError("The DICOM file '" + file + "' cannot be read.");
        const char* uid = scanner.GetValue(file.c_str(), seriesTag);
        series.insert(uid != nullptr ? uid : "");
    }
    if (series.size() > 1)
        throw ImportError("The folder '" + folder + "' holds " + std::to_string(series.size()) +
            " DICOM series: give a folder with the slices of one.");
    gdcm::IPPSorter sorter;
    sorter.SetComputeZSpacing(true);
    sorter.SetZSpacingTolerance(1e-3);
    if (!sorter.Sort(files))
        throw ImportError("The DICOM files in '" + folder +
            "' are not the slices of one volume: each needs an image position, all the same orientation.");
    zSpacing = sorter.GetZSpacing();
    return sorter.GetFilenames();
}

template <class T> void rescale(const char* raw, size_t count, double slope, double intercept, float* out)
{
    for (size_t i = 0; i < count; ++i) {
        T value;
        std::memcpy(&value, raw + i * sizeof(T), sizeof(T));
        out[i] = static_cast<float>(double(value) * slope + intercept);
    }
}

const SampleTypeCode pixelTypes[] = {{gdcm::PixelFormat::UINT8, SampleType::UInt8},
    {gdcm::PixelFormat::INT8, SampleType::Int8}, {gdcm::PixelFormat::UINT16, SampleType::UInt16},
    {gdcm::PixelFormat::INT16, SampleType::Int16}, {gdcm::PixelFormat::UINT32, SampleType::UInt32},
    {gdcm::PixelFormat::INT32, SampleType::Int32}, {gdcm::PixelFormat::FLOAT32, SampleType::Float32},
    {gdcm::PixelFormat::FLOAT64, SampleType::Float64}};

bool convertPixels(gdcm::PixelFormat::ScalarType pixelType, const std::vector<char>& raw, size_t count,
    double slope, double intercept, float* out)
{
    SampleType type;
    if (!sampleTypeFromCode(pixelTypes, pixelType, type))
        return false;
    withSampleType(type, [&](auto* typed) {
        using T = std::remove_const_t<std::remove_pointer_t<decltype(typed)>>;
        rescale<T>(raw.data(), count, slope, intercept, out);
    });
    return true;
}

// A file cut short inside its uncompressed pixel data: GDCM fills the missing pixels in and
// only warns, so the length the element declares is compared with the bytes the file has after
// the point where the pixel data starts.
bool isCutShort(const std::string& path, const gdcm::File& file)
{
    const gdcm::Tag pixelData(0x7fe0, 0x0010);
    const gdcm::DataSet& data = file.GetDataSet();
    if (!data.FindDataElement(pixelData))
        return true;
    const gdcm::VL declared = data.GetDataElement(pixelData).GetVL();
    if (declared.IsUndefined())
        return false;   // encapsulated (compressed) frames: their decoder finds a short file
    gdcm::Reader upToPixels;
    upToPixels.SetFileName(path.c_str());
    if (!upToPixels.ReadUpToTag(pixelData, {pixelData}))
        return true;
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    return error || size < upToPixels.GetStreamCurrentPosition() + uintmax_t(uint32_t(declared));
}

Direction cross(const Direction& a, const Direction& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Grid, spacing and orientation from the first slice and the slice distance.
void describe(const gdcm::Image& image, size_t sliceCount, double zSpacing, Scan& scan)
{
    scan.size = {int64_t(image.GetDimension(0)), int64_t(image.GetDimension(1)), int64_t(sliceCount)};
    checkVolumeSize(scan.size);
    const double* cosines = image.GetDirectionCosines();
    scan.direction[0] = {cosines[0], cosines[1], cosines[2]};
    scan.direction[1] = {cosines[3], cosines[4], cosines[5]};
    scan.direction[2] = cross(scan.direction[0], scan.direction[1]);
    scan.oriented = true;
    scan.spacing = {image.GetSpacing(0), image.GetSpacing(1), zSpacing};
    for (double& s : scan.spacing)
        if (!(s > 0.0) || !std::isfinite(s))
            s = 1.0;
}

class DicomReader : public ScanReader {
public:
    const char* formatName() const override { return "DICOM"; }

    Scan read(const std::string& folder) const override
    {
        gdcm::Trace::SetWarning(false);   // its warnings would only repeat our messages
        gdcm::Trace::SetError(false);
        double zSpacing = 0.0;
        Scan scan;
        const std::vector<std::string> files = sortedSlices(folder, zSpacing, scan);
        scan.inputFiles = files;
        auto values = std::make_shared<std::vector<float>>();
        size_t sliceSize = 0;
        std::vector<char> raw;
        for (size_t n = 0; n < files.size(); ++n) {
            gdcm::ImageReader reader;
            reader.SetFileName(files[n].c_str());
            if (!reader.Read())
                throw ImportError("The DICOM image '" + files[n] + "' cannot be read.");
            const gdcm::Image& image = reader.GetImage();
            if (n == 0) {
                describe(image, files.size(), zSpacing, scan);
                sliceSize = size_t(scan.size[0]) * size_t(scan.size[1]);
                checkClaimedMemory(folder, sliceSize * files.size() * sizeof(float), sliceSize * files.size());
                values->resize(sliceSize * files.size());
            }
            checkSlice(image, scan, files[n]);
            raw.resize(image.GetBufferLength());
            if (!image.GetBuffer(raw.data()) ||
                raw.size() < sliceSize * image.GetPixelFormat().GetPixelSize() ||
                isCutShort(files[n], reader.GetFile()))
                throw ImportError(
                    "The pixels of '" + files[n] + "' cannot be read: the file is cut short or damaged.");
            if (!convertPixels(image.GetPixelFormat().GetScalarType(), raw, sliceSize, image.GetSlope(),
                    image.GetIntercept(), values->data() + n * sliceSize))
                throw ImportError("'" + files[n] + "' holds pixels of the type " +
                    image.GetPixelFormat().GetScalarTypeAsString() + ", which cannot be converted.");
            printProgress("Reading slices", int(100 * (n + 1) / files.size()));
        }
        endProgressLine();
        if (zSpacing == 0.0)
            scan.notes.push_back("The slices are not evenly spaced: their distance is taken as 1.");
        scan.type = SampleType::Float32;
        scan.samples = values->data();
        scan.storage = values;
        return scan;
    }

private:
    static void checkSlice(const gdcm::Image& image, const Scan& scan, const std::string& file)
    {
        if (image.GetPixelFormat().GetSamplesPerPixel() != 1)
            throw ImportError("'" + file + "' holds " +
                std::to_string(image.GetPixelFormat().GetSamplesPerPixel()) +
                "-component pixels: only scalar volumes can be converted.");
        if (image.GetNumberOfDimensions() > 2 && image.GetDimension(2) > 1)
            throw ImportError("'" + file + "' holds several frames: give a folder of single-slice files.");
        if (int64_t(image.GetDimension(0)) != scan.size[0] || int64_t(image.GetDimension(1)) != scan.size[1])
            throw ImportError("'" + file + "' is " + std::to_string(image.GetDimension(0)) + " x " +
                std::to_string(image.GetDimension(1)) + " pixels, unlike the other slices of its series.");
    }
};

}   // namespace

const ScanReader& dicomReader()
{
    static const DicomReader reader;
    return reader;
}
