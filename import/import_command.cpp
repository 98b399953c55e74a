#include "import/import_command.h"

#include "import/console.h"
#include "import/isolated_scan.h"
#include "import/store_to_dat.h"
#include "import/store_writer.h"
#include "import/zarr_input.h"
#include "zarr/zarr_store.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>

const char* const importUsage =
    "Usage: kestrane-import INPUT OUTPUT.dat [--window LOW HIGH | --percentiles P1 P2] [--series N]\n"
    "Converts a NIfTI-1/2 file (.nii, .nii.gz, .hdr/.img), an NRRD file (.nrrd, .nhdr), a DICOM\n"
    "file or a folder of DICOM files (searched with its sub-folders) into a volume and its .ini\n"
    "side file. Values from LOW to HIGH (by default the 0.5th to the 99.5th percentile of the scan)\n"
    "become 0 to 4095. Of several DICOM series the largest is converted, or the N-th as listed.\n"
    "INPUT may also be an OME-Zarr store (its finest level is converted). An OUTPUT ending in .zarr\n"
    "is written as an OME-Zarr store of several levels instead; INPUT may then also be a .dat volume.\n";

namespace {

double numberOf(const std::string& text, const std::string& option)
{
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value))
        throw ImportError("'" + text + "' after " + option + " is not a number.");
    return value;
}

bool sameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    return std::filesystem::equivalent(a, b, error);
}

// What the output is now; refused when it is the input itself.
std::filesystem::file_status outputStatus(const ImportArguments& args)
{
    if (sameFile(args.input, args.request.output))
        throw ImportError("The output '" + args.request.output + "' is the input itself.");
    std::error_code error;
    return std::filesystem::status(args.request.output, error);
}

void checkWritable(const std::string& path, const std::string& what, const std::filesystem::file_status& status)
{
    if (std::filesystem::is_directory(status))
        throw ImportError(what + " '" + path + "' is a folder: give the name of a .dat file.");
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw ImportError(what + " '" + path + "' is not a regular file.");
    // By its permissions, not access(): root may write anything, but a read-only file says "keep me".
    if (std::filesystem::exists(status) && (status.permissions() & std::filesystem::perms::owner_write) == std::filesystem::perms::none)
        throw ImportError(what + " '" + path + "' is read-only: it is left as it is.");
}

// Before reading: the output may not be the input, nor its own side file, nor a folder, a
// device or a file the user made read-only, and neither may its side file.
void checkOutputBeforeReading(const ImportArguments& args)
{
    const std::string& output = args.request.output;
    const std::filesystem::file_status status = outputStatus(args);
    const std::string side = std::filesystem::path(output).replace_extension(".ini").string();
    if (side == output || sameFile(side, output))
        throw ImportError("The output '" + output + "' would be its own side file: give the name of a .dat file.");
    checkWritable(output, "The output", status);
    std::error_code error;
    checkWritable(side, "The side file", std::filesystem::status(side, error));
}

// A store replaces only a store: any other folder, or a file, of that name is kept.
void checkStoreOutputBeforeReading(const ImportArguments& args)
{
    const std::string& output = args.request.output;
    const std::filesystem::file_status status = outputStatus(args);
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status))
        throw ImportError("The output '" + output + "' is a file, not a store: it is left as it is.");
    if (std::filesystem::is_directory(status) && !holdsZarrMetadata(output))
        throw ImportError(
            "The output '" + output + "' is a folder that holds no store: it is left as it is.");
}

// After reading: neither written file may replace one the reader read (the other half of a
// pair, a detached data file, a slice).
void checkOutputAgainstInputs(const std::string& output, const std::vector<std::string>& inputs)
{
    const std::string side = std::filesystem::path(output).replace_extension(".ini").string();
    for (const std::string& input : inputs)
        for (const std::string& written : {output, side})
            if (sameFile(input, written))
                throw ImportError("The output '" + written + "' would replace '" + input + "', which the scan is read from.");
}

ZarrStore openInputStore(const ImportArguments& args)
{
    printLine("- Reading '" + args.input + "' ...");
    return openStoreForImport(args.input);
}

