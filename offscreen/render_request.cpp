/*
 * Turns the command line into a RenderRequest or one error text. parseRenderRequest looks for a
 * help flag first, then walks the arguments once with a Reader: a known option name picks its
 * function from optionReaders, and anything that is no option becomes the volume, then the picture
 * file. An option function takes the values it needs from that same Reader, so the walk goes on
 * behind them. The first error ends the walk. Rules that compare several options are checked
 * afterwards in checkPositionals, so options may come in any order.
 */
#include "offscreen/render_request.h"

#include "volume/texture_budget.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <functional>
#include <map>

// A const at namespace scope is private to its source file by default; the extern declaration in
// the included header is what makes this one visible elsewhere. The text is kept by hand, so a new
// entry in optionReaders needs its words here too.
const char* const renderUsage =
    "Usage: kestrane-render VOLUME OUTPUT.png [--options FILE.xml]... [--method compositing|xray|mip|firsthit]\n"
    "                       [--lighting] [--iso V] [--step S|adaptive] [--size WxH] [--slice x|y|z N]\n"
    "                       [--turntable FRAMES] [--single-frame] [--distributed] [--volume N]\n"
    "                       [--labels on|off] [--colortable FILE] [--hitlabel N] [--hostmemory MB]\n"
    "                       [--layout one|four] [--overlay FILE [--overlay-colortable FILE]]\n";

