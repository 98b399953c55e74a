/*
 * Turns a scan held in memory into NIfTI, NRRD or DICOM files, and makes a synthetic head to fill
 * such a scan. Each writer gets the scan's double values as one raw buffer of the sample type and
 * gives it to the format's library beside the sizes, directions and scaling. DICOM takes more
 * levels: one function picks the slices, file names and shared identifiers, another builds a
 * single file, and per-frame positions are put in by reading that file back and writing it again.
 * The buffer belongs to the writer, so a library object that borrows it must let go of it before
 * the function ends.
 */
#include "tools/scan_files.h"

#include "tools/volume_shapes.h"

extern "C" {
#include <nifti2_io.h>
}
#include <teem/biff.h>
#include <teem/nrrd.h>

#include <gdcmAttribute.h>
#include <gdcmImageChangeTransferSyntax.h>
#include <gdcmImageWriter.h>
#include <gdcmReader.h>
#include <gdcmWriter.h>
#include <gdcmSequenceOfItems.h>
#include <gdcmUIDGenerator.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace {

size_t valueCount(const ScanFile& scan)
{
    return size_t(scan.size[0] * scan.size[1] * scan.size[2] * scan.size[3]);
}

// The values in the scan's sample type, as raw bytes in host order.
std::vector<unsigned char> storedBytes(const ScanFile& scan)
{
    // The libraries get a bare pointer and the sizes separately, so a short buffer would be read
    // past its end. The check is made here because every writer passes through.
    if (scan.values.size() != valueCount(scan))
        throw std::runtime_error("the scan's values do not match its size");
    // The typed pointer serves only to name the sample type; nothing is read through it. Integer
    // types drop the fraction, so 2.9 is stored as 2, and each value has to lie in the type's
    // range.
    return withSampleType(scan.type, [&](auto* typed) {
        using T = std::remove_const_t<std::remove_pointer_t<decltype(typed)>>;
        std::vector<unsigned char> bytes(scan.values.size() * sizeof(T));
        for (size_t i = 0; i < scan.values.size(); ++i) {
            T value = static_cast<T>(scan.values[i]);
            std::memcpy(bytes.data() + i * sizeof(T), &value, sizeof(T));
        }
        return bytes;
    });
}

// The enum's number is the index, so the table must keep SampleType's order and gain an entry
// whenever the enum does.
int niftiType(SampleType type)
{
    static const int codes[] = {DT_UINT8, DT_INT8, DT_UINT16, DT_INT16, DT_UINT32, DT_INT32, DT_UINT64,
        DT_INT64, DT_FLOAT32, DT_FLOAT64, DT_FLOAT128};
    return codes[static_cast<int>(type)];
}

// Indexed like niftiType's table, with the same need to follow the enum's order. The last sample
// type has no NRRD counterpart and gets nrrdTypeUnknown.
int nrrdTypeOf(SampleType type)
{
    static const int codes[] = {nrrdTypeUChar, nrrdTypeChar, nrrdTypeUShort, nrrdTypeShort, nrrdTypeUInt,
        nrrdTypeInt, nrrdTypeULLong, nrrdTypeLLong, nrrdTypeFloat, nrrdTypeDouble, nrrdTypeUnknown};
    return codes[static_cast<int>(type)];
}

}   // namespace

