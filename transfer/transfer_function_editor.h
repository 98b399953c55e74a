// The transfer-function editor: the histogram of the loaded volume (320 log-scaled bins), the
// control points, the 4096-texel RGBA lookup table and its 1D texture on unit 3, and the
// plot's drawing and mouse protocol. The window around it is transfer_window.h.
#pragma once

#include "transfer/transfer_function.h"

#include <GL/glew.h>

#include <cstdint>
#include <vector>

struct Volume;
struct ShaderProgram;
class ColorChooser;

constexpr int lookupTexelCount = 4096;
constexpr int lookupTableBytes = lookupTexelCount * 4;

// Evaluates the points into a 16384-byte RGBA table (no GL).
void evaluateLookupTable(const TransferFunction& function, float width, uint8_t* table);

class TransferFunctionEditor {
public:
    // Uses currentVolume, currentColorChooser and shaderProgram; needs a GL context.
    TransferFunctionEditor(float originX, float originY, float width, float height);

    void computeHistogram();
    void rebuildLookupTexture();
    void drawHistogramPlot() const;
    void drawControlPoints() const;
    void drawPreviewBar() const;
    void handleMouse(int button, int state, float x, float y);

    float originX, originY;
    float width, height;
    int binCount = 320;
    std::vector<int> binCounts;
    std::vector<float> binValues;
    int maxCount = 0;
    const Volume& volume;
    TransferFunction transferFunction;
    ColorChooser* colorChooser;
    bool dragging = false;
    ShaderProgram* shaderProgram;
    std::vector<uint8_t> lookupTable;
    GLuint lookupTexture = 0;
};

extern TransferFunctionEditor* currentTransferFunctionEditor;
