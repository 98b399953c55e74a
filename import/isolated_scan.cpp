/*
 * Reads and converts a scan in a child process and rebuilds the result in the caller.
 * readScanIsolated starts the child through runInChild; there childWork reads the file, plans the
 * conversion and sends typed messages, which a ScanReceiver in the parent checks and gathers. The
 * plan has to come first, because the sizes it gives are what every later block of samples is
 * measured against. A series, if announced, follows the plan, and within each volume the scale and
 * values precede the samples, whose arrival closes that volume. The parent refuses a message that
 * breaks these rules by throwing ChildRefusal, which readScanIsolated turns into an ImportError.
 */
#include "import/isolated_scan.h"

#include "import/console.h"
#include "import/scan_checks.h"
#include "import/scan_reader.h"
#include "import/time_volumes.h"
#include "isolation/child_process.h"
#include "volume/available_memory.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <new>
#include <thread>

namespace {

// The messages from the child, in the order it sends them.
enum Message : char {
    failure = 'E',    // text: why the scan was refused
    plan = 'P',       // 3 sizes (int64) and 3 spacings (double) of the converted volume
    files = 'F',      // the files read, each name ended by '\0'
    window = 'W',     // 2 doubles
    samples = 'S',    // the 16-bit samples
    scale = 'C',      // when the values are kept: their offset, step and span (3 doubles)
    values = 'V',     // then the values' 16-bit samples, before the samples
    // Before the window, for a series kept together: the number of volumes and the one shown
    // (2 int64); the shown one's scale, values and samples come first, then the others' in order.
    series = 'N',
};

// Sent as raw bytes, and the receiver accepts only a body of exactly this size, so both sides must
// be built from the same layout. shown counts from 0, unlike request.choice.volume.
struct SeriesMessage {
    int64_t count;
    int64_t shown;
};

// The most volumes a series may announce: far more than a scan of one grid holds in memory.
constexpr int64_t mostSeriesVolumes = int64_t(1) << 20;

// True only when the scan has several volumes and a non-null pointer for each. If one is absent,
// no series is announced and only the shown volume is sent.
bool keepsEveryVolume(const Scan& scan)
{
    return scan.volumeCount > 1 && scan.volumes.size() == size_t(scan.volumeCount) &&
        std::find(scan.volumes.begin(), scan.volumes.end(), nullptr) == scan.volumes.end();
}

// Also copied as raw bytes, so it holds only fixed-size plain fields: flags are int32_t and the
// coordinate system's name is a fixed array instead of a string.
struct PlanMessage {
    int64_t size[3];
    double spacing[3];
    double obliqueDegrees;
    int32_t axesKnown;
    int32_t labelIntent;
    // Where the voxels lie (ScanGeometry): the file's sizes and axis order, its placement.
    int64_t fileSize[3];
    int32_t fileAxis[3];
    int32_t reversed[3];
    char system[32];   // ended by '\0'
    double origin[3];
    double axes[3][3];
};

// The geometry a plan message gives, or none when it does not fit the converted sizes: the
// child is not trusted to send a sound one.
ScanGeometry geometryOf(const PlanMessage& message)
{
    // Two levels of refusal: a bad axis order or size gives up the whole geometry, while a bad
    // origin, axis or name further down gives up only the placement.
    ScanGeometry geometry;
    std::array<bool, 3> taken{false, false, false};
    for (int axis = 0; axis < 3; ++axis) {
        const int32_t from = message.fileAxis[axis];
        // Each file axis may be used once, and the range test must come first because from indexes
        // both arrays. A file axis of one sample counts as two in the converted volume: file sizes
        // 1, 256, 256 with fileAxis 1, 2, 0 must match converted sizes 256, 256, 2.
        if (from < 0 || from > 2 || taken[size_t(from)] || message.fileSize[from] < 1 ||
            std::max<int64_t>(message.fileSize[from], 2) != message.size[axis])
            return ScanGeometry();
        taken[size_t(from)] = true;
        geometry.order.fileAxis[axis] = from;
        geometry.order.reversed[axis] = message.reversed[axis] != 0;
        geometry.fileSize[axis] = message.fileSize[axis];
    }
    FilePlacement& placement = geometry.placement;
    bool finite = true;
    for (int axis = 0; axis < 3; ++axis) {
        placement.origin[axis] = message.origin[axis];
        finite = finite && std::isfinite(message.origin[axis]);
        for (int c = 0; c < 3; ++c) {
            placement.axes[axis][c] = message.axes[axis][c];
            finite = finite && std::isfinite(message.axes[axis][c]);
        }
    }
    // The search stays within the 32 bytes, so a name without its '\0' yields null here and is
    // never read past the array.
    const char* end = static_cast<const char*>(std::memchr(message.system, '\0', sizeof message.system));
    if (finite && end != nullptr)
        placement.system.assign(message.system, end);
    else
        placement = FilePlacement();
    return geometry;
}

void sendPlan(ChildChannel& channel, const ConversionResult& result)
{
    // The zeroed message matters for system: copy below writes no terminator and at most 31
    // characters, so the last byte stays '\0' and a longer name is cut.
    PlanMessage message{};
    for (int axis = 0; axis < 3; ++axis) {
        message.size[axis] = result.size[axis];
        message.spacing[axis] = result.spacing[axis];
    }
    message.axesKnown = result.axesKnown ? 1 : 0;
    message.obliqueDegrees = result.obliqueDegrees;
    message.labelIntent = result.labelIntent ? 1 : 0;
    const FilePlacement& placement = result.placement;
    placement.system.copy(message.system, sizeof message.system - 1);
    for (int axis = 0; axis < 3; ++axis) {
        message.fileSize[axis] = result.fileSize[axis];
        message.fileAxis[axis] = result.order.fileAxis[axis];
        message.reversed[axis] = result.order.reversed[axis] ? 1 : 0;
        message.origin[axis] = placement.origin[axis];
        for (int c = 0; c < 3; ++c)
            message.axes[axis][c] = placement.axes[axis][c];
    }
    channel.send(plan, &message, sizeof message);
}

void sendFiles(ChildChannel& channel, const std::vector<std::string>& names)
{
    std::string list;
    // Each name carries its own '\0', the last one too, because receiveFiles takes only what
    // stands before a '\0'.
    for (const std::string& name : names)
        list.append(name).push_back('\0');
    channel.send(files, list);
}

// Sends one volume in the order the receiver relies on: scale and values first, samples last,
// since the samples move the receiver on to the next volume. Null volumeValues means that no
// values are kept, and then only the samples go out.
void sendVolume(ChildChannel& channel, const ConversionResult& planned, const uint16_t* volumeSamples,
    const uint16_t* volumeValues, const ValueScale& valueScale)
{
    // Each factor is widened before multiplying. The receiver computes the same product from the
    // plan and refuses a body of another length.
    const size_t sampleBytes =
        sizeof(uint16_t) * size_t(planned.size[0]) * size_t(planned.size[1]) * size_t(planned.size[2]);
    if (volumeValues != nullptr) {
        const double bounds[3] = {valueScale.offset, valueScale.step, valueScale.span};
        channel.send(scale, bounds, sizeof bounds);
        channel.send(values, volumeValues, sampleBytes);
    }
    channel.send(samples, volumeSamples, sampleBytes);
}

// For the tests, a child that lies about its series: KESTRANE_TEST_READER_HOOK "series:COUNT"
// announces COUNT volumes, whatever it sends.
int64_t announcedSeriesCount(int64_t count)
{
    const char* hook = std::getenv("KESTRANE_TEST_READER_HOOK");
    if (hook == nullptr || std::strncmp(hook, "series:", 7) != 0)
        return count;
    // Text without digits gives 0, which receiveSeries refuses like any count below 2.
    return std::strtoll(hook + 7, nullptr, 10);
}

// The child's whole job, in the order of the messages. Checks that can refuse the scan run before
// the plan is sent, and mapping, the step that makes the samples, runs after it.
void readInChild(ChildChannel& channel, const std::string& path, const ConversionRequest& request)
{
    const ScanReader& reader = scanReaderFor(scanFormatOf(path));
    Scan scan = reader.read(path, request.choice);
    checkScanSpacing(scan);
    // The leading "- " is more than decoration: ScanReceiver::console passes only such lines on to
    // onLine.
    printLine(std::string("- ") + reader.formatName() + ", " + sampleTypeName(scan.type) + ", " +
        sizeText(scan.size) + " samples of " + numberText(scan.spacing[0]) + " x " + numberText(scan.spacing[1]) +
        " x " + numberText(scan.spacing[2]) + ".");
    for (const std::string& note : scan.notes)
        printLine("- " + note);
    checkChosenVolume(path, scan.volumeCount, request.choice);
    const ConversionResult planned = planConversion(scan);
    sendPlan(channel, planned);
    sendFiles(channel, scan.inputFiles);
    // The chosen volume counts from 1, the index from 0: volume 3 is index 2.
    const int64_t shown = request.choice.volume - 1;
    const bool series = keepsEveryVolume(scan);
    if (series) {
        const SeriesMessage message{announcedSeriesCount(scan.volumeCount), shown};
        // The local bool series hides the enumerator of that name, hence the qualified
        // Message::series.
        channel.send(Message::series, &message, sizeof message);
    }
    // The window is known only once the shown volume is mapped, so it travels in its own message
    // and not in the plan.
    const ConvertedVolume volume = mapScan(scan, request, planned, shown);
    const double bounds[2] = {volume.result.window.low, volume.result.window.high};
    channel.send(window, bounds, sizeof bounds);
    sendVolume(channel, planned, volume.samples.get(), volume.values.get(), volume.valueScale);
    // Without a series the loop ends at once. With one, each other volume is mapped using the
    // shown volume's result, and its buffers are freed before the next is mapped, so the child
    // holds at most two converted volumes.
    for (int64_t k = 0; series && k < scan.volumeCount; ++k)
        if (k != shown) {
            const ConvertedTimeVolume other = mapTimeVolume(scan, k, request, volume.result);
            sendVolume(channel, planned, other.samples.get(), other.values.get(), other.valueScale);
        }
}

// For the tests: what a reader could do with the sandbox around it, named by
// KESTRANE_TEST_READER_HOOK ("open:PATH", "stderr:TEXT", "wait:SECONDS"; "series:COUNT" above).
void runTestHook()
{
    const char* hook = std::getenv("KESTRANE_TEST_READER_HOOK");
    if (hook == nullptr)
        return;
    const std::string text = hook;
    // Only the first colon splits, so "open:/a:b" opens "/a:b". A hook without a colon gets an
    // empty argument, and a name not handled below does nothing.
    const size_t colon = text.find(':');
    const std::string what = text.substr(0, colon), argument = colon == std::string::npos ? "" : text.substr(colon + 1);
    if (what == "open") {
        const int fd = ::open(argument.c_str(), O_RDONLY | O_CLOEXEC);
        printLine("- Test hook: '" + argument + "' " +
            (fd >= 0 ? std::string("was opened.") : "could not be opened (" + std::string(std::strerror(errno)) + ")."));
        if (fd >= 0)
            ::close(fd);
    } else if (what == "stderr") {
        std::fprintf(stderr, "%s\n", argument.c_str());
        std::fflush(stderr);
    } else if (what == "wait") {
        std::this_thread::sleep_for(std::chrono::duration<double>(std::atof(argument.c_str())));
    }
}

// Turns a refusal or a lack of memory into a failure message, which the parent reports in
// preference to the cause of the child's end. This can happen after the plan or some samples were
// already sent. Other exceptions pass through to runInChild.
void childWork(ChildChannel& channel, const std::string& path, const ConversionRequest& request)
{
    try {
        runTestHook();
        readInChild(channel, path, request);
    } catch (const ImportError& error) {
        endProgressLine();
        channel.send(failure, error.what());
    } catch (const std::bad_alloc&) {
        endProgressLine();
        channel.send(failure, "Not enough memory for the scan '" + path + "'.");
    }
}

// The parent's side: the console text passed on line by line, the messages gathered.
class ScanReceiver {
public:
    // sizeCheck and onLine are kept as references, so the caller's objects must outlive the
    // receiver; path is copied.
    ScanReceiver(const std::string& path, const ConvertedSizeCheck& sizeCheck,
        const std::function<void(const std::string&)>& onLine)
        : path(path)
        , sizeCheck(sizeCheck)
        , onLine(onLine)
    {
    }
    IsolatedScan scan;
    std::string failureText;
    // Set once the shown volume and all others of an announced series have arrived in full;
    // readScanIsolated returns no scan without it.
    bool complete = false;

