// The transfer-function editor: the histogram of the loaded volume (320 log-scaled bins), the
// control points, the 4096-texel RGBA lookup table and its 1D texture on unit 3 (with the
// pre-integrated segment table on unit 6, rebuilt with it), and the plot's drawing and mouse
// protocol. The window around it is transfer_window.h.
#pragma once

#include "gl/shader_constants.h"
#include "transfer/transfer_function.h"

#include <GL/glew.h>

#include <cstdint>
#include <vector>

struct Volume;
struct ShaderProgram;
class ColorChooser;

// The lookup table: lookupTexelCount (gl/shader_constants.h) RGBA texels.
constexpr int lookupTableBytes = lookupTexelCount * 4;

// Evaluates the points into a 16384-byte RGBA table (no GL). Offsets of points outside
// 0 .. width are clamped to the table, a NaN position counts as 0; texels no pair covers keep
// their content.
void evaluateLookupTable(const TransferFunction& function, float width, uint8_t* table);

// The three inner points every new editor starts with (white, green, yellow between the two
// end points), inserted in their fixed order.
void insertDefaultPoints(TransferFunction& function, float width, float height);

// Fills binCounts (its size is the bin count), maxCount (the largest count of bins 1 and up)
// and the log-scaled binValues in [0, 1] from the volume's samples (no GL).
void computeLogHistogram(
    const Volume& volume, std::vector<int>& binCounts, std::vector<float>& binValues, int& maxCount);

// The plot's mouse protocol on plot coordinates (px, py), without GL: the caller rebuilds the
// lookup texture afterwards. button and state are GLUT's values.
void handlePlotMouse(TransferFunction& function, bool& dragging, const Color& chosenColor, int button,
    int state, float px, float py, float width, float height);

class TransferFunctionEditor {
public:
    // Uses currentVolume, currentColorChooser and shaderProgram; needs a GL context.
    TransferFunctionEditor(float originX, float originY, float width, float height);
    // Frees the texture names; the context must be current (the next load replaces the editor).
    ~TransferFunctionEditor();
    TransferFunctionEditor(const TransferFunctionEditor&) = delete;
    TransferFunctionEditor& operator=(const TransferFunctionEditor&) = delete;

    void computeHistogram();
    void rebuildLookupTexture();
    // The lookup and pre-integrated tables on their units again, after another scene's were.
    void bindTextures() const;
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
    std::vector<float> preintegrationTable;
    GLuint preintegrationTexture = 0;
};

extern TransferFunctionEditor* currentTransferFunctionEditor;
