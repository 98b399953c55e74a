#include "import/import_command.h"

#include "import/console.h"
#include "import/scan_reader.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>

const char* const importUsage =
    "Usage: kestrane-import INPUT OUTPUT.dat [--window LOW HIGH | --percentiles P1 P2]\n"
    "Converts a NIfTI-1/2 file (.nii, .nii.gz, .hdr/.img), an NRRD file (.nrrd, .nhdr) or a folder\n"
    "with a DICOM series into a volume and its .ini side file. Values from LOW to HIGH (by default\n"
    "the 0.5th to the 99.5th percentile of the scan) become 0 to 4095.\n";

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

void refuseOverwritingTheInput(const ImportArguments& args)
{
    std::error_code error;
    if (std::filesystem::equivalent(args.input, args.request.output, error))
        throw ImportError("The output '" + args.request.output + "' is the input itself.");
}

void convert(const ImportArguments& args)
{
    refuseOverwritingTheInput(args);
    printLine("- Reading '" + args.input + "' ...");
    const ScanReader& reader = scanReaderFor(scanFormatOf(args.input));
    Scan scan = reader.read(args.input);
    printLine(std::string("- ") + reader.formatName() + ", " + sampleTypeName(scan.type) + ", " +
        sizeText(scan.size) + " samples of " + numberText(scan.spacing[0]) + " x " +
        numberText(scan.spacing[1]) + " x " + numberText(scan.spacing[2]) + ".");
    for (const std::string& note : scan.notes)
        printLine("- " + note);
    convertScan(scan, args.request);
}

}   // namespace

ImportArguments parseImportArguments(const std::vector<std::string>& args)
{
    ImportArguments parsed;
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        parsed.help = true;
        return parsed;
    }
    if (args.size() != 2 && args.size() != 5)
        throw ImportError("Give the input, the output and at most one of --window or --percentiles.");
    parsed.input = args[0];
    parsed.request.output = args[1];
    if (args.size() == 2)
        return parsed;
    const std::string& option = args[2];
    const double first = numberOf(args[3], option);
    const double second = numberOf(args[4], option);
    if (option == "--window") {
        if (!(first < second))
            throw ImportError("--window needs LOW below HIGH.");
        parsed.request.windowGiven = true;
        parsed.request.window = {first, second};
    } else if (option == "--percentiles") {
        if (!(0.0 <= first && first < second && second <= 100.0))
            throw ImportError("--percentiles needs 0 <= P1 < P2 <= 100.");
        parsed.request.lowPercentile = first;
        parsed.request.highPercentile = second;
    } else {
        throw ImportError("Unknown option '" + option + "': use --window or --percentiles.");
    }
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
