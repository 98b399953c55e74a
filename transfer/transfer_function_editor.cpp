/*
 * Turns the control points into the RGBA lookup table, counts the volume's samples into a
 * log-scaled histogram, applies mouse edits and draws the plot in immediate-mode GL. The table,
 * histogram and mouse functions work without GL on what they are handed, and the editor's methods
 * wrap them with its own state and textures. A mouse event passes through handleMouse to
 * handlePlotMouse, which edits the chain, and then to rebuildLookupTexture, which refills the
 * table and uploads it. The drawing methods only read the chain, the histogram values and the
 * texture.
 */
#include "transfer/transfer_function_editor.h"

#include "transfer/skip_table.h"
#include "volume/brick_grid.h"
#include "volume/slice_worker.h"

#include "gl/shader_program.h"
#include "gl/texture_setup.h"
#include "gl/texture_units.h"
#include "gl/uniform_names.h"
#include "transfer/color_chooser.h"
#include "transfer/lookup_texture.h"
#include "volume/texels.h"
#include "volume/volume.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>

TransferFunctionEditor* currentTransferFunctionEditor = nullptr;

namespace {

// Byte offset of a point in the table: trunc(x / width * 16384) in double, kept inside the
// table (points from an options file may lie anywhere; NaN counts as 0), then rounded up to
// a whole texel.
long tableOffset(float x, float width)
{
    double offset = std::trunc(static_cast<double>(x) / width * lookupTableBytes);
    // Negated so that NaN, which fails every ordered comparison, also takes this branch; casting
    // NaN to long would be undefined.
    if (!(offset > 0.0))
        offset = 0.0;
    else if (offset > lookupTableBytes)
        offset = lookupTableBytes;
    long bytes = static_cast<long>(offset);
    // Rounding up cannot leave the table, whose size is a multiple of 4. With width 4, x = 1 gives
    // byte 4096, texel 1024; a byte offset of 5461 becomes 5464, texel 1366.
    return (bytes + 3) / 4 * 4;
}

// Blends from a's colour to b's over the bytes from start up to, but not including, end. The next
// pair starts at this end, so an ascending chain leaves no gap.
void fillPair(const ControlPoint& a, const ControlPoint& b, long start, long end, uint8_t* table)
{
    const uint8_t fromBytes[4] = {a.color.r, a.color.g, a.color.b, a.color.a};
    const uint8_t toBytes[4] = {b.color.r, b.color.g, b.color.b, b.color.a};
    float from[4], to[4];
    for (int c = 0; c < 4; ++c) {
        from[c] = fromBytes[c] / 255.0f;
        to[c] = toBytes[c] / 255.0f;
    }
    const long texels = (end - start) / 4;
    // A single texel takes A's colour; no step follows it.
    const double step = texels > 1 ? 1.0 / static_cast<double>(texels - 1) : 0.0;
    // t is a's weight: exactly 1 at the first texel and about 0 at the last. Offsets 0 and 4096
    // give 1024 texels and a step of 1/1023.
    double t = 1.0;
    for (long texel = start / 4; texel < end / 4; ++texel) {
        for (int c = 0; c < 4; ++c) {
            // Truncated, not rounded: halfway between channel values 0 and 255 is 127.5, stored as
            // 127.
            double value = std::trunc(255.0 * (t * from[c] + (1.0 - t) * to[c]));
            table[texel * 4 + c] = static_cast<uint8_t>(static_cast<long>(value) & 0xFF);
        }
        t -= step;   // accumulated, as the table has always been built
    }
}

}   // namespace

void evaluateLookupTable(const TransferFunction& function, float width, uint8_t* table)
{
    for (const ControlPoint* a = function.first; a != nullptr && a->next != nullptr; a = a->next) {
        const ControlPoint* b = a->next;
        const long start = tableOffset(a->x, width);
        const long end = tableOffset(b->x, width);
        // Points that round to the same texel, or a pair running backwards in an unsorted chain,
        // cover nothing. Where pairs overlap, the later one in the chain wins.
        if (start >= end)
            continue;
        fillPair(*a, *b, start, end, table);
    }
}

void insertDefaultPoints(TransferFunction& function, float width, float height)
{
    // Each alpha equals the point's share of the height, the relation handlePlotMouse also uses.
    // The third point lies left of the first (x 1 against 1.33 at width 4), so the call order is
    // not the order along x.
    function.insertPoint(width / 3.0f, height * 0.2f, 0.0f, 1.0f, 0.0f, 0.2f);
    function.insertPoint(width * 2.0f / 3.0f, height * 0.7f, 1.0f, 1.0f, 0.0f, 0.7f);
    function.insertPoint(width * 0.25f, height * 0.4f, 1.0f, 1.0f, 1.0f, 0.4f);
}