void writeNiftiFile(const std::string& path, const ScanFile& scan, int version)
{
    // The first entry is the number of dimensions: a single volume is declared as 3-D, several as
    // 4-D with the volume count as the fourth size.
    int64_t dims[8] = {
        scan.size[3] > 1 ? 4 : 3, scan.size[0], scan.size[1], scan.size[2], scan.size[3], 1, 1, 1};
    // The last argument, 0, asks for an image without a voxel buffer, as the converted bytes are
    // attached further down. The deleter frees the image on every way out, the throws included.
    std::unique_ptr<nifti_image, void (*)(nifti_image*)> image(
        nifti_make_new_nim(dims, niftiType(scan.type), 0), nifti_image_free);
    if (!image)
        throw std::runtime_error("cannot make a NIfTI image");
    for (int axis = 0; axis < 3; ++axis)
        image->pixdim[axis + 1] = scan.spacing[axis];
    // The image struct holds the spacing twice, in pixdim and in dx, dy and dz; both are set so
    // that they agree.
    image->dx = scan.spacing[0];
    image->dy = scan.spacing[1];
    image->dz = scan.spacing[2];
    image->scl_slope = scan.slope;
    image->scl_inter = scan.intercept;
    image->cal_min = scan.calMin;
    image->cal_max = scan.calMax;
    image->intent_code = scan.niftiIntent;
    image->qform_code = 0;
    // Code 0 tells readers that the matrix below has no meaning, which is how a scan that is not
    // oriented is marked.
    image->sform_code = scan.oriented ? NIFTI_XFORM_SCANNER_ANAT : 0;
    // Voxel indices to millimetres: column axis is that file axis' direction times its spacing,
    // the last column the origin. With spacing 2 along j, direction (0, 1, 0) and origin (0, 0,
    // 10), voxel (0, 3, 0) lies at (0, 6, 10).
    for (int row = 0; row < 3; ++row) {
        for (int axis = 0; axis < 3; ++axis)
            image->sto_xyz.m[row][axis] = scan.direction[axis][row] * scan.spacing[axis];
        image->sto_xyz.m[row][3] = scan.origin[row];
    }
    image->sto_xyz.m[3][3] = 1.0;
    const std::string name = path;
    const bool pair = name.size() > 4 && name.compare(name.size() - 4, 4, ".hdr") == 0;
    // Must be set before the file names are, because nifti_set_filenames derives the header's and
    // the image's names from the type.
    image->nifti_type = version == 2 ? (pair ? NIFTI_FTYPE_NIFTI2_2 : NIFTI_FTYPE_NIFTI2_1)
                                     : (pair ? NIFTI_FTYPE_NIFTI1_2 : NIFTI_FTYPE_NIFTI1_1);
    // The 0 skips the test for files already there, so they can be overwritten; the 1 marks the
    // data as being in the host's byte order, which is how storedBytes lays it out.
    if (nifti_set_filenames(image.get(), path.c_str(), 0, 1) != 0)
        throw std::runtime_error("cannot name the NIfTI files for '" + path + "'");
    std::vector<unsigned char> bytes = storedBytes(scan);
    // Lent for the write only. nifti_image_free would call free() on a pointer left here, though
    // the vector owns the memory, so it is taken out again right after.
    image->data = bytes.data();
    nifti_image_write(image.get());
    image->data = nullptr;   // owned by bytes
    // nifti_image_write returns no status, hence the look at the disk.
    if (!std::filesystem::exists(path))
        throw std::runtime_error("cannot write '" + path + "'");
}

