/*
 * Owns the one FourViews object and translates its areas and quadrants into the viewer's window
 * pixels. fourLayoutEnabled has to be set before makeFourViews runs, since that call alone decides
 * whether views exist. The other functions work on what it left behind, and a null pointer there
 * means the single view.
 */
#include "app/four_layout.h"

#include "core/interactive_frames.h"
#include "core/window_state.h"
#include "scene/scene.h"

#include <memory>

bool fourLayoutEnabled = false;

const char* const fourViewsControlLines = "  Mouse and keys in a slice of the four views:\n"
                                          "    [LEFT CLICK/DRAG]    the crosshair: the other slices through that voxel\n"
                                          "    [WHEEL]/[PAGE UP]... one slice on or back (arrow keys too; SHIFT: ten)\n"
                                          "    [CTRL+WHEEL]         zoom about the pointer\n"
                                          "    [MIDDLE DRAG]        move the slice\n"
                                          "    [R]                  every slice's whole view again (and the camera)\n"
                                          "    [F]                  the view under the pointer fills the render area, and back";

namespace {
std::unique_ptr<FourViews> views;

ViewportRect rectOf(const RenderArea& a) { return {a.x, a.y, a.width, a.height}; }
RenderArea areaOf(const ViewportRect& r) { return {r.x, r.y, r.width, r.height}; }
}   // namespace

bool fourLayoutWanted(const std::string& value, std::string& refusal)
{
    // Cleared first, so that a refusal left after the call belongs to this value; "one" returns
    // false with no message.
    refusal.clear();
    if (value == "four")
        return true;
    if (value != "one")
        refusal = "The layout \"" + value + "\" is neither \"one\" nor \"four\": the single view applies.";
    return false;
}

void makeFourViews()
{
    // The old views go before the new ones are built, and stay gone with the layout off. A pointer
    // got earlier from fourViews() is invalid from here on.
    views.reset();
    if (fourLayoutEnabled)
        views = std::make_unique<FourViews>(defaultScene(), areaOf(currentRenderViewLayout().view), &interactiveFrames);
}

FourViews* fourViews() { return views.get(); }

void drawFourViews(const ViewportRect& renderView)
{
    // There is no null check: call this only while fourViews() returns views. Laying out before
    // each drawing lets the quadrants follow a resized render view.
    views->layOut(areaOf(renderView));
    views->draw();
}

ViewportRect quadrantRect(Quadrant quadrant) { return views ? rectOf(views->area(quadrant)) : ViewportRect(); }

bool quadrantUnderPointer(int x, int y, Quadrant& quadrant, ViewportRect& rect)
{
    if (!views)
        return false;
    // The window's height is taken as the top edge of the viewport. It turns y over for
    // quadrantAt: with a height of 600, pointer row 0 becomes 599.
    const int windowHeight = windowState.viewportY + windowState.viewportHeight;
    if (!quadrantAt(views->areas(), x, windowHeight - 1 - y, quadrant))
        return false;
    rect = quadrantRect(quadrant);
    return true;
}