void computeLogHistogram(
    const Volume& volume, std::vector<int>& binCounts, std::vector<float>& binValues, int& maxCount)
{
    const int binCount = static_cast<int>(binCounts.size());
    binValues.assign(binCount, 0.0f);
    std::fill(binCounts.begin(), binCounts.end(), 0);
    maxCount = 0;
    if (binCount == 0)
        return;
    const float scale = static_cast<float>(binCount);
    auto binOf = [&](float v) {
        const float s = v * scale;
        // Density 1 sits on the upper edge and belongs to the last bin: with 320 bins, 0.5 gives
        // bin 160, while 1.0 gives 320 and is moved to 319.
        if (s == scale)
            return binCount - 1;
        if (s > 0.0f)   // NaN and negatives (never from the loader) land in bin 0
            return s < scale ? static_cast<int>(s) : binCount - 1;
        return 0;
    };
    // A pass over every sample: counted on the cores, each chunk into bins of its own, then
    // summed (whole counts, so the order does not matter).
    constexpr size_t chunkSamples = size_t(1) << 20;
    // The bin of each texel the samples can hold, worked out once.
    std::vector<int> binOfTexel(texelDensities.size());
    for (size_t t = 0; t < binOfTexel.size(); ++t)
        binOfTexel[t] = binOf(texelDensities[t]);
    const uint16_t* samples = volume.samples.data();
    const size_t count = volume.samples.size();
    // Rounded up so that a partial last chunk is counted: 2,500,000 samples make 3 chunks. An
    // empty volume makes none and leaves the bins at 0.
    const size_t chunks = (count + chunkSamples - 1) / chunkSamples;
    std::vector<int> chunkCounts(chunks * size_t(binCount), 0);
    forEachSlice(
        static_cast<int>(chunks), count,
        [&](int chunk) {
            // Each chunk writes just its own run of binCount counters, so the counting needs no
            // lock.
            int* bins = chunkCounts.data() + size_t(chunk) * size_t(binCount);
            const size_t begin = size_t(chunk) * chunkSamples;
            const size_t end = std::min(count, begin + chunkSamples);
            for (size_t i = begin; i < end; ++i)
                ++bins[binOfTexel[samples[i]]];
        },
        [](int) {});
    for (size_t chunk = 0; chunk < chunks; ++chunk)
        for (int bin = 0; bin < binCount; ++bin)
            binCounts[bin] += chunkCounts[chunk * size_t(binCount) + size_t(bin)];
    // Bin 0 is left out of the maximum and its value stays 0, so a volume that is mostly empty
    // does not flatten the other bars.
    for (int i = 1; i < binCount; ++i)
        if (binCounts[i] > maxCount)
            maxCount = binCounts[i];
    // ln(maxCount) is 0 or undefined for maxCount 0 or 1: every non-empty bin is then a
    // fullest bin and is drawn at full height.
    const float logMax = static_cast<float>(std::log(static_cast<double>(maxCount)));
    for (int i = 1; i < binCount; ++i) {
        if (binCounts[i] == 0)
            continue;
        // With a maximum of 1000, a bin of 10 gets ln 10 / ln 1000 = 0.33, and a bin of one sample
        // gets ln 1 = 0.
        if (maxCount <= 1)
            binValues[i] = 1.0f;
        else
            binValues[i] = static_cast<float>(std::log(static_cast<double>(binCounts[i])) / logMax);
    }
}

// A left press on a marker starts a drag, further left-down events move the selected point, and
// the release ends the drag. Without a drag, a left release inserts a point; a right release
// removes one and a middle release recolours one. The caller must keep dragging between calls.
void handlePlotMouse(TransferFunction& function, bool& dragging, const Color& chosenColor, int button,
    int state, float px, float py, float width, float height)
{
    const float alpha = py / height;
    const bool outside = px < 0.0f || px > width || py < 0.0f || py > height;
    if (outside) {
        // Outside the plot only a running drag is served: a release there still ends it, but a
        // click there adds no point.
        if (button != GLUT_LEFT_BUTTON || !dragging)
            return;
        if (state == GLUT_DOWN) {
            // Holds the point on the border while the pointer is beyond it: at width 4, px 4.3
            // becomes 4.
            const float cpx = px < 0.0f ? 0.0f : (px > width ? width : px);
            const float cpy = py < 0.0f ? 0.0f : (py > height ? height : py);
            function.moveSelected(cpx, cpy, alpha);
        } else if (state == GLUT_UP) {
            dragging = false;
        }
        return;
    }
    const float r = chosenColor.red(), g = chosenColor.green(), b = chosenColor.blue();
    if (button == GLUT_RIGHT_BUTTON && state == GLUT_UP) {
        function.removePointAt(px, py);
    } else if (button == GLUT_LEFT_BUTTON && state == GLUT_DOWN) {
        // The hit test runs only to start a drag, so the selected point keeps following a pointer
        // that has outrun its marker.
        if (!dragging && function.hitTest(px, py)) {
            dragging = true;
            function.selectAt(px, py);
        }
        if (dragging)
            function.moveSelected(px, py, alpha);
    } else if (button == GLUT_LEFT_BUTTON && state == GLUT_UP) {
        if (!dragging)
            function.insertPoint(px, py, r, g, b, alpha);
        else
            dragging = false;
    } else if (button == GLUT_MIDDLE_BUTTON && state == GLUT_UP) {
        function.recolorPointAt(px, py, r, g, b);
    }
}

