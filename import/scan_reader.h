// The format readers behind one small interface: each turns a path into a Scan with its
// library (NIfTI through libnifti2, NRRD through Teem, DICOM series through GDCM) and reports
// every problem as an ImportError. Which reader a path needs is decided from its name and
// first bytes without any library.
#pragma once

#include "import/scan.h"

#include <string>
#include <vector>

enum class ScanFormat { Nifti, Nrrd, Dicom };

// A folder is searched for DICOM series; a file is known by its extension (".nii", ".nii.gz",
// ".hdr", ".img", ".nrrd", ".nhdr"), else by its signature (a DICOM file too). Throws
// ImportError for a missing path or a file of no known format.
ScanFormat scanFormatOf(const std::string& path);

// Whether a file's name is that of a scan (the extensions above and ".dcm", in any case).
bool isScanName(const std::string& name);

class ScanReader {
public:
    virtual ~ScanReader() = default;
    virtual const char* formatName() const = 0;
    virtual Scan read(const std::string& path, const ScanChoice& choice) const = 0;
    // What read may open, before it runs: files, or folders with everything beneath them.
    virtual std::vector<std::string> readablePaths(const std::string& path) const { return {path}; }
};

const ScanReader& niftiReader();
const ScanReader& nrrdReader();
const ScanReader& dicomReader();

const ScanReader& scanReaderFor(ScanFormat format);