    // Text arrives in pieces that need not end at a line break, so pending carries an unfinished
    // line over to the next call. A '\r' ends a line as well as '\n'. "- Reading" reaches onLine
    // as "Reading", and a bare "- " is not reported.
    void console(const char* text, size_t size)
    {
        std::fwrite(text, 1, size, stdout);
        std::fflush(stdout);
        for (size_t i = 0; i < size; ++i) {
            const char c = text[i];
            if (c != '\n' && c != '\r') {
                pending.push_back(c);
                continue;
            }
            if (onLine && pending.size() > 2 && pending.compare(0, 2, "- ") == 0)
                onLine(pending.substr(2));
            pending.clear();
        }
    }

    // The libraries' own messages, as notes of the reader: the first few lines of them.
    void errors(const char* text, size_t size)
    {
        for (size_t i = 0; i < size; ++i) {
            const char c = text[i];
            if (c != '\n' && c != '\r') {
                // Characters past the 300th of a line are dropped, which bounds the memory a line
                // without a break can take.
                if (errorLine.size() < longestLibraryLine)
                    errorLine.push_back(c);
                continue;
            }
            if (errorLine.find_first_not_of(" \t") != std::string::npos && ++libraryLines <= mostLibraryLines)
                noteLine(libraryLines < mostLibraryLines ? "- The format library says: " + errorLine
                                                         : std::string("- The format library says more, which is left out."));
            errorLine.clear();
        }
    }

