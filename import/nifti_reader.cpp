// NIfTI-1 and NIfTI-2 (single files, .hdr/.img pairs, gzipped) through libnifti2, which reads
// both versions and swaps the bytes to the host's order.
#include "import/scan_reader.h"

#include "import/conversion.h"
#include "import/scan_checks.h"
#include "import/time_volumes.h"
#include "import/window_source.h"

extern "C" {
#include <nifti2_io.h>
}
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

const SampleTypeCode sampleTypes[] = {{DT_UINT8, SampleType::UInt8}, {DT_INT8, SampleType::Int8},
    {DT_UINT16, SampleType::UInt16}, {DT_INT16, SampleType::Int16}, {DT_UINT32, SampleType::UInt32},
    {DT_INT32, SampleType::Int32}, {DT_UINT64, SampleType::UInt64}, {DT_INT64, SampleType::Int64},
    {DT_FLOAT32, SampleType::Float32}, {DT_FLOAT64, SampleType::Float64},
    {DT_FLOAT128, SampleType::Float128}};

bool isNonScalarType(int datatype)
{
    return datatype == DT_COMPLEX64 || datatype == DT_COMPLEX128 || datatype == DT_COMPLEX256 ||
        datatype == DT_RGB24 || datatype == DT_RGBA32 || datatype == DT_BINARY;
}

// Intents whose fifth dimension holds the components of one value per voxel.
bool isVectorIntent(int intent)
{
    return intent == NIFTI_INTENT_VECTOR || intent == NIFTI_INTENT_DISPVECT ||
        intent == NIFTI_INTENT_RGB_VECTOR || intent == NIFTI_INTENT_RGBA_VECTOR ||
        intent == NIFTI_INTENT_SYMMATRIX || intent == NIFTI_INTENT_GENMATRIX ||
        intent == NIFTI_INTENT_QUATERNION || intent == NIFTI_INTENT_POINTSET;
}

struct NiftiData {
    nifti_image* image = nullptr;
    nifti_brick_list bricks{};
    ~NiftiData()
    {
        if (bricks.bricks != nullptr)
            nifti_free_NBL(&bricks);
        if (image != nullptr)
            nifti_image_free(image);
    }
};

// The axes of a voxel to patient matrix in LPS (NIfTI counts patient axes as RAS, the scan as
// LPS: x and y change sign); false when they do not span space.
bool matrixAxes(const nifti_dmat44& matrix, std::array<Direction, 3>& axes)
{
    for (int axis = 0; axis < 3; ++axis)
        axes[axis] = {-matrix.m[0][axis], -matrix.m[1][axis], matrix.m[2][axis]};
    return spansSpace(axes);
}

// Voxel to patient matrix: the sform when set and sound, else the qform; none when neither is.
void orient(const nifti_image& image, Scan& scan)
{
    std::array<Direction, 3> axes;
    const bool sform = image.sform_code > 0 && matrixAxes(image.sto_xyz, axes);
    if (!sform && !(image.qform_code > 0 && matrixAxes(image.qto_xyz, axes))) {
        if (image.sform_code > 0 || image.qform_code > 0)
            scan.notes.push_back("The scan's orientation matrix has zero or parallel axes: its orientation is left out.");
        return;
    }
    const nifti_dmat44& matrix = sform ? image.sto_xyz : image.qto_xyz;
    scan.placement.system = "RAS";
    for (int row = 0; row < 3; ++row) {
        scan.placement.origin[row] = matrix.m[row][3];
        for (int axis = 0; axis < 3; ++axis)
            scan.placement.axes[axis][row] = matrix.m[row][axis];
    }
    for (int axis = 0; axis < 3; ++axis) {
        const Direction& d = axes[axis];
        const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (int c = 0; c < 3; ++c)
            scan.direction[axis][c] = d[c] / length;
        scan.spacing[axis] = length;
    }
    scan.oriented = true;
}

