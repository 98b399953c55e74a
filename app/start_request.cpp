/*
 * Sorts the command line in one pass into options, each paired with the token after it, and loose
 * words; the action, the path and the unknown options follow from these. Nothing is printed here:
 * the result goes back to the caller, and the file system is asked only through the pathExists
 * passed in. Start-up runs the pass twice, first for the action before a window exists, then for
 * the path and the unknown options.
 */
#include "app/start_request.h"

#include "app/command_line.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>

const char* const knownOptionKeys[] = {"datafile", "viewcontrols", "layout", "gpumemory", "hostmemory", "series",
    "volume", "labels", "colortable", "hitlabel", "overlay", "overlaycolortable"};

const char* const viewerUsage =
    "Usage: kestrane [-datafile PATH] [-series N] [-viewcontrols on|off] [-layout one|four] [-gpumemory MB]\n"
    "                [-hostmemory MB] [-volume N] [-labels on|off] [-colortable FILE] [-hitlabel N]\n"
    "                [-overlay PATH [-overlaycolortable FILE]]\n"
    "       kestrane PATH\n"
    "       kestrane -h | --help | --version\n"
    "Shows a volume: a .dat file, a NIfTI file (.nii, .nii.gz, .hdr/.img), an NRRD file (.nrrd,\n"
    ".nhdr), a DICOM file or a folder of DICOM files (searched with its sub-folders), or an OME-Zarr\n"
    "store (a folder).\n"
    "  -datafile PATH       the volume to open at start-up (PATH alone does the same)\n"
    "  -series N            the N-th DICOM series of those listed (default: the largest)\n"
    "  -volume N            the N-th volume of a scan that holds several in time (default: the first)\n"
    "  -viewcontrols on     mouse and keys in the views\n"
    "  -layout four         axial, coronal, sagittal and 3D views at once (one: the single view)\n"
    "  -gpumemory MB        the texture memory the volume may take\n"
    "  -hostmemory MB       the host memory a store's level may take while it is read\n"
    "  -labels on           a label map: each label in its colour (off: densities; default: a scan\n"
    "                       with the label intent or a colour table beside it)\n"
    "  -colortable FILE     the label map's colours and names (.lut, ITK-SNAP, FreeSurfer/Slicer)\n"
    "  -hitlabel N          first hit on a label map stops at label N (0: any label)\n"
    "  -overlay PATH        a second volume laid over the first, in colour\n"
    "  -overlaycolortable FILE  the overlay's labels' colour table (default: one beside it)\n";

bool parseSeriesNumber(const std::string& text, int& number)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // strtol alone would accept leading blanks, a sign or trailing text, so the first character
    // must be a digit and the parse must reach the end: "12" gives 12, while "+3", " 3" and "3a"
    // are refused. A refusal leaves number untouched, so the caller's default survives.
    if (text.empty() || *end != '\0' || !std::isdigit(static_cast<unsigned char>(text[0])) || value < 1 ||
        value > 1000000)
        return false;
    number = int(value);
    return true;
}

std::string viewerVersionLine() { return std::string("kestrane ") + KESTRANE_VERSION + "\n"; }

namespace {

bool isKnownKey(const std::string& key)
{
    return std::any_of(std::begin(knownOptionKeys), std::end(knownOptionKeys),
        [&](const char* known) { return key == known; });
}

// A lone "-" is too short for an option and counts as a loose word.
bool isOptionToken(const std::string& token) { return token.size() > 1 && token[0] == '-'; }

}   // namespace

StartRequest readStartRequest(int argc, const char* const* argv,
    const std::function<bool(const std::string&)>& pathExists)
{
    StartRequest request;
    std::vector<std::string> loose;
    bool dataFileGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string token = trim(trimCharacters, argv[i]);
        if (token == "-h" || token == "--help") {
            request.action = StartAction::Usage;
            return request;
        }
        if (token == "--version") {
            request.action = StartAction::Version;
            return request;
        }
        if (!isOptionToken(token)) {
            if (!token.empty())
                loose.push_back(token);
            continue;
        }
        const std::string key = trim(trimCharacters, token.substr(1));
        if (!isKnownKey(key))
            request.unknownOptions.push_back(token);
        // As the last token, -datafile has no value and does not count as given, so a loose path
        // can still be used.
        dataFileGiven = dataFileGiven || (key == "datafile" && i < argc - 1);
        // With the loop's own step this keeps "four" of "-layout four" out of the loose words. An
        // unknown option takes its next token too: "-foo scan.nii" leaves no path.
        ++i;   // the value, never a token of its own
    }
    // With two or more loose words none is taken, and the disk is not asked.
    if (!dataFileGiven && loose.size() == 1 && pathExists(loose[0]))
        request.pathArgument = loose[0];
    return request;
}
