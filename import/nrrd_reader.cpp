// NRRD, attached (".nrrd") or detached (".nhdr" and its data files), raw, gzip and the other
// encodings Teem knows. The header is read on its own first, so that sizes and kinds are
// checked before any sample is read.
#include "import/scan_reader.h"

#include "import/conversion.h"
#include "import/nrrd_checks.h"
#include "import/scan_checks.h"
#include "import/time_volumes.h"

#include <teem/biff.h>
#include <teem/nrrd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

struct NrrdHolder {
    Nrrd* nrrd = nrrdNew();
    NrrdIoState* io = nrrdIoStateNew();
    ~NrrdHolder()
    {
        nrrdIoStateNix(io);
        nrrdNuke(nrrd);
    }
};

// Teem's own explanation, without its trailing newline.
std::string teemReason()
{
    char* text = biffGetDone(NRRD);
    std::string reason = text != nullptr ? text : "";
    std::free(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' '))
        reason.pop_back();
    return reason;
}

const SampleTypeCode sampleTypes[] = {{nrrdTypeChar, SampleType::Int8}, {nrrdTypeUChar, SampleType::UInt8},
    {nrrdTypeShort, SampleType::Int16}, {nrrdTypeUShort, SampleType::UInt16},
    {nrrdTypeInt, SampleType::Int32}, {nrrdTypeUInt, SampleType::UInt32}, {nrrdTypeLLong, SampleType::Int64},
    {nrrdTypeULLong, SampleType::UInt64}, {nrrdTypeFloat, SampleType::Float32},
    {nrrdTypeDouble, SampleType::Float64}};

// Components of one value (vectors, colours, tensors, complex numbers) along an axis.
bool isComponentAxis(const NrrdAxisInfo& axis)
{
    return axis.kind != nrrdKindUnknown && !nrrdKindIsDomain(axis.kind) && axis.kind != nrrdKindList &&
        axis.kind != nrrdKindStub && axis.kind != nrrdKindScalar;
}

// The sign that turns each patient axis of the file's space into LPS; false for spaces
// that are not the patient's.
bool toPatientAxes(int space, Direction& sign)
{
    switch (space) {
    case nrrdSpaceRightAnteriorSuperior:
    case nrrdSpaceRightAnteriorSuperiorTime:
        sign = {-1, -1, 1};
        return true;
    case nrrdSpaceLeftAnteriorSuperior:
    case nrrdSpaceLeftAnteriorSuperiorTime:
        sign = {1, -1, 1};
        return true;
    case nrrdSpaceLeftPosteriorSuperior:
    case nrrdSpaceLeftPosteriorSuperiorTime:
    case nrrdSpaceScannerXYZ:   // the same as LPS for a patient lying as usual
    case nrrdSpaceScannerXYZTime:
        sign = {1, 1, 1};
        return true;
    default:
        return false;
    }
}

// The space's name as the readout shows it: the patient spaces by their three letters.
std::string spaceName(int space)
{
    switch (space) {
    case nrrdSpaceRightAnteriorSuperior:
    case nrrdSpaceRightAnteriorSuperiorTime:
        return "RAS";
    case nrrdSpaceLeftAnteriorSuperior:
    case nrrdSpaceLeftAnteriorSuperiorTime:
        return "LAS";
    case nrrdSpaceLeftPosteriorSuperior:
    case nrrdSpaceLeftPosteriorSuperiorTime:
        return "LPS";
    case nrrdSpaceUnknown:
        return "";
    default:
        return airEnumStr(nrrdSpace, space);
    }
}

// Where the file puts its voxels, in its space; an origin it leaves out is the space's 0.
void place(const Nrrd& nrrd, const std::array<Direction, 3>& directions, Scan& scan)
{
    scan.placement.system = spaceName(nrrd.space);
    for (int c = 0; c < 3; ++c)
        scan.placement.origin[c] = std::isfinite(nrrd.spaceOrigin[c]) ? nrrd.spaceOrigin[c] : 0.0;
    for (int axis = 0; axis < 3; ++axis)
        scan.placement.axes[axis] = directions[axis];
}

void orient(const Nrrd& nrrd, Scan& scan)
{
    for (int axis = 0; axis < 3; ++axis) {
        const double spacing = nrrd.axis[axis].spacing;
        if (!std::isnan(spacing))   // none given: 1; anything else is checked with the others
            scan.spacing[axis] = std::fabs(spacing);
    }
    if (nrrd.spaceDim != 3)
        return;
    Direction sign;
    const bool patient = toPatientAxes(nrrd.space, sign);
    std::array<Direction, 3> directions;
    for (int axis = 0; axis < 3; ++axis)
        for (int c = 0; c < 3; ++c)
            directions[axis][c] = nrrd.axis[axis].spaceDirection[c];
    if (!spansSpace(directions)) {
        scan.notes.push_back("The space directions of the scan are zero or parallel: its orientation is left out.");
        return;
    }
    for (int axis = 0; axis < 3; ++axis) {
        const Direction& v = directions[axis];
        const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        scan.spacing[axis] = length;
        for (int c = 0; c < 3; ++c)
            scan.direction[axis][c] = sign[c] * v[c] / length;
    }
    scan.oriented = patient;
    place(nrrd, directions, scan);
}

uint64_t claimedBytes(const Nrrd& nrrd)
{
    uint64_t bytes = 0;
    return __builtin_mul_overflow(uint64_t(nrrdElementNumber(&nrrd)), uint64_t(nrrdElementSize(&nrrd)), &bytes)
        ? UINT64_MAX
        : bytes;
}