    void endOfText()
    {
        // A last line without a line break would otherwise stay in errorLine unseen; an added "\n"
        // sends it through the usual path.
        if (!errorLine.empty())
            errors("\n", 1);
    }

    // Every letter of Message needs a case here, since an unknown kind counts as a refusal and
    // ends the read.
    void message(char kind, MessageBody& body)
    {
        switch (kind) {
        case failure:
            failureText = bodyText(body);
            break;
        case plan:
            receivePlan(body);
            break;
        case files:
            receiveFiles(body);
            break;
        case window:
            receiveWindow(body);
            break;
        case samples:
            receiveSamples(body);
            break;
        case scale:
            receiveScale(body);
            break;
        case values:
            receiveValues(body);
            break;
        case series:
            receiveSeries(body);
            break;
        default:
            throw ChildRefusal("The reader of '" + path + "' sent what no reader sends.");
        }
    }

private:
    std::string path;
    const ConvertedSizeCheck& sizeCheck;
    const std::function<void(const std::string&)>& onLine;
    std::string pending;
    std::string errorLine;
    int libraryLines = 0;
    // True once a plan's sizes have passed both checks. Samples, values and a series are refused
    // before that, because voxelCount would have no agreed sizes to multiply.
    bool planned = false;
    static constexpr size_t longestLibraryLine = 300;
    static constexpr int mostLibraryLines = 20;