TransferFunctionEditor::TransferFunctionEditor(float originX, float originY, float width, float height)
    : originX(originX)
    , originY(originY)
    , width(width)
    , height(height)
    , volume(currentVolume)
    , transferFunction(width, height)
{
    lookupTable.assign(lookupTableBytes, 0);
    glGenTextures(1, &lookupTexture);
    // computeHistogram takes the number of bins from this vector's size, so it must be sized
    // first.
    binCounts.assign(binCount, 0);
    binValues.assign(binCount, 0.0f);
    computeHistogram();
    insertDefaultPoints(transferFunction, width, height);
    colorChooser = currentColorChooser;
    // The leading :: picks the global over the member of the same name. It is set before
    // rebuildLookupTexture, which gives this program its texture units.
    shaderProgram = ::shaderProgram;
    rebuildLookupTexture();
}

TransferFunctionEditor::~TransferFunctionEditor()
{
    if (lookupTexture != 0)
        glDeleteTextures(1, &lookupTexture);
    if (preintegrationTexture != 0)
        glDeleteTextures(1, &preintegrationTexture);
}

void TransferFunctionEditor::computeHistogram()
{
    computeLogHistogram(volume, binCounts, binValues, maxCount);
}

void TransferFunctionEditor::bindTextures() const
{
    glActiveTextureARB(glTextureUnit(textureUnit::transferFunction));
    glBindTexture(GL_TEXTURE_1D, lookupTexture);
    glActiveTextureARB(glTextureUnit(textureUnit::preintegrated));
    glBindTexture(GL_TEXTURE_2D, preintegrationTexture);
    // Leaves the intensity unit active, so a later bind that selects no unit does not replace
    // either table.
    glActiveTextureARB(glTextureUnit(textureUnit::intensity));
}

void TransferFunctionEditor::rebuildLookupTexture()
{
    // Deleting and rebinding the same name gives a fresh texture object under the old name.
    if (lookupTexture != 0) {
        glDeleteTextures(1, &lookupTexture);
        glBindTexture(GL_TEXTURE_1D, lookupTexture);
    }
    // The table is not cleared first. A chain reaching from x 0 to width rewrites all 4096 texels;
    // if it stops short, the uncovered ones keep the previous rebuild's colours.
    evaluateLookupTable(transferFunction, width, lookupTable.data());
    uploadTransferTextures(
        lookupTable.data(), brickGrid, lookupTexture, preintegrationTable, preintegrationTexture);

    if (shaderProgram != nullptr) {
        shaderProgram->bind();
        shaderProgram->setUniformInt(uniform::tex_transfer, textureUnit::transferFunction);
        shaderProgram->setUniformInt(uniform::tex_preintegrated, textureUnit::preintegrated);
        shaderProgram->unbind();
    }
}

void TransferFunctionEditor::handleMouse(int button, int state, float x, float y)
{
    const Color chosen = colorChooser != nullptr ? colorChooser->chosenColor : Color();
    // The plot works in coordinates relative to its own corner, hence the subtraction. The rebuild
    // follows each event, even one that changed no point.
    handlePlotMouse(
        transferFunction, dragging, chosen, button, state, x - originX, y - originY, width, height);
    rebuildLookupTexture();
}

