/*
 * Tells which reader a path needs from what the path is, then from its name, then from its first
 * bytes. The suffix tables serve both the test of a bare name and the choice of a format, except
 * that a ".dcm" name does not settle the format: such a file is still judged by its signature.
 */
#include "import/scan_reader.h"

#include "import/scan_checks.h"

#include "volume/foreign_format.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

bool endsWith(const std::string& name, const std::string& suffix)
{
    if (name.size() < suffix.size())
        return false;
    // Compared from the back, with only the name's characters lowered, so the suffixes in the
    // tables must be lower case: "A.NII.GZ" ends with ".nii.gz", but a suffix ".NII" would match
    // nothing.
    return std::equal(suffix.rbegin(), suffix.rend(), name.rbegin(),
        [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

const char* const niftiNames[] = {".nii", ".nii.gz", ".hdr", ".hdr.gz", ".img", ".img.gz"};
const char* const nrrdNames[] = {".nrrd", ".nhdr"};
const char* const dicomNames[] = {".dcm"};

template <size_t N> bool isNamedAs(const std::string& name, const char* const (&suffixes)[N])
{
    return std::any_of(std::begin(suffixes), std::end(suffixes), [&](const char* s) { return endsWith(name, s); });
}

const char* const knownFormats = "kestrane-import reads NIfTI (.nii, .nii.gz, .hdr/.img), NRRD (.nrrd, "
                                 ".nhdr) and DICOM (a file, a folder or a DICOMDIR).";

}   // namespace

bool isScanName(const std::string& name)
{
    return isNamedAs(name, niftiNames) || isNamedAs(name, nrrdNames) || isNamedAs(name, dicomNames);
}

ScanFormat scanFormatOf(const std::string& path)
{
    std::error_code error;
    fs::file_status status = fs::status(path, error);
    if (!fs::exists(status))
        throw ImportError("'" + path + "' does not exist.");
    if (fs::is_directory(status))
        return ScanFormat::Dicom;
    checkRegularFile(path);   // before anything opens it: a FIFO would block
    if (isNamedAs(path, niftiNames))
        return ScanFormat::Nifti;
    if (isNamedAs(path, nrrdNames))
        return ScanFormat::Nrrd;
    unsigned char head[foreignSignatureBytes] = {};
    std::ifstream file(path, std::ios::binary);
    file.read(reinterpret_cast<char*>(head), sizeof head);
    // The count really read goes along, as a file may be shorter than the buffer; one that fails
    // to open gives a count of 0.
    switch (foreignFormatOf(head, size_t(file.gcount()))) {
    case ForeignFormat::Nifti1:
    case ForeignFormat::Nifti2:
        return ScanFormat::Nifti;
    case ForeignFormat::Nrrd:
        return ScanFormat::Nrrd;
    case ForeignFormat::Dicom:
        return ScanFormat::Dicom;   // one file: a slice, a multi-frame image or a DICOMDIR
    default:
        break;
    }
    throw ImportError("The format of '" + path + "' is not known: " + knownFormats);
}