    void noteLine(const std::string& line)
    {
        const std::string text = line + "\n";
        console(text.data(), text.size());
    }

    std::string bodyText(MessageBody& body)
    {
        // Takes at most 65,536 bytes, whatever size the body announces, so a text message cannot
        // demand a large allocation.
        std::string text(std::min<size_t>(body.size(), 1 << 16), '\0');
        body.read(text.data(), text.size());
        return text;
    }

    void receivePlan(MessageBody& body)
    {
        PlanMessage message;
        if (body.size() != sizeof message || !body.read(&message, sizeof message))
            return;
        std::array<int64_t, 3> size{message.size[0], message.size[1], message.size[2]};
        try {
            // The sizes are checked before anything is stored or multiplied, and the ImportError
            // becomes the ChildRefusal that readScanIsolated expects from a handler.
            checkVolumeSize(size);
        } catch (const ImportError& error) {
            throw ChildRefusal(error.what());
        }
        ConversionResult& result = scan.volume.result;
        result.size = size;
        result.spacing = {message.spacing[0], message.spacing[1], message.spacing[2]};
        result.axesKnown = message.axesKnown != 0;
        result.obliqueDegrees = message.obliqueDegrees;
        result.labelIntent = message.labelIntent != 0;
        const ScanGeometry geometry = geometryOf(message);
        result.fileSize = geometry.fileSize;
        result.order = geometry.order;
        result.placement = geometry.placement;
        // An empty sizeCheck accepts every size; otherwise a non-empty text is the reason for
        // refusing.
        if (sizeCheck)
            if (const std::string refusal = sizeCheck(size); !refusal.empty())
                throw ChildRefusal(refusal);
        planned = true;
    }