void TransferFunctionEditor::drawHistogramPlot() const
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(originX, originY, 0.0f);

    glColor3f(0.4f, 0.4f, 0.4f);
    glPushMatrix();
    // glRectf draws at z 0, so translations set the depth. Under the window's glOrtho a larger z
    // is nearer the viewer: this panel at -0.6, the bars at -0.4, the curve from 0.12 and the axes
    // at 0.15.
    glTranslatef(0.0f, 0.0f, -0.6f);
    glRectf(0.0f, 0.0f, width, height);
    glPopMatrix();

    glColor3f(0.0f, 0.0f, 0.0f);
    glBegin(GL_LINES);
    glVertex3f(0.0f, 0.0f, 0.15f);
    glVertex3f(width + 0.1f, 0.0f, 0.15f);
    glVertex3f(0.0f, 0.0f, 0.15f);
    glVertex3f(0.0f, height + 0.1f, 0.15f);
    glEnd();
    glBegin(GL_TRIANGLES);
    glVertex3f(width + 0.1f, -0.025f, 0.15f);
    glVertex3f(width + 0.2f, 0.0f, 0.15f);
    glVertex3f(width + 0.1f, 0.025f, 0.15f);
    glVertex3f(-0.025f, height + 0.1f, 0.15f);
    glVertex3f(0.025f, height + 0.1f, 0.15f);
    glVertex3f(0.0f, height + 0.2f, 0.15f);
    glEnd();

    glColor3f(0.6f, 0.6f, 0.6f);
    const float barWidth = 4.0f / binCount;
    for (int i = 0; i < binCount; ++i) {
        glPushMatrix();
        glTranslatef(barWidth * i, 0.0f, 0.0f);
        glTranslatef(0.0f, 0.0f, -0.4f);
        glRectf(0.0f, 0.0f, barWidth, binValues[i] * height);
        glPopMatrix();
    }
    glPopMatrix();
}

namespace {

void setColor(const Color& c) { glColor4f(c.red(), c.green(), c.blue(), c.alpha()); }

void drawSegment(const ControlPoint& a, const ControlPoint& b)
{
    glBegin(GL_QUADS);
    setColor(a.color);
    glVertex3f(a.x, a.y, 0.12f);
    glVertex3f(a.x, 0.0f, 0.12f);
    setColor(b.color);
    glVertex3f(b.x, 0.0f, 0.12f);
    glVertex3f(b.x, b.y, 0.12f);
    glEnd();

    glBegin(GL_LINES);
    // The fixed alpha keeps the line from fading out with its points, such as the left end point,
    // which starts with alpha 0.
    glColor4f(a.color.red(), a.color.green(), a.color.blue(), 0.8f);
    glVertex3f(a.x, a.y, 0.13f);
    glColor4f(b.color.red(), b.color.green(), b.color.blue(), 0.8f);
    glVertex3f(b.x, b.y, 0.13f);
    glEnd();
}

void drawMarker(const ControlPoint& p)
{
    const float h = p.size / 2.0f;
    // Listed around the square so that one array serves both the quad and the outline. A line
    // strip does not close itself, so the first corner is repeated at the end.
    const float corners[4][2] = {
        {p.x - h, p.y + h}, {p.x - h, p.y - h}, {p.x + h, p.y - h}, {p.x + h, p.y + h}};
    setColor(p.color);
    glBegin(GL_QUADS);
    for (const auto& corner : corners)
        glVertex3f(corner[0], corner[1], 0.12f);
    glEnd();

    glColor4f(p.color.red() * 0.5f, p.color.green() * 0.5f, p.color.blue() * 0.5f, 1.0f);
    glBegin(GL_LINE_STRIP);
    for (const auto& corner : corners)
        glVertex3f(corner[0], corner[1], 0.2f);
    glVertex3f(corners[0][0], corners[0][1], 0.2f);
    glEnd();
}

}   // namespace

void TransferFunctionEditor::drawControlPoints() const
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(originX, originY, 0.0f);
    const ControlPoint* previous = nullptr;
    // previous is null at the first point, so n points give n - 1 segments.
    for (const ControlPoint* p = transferFunction.first; p != nullptr; previous = p, p = p->next) {
        if (previous != nullptr)
            drawSegment(*previous, *p);
        drawMarker(*p);
    }
    glPopMatrix();
}

void TransferFunctionEditor::drawPreviewBar() const
{
    // Shows whatever rebuildLookupTexture left bound on unit 3.
    glActiveTextureARB(glTextureUnit(textureUnit::transferFunction));
    // White leaves the texture's colours unchanged under GL's default modulation. The enable
    // applies to the active unit, so the disable must run while that unit is still active.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_1D);
    glPushMatrix();
    glTranslatef(originX, originY, 0.3f);
    glBegin(GL_QUADS);
    // The coordinate stays in force for the vertices after it, giving 0 along the left edge and 1
    // along the right.
    glMultiTexCoord1f(glTextureUnit(textureUnit::transferFunction), 0.0f);
    glVertex2f(0.0f, -0.1f);
    glVertex2f(0.0f, -0.15f);
    glMultiTexCoord1f(glTextureUnit(textureUnit::transferFunction), 1.0f);
    glVertex2f(width, -0.15f);
    glVertex2f(width, -0.1f);
    glEnd();
    glPopMatrix();
    glDisable(GL_TEXTURE_1D);
}