namespace {

// The panel's limits of the same settings.
constexpr float smallestStep = 0.0001f;
// The error text in readStep repeats both step limits as words; change them together.
constexpr float largestStep = 1.0f;
// readTurntable's error text repeats this number.
constexpr int mostTurntableFrames = 100000;

// The whole text as one number (from_chars: no sign but '-', no blanks, no trailing text).
template <class Number> bool parseNumber(const std::string& text, Number& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so "12px" gives 12 with ptr before
    // end and is refused here. A number too large for the type sets ec and is refused as well.
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}


// Upper and lower case both count, so "a.PNG" passes. A bare ".png" does not: at least one
// character must stand before the ending.
bool endsWithPng(const std::string& name)
{
    if (name.size() <= 4)
        return false;
    std::string ending = name.substr(name.size() - 4);
    // tolower is undefined for negative values other than EOF, which a plain char above 127 can
    // be; hence the cast to unsigned char.
    for (char& c : ending)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ending == ".png";
}

// A cursor over the arguments, shared by the main loop and the option functions. It keeps a
// reference, so the vector must outlive it. take does not check the end: call it only while done
// is false.
class Reader {
public:
    explicit Reader(const std::vector<std::string>& arguments)
        : arguments(arguments)
    {
    }
    bool done() const { return next >= arguments.size(); }
    const std::string& take() { return arguments[next++]; }
    // The value after an option, or an error naming the option.
    bool value(const std::string& option, std::string& text, std::string& error)
    {
        if (done()) {
            error = option + " needs a value";
            return false;
        }
        // The next argument is taken whatever it looks like, so "--iso --lighting" hands
        // "--lighting" to --iso, which then refuses it as no number.
        text = take();
        return true;
    }

private:
    const std::vector<std::string>& arguments;
    size_t next = 0;
};

using OptionReader = std::function<bool(Reader&, RenderRequest&, std::string& error)>;

bool readMethod(Reader& reader, RenderRequest& request, std::string& error)
{
    static const std::map<std::string, RenderMode> methods = {{"compositing", RenderMode::compositing},
        {"xray", RenderMode::xray}, {"mip", RenderMode::mip}, {"firsthit", RenderMode::firstHit}};
    std::string text;
    if (!reader.value("--method", text, error))
        return false;
    // The match is exact and case-sensitive; "MIP" is unknown.
    const auto found = methods.find(text);
    if (found == methods.end()) {
        error = "unknown method '" + text + "' (compositing, xray, mip or firsthit)";
        return false;
    }
    request.rendermode = found->second;
    return true;
}

// The value after an option, taken by take; otherwise the error says what the option takes.
template <class Take>
bool readValue(Reader& reader, const std::string& option, const std::string& takes, Take take, std::string& error)
{
    std::string text;
    if (!reader.value(option, text, error))
        return false;
    // take both checks the text and stores it in the request, and returns false to refuse it. The
    // option name and its range are then put into the message here, so the lambdas need no error
    // text of their own.
    if (take(text))
        return true;
    error = option + " takes " + takes + ", not '" + text + "'";
    return false;
}

bool parseFloatIn(const std::string& text, float low, float high, float& value)
{
    // Both limits are allowed. from_chars also reads "nan" and "inf"; NaN fails each comparison
    // and infinity the upper one, so neither gets through.
    return parseNumber(text, value) && value >= low && value <= high;
}

bool readIso(Reader& reader, RenderRequest& request, std::string& error)
{
    const auto take = [&request](const std::string& text) {
        float iso = 0.0f;
        if (!parseFloatIn(text, 0.0f, 1.0f, iso))
            return false;
        // Set only after the check, so an empty isoValue still means that none was given.
        request.isoValue = iso;
        return true;
    };
    return readValue(reader, "--iso", "a number from 0 to 1", take, error);
}

bool readStep(Reader& reader, RenderRequest& request, std::string& error)
{
    const auto take = [&request](const std::string& text) {
        float step = 0.0f;
        // Set on each --step, so the last one wins: "--step adaptive --step 0.5" ends with
        // adaptiveStep false and stepSize 0.5.
        request.adaptiveStep = text == "adaptive";
        if (request.adaptiveStep)
            return true;
        if (!parseFloatIn(text, smallestStep, largestStep, step))
            return false;
        request.stepSize = step;
        return true;
    };
    return readValue(reader, "--step", "'adaptive' or a number from 0.0001 to 1", take, error);
}

bool readSize(Reader& reader, RenderRequest& request, std::string& error)
{
    const auto take = [&request](const std::string& text) {
        return parsePictureSize(text, request.width, request.height);
    };
    return readValue(reader, "--size", "WIDTHxHEIGHT with both at least 1", take, error);
}

bool readSlice(Reader& reader, RenderRequest& request, std::string& error)
{
    static const std::map<std::string, int> directions = {{"x", 0}, {"y", 1}, {"z", 2}};
    std::string axis, number;
    // Two values follow this option. The || keeps the order: the number is taken only once the
    // axis was there.
    if (!reader.value("--slice", axis, error) || !reader.value("--slice", number, error))
        return false;
    // Filled apart from the request, which gets the slice only when axis and number are both good.
    // The upper limit of the number depends on the volume and is not tested here.
    SliceChoice slice;
    const auto found = directions.find(axis);
    if (found == directions.end() || !parseNumber(number, slice.number) || slice.number < 1) {
        error = "--slice takes x, y or z and a slice number from 1, not '" + axis + " " + number + "'";
        return false;
    }
    slice.direction = found->second;
    request.slice = slice;
    return true;
}

bool readLayout(Reader& reader, RenderRequest& request, std::string& error)
{
    const auto take = [&request](const std::string& text) {
        request.fourViews = text == "four";
        return text == "four" || text == "one";
    };
    return readValue(reader, "--layout", "one or four", take, error);
}

bool readTurntable(Reader& reader, RenderRequest& request, std::string& error)
{
    const auto take = [&request](const std::string& text) {
        // The number is written straight into the request before its range is tested; a refused
        // one does no harm because the error stops the parse.
        return parseNumber(text, request.turntableFrames) && request.turntableFrames >= 1 &&
            request.turntableFrames <= mostTurntableFrames;
    };
    return readValue(reader, "--turntable", "a number of frames from 1 to 100000", take, error);
}

bool readHostMemory(Reader& reader, RenderRequest& request, std::string& error)
{
    std::string text;
    // The && matters: text is filled by the first call before the second reads it. parseMegabytes
    // gets error itself, so this option does not go through readValue.
    return reader.value("--hostmemory", text, error) &&
        parseMegabytes("--hostmemory", "the host memory for a store", text, request.hostMemory, error);
}

bool readVolumeNumber(Reader& reader, RenderRequest& request, std::string& error)
{
    const auto take = [&request](const std::string& text) {
        return parseNumber(text, request.volumeInSeries) && request.volumeInSeries >= 1;
    };
    return readValue(reader, "--volume", "a volume number from 1", take, error);
}

bool readOptionsFile(Reader& reader, RenderRequest& request, std::string& error)
{
    std::string path;
    if (!reader.value("--options", path, error))
        return false;
    // Repeats add up here, in command line order, while a repeated --iso or --size replaces the
    // earlier value.
    request.optionsFiles.push_back(path);
    return true;
}

bool readOverlay(Reader& reader, RenderRequest& request, std::string& error)
{
    return reader.value("--overlay", request.overlay, error);
}

bool readOverlayColorTable(Reader& reader, RenderRequest& request, std::string& error)
{
    return reader.value("--overlay-colortable", request.overlayColorTable, error);
}

bool readLabels(Reader& reader, RenderRequest& request, std::string& error)
{
    const auto take = [&request](const std::string& text) { return parseLabelSwitch(text, request.labels.labels); };
    return readValue(reader, "--labels", "on or off", take, error);
}

bool readColorTable(Reader& reader, RenderRequest& request, std::string& error)
{
    return reader.value("--colortable", request.labels.colorTable, error);
}

bool readHitLabel(Reader& reader, RenderRequest& request, std::string& error)
{
    const auto take = [&request](const std::string& text) { return parseLabelNumber(text, request.labels.hitLabel); };
    return readValue(reader, "--hitlabel", "a label number from 0 (any label) to 65535", take, error);
}

// An option without a value that sets one switch of the request.
template <bool RenderRequest::*Switch> bool setSwitch(Reader&, RenderRequest& request, std::string&)
{
    // The member is a template argument, so each switch gets a plain function with the
    // OptionReader signature. No option sets it back to false.
    request.*Switch = true;
    return true;
}

const std::map<std::string, OptionReader>& optionReaders()
{
    // Built once, at the first call. An option missing from this table is reported as unknown,
    // whatever functions exist for it.
    static const std::map<std::string, OptionReader> readers = {
        {"--options", readOptionsFile},
        {"--overlay", readOverlay},
        {"--overlay-colortable", readOverlayColorTable},
        {"--method", readMethod},
        {"--lighting", setSwitch<&RenderRequest::lighting>},
        {"--single-frame", setSwitch<&RenderRequest::singleFrame>},
        {"--distributed", setSwitch<&RenderRequest::distributed>},
        {"--iso", readIso},
        {"--step", readStep},
        {"--size", readSize},
        {"--slice", readSlice},
        {"--turntable", readTurntable},
        {"--hostmemory", readHostMemory},
        {"--volume", readVolumeNumber},
        {"--labels", readLabels},
        {"--colortable", readColorTable},
        {"--hitlabel", readHitLabel},
        {"--layout", readLayout},
    };
    return readers;
}

bool takePositional(const std::string& argument, RenderRequest& request, std::string& error)
{
    // An empty string stands for "not given yet", so the first free argument is the volume, the
    // second the picture and a third is an error.
    if (request.volume.empty()) {
        request.volume = argument;
        return true;
    }
    if (request.output.empty()) {
        request.output = argument;
        return true;
    }
    error = "one volume and one picture file only, not also '" + argument + "'";
    return false;
}

std::string checkPositionals(const RenderRequest& request)
{
    if (request.volume.empty() || request.output.empty())
        return "a volume and a picture file are needed";
    // turntableFrameName cuts off the last four characters without looking at them and relies on
    // this check.
    if (!endsWithPng(request.output))
        return "the picture file must end in .png, not '" + request.output + "'";
    if (request.fourViews && request.slice)
        return "--layout four draws its own slices: leave out --slice";
    if (request.fourViews && request.distributed)
        return "--layout four is drawn by one process: leave out --distributed";
    if (!request.overlayColorTable.empty() && request.overlay.empty())
        return "--overlay-colortable names the colour table of an --overlay";
    // Each rank holds its own part of the volume; the overlay lies on the whole volume's voxels.
    if (!request.overlay.empty() && request.distributed)
        return "--overlay is not drawn by the distributed renderer (--distributed)";
    return "";
}

}   // namespace