// NIfTI-1 (348-byte header, dim[0] a 16-bit number at byte 40, pixdim 32-bit floats from byte
// 76) or NIfTI-2 (540 bytes, dim[0] a 64-bit number at byte 16, pixdim doubles from byte 104),
// in either byte order. libnifti2 takes dim[0] out of 1..7 as a cue to swap, or indexes its
// arrays with it, and sets a spacing of 0 or NaN to 1 without a word: the header's own
// spacing is returned (none when the file is no header), so that such spacing is noted.
bool checkHeaderStart(const std::string& header, std::array<double, 3>& spacing)
{
    gzFile file = gzopen(header.c_str(), "rb");
    if (file == nullptr)
        return false;   // the library's own read reports it
    unsigned char bytes[136] = {};
    const int got = gzread(file, bytes, sizeof bytes);
    gzclose(file);
    if (got < int(sizeof bytes))
        return false;   // too short for either header: the library says so
    auto number = [&](int at, int width, bool swapped) {
        uint64_t value = 0;
        for (int i = 0; i < width; ++i)
            value |= uint64_t(bytes[at + (swapped ? width - 1 - i : i)]) << (8 * i);
        return value;
    };
    for (bool swapped : {false, true}) {
        const uint64_t size = number(0, 4, swapped);
        if (size != 348 && size != 540)
            continue;
        const bool second = size == 540;
        const int64_t dimensions = second ? int64_t(number(16, 8, swapped)) : int16_t(number(40, 2, swapped));
        if (dimensions < 1 || dimensions > 7)
            throw ImportError("The NIfTI header of '" + header + "' gives " + std::to_string(dimensions) +
                " dimensions (dim[0]): 1 to 7 are read.");
        for (int axis = 0; axis < 3; ++axis) {
            const uint64_t bits = second ? number(112 + 8 * axis, 8, swapped) : number(80 + 4 * axis, 4, swapped);
            if (second) {
                double value;
                std::memcpy(&value, &bits, sizeof value);
                spacing[axis] = value;
            } else {
                const uint32_t narrow = uint32_t(bits);
                float value;
                std::memcpy(&value, &narrow, sizeof value);
                spacing[axis] = value;
            }
        }
        return true;
    }
    return false;
}

// The names libnifti2 tries beside a header or a data file; the library opens each one that
// exists to look at it, which blocks on a FIFO and reads a device: every one must be a regular
// file. The pair's names are fixed by the input's own name (not chosen by the header), so
// they are not held to the input's folder.
bool isCompressedName(const std::string& name)
{
    return name.size() > 3 && (name.compare(name.size() - 3, 3, ".gz") == 0 || name.compare(name.size() - 3, 3, ".GZ") == 0);
}

// The other names of path's pair that exist.
std::vector<std::string> pairNames(const std::string& path)
{
    std::string base = path;
    if (isCompressedName(base))
        base.resize(base.size() - 3);
    const size_t dot = base.find_last_of('.');
    if (dot == std::string::npos || base.find('/', dot) != std::string::npos)
        return {};
    base.resize(dot);
    std::vector<std::string> names;
    for (const char* extension : {".nii", ".hdr", ".img", ".NII", ".HDR", ".IMG"})
        for (const char* compression : {"", ".gz"}) {
            const std::string name = base + extension + compression;
            std::error_code error;
            if (std::filesystem::symlink_status(name, error).type() != std::filesystem::file_type::not_found)
                names.push_back(name);
        }
    return names;
}

bool endsWith(const std::string& name, const std::string& end)
{
    if (name.size() < end.size())
        return false;
    for (size_t i = 0; i < end.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[name.size() - end.size() + i])) != end[i])
            return false;
    return true;
}

// The files that may hold the header: the input unless it is an image file, and the pair's.
std::vector<std::string> headerNames(const std::string& path)
{
    std::vector<std::string> names = pairNames(path);
    names.push_back(path);
    std::vector<std::string> headers;
    for (const std::string& name : names)
        if (!endsWith(name, ".img") && !endsWith(name, ".img.gz"))
            headers.push_back(name);
    return headers;
}