// A store is read in this process (its reader is ours), at its finest level; a scan in the
// isolated reader.
IsolatedScan readInput(const ImportArguments& args)
{
    if (!looksLikeZarrStore(args.input))
        return readScanIsolated(args.input, args.request);
    IsolatedScan scan;
    scan.volume = convertStoreLevel(openInputStore(args), 0, args.request);
    scan.inputFiles = {args.input};
    return scan;
}

// A store to a ".dat": slab by slab where its window allows, else its finest level read whole.
void convertStoreToVolume(const ImportArguments& args)
{
    const ZarrStore store = openInputStore(args);
    if (!storeConvertsInSlabs(store, args.request)) {
        writeConvertedVolume(args.request.output, convertStoreLevel(store, 0, args.request));
        return;
    }
    convertStoreToDat(store, args.request);
}

bool isDatName(const std::string& path)
{
    const std::string end = path.size() >= 4 ? path.substr(path.size() - 4) : "";
    return end == ".dat" || end == ".DAT";
}

// A ".dat" volume streams into the store a slab at a time; anything else is read whole first.
void convertToStore(const ImportArguments& args)
{
    checkStoreOutputBeforeReading(args);
    if (isDatName(args.input)) {
        convertDatToStore(args.input, args.request.output);
        return;
    }
    writeConvertedStore(args.request.output, readInput(args).volume);
}

void convert(const ImportArguments& args)
{
    if (isStoreName(args.request.output)) {
        convertToStore(args);
        return;
    }
    checkOutputBeforeReading(args);
    if (looksLikeZarrStore(args.input)) {
        convertStoreToVolume(args);
        return;
    }
    IsolatedScan scan = readInput(args);
    checkOutputAgainstInputs(args.request.output, scan.inputFiles);
    writeConvertedVolume(args.request.output, scan.volume);
}

}   // namespace

namespace {

// "--series N": a whole number from 1.
int seriesNumberOf(const std::string& text)
{
    const double number = numberOf(text, "--series");
    if (!(number >= 1.0 && number <= 1e6 && number == std::floor(number)))
        throw ImportError("--series needs the number of a series as listed (1 for the first).");
    return int(number);
}

void applyWindowOption(const std::string& option, double first, double second, ConversionRequest& request)
{
    if (option == "--window") {
        if (!(first < second))
            throw ImportError("--window needs LOW below HIGH.");
        request.windowGiven = true;
        request.window = {first, second};
    } else if (option == "--percentiles") {
        if (!(0.0 <= first && first < second && second <= 100.0))
            throw ImportError("--percentiles needs 0 <= P1 < P2 <= 100.");
        request.lowPercentile = first;
        request.highPercentile = second;
        request.percentilesGiven = true;
    } else {
        throw ImportError("Unknown option '" + option + "': use --window, --percentiles or --series.");
    }
}

}   // namespace

ImportArguments parseImportArguments(const std::vector<std::string>& given)
{
    ImportArguments parsed;
    if (given.size() == 1 && (given[0] == "--help" || given[0] == "-h")) {
        parsed.help = true;
        return parsed;
    }
    std::vector<std::string> args = given;
    // --series N may stand anywhere after the input and the output.
    for (size_t i = 2; i + 1 < args.size(); ++i)
        if (args[i] == "--series") {
            parsed.request.choice.series = seriesNumberOf(args[i + 1]);
            args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
            break;
        }
    if (args.size() != 2 && args.size() != 5)
        throw ImportError("Give the input, the output and at most one of --window or --percentiles.");
    parsed.input = args[0];
    parsed.request.output = args[1];
    if (args.size() == 5)
        applyWindowOption(args[2], numberOf(args[3], args[2]), numberOf(args[4], args[2]), parsed.request);
    return parsed;
}

int runImportCommand(const std::vector<std::string>& args)
{
    std::string reason;
    try {
        ImportArguments parsed = parseImportArguments(args);
        if (parsed.help) {
            std::printf("%s", importUsage);
            return 0;
        }
        convert(parsed);
        return 0;
    } catch (const ImportError& error) {
        reason = error.what();
    } catch (const std::bad_alloc&) {
        reason = "Not enough memory for the scan.";
    }
    endProgressLine();
    std::fprintf(stderr, "+ Error converting file.\n+ %s\n", reason.c_str());
    if (args.size() < 2)
        std::fprintf(stderr, "%s", importUsage);
    return 1;
}
