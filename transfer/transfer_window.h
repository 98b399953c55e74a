// The transfer-function window under the render view: background, colour chooser, the plot
// over the histogram, the preview bar and the labels. Writes the window geometry
// (tfViewportWidth/Height, tfWorldWidth/Height) that the mouse routing uses.
#pragma once

void drawTransferFunctionWindow();

// Rows of the window at the bottom of a render area this high: its lower fifth, plus one.
inline int transferFunctionWindowHeight(int renderAreaHeight) { return static_cast<int>(renderAreaHeight * 0.2 + 1.0); }
