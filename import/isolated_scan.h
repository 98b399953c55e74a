// The one way scans are read, by kestrane-import and by the viewer: the format's cheap checks,
// its library and the conversion to 12 bits (window, upright axes) run in a child process with
// limits (isolation/child_process.h); what comes back is the converted volume and the names of
// the files that were read. A crash, an abort, an exhausted limit or a hang of the child is a
// refusal like any other. Writing the files and showing the volume are left to the callers.
#pragma once

#include "import/conversion.h"
#include "isolation/child_process.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

struct IsolatedScan {
    ConvertedVolume volume;
    std::vector<std::string> inputFiles;
    // A series kept together (ScanChoice::keepVolumes): every volume in the file's order, the
    // one in volume above (shownVolume, 0-based) left empty here; empty when one volume came.
    std::vector<ConvertedTimeVolume> series;
    int64_t shownVolume = 0;
};

// Looks at the converted sizes before the samples are sent: "" to go on, else why not.
using ConvertedSizeCheck = std::function<std::string(const std::array<int64_t, 3>& size)>;

// The child's limits: its address space may grow by the memory available now and 1 GB for
// the libraries, its time is 120 seconds.
ChildLimits scanReaderLimits();

// The child's sandbox: it may read what the format's reader names for path (the file and the
// other half of its pair, an NRRD header's folder, a DICOM series folder) and the memory
// figures of /proc/meminfo, nothing else.
SandboxRules scanSandbox(const std::string& path);

// A read stopped by the caller: nothing was read.
struct ReadCancelled : ImportError {
    using ImportError::ImportError;
};

// Prints "- Reading 'path' ...", then the reader's own lines as they come (each also given to
// onLine, without its "- " and line end); the libraries' messages become lines
// "- The format library says: ...". Throws ImportError naming the path and the cause, and
// ReadCancelled when cancelled (asked a few times a second) says so.
IsolatedScan readScanIsolated(const std::string& path, const ConversionRequest& request,
    const ConvertedSizeCheck& sizeCheck = ConvertedSizeCheck(),
    const std::function<void(const std::string& line)>& onLine = nullptr,
    const std::function<bool()>& cancelled = nullptr);