void writeNrrdFile(const std::string& path, const ScanFile& scan, bool gzip)
{
    // Converted before the Nrrd structs exist, so that a throw from storedBytes leaves nothing to
    // release.
    std::vector<unsigned char> bytes = storedBytes(scan);
    Nrrd* nrrd = nrrdNew();
    NrrdIoState* io = nrrdIoStateNew();
    const unsigned dim = scan.size[3] > 1 ? 4 : 3;
    size_t sizes[4] = {
        size_t(scan.size[0]), size_t(scan.size[1]), size_t(scan.size[2]), size_t(scan.size[3])};
    // Errors are gathered in a flag instead of thrown at once, because the two Teem structs have
    // no owner that frees them and must reach the calls at the end. nrrdWrap_nva borrows the
    // buffer without copying it.
    bool failed = nrrdWrap_nva(nrrd, bytes.data(), nrrdTypeOf(scan.type), dim, sizes) != 0;
    if (!failed && scan.oriented) {
        // The space comes before the directions, since it sets how many components of each
        // direction vector are read.
        failed = nrrdSpaceSet(nrrd, nrrdSpaceRightAnteriorSuperior) != 0;
        // NaN means no direction: it fills the unused components and, in a 4-D file, the whole
        // vector of the volume axis, which does not lie in space.
        double directions[NRRD_DIM_MAX][NRRD_SPACE_DIM_MAX];
        for (unsigned axis = 0; axis < NRRD_DIM_MAX; ++axis)
            for (unsigned c = 0; c < NRRD_SPACE_DIM_MAX; ++c)
                directions[axis][c] =
                    axis < 3 && c < 3 ? scan.direction[axis][c] * scan.spacing[axis] : AIR_NAN;
        nrrdAxisInfoSet_nva(nrrd, nrrdAxisInfoSpaceDirection, directions);
        if (scan.origin != Direction{0, 0, 0})
            failed = failed || nrrdSpaceOriginSet(nrrd, scan.origin.data()) != 0;
        int kinds[NRRD_DIM_MAX] = {nrrdKindSpace, nrrdKindSpace, nrrdKindSpace, nrrdKindList};
        // NRRD does not allow an axis both a spacing and a space direction, so plain spacings are
        // written only when there is no orientation.
        nrrdAxisInfoSet_nva(nrrd, nrrdAxisInfoKind, kinds);
    } else if (!failed) {
        double spacing[NRRD_DIM_MAX] = {scan.spacing[0], scan.spacing[1], scan.spacing[2], AIR_NAN};
        nrrdAxisInfoSet_nva(nrrd, nrrdAxisInfoSpacing, spacing);
    }
    if (!failed) {
        io->encoding = gzip ? nrrdEncodingGzip : nrrdEncodingRaw;
        failed = nrrdSave(path.c_str(), nrrd, io) != 0;
    }
    std::string reason;
    if (failed) {
        // biffGetDone hands over the collected messages as a string the caller must free, and
        // clears them so that they do not turn up in a later error.
        char* text = biffGetDone(NRRD);
        reason = text != nullptr ? text : "";
        std::free(text);
    }
    nrrdIoStateNix(io);
    // nrrdNix frees the struct alone; nrrdNuke would free the borrowed buffer too.
    nrrdNix(nrrd);   // the data belongs to bytes
    if (failed)
        throw std::runtime_error("cannot write '" + path + "': " + reason);
}

namespace {

gdcm::PixelFormat dicomPixelFormat(SampleType type)
{
    if (type == SampleType::UInt16)
        return gdcm::PixelFormat::UINT16;
    if (type == SampleType::UInt8)
        return gdcm::PixelFormat::UINT8;
    if (type != SampleType::Int16)
        throw std::runtime_error("DICOM fixtures hold 8- or 16-bit integers");
    return gdcm::PixelFormat::INT16;
}

// Slices are counted through all volumes. With temporal positions the count starts again in each
// one: for 3 slices per volume, slice 4 gives k = 1 and lies where slice 1 does. Otherwise k runs
// on. The shift grows with k: from origin 0, with spacing 2, normal (0, 0, 1) and shift (0, 0.5,
// 0), k = 3 lies at (0, 1.5, 6). Offsets, when given, need an entry for each k.
std::array<double, 3> slicePosition(const ScanFile& scan, const DicomLayout& layout, int slice)
{
    const int k = layout.temporalPositions ? slice % int(scan.size[2]) : slice;
    const double offset = layout.sliceOffsets.empty() ? k * scan.spacing[2] : layout.sliceOffsets[size_t(k)];
    std::array<double, 3> position;
    for (int c = 0; c < 3; ++c)
        position[c] = scan.origin[c] + offset * scan.direction[2][c] + k * layout.shiftPerSlice[c];
    return position;
}

// DICOM separates the values of one element by backslashes and allows a decimal string 16
// characters each; six significant digits stay within that even with a sign and an exponent.
std::string positionText(const std::array<double, 3>& p)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.6g\\%.6g\\%.6g", p[0], p[1], p[2]);
    return text;
}