    void receiveFiles(MessageBody& body)
    {
        std::string list = bodyText(body);
        // "a\0b\0" gives the names a and b. A name cut by bodyText's limit has no '\0' and is left
        // out.
        for (size_t start = 0, end; (end = list.find('\0', start)) != std::string::npos; start = end + 1)
            scan.inputFiles.push_back(list.substr(start, end - start));
    }

    void receiveWindow(MessageBody& body)
    {
        double bounds[2];
        if (body.size() == sizeof bounds && body.read(bounds, sizeof bounds))
            scan.volume.result.window = {bounds[0], bounds[1]};
    }

    size_t voxelCount() const
    {
        const std::array<int64_t, 3>& size = scan.volume.result.size;
        return size_t(size[0]) * size_t(size[1]) * size_t(size[2]);
    }

    // The volumes of a series: as many as the sizes allow in memory, the shown one among them.
    void receiveSeries(MessageBody& body)
    {
        SeriesMessage message;
        if (!planned || body.size() != sizeof message || !body.read(&message, sizeof message))
            throw ChildRefusal("The reader of '" + path + "' sent a series before its sizes.");
        size_t bytes = 0;
        // The multiplication is checked for overflow, as a wrapped total would look small and pass
        // the memory test below.
        if (message.count < 2 || message.count > mostSeriesVolumes || message.shown < 0 ||
            message.shown >= message.count ||
            __builtin_mul_overflow(voxelCount() * keptBytesPerVoxel, size_t(message.count), &bytes))
            throw ChildRefusal("The reader of '" + path + "' sent a series that no scan holds.");
        if (!fitsInMemory(bytes))
            throw ChildRefusal("The " + std::to_string(message.count) + " volumes of '" + path + "' need " +
                memoryRefusal(bytes) + ".");
        scan.series.clear();
        scan.series.resize(size_t(message.count));
        scan.shownVolume = message.shown;
    }

    // Where the next volume's samples, values and scale go: the shown volume, then the others of
    // a series in order; null when no other is awaited.
    ConvertedTimeVolume* nextOfSeries()
    {
        // Skips the shown volume, which is kept in scan.volume and not in its series slot. With 4
        // volumes and index 2 shown, laterReceived 0, 1, 2 gives 0, 1, 3, and then 3 gives 4, past
        // the end: null. Without a series the vector is empty and the result is null at once.
        int64_t k = laterReceived < scan.shownVolume ? laterReceived : laterReceived + 1;
        return size_t(k) < scan.series.size() ? &scan.series[size_t(k)] : nullptr;
    }

    // A voxel's 16-bit samples ("samples" or "values"), false when the child ended first.
    bool receiveVoxels(MessageBody& body, const char* what, std::unique_ptr<uint16_t[]>& target)
    {
        const size_t count = voxelCount();
        // The length must match exactly before anything is allocated: 256 x 256 x 2 voxels need
        // 262,144 bytes. This way the plan's accepted sizes, not the message, decide how much
        // memory is taken.
        if (!planned || body.size() != count * sizeof(uint16_t))
            throw ChildRefusal("The reader of '" + path + "' sent " + what + " that do not match its sizes.");
        try {
            target.reset(new uint16_t[count]);
        } catch (const std::bad_alloc&) {
            throw ChildRefusal(
                "Not enough memory for the " + std::to_string(count) + " " + what + " of '" + path + "'.");
        }
        return body.read(target.get(), body.size());
    }

    // For messages that arrive after the shown volume: a volume beyond those announced, or a
    // second one when there is no series, is refused here.
    ConvertedTimeVolume* laterTarget(const char* what)
    {
        ConvertedTimeVolume* later = nextOfSeries();
        if (later == nullptr)
            throw ChildRefusal("The reader of '" + path + "' sent more " + what + " than its volumes hold.");
        return later;
    }

