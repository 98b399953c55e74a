// kestrane-import: converts a NIfTI, NRRD or DICOM scan into a volume for the viewer.
#include "import/converted_files.h"
#include "import/import_command.h"

#include <csignal>

// An interrupted conversion leaves no half-written file behind: also when the output goes to a
// closed pipe or passes the file-size limit.
static void stopConversion(int signal)
{
    removeTemporaryFilesNow();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

int main(int argc, char** argv)
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ, SIGXCPU})
        std::signal(signal, stopConversion);
    return runImportCommand(std::vector<std::string>(argv + 1, argv + argc));
}
