// NIfTI-1 and NIfTI-2 (single files, .hdr/.img pairs, gzipped) through libnifti2, which reads
// both versions and swaps the bytes to the host's order.
#include "import/scan_reader.h"

#include "import/conversion.h"

extern "C" {
#include <nifti2_io.h>
}

#include <cmath>
#include <filesystem>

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

// Voxel to patient matrix: the sform when set, else the qform; none when neither code is set.
// NIfTI counts patient axes as RAS, the scan as LPS: x and y change sign.
void orient(const nifti_image& image, Scan& scan)
{
    const nifti_dmat44* matrix =
        image.sform_code > 0 ? &image.sto_xyz : (image.qform_code > 0 ? &image.qto_xyz : nullptr);
    if (matrix == nullptr)
        return;
    for (int axis = 0; axis < 3; ++axis) {
        Direction d{-matrix->m[0][axis], -matrix->m[1][axis], matrix->m[2][axis]};
        double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (!(length > 0.0) || !std::isfinite(length))
            return;
        for (double& c : d)
            c /= length;
        scan.direction[axis] = d;
        scan.spacing[axis] = length;
    }
    scan.oriented = true;
}

class NiftiReader : public ScanReader {
public:
    const char* formatName() const override { return "NIfTI"; }

    Scan read(const std::string& path) const override
    {
        nifti_set_debug_level(0);   // the library's own messages would only repeat ours
        auto data = std::make_shared<NiftiData>();
        data->image = nifti_image_read(path.c_str(), 0);
        if (data->image == nullptr)
            throw ImportError(
                "The NIfTI header of '" + path + "' cannot be read: the file is damaged or not NIfTI.");
        const nifti_image& image = *data->image;
        Scan scan;
        describe(image, path, scan);
        if (image.iname == nullptr || !std::filesystem::exists(image.iname))
            throw ImportError("The data file '" + std::string(image.iname ? image.iname : "") + "' of '" +
                path + "' is missing.");
        const std::string shortData = "The samples of '" + path +
            "' cannot be read: the data is shorter than its header says, or damaged.";
        // An uncompressed file can be measured first (the library would also print its own complaint).
        const std::string dataFile = image.iname;
        const bool compressed = dataFile.size() > 3 && dataFile.compare(dataFile.size() - 3, 3, ".gz") == 0;
        const uintmax_t needed = uintmax_t(image.iname_offset) + scan.voxelCount() * uintmax_t(image.nbyper);
        if (!compressed && std::filesystem::file_size(dataFile) < needed)
            throw ImportError(shortData);
        const int64_t first = 0;
        if (nifti_image_load_bricks(data->image, 1, &first, &data->bricks) <= 0 || data->bricks.nbricks != 1)
            throw ImportError(shortData);
        scan.samples = data->bricks.bricks[0];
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
            double d = std::fabs(image.pixdim[axis + 1]);
            scan.spacing[axis] = d > 0.0 && std::isfinite(d) ? d : 1.0;
        }
        checkVolumeSize(scan.size);   // before reading samples that could not be converted
        orient(image, scan);
        const int64_t volumes = scan.voxelCount() > 0 ? image.nvox / int64_t(scan.voxelCount()) : 1;
        if (volumes > 1)
            scan.notes.push_back(
                "The scan holds " + std::to_string(volumes) + " volumes: the first one is converted.");
        // A slope of 0 means that the samples are not scaled.
        if (image.scl_slope != 0.0 && std::isfinite(image.scl_slope) && std::isfinite(image.scl_inter)) {
            scan.slope = image.scl_slope;
            scan.intercept = image.scl_inter;
        }
    }
};

}   // namespace

const ScanReader& niftiReader()
{
    static const NiftiReader reader;
    return reader;
}
