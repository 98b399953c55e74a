// What a command line asks beyond its pairs: usage, the version, a path given alone, the
// options nobody reads.
#include "app/start_request.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One command line and the request expected from it. The name serves both as the test's suffix and
// as its printed form, so it must be unique and hold only letters, digits and underscores.
struct RequestCase {
    const char* name;
    std::vector<const char*> args;   // after the program name
    StartAction action;
    // Empty when no path is to be taken from the command line.
    std::string pathArgument;
    std::vector<std::string> unknownOptions;
};

// GoogleTest finds this overload by the argument's type and prints the case's name instead of its
// raw bytes.
void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

// Only "head.nii.gz" and "scans" exist.
bool existing(const std::string& path) { return path == "head.nii.gz" || path == "scans"; }

class StartRequests : public ::testing::TestWithParam<RequestCase> { };

TEST_P(StartRequests, AreReadFromTheTokens)
{
    std::vector<const char*> argv = {"kestrane"};
    argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
    // The existence check is passed in, so the outcome depends on the two names above and not on
    // the disk.
    const StartRequest request = readStartRequest(int(argv.size()), argv.data(), existing);
    EXPECT_EQ(request.action, GetParam().action);
    EXPECT_EQ(request.pathArgument, GetParam().pathArgument);
    EXPECT_EQ(request.unknownOptions, GetParam().unknownOptions);
}

// A token after an option is its value: "-datafile" "-h" runs the program and shows no usage. Two
// existing paths yield none, not the first. A "-datafile" with a value suppresses the lone path,
// but one at the end has no value and leaves "scans" in place. The final "-x" is reported as
// unknown even without a value.
INSTANTIATE_TEST_SUITE_P(Cases, StartRequests,
    ::testing::Values(RequestCase{"nothing", {}, StartAction::Run, "", {}},
        RequestCase{"short_help", {"-h"}, StartAction::Usage, "", {}},
        RequestCase{"long_help_after_options", {"-viewcontrols", "on", "--help"}, StartAction::Usage, "", {}},
        RequestCase{"version", {" --version\t"}, StartAction::Version, "", {}},
        RequestCase{"help_as_a_value_is_a_value", {"-datafile", "-h"}, StartAction::Run, "", {}},
        RequestCase{"a_file_alone", {"head.nii.gz"}, StartAction::Run, "head.nii.gz", {}},
        RequestCase{"a_folder_alone_trimmed", {" scans\n"}, StartAction::Run, "scans", {}},
        RequestCase{"a_path_with_options", {"-viewcontrols", "on", "scans"}, StartAction::Run, "scans", {}},
        RequestCase{"a_missing_path", {"nowhere.nii"}, StartAction::Run, "", {}},
        RequestCase{"two_paths", {"head.nii.gz", "scans"}, StartAction::Run, "", {}},
        RequestCase{"datafile_wins", {"-datafile", "a.dat", "scans"}, StartAction::Run, "", {}},
        RequestCase{"a_lone_datafile_key_leaves_the_path", {"scans", "-datafile"}, StartAction::Run, "scans", {}},
        RequestCase{"unknown_options", {"-foo", "1", "--bar", "2", "-x"}, StartAction::Run, "",
            {"-foo", "--bar", "-x"}},
        RequestCase{"known_options", {"-series", "2", "-gpumemory", "64", "-viewcontrols", "on"},
            StartAction::Run, "", {}}),
    [](const ::testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

TEST(SeriesNumber, IsAWholeNumberFromOne)
{
    // Signs, blanks, trailing characters and exponents are all refused, as is 99999999999, which
    // is beyond a 32-bit int.
    const struct {
        const char* text;
        int number;   // 0: refused
    } cases[] = {{"1", 1}, {"12", 12}, {"0", 0}, {"-2", 0}, {"+2", 0}, {"2x", 0}, {"", 0}, {" 2", 0}, {"1e3", 0},
        {"99999999999", 0}};
    for (const auto& c : cases) {
        int number = -1;
        EXPECT_EQ(parseSeriesNumber(c.text, number), c.number > 0) << c.text;
        // The number is compared only after a success, so what a refused text leaves in it is not
        // fixed here.
        if (c.number > 0) {
            EXPECT_EQ(number, c.number) << c.text;
        }
    }
}

}   // namespace