// Enhanced images give each frame's position in its own functional group (beside what else the
// group holds, the pixel spacing say).
void addFramePositions(gdcm::DataSet& data, const ScanFile& scan, const DicomLayout& layout)
{
    const gdcm::Tag perFrameTag(0x5200, 0x9230);
    gdcm::SmartPointer<gdcm::SequenceOfItems> written;
    if (data.FindDataElement(perFrameTag))
        written = data.GetDataElement(perFrameTag).GetValueAsSQ();
    gdcm::SmartPointer<gdcm::SequenceOfItems> frames = new gdcm::SequenceOfItems;
    frames->SetLengthToUndefined();
    // The nesting is built from the inside out: the position goes into an item, that into the
    // plane sequence, that into the frame's item, and that into the new per-frame sequence.
    for (int k = 0; k < int(scan.size[2]); ++k) {
        gdcm::DataElement position(gdcm::Tag(0x0020, 0x0032));
        const std::string text = positionText(slicePosition(scan, layout, k));
        position.SetVR(gdcm::VR::DS);
        position.SetByteValue(text.c_str(), uint32_t(text.size()));
        gdcm::Item planeItem;
        planeItem.SetVLToUndefined();
        planeItem.GetNestedDataSet().Insert(position);
        gdcm::SmartPointer<gdcm::SequenceOfItems> plane = new gdcm::SequenceOfItems;
        plane->SetLengthToUndefined();
        plane->AddItem(planeItem);
        gdcm::DataElement planeSequence(gdcm::Tag(0x0020, 0x9113));
        planeSequence.SetVR(gdcm::VR::SQ);
        planeSequence.SetValue(*plane);
        planeSequence.SetVLToUndefined();
        gdcm::Item frameItem;
        // GDCM counts sequence items from 1, hence k + 1. A frame without a group of its own
        // starts from an empty item.
        if (written && size_t(k) < written->GetNumberOfItems())
            frameItem = written->GetItem(size_t(k) + 1);
        frameItem.SetVLToUndefined();
        frameItem.GetNestedDataSet().Replace(planeSequence);
        frames->AddItem(frameItem);
    }
    gdcm::DataElement perFrame(perFrameTag);
    perFrame.SetVR(gdcm::VR::SQ);
    perFrame.SetValue(*frames);
    perFrame.SetVLToUndefined();
    data.Replace(perFrame);
}

// GDCM's image writer makes enhanced CT images with per-frame groups of its own (evenly spaced
// from the origin), so the positions asked for go into them afterwards, as a plain data set.
void rewriteWithFramePositions(const std::string& file, const ScanFile& scan, const DicomLayout& layout)
{
    // The whole file is in memory before the writer opens the same path again.
    gdcm::Reader reader;
    reader.SetFileName(file.c_str());
    if (!reader.Read())
        throw std::runtime_error("cannot read '" + file + "' back");
    addFramePositions(reader.GetFile().GetDataSet(), scan, layout);
    gdcm::Writer writer;
    writer.SetFile(reader.GetFile());
    writer.SetFileName(file.c_str());
    if (!writer.Write())
        throw std::runtime_error("cannot write '" + file + "'");
}

// Generated once per writeDicomImages call and given to each of its files, which is what ties
// separate slices together as one series.
struct SeriesUids {
    std::string study, series, frame;
};

