// NRRD, attached (".nrrd") or detached (".nhdr" and its data files), raw, gzip and the other
// encodings Teem knows. The header is read on its own first, so that sizes and kinds are
// checked before any sample is read.
#include "import/scan_reader.h"

#include "import/conversion.h"

#include <teem/biff.h>
#include <teem/nrrd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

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

void orient(const Nrrd& nrrd, Scan& scan)
{
    for (int axis = 0; axis < 3; ++axis) {
        double spacing = nrrd.axis[axis].spacing;
        if (std::isfinite(spacing) && spacing != 0.0)
            scan.spacing[axis] = std::fabs(spacing);
    }
    if (nrrd.spaceDim != 3)
        return;
    Direction sign;
    const bool patient = toPatientAxes(nrrd.space, sign);
    for (int axis = 0; axis < 3; ++axis) {
        const double* v = nrrd.axis[axis].spaceDirection;
        double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (!(length > 0.0) || !std::isfinite(length))
            return;
        scan.spacing[axis] = length;
        for (int c = 0; c < 3; ++c)
            scan.direction[axis][c] = sign[c] * v[c] / length;
    }
    scan.oriented = patient;
}

// A detached header's single data file ("data file: NAME", relative to the header's folder),
// checked before Teem would fail on it with a longer story. Lists and numbered sequences are
// left to Teem.
void checkDataFile(const std::string& path)
{
    std::ifstream header(path);
    std::string line;
    while (std::getline(header, line) && !line.empty()) {
        size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string key = line.substr(0, colon);
        if (key != "data file" && key != "datafile")
            continue;
        std::string name = line.substr(colon + 1);
        name.erase(0, name.find_first_not_of(' '));
        if (name.empty() || name == "LIST" || name.find('%') != std::string::npos ||
            name.find(' ') != std::string::npos)
            return;
        fs::path file = fs::path(name).is_absolute() ? fs::path(name) : fs::path(path).parent_path() / name;
        if (!fs::exists(file))
            throw ImportError("The data file '" + file.string() + "' of '" + path + "' is missing.");
        return;
    }
}

class NrrdReader : public ScanReader {
public:
    const char* formatName() const override { return "NRRD"; }

    Scan read(const std::string& path) const override
    {
        checkDataFile(path);
        Scan scan;
        {
            NrrdHolder header;
            header.io->skipData = 1;
            if (nrrdLoad(header.nrrd, path.c_str(), header.io) != 0)
                throw ImportError("The NRRD header of '" + path + "' cannot be read: " + teemReason());
            describe(*header.nrrd, path, scan);
        }
        auto data = std::make_shared<NrrdHolder>();
        if (nrrdLoad(data->nrrd, path.c_str(), data->io) != 0)
            throw ImportError("The samples of '" + path + "' cannot be read: " + teemReason());
        scan.samples = data->nrrd->data;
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
        if (later > 1)
            scan.notes.push_back(
                "The scan holds " + std::to_string(later) + " volumes: the first one is converted.");
        orient(nrrd, scan);
    }
};

}   // namespace

const ScanReader& nrrdReader()
{
    static const NrrdReader reader;
    return reader;
}
