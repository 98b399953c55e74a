/*
 * Checks how a command line becomes a map of options, and how that map is then queried. The
 * parameterised cases put a program name before their arguments, parse the result and compare the
 * whole map, so an extra entry fails as well as a missing one. Separate tests cover the trimming
 * helpers and the global arguments, which lookups read and which keep their last assigned value
 * after the test.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ParseCase {
    std::vector<const char*> args;   // after the program name
    std::map<std::string, std::string> expected;
};

// Brackets around each argument make blanks and empty arguments visible in a failure message.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    for (const char* arg : c.args)
        *os << '[' << arg << ']';
}

class ParseCommandLine : public ::testing::TestWithParam<ParseCase> { };

TEST_P(ParseCommandLine, StoresKeyValuePairs)
{
    std::vector<const char*> argv = {"kestrane"};
    argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
    CommandLineArguments parsed = parseCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(parsed.programName, "kestrane");
    EXPECT_EQ(parsed.options, GetParam().expected);
}

// A key takes the next token whatever it looks like, so "-a" "-b" stores "-b" under a. A lone "-"
// has no key and does not consume what follows, so the "-datafile" after it is still read. Blanks
// are trimmed from keys and values, a value of blanks alone is stored as empty, and the last of
// repeated keys wins.
INSTANTIATE_TEST_SUITE_P(Cases, ParseCommandLine,
    ::testing::Values(ParseCase{{"-datafile", "volumes\\head.dat"}, {{"datafile", "volumes\\head.dat"}}},
        ParseCase{{"-datafile"}, {}}, ParseCase{{"datafile", "x.dat"}, {}},
        ParseCase{{"-datafile", "a.dat", "-datafile", "b.dat"}, {{"datafile", "b.dat"}}},
        ParseCase{{"-datafile", "  \ta.dat \t"}, {{"datafile", "a.dat"}}},
        ParseCase{{"-  datafile", "a.dat"}, {{"datafile", "a.dat"}}}, ParseCase{{"-a", "-b"}, {{"a", "-b"}}},
        ParseCase{{"-", "-datafile", "c.dat"}, {{"datafile", "c.dat"}}},
        ParseCase{{"-datafile", " \t\n"}, {{"datafile", ""}}}));

TEST(ParseCommandLine, NoArgumentsKeepsDefaultProgramName)
{
    // With a count of zero the array may be null, and the default name stays.
    EXPECT_EQ(parseCommandLine(0, nullptr).programName, "Kestrane.exe");
}

TEST(Trim, RemovesOnlyTheSetAtBothEnds)
{
    EXPECT_EQ(trimLeft(trimCharacters, " \t\r\n"), "");
    EXPECT_EQ(trimRight(trimCharacters, ""), "");
    EXPECT_EQ(trim(trimCharacters, "\n a b \r"), "a b");
}

TEST(GlobalOptions, AssignmentReplacesOptionsAndLookupsDoNotInsert)
{
    const char* argv[] = {"prog", "-datafile", "v.dat"};
    // Planted so that an assignment that merged the maps would be noticed.
    commandLineArguments.options["stale"] = "1";
    commandLineArguments = parseCommandLine(3, argv);
    EXPECT_EQ(commandLineArguments.programName, "prog");
    EXPECT_FALSE(hasOption("stale"));
    EXPECT_TRUE(hasOption("datafile"));
    EXPECT_EQ(getOption("datafile"), "v.dat");
    EXPECT_EQ(getOption("absent"), "");
    // Asked after getOption on the same key, so a lookup that inserted an empty entry would fail
    // here.
    EXPECT_FALSE(hasOption("absent"));
    EXPECT_FALSE(hasOption("DATAFILE"));
}

}   // namespace