// Writes one file from slices consecutive slices starting at firstSlice; bytes must already point
// at the first of them, and byteCount must cover just these. The length is passed on as 32 bits,
// so one file's pixels must stay below 4 GiB.
void writeDicomImage(const std::string& file, const ScanFile& scan, const DicomLayout& layout, const SeriesUids& uids,
    int firstSlice, int slices, const unsigned char* bytes, size_t byteCount)
{
    gdcm::ImageWriter writer;
    gdcm::Image& image = writer.GetImage();
    // The number of dimensions comes first, as it sizes the list that SetDimension fills.
    image.SetNumberOfDimensions(slices > 1 ? 3 : 2);
    image.SetDimension(0, unsigned(scan.size[0]));
    image.SetDimension(1, unsigned(scan.size[1]));
    if (slices > 1)
        image.SetDimension(2, unsigned(slices));
    image.SetPixelFormat(dicomPixelFormat(scan.type));
    image.SetPhotometricInterpretation(gdcm::PhotometricInterpretation::MONOCHROME2);
    for (unsigned axis = 0; axis < 3; ++axis)
        image.SetSpacing(axis, scan.spacing[axis]);
    // DICOM stores only the directions of i and j. The third direction enters the files through
    // the slice positions alone.
    double cosines[6];
    for (int c = 0; c < 3; ++c) {
        cosines[c] = scan.direction[0][c];
        cosines[3 + c] = scan.direction[1][c];
    }
    image.SetDirectionCosines(cosines);
    const std::array<double, 3> origin = slicePosition(scan, layout, firstSlice);
    for (int c = 0; c < 3; ++c)
        image.SetOrigin(c, origin[c]);
    // A slope of 0 means no scaling in ScanFile, but DICOM readers would multiply by it and turn
    // every value into the intercept.
    image.SetSlope(scan.slope == 0.0 ? 1.0 : scan.slope);
    image.SetIntercept(scan.intercept);
    gdcm::DataElement pixels(gdcm::Tag(0x7fe0, 0x0010));
    pixels.SetByteValue(reinterpret_cast<const char*>(bytes), uint32_t(byteCount));
    image.SetDataElement(pixels);
    gdcm::ImageChangeTransferSyntax change;   // its output is what the writer writes
    const gdcm::TransferSyntax syntax = layout.transferSyntax.empty()
        ? gdcm::TransferSyntax::ExplicitVRLittleEndian
        : gdcm::TransferSyntax::GetTSType(layout.transferSyntax.c_str());
    if (!layout.transferSyntax.empty()) {
        // Names the form the raw pixels are in now, so that the change knows what it converts
        // from. Everything about the image has to be set by this point, because the writer then
        // takes the converted output in its place.
        image.SetTransferSyntax(gdcm::TransferSyntax::ExplicitVRLittleEndian);
        change.SetTransferSyntax(syntax);
        change.SetInput(image);
        if (!change.Change())
            throw std::runtime_error("cannot compress '" + file + "' to " + layout.transferSyntax);
        writer.SetImage(change.GetOutput());
    }

    gdcm::DataSet& data = writer.GetFile().GetDataSet();
    gdcm::Attribute<0x0008, 0x0060> modality{"CT"};
    gdcm::Attribute<0x0020, 0x000d> studyUid{uids.study.c_str()};
    gdcm::Attribute<0x0020, 0x000e> seriesUid{uids.series.c_str()};
    gdcm::Attribute<0x0020, 0x0052> frameUid{uids.frame.c_str()};
    // Follows the slice, not the file: if the first file holds slice 2, its instance number is 3.
    gdcm::Attribute<0x0020, 0x0013> instance{int32_t(firstSlice + 1)};
    gdcm::Attribute<0x0008, 0x103e> description{layout.description.c_str()};
    for (const gdcm::DataElement& element : {modality.GetAsDataElement(), studyUid.GetAsDataElement(),
             seriesUid.GetAsDataElement(), frameUid.GetAsDataElement(), instance.GetAsDataElement(),
             description.GetAsDataElement()})
        data.Replace(element);
    if (layout.temporalPositions) {
        // With 3 slices per volume, slice 4 gives 4 / 3 + 1 = 2, the second volume.
        gdcm::Attribute<0x0020, 0x0100> temporal{int32_t(firstSlice / int(scan.size[2]) + 1)};
        gdcm::Attribute<0x0020, 0x0105> temporalCount{int32_t(scan.size[3])};
        data.Replace(temporal.GetAsDataElement());
        data.Replace(temporalCount.GetAsDataElement());
    }
    // The centre's text decides for both elements, so a width given alone is not written.
    if (!layout.windowCenter.empty()) {
        gdcm::DataElement c(gdcm::Tag(0x0028, 0x1050)), w(gdcm::Tag(0x0028, 0x1051));
        c.SetVR(gdcm::VR::DS);
        w.SetVR(gdcm::VR::DS);
        c.SetByteValue(layout.windowCenter.c_str(), uint32_t(layout.windowCenter.size()));
        w.SetByteValue(layout.windowWidth.c_str(), uint32_t(layout.windowWidth.size()));
        data.Replace(c);
        data.Replace(w);
    }
    // Must name the encoding the pixels really have, since readers decode the data set by it.
    writer.GetFile().GetHeader().SetDataSetTransferSyntax(syntax);
    writer.SetFileName(file.c_str());
    if (!writer.Write())
        throw std::runtime_error("cannot write '" + file + "'");
    if (layout.perFramePositions)
        rewriteWithFramePositions(file, scan, layout);
}

}   // namespace

