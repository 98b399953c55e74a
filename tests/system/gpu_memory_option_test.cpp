// "-gpumemory MB" on the real program: a budget below the volume's texture ray-casts it at a
// coarser level and says so on the console and in the status line, while its slices are those
// of a full-resolution run; a budget that is not a number of megabytes is said and left out.
#include "tests/system/panel_test_support.h"
#include "tools/volume_shapes.h"

#include <gtest/gtest.h>

namespace {

using panel_test::PanelRun;

struct ProgramRun {
    std::vector<unsigned char> slice;   // the render area below the status line
    bool statusSaysReduced = false;
    std::string output, errors;
};

ProgramRun runWith(const std::vector<std::string>& budget)
{
    std::vector<std::string> args = budget;
    args.insert(args.end(), {"-datafile", "head.dat"});
    AppRun app(args, false);
    EXPECT_TRUE(writeShapeFile(app.path("head.dat"), VolumeShape::Demo, 128, 128, 96));
    app.start();
    EXPECT_TRUE(app.waitForOutput("- Entering main loop"));
    app.settle();
    PanelRun panel{app};
    ProgramRun run;
    const Image image = panel.capture();
    run.slice = panel_test::renderAreaBelowStatus(image, panel.renderLeft());
    run.statusSaysReduced = panel.statusShows("head.dat, shown at 1/2 resolution");
    EXPECT_TRUE(run.statusSaysReduced || panel.statusShows("head.dat"));
    run.output = app.output();
    run.errors = app.errors();
    return run;
}

const std::string reducedLine = "- Ray casting at 1/2 resolution (64 x 64 x 48)";

TEST(GpuMemoryOption, ASmallBudgetShowsACoarserLevelAndFullResolutionSlices)
{
    const ProgramRun full = runWith({});
    EXPECT_EQ(full.output.find("Ray casting at"), std::string::npos);
    EXPECT_FALSE(full.statusSaysReduced);
    // The head's texture takes 3 MB; 1 MB holds the 1/2 level (0.4 MB), with no gradient texture.
    const ProgramRun reduced = runWith({"-gpumemory", "1"});
    EXPECT_NE(reduced.output.find(reducedLine), std::string::npos) << reduced.output;
    EXPECT_NE(reduced.output.find("- Gradients from the intensity texture"), std::string::npos);
    EXPECT_TRUE(reduced.statusSaysReduced);
    EXPECT_EQ(reduced.slice, full.slice);
    EXPECT_EQ(reduced.errors, full.errors);
}

TEST(GpuMemoryOption, ABudgetThatIsNoNumberOfMegabytesIsSaidAndLeftOut)
{
    for (const char* text : {"0", "lots", "-3"}) {
        SCOPED_TRACE(text);
        const ProgramRun run = runWith({"-gpumemory", text});
        EXPECT_NE(run.errors.find(std::string("+ -gpumemory takes the texture memory in MB, a whole number from 1 "
                                              "to 1073741824: '") +
                      text + "' is not one. The default texture memory applies.\n"),
            std::string::npos)
            << run.errors;
        EXPECT_EQ(run.output.find("Ray casting at"), std::string::npos);
        EXPECT_FALSE(run.statusSaysReduced);
    }
}

}   // namespace
