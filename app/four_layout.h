// The viewer's four-view layout, switched on by "-layout four" (the value "one", or no switch,
// keeps the single render view): the views of scene/four_views.h over the render view of
// today, made anew at every volume load, with their places in window pixels for the view
// controls and the overlays.
#pragma once

#include "scene/four_views.h"
#include "scene/view_layout.h"

#include <string>

// Whether the value of the "layout" option asks for four views: "four" does, "one" does not;
// any other value is refused with a message, and the single view applies.
bool fourLayoutWanted(const std::string& value, std::string& refusal);

extern bool fourLayoutEnabled;

// The views of the volume just loaded, at their centre slices (nothing without the layout).
void makeFourViews();
// The views while the layout is on and a volume is loaded; null otherwise.
FourViews* fourViews();

// Each view into its quadrant of the render view.
void drawFourViews(const ViewportRect& renderView);

// The start-up listing's block for the slices' mouse and keys (without its last line end).
extern const char* const fourViewsControlLines;

// The quadrant under a window pixel (from the top-left corner, as GLUT gives it) and its
// rectangle (from the bottom-left corner, as the viewport takes it).
bool quadrantUnderPointer(int x, int y, Quadrant& quadrant, ViewportRect& rect);
ViewportRect quadrantRect(Quadrant quadrant);