void checkPairNames(const std::string& path)
{
    for (const std::string& name : pairNames(path))
        checkRegularFile(name);
}

// The first volume's bytes against the data file and the memory check, before the library
// allocates them; a gzipped file is inflated once to count them.
void checkClaim(const nifti_image& image, const std::string& path, uint64_t voxels)
{
    const std::string dataFile = image.iname;
    const uint64_t perVoxel = uint64_t(std::max(image.nbyper, 0));
    const uint64_t offset = uint64_t(std::max<int64_t>(image.iname_offset, 0));
    const uint64_t first = voxels * perVoxel;
    checkClaimedMemory(path, first, voxels);
    uint64_t all = 0;
    if (image.nvox < 0 || __builtin_mul_overflow(uint64_t(image.nvox), perVoxel, &all) ||
        __builtin_add_overflow(all, offset, &all))
        all = UINT64_MAX;
    if (!isCompressedName(dataFile))
        checkDataBytes(dataFile, "data", fileBytes(dataFile), offset + first);
    else
        checkDataBytes(dataFile, "gzip data", gzipInflatedBytes(dataFile, 0, std::max(all, offset + first)),
            offset + first, std::max(all, offset + first));
}

template <class Float> bool holdsFiniteValue(const unsigned char* bytes, size_t count, bool swapped)
{
    for (size_t i = 0; i < count; ++i) {
        unsigned char value[sizeof(Float)];
        std::copy(bytes + i * sizeof(Float), bytes + (i + 1) * sizeof(Float), value);
        if (swapped)
            std::reverse(value, value + sizeof(Float));
        Float number;
        std::memcpy(&number, value, sizeof number);
        if (std::isfinite(number))
            return true;
    }
    return false;
}

// The library sets every NaN and infinity of a float scan to 0 while it reads, so a scan of
// nothing but those would convert to a volume of zeros: look at the raw values first, up to
// the first finite one (usually the first of all).
void checkFiniteValues(const nifti_image& image, uint64_t voxels)
{
    if (image.datatype != NIFTI_TYPE_FLOAT32 && image.datatype != NIFTI_TYPE_FLOAT64)
        return;
    const size_t width = image.datatype == NIFTI_TYPE_FLOAT32 ? sizeof(float) : sizeof(double);
    const bool swapped = image.byteorder != nifti_short_order();
    znzFile file = znzopen(image.iname, "rb", isCompressedName(image.iname));
    if (znz_isnull(file))
        return;   // the library's own read reports it
    constexpr size_t blockValues = 65536;
    std::vector<unsigned char> block(width * blockValues);
    uint64_t examined = 0;
    bool finite = false;
    if (znzseek(file, image.iname_offset, SEEK_SET) == 0) {
        while (!finite && examined < voxels) {
            const size_t wanted = size_t(std::min<uint64_t>(voxels - examined, blockValues));
            const size_t read = znzread(block.data(), width, wanted, file);
            if (read == 0)
                break;
            finite = width == sizeof(float) ? holdsFiniteValue<float>(block.data(), read, swapped)
                                            : holdsFiniteValue<double>(block.data(), read, swapped);
            examined += read;
        }
    }
    znzclose(file);
    if (!finite && examined == voxels)
        throw ImportError("The scan holds no finite value.");
}

class NiftiReader : public ScanReader {
public:
    const char* formatName() const override { return "NIfTI"; }

    std::vector<std::string> readablePaths(const std::string& path) const override
    {
        std::vector<std::string> paths = pairNames(path);
        paths.push_back(path);
        return paths;
    }

