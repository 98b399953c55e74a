/*
 * Maps a format to its reader, with NIfTI for whatever the switch does not return.
 */
#include "import/scan_reader.h"

const ScanReader& scanReaderFor(ScanFormat format)
{
    switch (format) {
    case ScanFormat::Nrrd:
        return nrrdReader();
    case ScanFormat::Dicom:
        return dicomReader();
    case ScanFormat::Nifti:
        break;
    }
    return niftiReader();
}
