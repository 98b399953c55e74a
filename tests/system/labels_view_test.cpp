// A label map in the real window: detected by the scan's label intent with no switch, and "h"
// over a label in the slice view makes it first hit's label, named on the console.
#include "tests/support/label_blocks.h"
#include "tests/system/demo_head_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

TEST(LabelsView, HOverALabelChoosesFirstHitsLabel)
{
    DemoHeadRun run({"-viewcontrols", "on", "-datafile", "labels.nii"}, [](const std::string& dat) {
        writeNiftiFile((std::filesystem::path(dat).parent_path() / "labels.nii").string(), label_blocks::scan(1002));
    });
    ASSERT_GT(run.left, 0);
    EXPECT_NE(run.app.output().find("- Label map: 120 labels, colours from the fixed palette.\n"), std::string::npos)
        << run.app.output();
    run.panel.typeInto("Nr.:", "15");   // a slice through the middle of the blocks
    run.app.moveTo(run.centreX(), run.centreY());
    run.app.key("h");
    EXPECT_TRUE(run.app.waitForOutput("- First hit: label ")) << run.app.output();
    EXPECT_EQ(run.app.output().find("- First hit: any label."), std::string::npos);
    EXPECT_TRUE(run.app.running());
}