    void receiveSamples(MessageBody& body)
    {
        // The first samples belong to the shown volume and later ones to the series. laterReceived
        // grows only after a full read, so it always names the volume being filled.
        if (!shownReceived) {
            shownReceived = receiveVoxels(body, "samples", scan.volume.samples);
        } else if (receiveVoxels(body, "samples", laterTarget("samples")->samples)) {
            ++laterReceived;
        } else {
            shownReceived = false;   // the child ended within a series: it is incomplete
        }
        // A single scan is complete after its first samples; a series of 4 needs four such
        // messages.
        complete = shownReceived && nextOfSeries() == nullptr;
    }

    void receiveScale(MessageBody& body)
    {
        double bounds[3];
        // shownReceived decides whose scale this is, so a scale sent after its own volume's
        // samples would go to the next volume.
        if (body.size() == sizeof bounds && body.read(bounds, sizeof bounds))
            (shownReceived ? laterTarget("scales")->valueScale : scan.volume.valueScale) = {bounds[0], bounds[1], bounds[2]};
    }

    // A child that ends here sends no samples either: the read fails as without them.
    void receiveValues(MessageBody& body)
    {
        receiveVoxels(body, "values", shownReceived ? laterTarget("values")->values : scan.volume.values);
    }

    bool shownReceived = false;
    int64_t laterReceived = 0;   // the volumes of a series received beside the shown one
};

}   // namespace

// The child may read only the paths that the format's reader names for this scan, and the memory
// figures added below.
SandboxRules scanSandbox(const std::string& path)
{
    SandboxRules rules;
    rules.enabled = true;
    try {
        rules.readable = scanReaderFor(scanFormatOf(path)).readablePaths(path);
    } catch (const ImportError&) {
        rules.readable = {path};   // the child refuses it with the same reason
    }
    rules.readable.push_back("/proc/meminfo");   // the memory checks
    return rules;
}

ChildLimits scanReaderLimits()
{
    ChildLimits limits;
    const size_t available = availableMemoryBytes();
    // When the available memory is given as 0, 4 GiB stands in for it. One more GiB is added in
    // both cases: 8 GiB available allows 9 GiB of extra address space.
    limits.extraAddressSpaceBytes = (available != 0 ? available : size_t(4) << 30) + (size_t(1) << 30);
    limits.seconds = 120;
    return limits;
}

// Blocks until the child has ended, then returns the whole scan or throws: ReadCancelled after a
// cancellation, ImportError for every refusal or failure handled here.
IsolatedScan readScanIsolated(const std::string& path, const ConversionRequest& request,
    const ConvertedSizeCheck& sizeCheck, const std::function<void(const std::string& line)>& onLine,
    const std::function<bool()>& cancelled)
{
    printLine("- Reading '" + path + "' ...");
    ScanReceiver receiver(path, sizeCheck, onLine);
    ChildHandlers handlers;
    // The handlers refer to the local receiver, which lives until after runInChild returns.
    handlers.console = [&](const char* text, size_t size) { receiver.console(text, size); };
    handlers.errors = [&](const char* text, size_t size) { receiver.errors(text, size); };
    handlers.message = [&](char kind, MessageBody& body) { receiver.message(kind, body); };
    handlers.cancelled = cancelled;
    ChildLimits limits = scanReaderLimits();
    limits.sandbox = scanSandbox(path);
    std::string cause;
    try {
        cause = runInChild([&](ChildChannel& channel) { childWork(channel, path, request); }, limits, handlers);
    } catch (const ChildRefusal& refusal) {
        throw ImportError(refusal.what());
    }
    receiver.endOfText();
    // The order of these tests picks the most telling reason: a cancelled child also lacks its
    // samples, and the child's own explanation says more than the way it ended. The completeness
    // test comes last, for a child that ended without any complaint.
    if (cause == childCancelledCause)
        throw ReadCancelled("The reading of '" + path + "' was cancelled.");
    if (!receiver.failureText.empty())
        throw ImportError(receiver.failureText);
    if (!cause.empty())
        throw ImportError("The reader of '" + path + "' stopped: " + cause + " (the file is damaged or hostile).");
    if (!receiver.complete)
        throw ImportError("The reader of '" + path + "' ended without its samples.");
    // The scan is a member, so it is not moved by itself on return, and its sample buffers have a
    // single owner and cannot be copied.
    return std::move(receiver.scan);
}