uint64_t rawDataBytes(const std::string& path, const NrrdHeaderText& text)
{
    if (text.dataFiles.empty()) {
        const uint64_t bytes = fileBytes(path);
        return bytes - std::min(bytes, text.dataOffset);
    }
    uint64_t bytes = 0;
    for (const std::string& file : text.dataFiles)
        bytes += fileBytes(file);
    return bytes;
}

uint64_t inflatedDataBytes(const std::string& path, const NrrdHeaderText& text, uint64_t limit)
{
    if (text.dataFiles.empty())
        return gzipInflatedBytes(path, text.dataOffset, limit);
    uint64_t bytes = 0;
    for (const std::string& file : text.dataFiles)
        bytes += gzipInflatedBytes(file, 0, limit - std::min(limit, bytes));
    return bytes;
}

// What the header claims against the bytes its data holds, before Teem allocates the claim:
// raw and hex data by their length, gzip by inflating it once without keeping anything.
void checkClaim(const std::string& path, const Nrrd& nrrd, const NrrdIoState& io, const NrrdHeaderText& text)
{
    const uint64_t claimed = claimedBytes(nrrd);
    checkClaimedMemory(path, claimed, uint64_t(nrrdElementNumber(&nrrd)));
    const uint64_t files = std::max<uint64_t>(1, text.dataFiles.size());
    const uint64_t skipped = io.byteSkip > 0 ? uint64_t(io.byteSkip) * files : 0;
    const NrrdEncoding* encoding = io.encoding;
    if (encoding == nrrdEncodingRaw)
        checkDataBytes(path, "data", rawDataBytes(path, text), claimed + skipped);
    else if (encoding == nrrdEncodingHex)
        checkDataBytes(path, "data", rawDataBytes(path, text), 2 * claimed);
    else if (encoding == nrrdEncodingAscii)
        checkNrrdAsciiData(path, text, uint64_t(nrrdElementNumber(&nrrd)));
    else if (encoding == nrrdEncodingGzip) {
        // Skipped lines cannot be counted in bytes beforehand: they get a generous allowance.
        const uint64_t atMost = claimed + skipped + uint64_t(io.lineSkip) * 4096;
        checkDataBytes(path, "gzip data", inflatedDataBytes(path, text, atMost), claimed + skipped, atMost);
    } else {
        // bzip2 and zrl: their expansion cannot be bounded before Teem allocates the claim.
        const std::string kind = encoding == nrrdEncodingBzip2 ? std::string("bzip2-compressed")
            : std::string(encoding != nullptr ? encoding->name : "unknown") + "-encoded";
        throw ImportError("'" + path + "' holds " + kind + " data, which is not read: use raw or gzip.");
    }
}

class NrrdReader : public ScanReader {
public:
    const char* formatName() const override { return "NRRD"; }

    // Its data files lie in the header's folder or below it (nrrd_checks.h).
    std::vector<std::string> readablePaths(const std::string& path) const override
    {
        const std::string folder = std::filesystem::path(path).parent_path().string();
        return {folder.empty() ? "." : folder};
    }

    Scan read(const std::string& path, const ScanChoice& choice) const override
    {
        const NrrdHeaderText text = checkNrrdHeaderText(path);
        Scan scan;
        {
            NrrdHolder header;
            header.io->skipData = 1;
            if (nrrdLoad(header.nrrd, path.c_str(), header.io) != 0)
                throw ImportError("The NRRD header of '" + path + "' cannot be read: " + teemReason());
            describe(*header.nrrd, path, scan);
            checkClaim(path, *header.nrrd, *header.io, text);
        }
        // Teem reads every volume: the choice only decides which are kept.
        const VolumesToRead wanted = volumesToRead(path, scan.volumeCount, 0, scan.voxelCount(), choice);
        scan.notes.insert(scan.notes.begin(), wanted.notes.begin(), wanted.notes.end());
        scan.inputFiles = text.dataFiles;
        scan.inputFiles.insert(scan.inputFiles.begin(), path);
        auto data = std::make_shared<NrrdHolder>();
        if (nrrdLoad(data->nrrd, path.c_str(), data->io) != 0)
            throw ImportError("The samples of '" + path + "' cannot be read: " + teemReason());
        scan.samples = data->nrrd->data;
        if (scan.volumeCount > 1) {
            const size_t volumeBytes = scan.voxelCount() * sampleTypeBytes(scan.type);
            scan.volumes.assign(size_t(scan.volumeCount), nullptr);
            for (int64_t k : wanted.indices)
                scan.volumes[size_t(k)] = static_cast<const char*>(data->nrrd->data) + volumeBytes * size_t(k);
        }
        scan.storage = data;
        return scan;
    }

private:
    static void describe(const Nrrd& nrrd, const std::string& path, Scan& scan)
    {
        if (nrrd.dim > 0 && isComponentAxis(nrrd.axis[0]))
            throw ImportError("'" + path + "' holds " + std::to_string(nrrd.axis[0].size) +
                "-component values: only scalar volumes can be converted.");
        if (!sampleTypeFromCode(sampleTypes, nrrd.type, scan.type))
            throw ImportError("'" + path + "' holds samples of the type '" + airEnumStr(nrrdType, nrrd.type) +
                "': only scalar volumes can be converted.");
        int64_t later = 1;
        for (unsigned axis = 0; axis < nrrd.dim; ++axis) {
            if (axis < 3)
                scan.size[axis] = int64_t(nrrd.axis[axis].size);
            else
                later *= int64_t(nrrd.axis[axis].size);
        }
        for (unsigned axis = nrrd.dim; axis < 3; ++axis)
            scan.size[axis] = 1;
        checkVolumeSize(scan.size);
        scan.volumeCount = std::max<int64_t>(1, later);
        orient(nrrd, scan);
    }
};

}   // namespace

const ScanReader& nrrdReader()
{
    static const NrrdReader reader;
    return reader;
}
