/*
 * Checks how reports of a running load become console text: progressLine formats a single report,
 * while one LoadProgressLog takes a sequence of them and must answer with the kind of change, its
 * lines and its current percentage.
 */
#include "app/load_feedback.h"

#include <gtest/gtest.h>

namespace {

using Change = LoadProgressLog::Change;

TEST(LoadProgressLog, LinesReadAsTheConsoleProgress)
{
    EXPECT_EQ(progressLine("Preparing data", 0), "- Preparing data (0%) ...");
    EXPECT_EQ(progressLine("Computing gradients", 100), "- Computing gradients (100%) ...");
    // -1 stands for a step without a figure, so the brackets go too; 0 is a real figure and is
    // printed.
    EXPECT_EQ(progressLine("Loading file 'a.dat'", -1), "- Loading file 'a.dat' ...");
}

// A load's reports in order: each step gets a line, its figures update that line, a repeated
// figure changes nothing, and the next load starts afresh.
TEST(LoadProgressLog, LogKeepsOneLinePerStepWithItsLastFigure)
{
    struct Report {
        LoadProgress progress;
        Change change;
        // The whole log after the report, not just the line it touched.
        std::vector<std::string> lines;
        // Follows the latest step only: -1 during "Uploading textures", though the line above
        // still reads 50%.
        int percent;
    } const reports[] = {
        {{"Loading file 'a.dat'", -1, true}, Change::Step, {"- Loading file 'a.dat' ..."}, -1},
        {{"Preparing data", 0}, Change::Step, {"- Loading file 'a.dat' ...", "- Preparing data (0%) ..."}, 0},
        {{"Preparing data", 0}, Change::None, {"- Loading file 'a.dat' ...", "- Preparing data (0%) ..."}, 0},
        {{"Preparing data", 50}, Change::Figure, {"- Loading file 'a.dat' ...", "- Preparing data (50%) ..."},
            50},
        {{"Uploading textures", -1}, Change::Step,
            {"- Loading file 'a.dat' ...", "- Preparing data (50%) ...", "- Uploading textures ..."}, -1},
        {{"Loading file 'b.dat'", -1, true}, Change::Step, {"- Loading file 'b.dat' ..."}, -1},
    };
    // Shared by all rows, so their order matters: the second 0% gives None only because the first
    // came before it.
    LoadProgressLog log;
    for (const Report& r : reports) {
        SCOPED_TRACE(r.progress.step + " " + std::to_string(r.progress.percent));
        EXPECT_EQ(log.take(r.progress), r.change);
        EXPECT_EQ(log.lines(), r.lines);
        EXPECT_EQ(log.percent(), r.percent);
    }
}

}   // namespace