bool parsePictureSize(const std::string& text, int& width, int& height)
{
    // "640x480" splits at 3 into "640" and "480". Only the first x splits, so "640x480x2" leaves
    // "480x2", which parseNumber refuses.
    const size_t cross = text.find('x');
    if (cross == std::string::npos)
        return false;
    int w = 0, h = 0;
    if (!parseNumber(text.substr(0, cross), w) || !parseNumber(text.substr(cross + 1), h) || w < 1 || h < 1)
        return false;
    // Written only when both numbers are good; a refused text leaves the caller's size as it was.
    width = w;
    height = h;
    return true;
}

ParsedRequest parseRenderRequest(const std::vector<std::string>& arguments)
{
    ParsedRequest parsed;
    // Looked for before anything else, so help is given even when the rest of the line is wrong or
    // the flag stands where a value is expected.
    for (const std::string& argument : arguments)
        if (argument == "--help" || argument == "-h") {
            parsed.request.helpWanted = true;
            return parsed;
        }
    Reader reader(arguments);
    // The results of the option functions and of takePositional are not used; a non-empty error is
    // what ends the loop.
    while (!reader.done() && parsed.error.empty()) {
        const std::string& argument = reader.take();
        const auto found = optionReaders().find(argument);
        if (found != optionReaders().end())
            found->second(reader, parsed.request, parsed.error);
        else if (argument.size() > 1 && argument[0] == '-')
            parsed.error = "unknown option '" + argument + "'";
        else
            takePositional(argument, parsed.request, parsed.error);
    }
    if (parsed.error.empty())
        parsed.error = checkPositionals(parsed.request);
    return parsed;
}

std::string turntableFrameName(const std::string& output, int frame)
{
    // Frame 12 of "out.png" gives "out-0012.png". %04d pads but does not cut, so frame 12345 keeps
    // five digits; the buffer holds any 32-bit int.
    char number[16];
    std::snprintf(number, sizeof number, "-%04d", frame);
    return output.substr(0, output.size() - 4) + number + output.substr(output.size() - 4);
}
