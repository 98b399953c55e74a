// DICOM as exported: a file, a folder (with its sub-folders) or a DICOMDIR, read with GDCM.
// The series found are listed and one is read (dicom_series.h): single-frame files ordered by
// their image position along the slice normal, or the frames of one multi-frame file. Each
// slice's rescale slope and intercept are applied as it is read (they may differ between
// slices), so the scan holds the values meant.
#include "import/scan_reader.h"

#include "import/console.h"
#include "import/conversion.h"
#include "import/dicom_checks.h"
#include "import/dicom_series.h"
#include "import/scan_checks.h"
#include "import/time_volumes.h"
#include "import/window_source.h"

#include <gdcmImageReader.h>
#include <gdcmReader.h>
#include <gdcmScanner.h>
#include <gdcmSequenceOfItems.h>
#include <gdcmTrace.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <type_traits>
#include <vector>

namespace {

const gdcm::Tag seriesTag(0x0020, 0x000e);
const gdcm::Tag positionTag(0x0020, 0x0032);
const gdcm::Tag orientationTag(0x0020, 0x0037);
const gdcm::Tag descriptionTag(0x0008, 0x103e);
const gdcm::Tag modalityTag(0x0008, 0x0060);
const gdcm::Tag sliceSpacingTag(0x0018, 0x0088);
const gdcm::Tag thicknessTag(0x0018, 0x0050);
const gdcm::Tag windowCenterTag(0x0028, 0x1050);
const gdcm::Tag windowWidthTag(0x0028, 0x1051);
const gdcm::Tag temporalPositionTag(0x0020, 0x0100);

bool isNamedDicomdir(const std::string& path)
{
    std::string name = std::filesystem::path(path).filename().string();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return name == "DICOMDIR";
}

constexpr size_t namedOthers = 5;

// The files a path stands for: a folder's (with its sub-folders), those of the folder a
// DICOMDIR indexes, or one file. A DICOMDIR lists the files the folder holds, so they are read
// from the folder; files without the DICOM signature (notes, thumbnails) are named in a note.
std::vector<std::string> candidateFiles(const std::string& path, Scan& scan)
{
    std::error_code error;
    const bool folder = std::filesystem::is_directory(path, error);
    if (!folder && !isNamedDicomdir(path))
        return {path};
    const std::string root = folder ? path : std::filesystem::path(path).parent_path().string();
    std::vector<std::string> files;
    size_t unsigned_ = 0;
    for (const std::string& file : dicomFolderFiles(root.empty() ? "." : root)) {
        if (isNamedDicomdir(file))
            continue;
        if (!hasDicomSignature(file)) {
            // An export may ship a viewer of its own: a few are named, the rest counted.
            if (++unsigned_ <= namedOthers)
                scan.notes.push_back("'" + file + "' is not a DICOM file and is left out.");
            continue;
        }
        files.push_back(file);
    }
    if (unsigned_ > namedOthers)
        scan.notes.push_back(std::to_string(unsigned_ - namedOthers) + " more files that are not DICOM files are left out.");
    if (files.empty())
        throw ImportError("The folder '" + root + "' holds no DICOM file.");
    return files;
}

std::vector<double> numbersOf(const char* text)
{
    std::vector<double> values;
    if (text == nullptr)
        return values;
    std::string rest = text;
    for (size_t start = 0; start <= rest.size();) {
        const size_t end = std::min(rest.find('\\', start), rest.size());
        values.push_back(std::strtod(rest.substr(start, end - start).c_str(), nullptr));
        start = end + 1;
    }
    return values;
}

std::string textOf(const gdcm::Scanner& scanner, const std::string& file, const gdcm::Tag& tag)
{
    const char* value = scanner.GetValue(file.c_str(), tag);
    std::string text = value != nullptr ? value : "";
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

// Every file checked before GDCM sees it, then the facts of each image read by GDCM's scanner.
std::vector<DicomImage> imagesOf(const std::vector<std::string>& files)
{
    std::vector<DicomImage> images;
    for (const std::string& file : files) {
        const DicomSlice checked = checkDicomFile(file);
        DicomImage image;
        image.path = file;
        image.columns = checked.columns;
        image.rows = checked.rows;
        image.frames = int(checked.frames);
        images.push_back(image);
    }
    gdcm::Scanner scanner;
    for (const gdcm::Tag& tag : {seriesTag, positionTag, orientationTag, descriptionTag, modalityTag, sliceSpacingTag,
             thicknessTag, windowCenterTag, windowWidthTag, temporalPositionTag})
        scanner.AddTag(tag);
    scanner.Scan(files);
    for (DicomImage& image : images) {
        if (!scanner.IsKey(image.path.c_str()))
            throw ImportError("The DICOM file '" + image.path + "' cannot be read.");
        image.seriesUid = textOf(scanner, image.path, seriesTag);
        image.description = textOf(scanner, image.path, descriptionTag);
        image.modality = textOf(scanner, image.path, modalityTag);
        image.windowCenter = textOf(scanner, image.path, windowCenterTag);
        image.windowWidth = textOf(scanner, image.path, windowWidthTag);
        image.temporalPosition = textOf(scanner, image.path, temporalPositionTag);
        image.position = numbersOf(scanner.GetValue(image.path.c_str(), positionTag));
        image.orientation = numbersOf(scanner.GetValue(image.path.c_str(), orientationTag));
        for (const gdcm::Tag& tag : {thicknessTag, sliceSpacingTag})
            if (const std::vector<double> spacing = numbersOf(scanner.GetValue(image.path.c_str(), tag));
                spacing.size() == 1 && spacing[0] > 0.0 && std::isfinite(spacing[0]))
                image.sliceSpacing = spacing[0];
    }
    return images;
}

// The series to read: all of them listed when there are several, the chosen one said.
DicomSeries chosenSeries(const std::string& path, const std::vector<std::string>& files, const ScanChoice& choice)
{
    std::vector<DicomSeries> series = groupDicomSeries(imagesOf(files));
    const size_t chosen = chooseDicomSeries(series, choice.series, path);
    if (series.size() > 1) {
        for (size_t n = 0; n < series.size(); ++n)
            printLine("- " + seriesLine(series[n], n + 1, series.size()));
        printLine("- Series " + std::to_string(chosen + 1) + " is read (" +
            (choice.series > 0 ? "as chosen" : "the largest") +
            "; -series N in the viewer or --series N in kestrane-import chooses another).");
    }
    return series[chosen];
}

bool sameOrientation(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != 6 || b.size() != 6)
        return false;
    for (size_t c = 0; c < 6; ++c)
        if (std::fabs(a[c] - b[c]) > 1e-4)
            return false;
    return true;
}

Direction normalOf(const std::vector<double>& cosines)
{
    Direction normal = crossProduct({cosines[0], cosines[1], cosines[2]}, {cosines[3], cosines[4], cosines[5]});
    const double length = std::hypot(normal[0], normal[1], normal[2]);
    for (double& c : normal)
        c /= length;
    return normal;
}

double along(const Direction& normal, const std::vector<double>& position)
{
    return normal[0] * position[0] + normal[1] * position[1] + normal[2] * position[2];
}

// The single-frame images of a series in order along their normal.
SliceStack stackedImages(const DicomSeries& series, double singleSpacing)
{
    const DicomImage& first = series.images.front();
    std::vector<SlicePlace> places;
    for (const DicomImage& image : series.images) {
        if (image.frames > 1)
            throw ImportError("'" + image.path + "' holds " + std::to_string(image.frames) +
                " frames in a series of several files: give a series of single-frame files or one multi-frame file.");
        if (!sameOrientation(image.orientation, first.orientation))
            throw ImportError("'" + image.path + "' and '" + first.path +
                "' lie in different orientations: the series holds several stacks of slices, not one volume.");
    }
    const Direction normal = normalOf(first.orientation);
    for (const DicomImage& image : series.images)
        places.push_back({image.path, along(normal, image.position),
            {image.position[0], image.position[1], image.position[2]}});
    return stackSlices(places, normal, singleSpacing);
}

const gdcm::Tag perFrameGroups(0x5200, 0x9230);
const gdcm::Tag sharedGroups(0x5200, 0x9229);

// The numbers of an element in the first item of a sequence inside item n (from 1) of a
// functional groups sequence: none where any of it is missing.
std::vector<double> groupNumbers(const gdcm::DataSet& data, const gdcm::Tag& groups, size_t n,
    const gdcm::Tag& sequence, const gdcm::Tag& element)
{
    if (!data.FindDataElement(groups))
        return {};
    gdcm::SmartPointer<gdcm::SequenceOfItems> items = data.GetDataElement(groups).GetValueAsSQ();
    if (!items || n > items->GetNumberOfItems())
        return {};
    const gdcm::DataSet& group = items->GetItem(n).GetNestedDataSet();
    if (!group.FindDataElement(sequence))
        return {};
    gdcm::SmartPointer<gdcm::SequenceOfItems> inner = group.GetDataElement(sequence).GetValueAsSQ();
    if (!inner || inner->GetNumberOfItems() < 1)
        return {};
    const gdcm::DataSet& item = inner->GetItem(1).GetNestedDataSet();
    if (!item.FindDataElement(element))
        return {};
    const gdcm::ByteValue* value = item.GetDataElement(element).GetByteValue();
    return value ? numbersOf(std::string(value->GetPointer(), value->GetLength()).c_str()) : std::vector<double>();
}

// Per-frame positions of an enhanced image (its per-frame functional groups), or none.
std::vector<std::vector<double>> framePositions(const gdcm::DataSet& data, size_t frames)
{
    std::vector<std::vector<double>> positions;
    for (size_t n = 1; n <= frames; ++n) {
        std::vector<double> position = groupNumbers(data, perFrameGroups, n, gdcm::Tag(0x0020, 0x9113), positionTag);
        if (position.size() != 3)
            return {};
        positions.push_back(position);
    }
    return positions;
}

// GDCM gives up the whole geometry of an enhanced image whose frames are not evenly spaced:
// the orientation and the pixel spacing (row, then column spacing) are then read from the
// shared functional groups.
std::vector<double> framesOrientation(const gdcm::Image& image, const gdcm::DataSet& data)
{
    const std::vector<double> shared = groupNumbers(data, sharedGroups, 1, gdcm::Tag(0x0020, 0x9116), orientationTag);
    if (shared.size() == 6 && std::hypot(shared[0], shared[1], shared[2]) > 1e-6 &&
        std::hypot(shared[3], shared[4], shared[5]) > 1e-6)
        return shared;
    const double* c = image.GetDirectionCosines();
    return std::vector<double>(c, c + 6);
}

void frameGeometry(const std::vector<double>& cosines, const gdcm::DataSet& data, Scan& scan)
{
    scan.direction[0] = {cosines[0], cosines[1], cosines[2]};
    scan.direction[1] = {cosines[3], cosines[4], cosines[5]};
    scan.direction[2] = crossProduct(scan.direction[0], scan.direction[1]);
    const std::vector<double> spacing =
        groupNumbers(data, sharedGroups, 1, gdcm::Tag(0x0028, 0x9110), gdcm::Tag(0x0028, 0x0030));
    if (spacing.size() == 2 && spacing[0] > 0.0 && spacing[1] > 0.0 && std::isfinite(spacing[0] + spacing[1]))
        scan.spacing = {spacing[1], spacing[0], scan.spacing[2]};
}

// The frames of a multi-frame image: in order of their positions when each frame gives one,
// else as stored, at the frame spacing the file gives.
SliceStack stackedFrames(const gdcm::Image& image, const gdcm::DataSet& data, const std::vector<double>& cosines)
{
    const size_t frames = image.GetDimension(2);
    const std::vector<std::vector<double>> positions = framePositions(data, frames);
    if (positions.size() != frames) {
        SliceStack stack;
        for (size_t n = 0; n < frames; ++n)
            stack.order.push_back(n);
        stack.spacing = image.GetSpacing(2);
        return stack;
    }
    const Direction normal = normalOf(cosines);
    std::vector<SlicePlace> places;
    for (size_t n = 0; n < frames; ++n)
        places.push_back({"frame " + std::to_string(n + 1), along(normal, positions[n]),
            {positions[n][0], positions[n][1], positions[n][2]}});
    return stackSlices(places, normal, image.GetSpacing(2));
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

// Grid, spacing and orientation from the first slice and the slice distance.
void describe(const gdcm::Image& image, size_t sliceCount, double zSpacing, Scan& scan)
{
    scan.size = {int64_t(image.GetDimension(0)), int64_t(image.GetDimension(1)), int64_t(sliceCount)};
    checkVolumeSize(scan.size);
    const double* cosines = image.GetDirectionCosines();
    scan.direction[0] = {cosines[0], cosines[1], cosines[2]};
    scan.direction[1] = {cosines[3], cosines[4], cosines[5]};
    scan.direction[2] = crossProduct(scan.direction[0], scan.direction[1]);
    scan.oriented = true;
    scan.spacing = {image.GetSpacing(0), image.GetSpacing(1), zSpacing};
    for (double& s : scan.spacing)
        if (!(s > 0.0) || !std::isfinite(s))
            s = 1.0;
}

// One image read by GDCM, its pixels checked against the file.
struct ReadImage {
    gdcm::ImageReader reader;
    std::vector<char> raw;

    explicit ReadImage(const std::string& file)
    {
        reader.SetFileName(file.c_str());
        if (!reader.Read())
            throw ImportError("The DICOM image '" + file + "' cannot be read.");
        const gdcm::Image& image = reader.GetImage();
        if (image.GetPixelFormat().GetSamplesPerPixel() != 1)
            throw ImportError("'" + file + "' holds " + std::to_string(image.GetPixelFormat().GetSamplesPerPixel()) +
                "-component pixels: only scalar volumes can be converted.");
        raw.resize(image.GetBufferLength());
        const size_t pixels = size_t(image.GetDimension(0)) * image.GetDimension(1) *
            (image.GetNumberOfDimensions() > 2 ? image.GetDimension(2) : 1);
        if (!image.GetBuffer(raw.data()) || raw.size() < pixels * image.GetPixelFormat().GetPixelSize() ||
            isCutShort(file, reader.GetFile()))
            throw ImportError("The pixels of '" + file + "' cannot be read: the file is cut short or damaged.");
    }
    const gdcm::Image& image() const { return reader.GetImage(); }

    // Frame `frame` (0 for a single-frame image) as the values meant, into out.
    void convert(size_t frame, size_t sliceSize, const std::string& file, float* out) const
    {
        const gdcm::PixelFormat& format = image().GetPixelFormat();
        const std::vector<char> one(raw.begin() + long(frame * sliceSize * format.GetPixelSize()),
            raw.begin() + long((frame + 1) * sliceSize * format.GetPixelSize()));
        if (!convertPixels(format.GetScalarType(), one, sliceSize, image().GetSlope(), image().GetIntercept(), out))
            throw ImportError("'" + file + "' holds pixels of the type " + format.GetScalarTypeAsString() +
                ", which cannot be converted.");
    }
};

std::shared_ptr<std::vector<float>> allocateValues(const std::string& path, size_t sliceSize, size_t slices)
{
    checkClaimedMemory(path, sliceSize * slices * sizeof(float), sliceSize * slices);
    auto values = std::make_shared<std::vector<float>>();
    values->resize(sliceSize * slices);
    return values;
}

// Where the voxels lie, from the geometry read: the first slice's position in LPS, else the
// image's own origin (GDCM's: the first frame's position as stored).
void place(const SliceStack& stack, const gdcm::Image& image, Scan& scan)
{
    FilePlacement& placement = scan.placement;
    placement.system = "LPS";
    const double* origin = image.GetOrigin();
    for (int c = 0; c < 3; ++c)
        placement.origin[c] = stack.positioned ? stack.firstPosition[c] : origin[c];
    for (int axis = 0; axis < 3; ++axis)
        for (int c = 0; c < 3; ++c)
            placement.axes[axis][c] = scan.direction[axis][c] * scan.spacing[axis];
}

void finish(const SliceStack& stack, std::shared_ptr<std::vector<float>> values, Scan& scan)
{
    scan.notes.insert(scan.notes.end(), stack.notes.begin(), stack.notes.end());
    scan.tiltDegrees = stack.tiltDegrees;
    scan.type = SampleType::Float32;
    scan.samples = values->data();
    scan.storage = values;
}

// The frames of one multi-frame file as the slices of the volume.
void readFrames(const std::string& file, Scan& scan)
{
    const ReadImage read(file);
    const gdcm::Image& image = read.image();
    const gdcm::DataSet& data = read.reader.GetFile().GetDataSet();
    const std::vector<double> cosines = framesOrientation(image, data);
    const SliceStack stack = stackedFrames(image, data, cosines);
    describe(image, stack.order.size(), stack.spacing, scan);
    frameGeometry(cosines, data, scan);
    place(stack, image, scan);
    const size_t sliceSize = size_t(scan.size[0]) * size_t(scan.size[1]);
    auto values = allocateValues(file, sliceSize, stack.order.size());
    for (size_t n = 0; n < stack.order.size(); ++n)
        read.convert(stack.order[n], sliceSize, file, values->data() + n * sliceSize);
    finish(stack, values, scan);
}

// The images of each temporal position, in the order of their identifiers: one group for a
// series without them (or where any image lacks one).
std::vector<DicomSeries> temporalGroups(const DicomSeries& series)
{
    std::map<double, DicomSeries> groups;
    for (const DicomImage& image : series.images) {
        const std::vector<double> number = numbersOf(image.temporalPosition.c_str());
        if (number.size() != 1 || !std::isfinite(number[0]))
            return {series};
        DicomSeries& group = groups[number[0]];
        if (group.images.empty()) {
            group = series;
            group.images.clear();
        }
        group.images.push_back(image);
    }
    std::vector<DicomSeries> ordered;
    for (auto& entry : groups)
        ordered.push_back(std::move(entry.second));
    return ordered;
}

// Each temporal position stacked alike: the same number of slices at the same distances.
std::vector<SliceStack> stackedGroups(const std::vector<DicomSeries>& groups)
{
    std::vector<SliceStack> stacks;
    for (const DicomSeries& group : groups) {
        stacks.push_back(stackedImages(group, group.images[0].sliceSpacing));
        const SliceStack& first = stacks.front();
        const SliceStack& stack = stacks.back();
        if (stack.order.size() != first.order.size() ||
            std::fabs(stack.spacing - first.spacing) > 0.01 * std::fabs(first.spacing))
            throw ImportError("'" + group.images[stack.order[0]].path + "' begins a temporal position of " +
                std::to_string(stack.order.size()) + " slices " + numberText(stack.spacing) + " apart, the first has " +
                std::to_string(first.order.size()) + " slices " + numberText(first.spacing) +
                " apart: the volumes in time must lie alike.");
    }
    return stacks;
}

// The single-frame files of a series, each a slice, in order along their normal; several
// temporal positions are the volumes of a series in time (time_volumes.h says which are read).
void readSlices(const DicomSeries& series, const std::string& path, const ScanChoice& choice, Scan& scan)
{
    const std::vector<DicomSeries> groups = temporalGroups(series);
    const std::vector<SliceStack> stacks = stackedGroups(groups);
    const size_t slices = stacks[0].order.size();
    const ReadImage first(groups[0].images[stacks[0].order[0]].path);
    describe(first.image(), slices, stacks[0].spacing, scan);
    place(stacks[0], first.image(), scan);
    const size_t sliceSize = size_t(scan.size[0]) * size_t(scan.size[1]);
    scan.volumeCount = int64_t(groups.size());
    const VolumesToRead wanted = volumesToRead(path, scan.volumeCount, sliceSize * slices * sizeof(float),
        sliceSize * slices, choice);
    scan.notes.insert(scan.notes.end(), wanted.notes.begin(), wanted.notes.end());
    std::shared_ptr<std::vector<float>> values = allocateValues(path, sliceSize, slices * wanted.indices.size());
    const size_t total = slices * wanted.indices.size();
    for (size_t v = 0; v < wanted.indices.size(); ++v) {
        const DicomSeries& group = groups[size_t(wanted.indices[v])];
        const SliceStack& stack = stacks[size_t(wanted.indices[v])];
        for (size_t n = 0; n < slices; ++n) {
            const std::string& file = group.images[stack.order[n]].path;
            const ReadImage read(file);
            read.convert(0, sliceSize, file, values->data() + (v * slices + n) * sliceSize);
            printProgress("Reading slices", int(100 * (v * slices + n + 1) / total));
        }
    }
    endProgressLine();
    finish(stacks[0], values, scan);
    if (scan.volumeCount > 1) {
        scan.volumes.assign(size_t(scan.volumeCount), nullptr);
        for (size_t v = 0; v < wanted.indices.size(); ++v)
            scan.volumes[size_t(wanted.indices[v])] = values->data() + v * slices * sliceSize;
    }
}

class DicomReader : public ScanReader {
public:
    const char* formatName() const override { return "DICOM"; }

    // A folder, the folder a DICOMDIR indexes, or one file (candidateFiles).
    std::vector<std::string> readablePaths(const std::string& path) const override
    {
        std::error_code error;
        if (std::filesystem::is_directory(path, error) || !isNamedDicomdir(path))
            return {path};
        const std::string root = std::filesystem::path(path).parent_path().string();
        return {root.empty() ? "." : root};
    }

    Scan read(const std::string& path, const ScanChoice& choice) const override
    {
        gdcm::Trace::SetWarning(false);   // its warnings would only repeat our messages
        gdcm::Trace::SetError(false);
        Scan scan;
        const DicomSeries series = chosenSeries(path, candidateFiles(path, scan), choice);
        for (const DicomImage& image : series.images)
            scan.inputFiles.push_back(image.path);
        // The first file's window (the first pair of its values) stands for the series'.
        scan.ownWindow = dicomOwnWindow(series.images[0].windowCenter, series.images[0].windowWidth);
        if (series.images.size() == 1 && series.images[0].frames > 1)
            readFrames(series.images[0].path, scan);
        else
            readSlices(series, path, choice, scan);
        return scan;
    }
};

}   // namespace

const ScanReader& dicomReader()
{
    static const DicomReader reader;
    return reader;
}