void writeDicomImages(const std::string& folder, const ScanFile& scan, const DicomLayout& layout)
{
    std::filesystem::create_directories(folder);
    gdcm::UIDGenerator generator;
    SeriesUids uids;
    uids.study = generator.Generate();
    uids.series = generator.Generate();
    uids.frame = generator.Generate();
    const std::vector<unsigned char> bytes = storedBytes(scan);
    const int slices = int(scan.size[2] * scan.size[3]);
    // Slices are equal in size and lie one after another, volume by volume: a 4 x 4 x 3 x 2 scan
    // of 16-bit values has 192 bytes in 6 slices of 32. There must be at least one slice.
    const size_t sliceBytes = bytes.size() / size_t(slices);
    // All slices go into one file in their stored order; fileOrder has no effect here.
    if (layout.multiFrame) {
        const std::string file = (std::filesystem::path(folder) / (layout.fileName + ".dcm")).string();
        writeDicomImage(file, scan, layout, uids, 0, slices, bytes.data(), bytes.size());
        return;
    }
    std::vector<int> order = layout.fileOrder;
    if (order.empty())
        for (int k = 0; k < slices; ++k)
            order.push_back(k);
    // The file's number is its place in the order, while the entry picks the slice and its bytes.
    // Entries must therefore lie in 0..slices-1; slices not listed get no file.
    for (size_t n = 0; n < order.size(); ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "%s-%02zu.dcm", layout.fileName.c_str(), n);
        const std::string file = (std::filesystem::path(folder) / name).string();
        writeDicomImage(file, scan, layout, uids, order[n], 1, bytes.data() + size_t(order[n]) * sliceBytes, sliceBytes);
    }
}

void writeDicomSeries(const std::string& folder, const ScanFile& scan, const std::vector<int>& fileOrder)
{
    DicomLayout layout;
    layout.fileOrder = fileOrder;
    writeDicomImages(folder, scan, layout);
}

ScanFile makeHeadScan(int sizeI, int sizeJ, int sizeK, const std::array<double, 3>& spacing)
{
    ScanFile scan;
    scan.type = SampleType::Int16;
    scan.size = {sizeI, sizeJ, sizeK, 1};
    scan.spacing = spacing;
    // Half the longest side in mm, so that side fills [-1, 1] and the head keeps its proportions
    // on uneven grids. For 100 voxels of 2 mm it is 100, and the first voxel's centre lies at (0.5
    // - 50) * 2 / 100 = -0.99.
    const double half =
        std::max({sizeI * spacing[0], sizeJ * spacing[1], sizeK * spacing[2]}) / 2.0;   // mm to [-1, 1]
    auto at = [&](int n, int size, double step) { return ((n + 0.5) - size / 2.0) * step / half; };
    // Width of the edge blur in the head's units, taken from the finest spacing: 2 mm with a half
    // of 100 gives 0.02.
    const double voxel = std::min({spacing[0], spacing[1], spacing[2]}) / half;
    scan.values.reserve(size_t(sizeI) * sizeJ * sizeK);
    for (int k = 0; k < sizeK; ++k)
        for (int j = 0; j < sizeJ; ++j)
            for (int i = 0; i < sizeI; ++i) {
                // i runs to the right (the head's -x), j to the front (-y), k to the top (+z).
                double density = demoHeadDensity(
                    -at(i, sizeI, spacing[0]), -at(j, sizeJ, spacing[1]), at(k, sizeK, spacing[2]), voxel);
                // Density 0 becomes -1024, the value of air, and the highest, 4095, becomes 3071,
                // so int16 holds them all. Rounding here leaves storedBytes no fraction to cut
                // off.
                scan.values.push_back(std::round(density) - 1024.0);
            }
    return scan;
}