    Scan read(const std::string& path, const ScanChoice& choice) const override
    {
        nifti_set_debug_level(0);   // the library's own messages would only repeat ours
        checkPairNames(path);
        std::array<double, 3> headerSpacing{1.0, 1.0, 1.0};
        bool spacingRead = false;
        for (const std::string& name : headerNames(path))
            spacingRead = checkHeaderStart(name, headerSpacing) || spacingRead;
        auto data = std::make_shared<NiftiData>();
        data->image = nifti_image_read(path.c_str(), 0);
        if (data->image == nullptr)
            throw ImportError(
                "The NIfTI header of '" + path + "' cannot be read: the file is damaged or not NIfTI.");
        const nifti_image& image = *data->image;
        Scan scan;
        describe(image, path, scan);
        if (spacingRead && !scan.oriented)
            for (int axis = 0; axis < 3; ++axis)
                scan.spacing[axis] = std::fabs(headerSpacing[axis]);
        if (image.iname == nullptr)
            throw ImportError("The NIfTI header of '" + path + "' names no data file.");
        std::error_code error;
        if (!std::filesystem::exists(image.iname, error))
            throw ImportError("The data file '" + std::string(image.iname) + "' of '" + path + "' is missing.");
        checkRegularFile(image.iname);
        checkClaim(image, path, scan.voxelCount());
        checkFiniteValues(image, scan.voxelCount());
        scan.inputFiles = {path};
        if (image.iname != path)
            scan.inputFiles.push_back(image.iname);
        const std::string shortData = "The samples of '" + path +
            "' cannot be read: the data is shorter than its header says, or damaged.";
        const VolumesToRead wanted = volumesToRead(path, scan.volumeCount,
            scan.voxelCount() * uint64_t(std::max(image.nbyper, 0)), scan.voxelCount(), choice);
        scan.notes.insert(scan.notes.end(), wanted.notes.begin(), wanted.notes.end());
        const int64_t count = int64_t(wanted.indices.size());
        if (nifti_image_load_bricks(data->image, count, wanted.indices.data(), &data->bricks) <= 0 ||
            data->bricks.nbricks != count)
            throw ImportError(shortData);
        scan.samples = data->bricks.bricks[0];
        if (scan.volumeCount > 1) {
            scan.volumes.assign(size_t(scan.volumeCount), nullptr);
            for (int64_t k = 0; k < count; ++k)
                scan.volumes[size_t(wanted.indices[size_t(k)])] = data->bricks.bricks[k];
        }
        scan.storage = data;
        return scan;
    }

private:
    static void describe(const nifti_image& image, const std::string& path, Scan& scan)
    {
        if (isNonScalarType(image.datatype) || (image.nu > 1 && isVectorIntent(image.intent_code)))
            throw ImportError("'" + path + "' holds " + nifti_datatype_string(image.datatype) +
                (image.nu > 1 ? " vectors" : " samples") + ": only scalar volumes can be converted.");
        if (!sampleTypeFromCode(sampleTypes, image.datatype, scan.type))
            throw ImportError("The NIfTI header of '" + path + "' gives an unknown data type (" +
                std::to_string(image.datatype) + ").");
        scan.size = {image.nx, image.ny, image.ndim >= 3 ? image.nz : 1};
        for (int axis = 0; axis < 3; ++axis) {
            scan.spacing[axis] = std::fabs(image.pixdim[axis + 1]);
        }
        checkVolumeSize(scan.size);   // before reading samples that could not be converted
        orient(image, scan);
        scan.volumeCount = std::max<int64_t>(1, scan.voxelCount() > 0 ? image.nvox / int64_t(scan.voxelCount()) : 1);
        // A slope of 0 means that the samples are not scaled.
        if (image.scl_slope != 0.0 && std::isfinite(image.scl_slope) && std::isfinite(image.scl_inter)) {
            scan.slope = image.scl_slope;
            scan.intercept = image.scl_inter;
        }
        scan.ownWindow = calibrationOwnWindow(image.cal_min, image.cal_max);
        scan.labelIntent = image.intent_code == NIFTI_INTENT_LABEL;
    }
};

}   // namespace

const ScanReader& niftiReader()
{
    static const NiftiReader reader;
    return reader;
}
