/*
 * Saves the light, camera, transfer function, clipping and an optional overlay as an XML document,
 * and loads them back. Saving builds the whole tree from the scene objects and then writes it.
 * Loading goes in two stages: readOptions collects checked values in a LoadedOptions without
 * touching the scene, then the apply functions copy them in. A refusal is thrown in the first
 * stage, so a bad document leaves the current settings as they were. Both directions share
 * matrixNames and clipFields, which keep the element names the same.
 */
#include "options/options_file.h"

#include "core/render_context.h"
#include "core/render_state.h"
#include "options/xml_node.h"
#include "render/camera.h"
#include "render/light.h"
#include "transfer/transfer_function.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <locale>
#include <optional>
#include <sstream>
#include <vector>

namespace {

// Also the message for a refused document and for an overlay that does not load; the detail beside
// it tells the real cause.
const char* const fileNotFound = "error while loading the xml config file: file not found";
const char* const tooFewPoints =
    "error while loading the xml config file: file empty or too few transferfunction points found";
const char* const noScene = "error while loading the xml config file: no volume loaded";

// Position i of a column-major matrix is element a<i/4+1><i%4+1>.
const char* const matrixNames[16] = {"a11", "a12", "a13", "a14", "a21", "a22", "a23", "a24", "a31", "a32",
    "a33", "a34", "a41", "a42", "a43", "a44"};

struct ClipField {
    const char* name;
    float RenderState::*field;
};
// The order is a rule: each axis has its minus field at 2 * axis and its plus field right after
// it, as readClipping expects, and LoadedOptions::clips uses the same index.
const ClipField clipFields[6] = {
    {"x", &RenderState::clipXMinus},
    {"x_inverse", &RenderState::clipXPlus},
    {"y", &RenderState::clipYMinus},
    {"y_inverse", &RenderState::clipYPlus},
    {"z", &RenderState::clipZMinus},
    {"z_inverse", &RenderState::clipZPlus},
};

// ---- saving ----

// The general format of a default stream: six significant digits, no trailing zeros.
std::string formatFloat(float value)
{
    std::ostringstream text;
    // A new stream takes the global locale, which may write 0,5 for 0.5; the classic one keeps the
    // point.
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
}

// Maps 0 .. 255 to 0 .. 1, the range unitRange accepts on loading. Byte 128 is written as
// 0.501961.
float channelValue(uint8_t byte) { return static_cast<float>(byte / 255.0); }

void addValue(XMLNode& parent, const char* name, float value) { parent.addChild(name, formatFloat(value)); }

void addMatrix(XMLNode& parent, const char* name, const float* matrix)
{
    XMLNode& group = parent.addChild(name);
    for (int i = 0; i < 16; ++i)
        addValue(group, matrixNames[i], matrix[i]);
}

// Returns the new group so that addLight can add the exponent to the specular colour.
XMLNode& addColor(XMLNode& parent, const char* name, const Color& color)
{
    XMLNode& group = parent.addChild(name);
    addValue(group, "red", channelValue(color.r));
    addValue(group, "green", channelValue(color.g));
    addValue(group, "blue", channelValue(color.b));
    return group;
}

void addLight(XMLNode& root, const Light& light)
{
    XMLNode& group = root.addChild("lightsource");
    addColor(group, "ambient", light.getAmbient());
    addColor(group, "diffuse", light.getDiffuse());
    // The exponent lies inside "specular", and readLight looks for it there.
    addValue(addColor(group, "specular", light.getSpecular()), "exponent", light.getExponent());
    addMatrix(group, "orientation", light.getOrientation());
}

void addCamera(XMLNode& root, const Camera& camera)
{
    XMLNode& group = root.addChild("camera");
    XMLNode& translation = group.addChild("translation");
    addValue(translation, "x", camera.translation[0]);
    addValue(translation, "y", camera.translation[1]);
    addMatrix(group, "rotation", camera.rotation);
    addValue(group, "zoom", *camera.zoom);
}

void addTransferFunction(XMLNode& root, const TransferFunction& transferFunction)
{
    XMLNode& group = root.addChild("transferfunction");
    // Points are written in list order. readPoints accepts them only with rising x, so the list
    // must be in that order for the file to load again.
    for (const ControlPoint* point = transferFunction.first; point != nullptr; point = point->next) {
        XMLNode& element = group.addChild("point");
        addValue(element, "x", point->x);
        addValue(element, "y", point->y);
        addValue(element, "red", channelValue(point->color.r));
        addValue(element, "green", channelValue(point->color.g));
        addValue(element, "blue", channelValue(point->color.b));
        addValue(element, "alpha", channelValue(point->color.a));
    }
}

void addClipping(XMLNode& root, const RenderState& settings)
{
    XMLNode& group = root.addChild("clipping");
    for (const ClipField& clip : clipFields)
        addValue(group, clip.name, settings.*clip.field);
}

void addOverlay(XMLNode& root, const OverlayOptions& overlay)
{
    XMLNode& group = root.addChild("overlay");
    group.addChild("file", overlay.file);
    addValue(group, "opacity", overlay.opacity);
    // An empty table name is left out, and loading without the element leaves colorTable at its
    // default.
    if (!overlay.colorTable.empty())
        group.addChild("colortable", overlay.colorTable);
}

// ---- loading: the whole document is read and checked before anything is applied ----

// Why a document is refused; loadOptions adds the file name and the message.
struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Both ends belong to the range.
struct Range {
    float low;
    float high;
};
const Range unitRange{0.0f, 1.0f};
// Lets every finite float through; used where only readValue's test for finite numbers matters.
const Range finiteRange{-FLT_MAX, FLT_MAX};

// Matrices as the arcballs write them: rotations, to the six digits of a saved file.
constexpr float rotationTolerance = 1e-3f;
// The two cuts of an axis may exceed the panel's limit by the rounding of a saved file.
constexpr double clipSumTolerance = 1e-5;

std::string shown(const std::string& text)
{
    // Text from the file may be of any length, so a message shows its first 32 characters at most.
    return "\"" + (text.size() > 32 ? text.substr(0, 32) + "..." : text) + "\"";
}

const XMLNode* childOf(const XMLNode* parent, const char* name)
{
    // Passing a null parent on lets lookups be chained: when a group is missing, everything below
    // it reads as missing too, with no test at each level.
    return parent ? parent->findChild(name) : nullptr;
}

// The number of element name of parent, converted like atof (text that is no number is 0);
// none when the element is missing. Not finite as a float, or outside range: refused.
std::optional<float> readValue(const XMLNode* parent, const std::string& where, const char* name, Range range)
{
    const XMLNode* element = childOf(parent, name);
    if (element == nullptr)
        return std::nullopt;
    const std::string path = where + "/" + name;
    const double value = std::atof(element->getText().c_str());
    // Tested as a double, before the cast: 1e39 is finite here but beyond FLT_MAX, and converting
    // it to float would be undefined.
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX)
        throw Refusal(path + " is " + shown(element->getText()) + ", not a finite number");
    const float number = static_cast<float>(value);
    if (number < range.low || number > range.high)
        throw Refusal(path + " is " + formatFloat(number) + ", outside " + formatFloat(range.low) + " .. " +
            formatFloat(range.high));
    return number;
}

// For values that have no current setting to fall back on, such as those of a new control point.
float requiredValue(const XMLNode* parent, const std::string& where, const char* name, Range range)
{
    if (const auto value = readValue(parent, where, name, range))
        return *value;
    throw Refusal(where + " has no " + name);
}

struct Rgb {
    float r, g, b;
};

// A colour is taken only as a whole: resetting a single channel from its stored byte could
// lower it by one.
std::optional<Rgb> readColor(const XMLNode* group, const std::string& where)
{
    // All three are read before the test below, so a red of 1.5 refuses the document even when
    // green is missing.
    const auto red = readValue(group, where, "red", unitRange);
    const auto green = readValue(group, where, "green", unitRange);
    const auto blue = readValue(group, where, "blue", unitRange);
    if (red && green && blue)
        return Rgb{*red, *green, *blue};
    return std::nullopt;
}

using Matrix = std::array<float, 16>;

bool isRotation(const Matrix& m)
{
    // A NaN or infinite difference fails this comparison, so huge elements whose products overflow
    // are refused too.
    auto near = [](float value, float expected) { return std::fabs(value - expected) <= rotationTolerance; };
    for (int a = 0; a < 3; ++a)
        for (int b = a; b < 3; ++b) {
            // Columns lie four floats apart. With b starting at a, six products are tested: each
            // column with itself must give 1, two different ones 0.
            const float dot = m[4 * a] * m[4 * b] + m[4 * a + 1] * m[4 * b + 1] + m[4 * a + 2] * m[4 * b + 2];
            if (!near(dot, a == b ? 1.0f : 0.0f))
                return false;
        }
    // The third column is the cross product of the first two: no mirror image.
    const float crossZ = m[0] * m[5] - m[1] * m[4];
    // In column-major order m[12] to m[14] hold a translation and m[3], m[7] and m[11] the bottom
    // row; all of them must be near 0.
    return near(m[10], crossZ) && near(m[3], 0) && near(m[7], 0) && near(m[11], 0) && near(m[12], 0) &&
        near(m[13], 0) && near(m[14], 0) && near(m[15], 1);
}

// The elements named in group over the current matrix; none when the group is missing.
std::optional<Matrix> readMatrix(const XMLNode* group, const std::string& where, const float* current)
{
    if (group == nullptr)
        return std::nullopt;
    Matrix matrix;
    for (int i = 0; i < 16; ++i) {
        // Without a current matrix the identity fills the gaps: i % 5 is 0 at positions 0, 5, 10
        // and 15, the diagonal.
        const float fallback = current ? current[i] : (i % 5 == 0 ? 1.0f : 0.0f);
        matrix[i] = readValue(group, where, matrixNames[i], finiteRange).value_or(fallback);
    }
    // Tested after the merge, so a document that gives only some elements is refused when they do
    // not fit the current ones.
    if (!isRotation(matrix))
        throw Refusal(where + " is not a rotation matrix");
    return matrix;
}

// Everything a document gives, checked; what it does not give stays as it is.
struct LoadedOptions {
    std::optional<Rgb> ambient, diffuse, specular;
    std::optional<float> exponent;
    std::optional<Matrix> orientation;
    std::optional<float> translationX, translationY;
    std::optional<Matrix> rotation;
    std::optional<float> zoom;
    // Not optional like the other fields: readPoints fills it with at least two points or throws.
    std::vector<ControlPoint> points;
    std::optional<float> clips[6];
    std::optional<OverlayOptions> overlay;
};

void readLight(const XMLNode* group, const Light& light, LoadedOptions& out)
{
    const std::string where = "lightsource";
    // group may be null here; childOf and readValue then yield nothing and the light keeps its
    // values.
    out.ambient = readColor(childOf(group, "ambient"), where + "/ambient");
    out.diffuse = readColor(childOf(group, "diffuse"), where + "/diffuse");
    const XMLNode* specular = childOf(group, "specular");
    out.specular = readColor(specular, where + "/specular");
    // Any finite exponent: the "Exp." spinner has no limits, and the light sends GL its share
    // of 0 .. 128 only.
    out.exponent = readValue(specular, where + "/specular", "exponent", finiteRange);
    out.orientation =
        readMatrix(childOf(group, "orientation"), where + "/orientation", light.getOrientation());
}

void readCamera(const XMLNode* group, const Camera& camera, LoadedOptions& out)
{
    const XMLNode* translation = childOf(group, "translation");
    out.translationX = readValue(translation, "camera/translation", "x", finiteRange);
    out.translationY = readValue(translation, "camera/translation", "y", finiteRange);
    out.rotation = readMatrix(childOf(group, "rotation"), "camera/rotation", camera.rotation);
    out.zoom = readValue(group, "camera", "zoom", finiteRange);
    // finiteRange alone is not enough: the allowed zooms form two ranges, one negative and one
    // positive, with a gap around 0 that a single Range cannot express.
    if (out.zoom && !isCameraZoom(*out.zoom))
        throw Refusal("camera/zoom is " + formatFloat(*out.zoom) + ", outside " + formatFloat(-maxZoom) +
            " .. " + formatFloat(-minZoom) + " and " + formatFloat(minZoom) + " .. " + formatFloat(maxZoom));
}

// At least two points, ascending in x, inside the plot; every point gives all six values.
void readPoints(const XMLNode* group, const TransferFunction& transferFunction, LoadedOptions& out)
{
    // A missing group counts as zero points and ends in the same error as a group with too few.
    const std::vector<XMLNode*> elements = group ? group->findChildren("point") : std::vector<XMLNode*>();
    if (elements.size() < 2)
        throw OptionsError(tooFewPoints,
            "'transferfunction' holds " + std::to_string(elements.size()) +
                " \"point\" elements; at least 2 are needed");
    // The plot size comes from the current transfer function, so the same file can load into one
    // and be refused by a smaller one.
    const Range xRange{0.0f, transferFunction.width};
    const Range yRange{0.0f, transferFunction.height};
    for (size_t i = 0; i < elements.size(); ++i) {
        const XMLNode* element = elements[i];
        // Counted from 1 for the reader of the message.
        const std::string where = "transferfunction/point " + std::to_string(i + 1);
        ControlPoint point;
        point.x = requiredValue(element, where, "x", xRange);
        point.y = requiredValue(element, where, "y", yRange);
        // C++ does not fix the order in which arguments are evaluated, so with several bad colour
        // values the one named in the message may vary.
        point.color = Color(requiredValue(element, where, "red", unitRange),
            requiredValue(element, where, "green", unitRange),
            requiredValue(element, where, "blue", unitRange),
            requiredValue(element, where, "alpha", unitRange));
        // Equal x is refused as well: 10 after 10 fails, 10.5 after 10 passes.
        if (!out.points.empty() && !(point.x > out.points.back().x))
            throw Refusal(where + " has x " + formatFloat(point.x) + ", not above the x " +
                formatFloat(out.points.back().x) + " of the point before it");
        out.points.push_back(point);
    }
}

void readClipping(const XMLNode* group, const RenderState& settings, LoadedOptions& out)
{
    for (int i = 0; i < 6; ++i)
        out.clips[i] = readValue(group, "clipping", clipFields[i].name, unitRange);
    // The two cuts of one axis (minus, then plus) must leave a slab, as the panel's limits do.
    for (int axis = 0; axis < 3; ++axis) {
        // Axis 1 gives 2 and 3, which are y and y_inverse.
        const int minus = 2 * axis, plus = 2 * axis + 1;
        // A cut the document leaves out counts with its current value, since that is what it will
        // be combined with. A file with x 0.3 only, loaded while clipXPlus is 0.2, is tested as
        // 0.5.
        const float minusValue = out.clips[minus].value_or(settings.*clipFields[minus].field);
        const float plusValue = out.clips[plus].value_or(settings.*clipFields[plus].field);
        // Added as doubles, so the sum brings no float rounding of its own on top of the
        // tolerance.
        if (double(minusValue) + double(plusValue) > double(maxClipSum) + clipSumTolerance)
            throw Refusal(std::string("clipping/") + clipFields[minus].name + " " + formatFloat(minusValue) +
                " and clipping/" + clipFields[plus].name + " " + formatFloat(plusValue) +
                " together cut more than " + formatFloat(maxClipSum) + " of the axis");
    }
}

void readOverlay(const XMLNode* group, LoadedOptions& out)
{
    // No overlay element is fine and leaves loaded.overlay empty; an element without a file name
    // is refused.
    if (group == nullptr)
        return;
    const XMLNode* file = childOf(group, "file");
    if (file == nullptr || file->getText().empty())
        throw Refusal("overlay has no file");
    OverlayOptions overlay;
    overlay.file = file->getText();
    // A missing opacity keeps the default of OverlayOptions.
    overlay.opacity = readValue(group, "overlay", "opacity", unitRange).value_or(overlay.opacity);
    if (const XMLNode* table = childOf(group, "colortable"))
        overlay.colorTable = table->getText();
    out.overlay = overlay;
}

LoadedOptions readOptions(const XMLNode& root, const RenderState& settings, const RenderContext& scene)
{
    // Settings and scene are only read here, for the values that fill gaps and for limits. The
    // groups are looked up by name, so their order in the file does not matter, but the order of
    // these calls decides which of several errors is reported.
    LoadedOptions loaded;
    readLight(root.findChild("lightsource"), *scene.light, loaded);
    readCamera(root.findChild("camera"), *scene.camera, loaded);
    readPoints(root.findChild("transferfunction"), *scene.transferFunction, loaded);
    readClipping(root.findChild("clipping"), settings, loaded);
    readOverlay(root.findChild("overlay"), loaded);
    return loaded;
}

// ---- applying a checked document: nothing here can fail ----

void applyLight(Light& light, RenderState& settings, const LoadedOptions& loaded)
{
    if (loaded.ambient)
        light.setAmbient(loaded.ambient->r, loaded.ambient->g, loaded.ambient->b);
    if (loaded.diffuse)
        light.setDiffuse(loaded.diffuse->r, loaded.diffuse->g, loaded.diffuse->b);
    if (loaded.specular)
        light.setSpecular(loaded.specular->r, loaded.specular->g, loaded.specular->b);
    if (loaded.exponent)
        light.setExponent(*loaded.exponent);
    if (loaded.orientation) {
        light.setOrientation(loaded.orientation->data());
        // The "Direction" ball shows the loaded light and turns it from there.
        std::copy(loaded.orientation->begin(), loaded.orientation->end(), settings.lightRotation.begin());
    }
    // Comes after setOrientation so that it works with the loaded orientation; it is also called
    // when the document gives none.
    light.uploadLightDirection();
}

void applyCamera(Camera& camera, RenderState& settings, const LoadedOptions& loaded)
{
    // loadOptions does not require the translation and rotation arrays, as saveOptions does, so
    // they are tested here.
    if (camera.translation) {
        if (loaded.translationX)
            camera.translation[0] = *loaded.translationX;
        if (loaded.translationY)
            camera.translation[1] = *loaded.translationY;
    }
    if (camera.rotation && loaded.rotation)
        std::copy(loaded.rotation->begin(), loaded.rotation->end(), camera.rotation);
    if (loaded.zoom) {
        *camera.zoom = *loaded.zoom;
        settings.zoom = *loaded.zoom;   // the "Zoom" control goes on from the loaded value
    }
}

void applyClipping(RenderState& settings, const LoadedOptions& loaded)
{
    for (int i = 0; i < 6; ++i)
        if (loaded.clips[i])
            settings.*clipFields[i].field = *loaded.clips[i];
}

}   // namespace

// The short forms work on the global settings and scene.
void saveOptions(const std::string& path) { saveOptions(path, renderState, *renderContext); }

// Needs the light's orientation and the camera's arrays as well as the objects themselves, and
// throws before any file is written when one is missing. A null overlay writes no overlay element.
void saveOptions(const std::string& path, const RenderState& settings, const RenderContext& objects,
    const OverlayOptions* overlay)
{
    const RenderContext* scene = &objects;
    if (scene == nullptr || scene->light == nullptr || scene->camera == nullptr ||
        scene->transferFunction == nullptr || scene->light->getOrientation() == nullptr ||
        scene->camera->rotation == nullptr || scene->camera->translation == nullptr)
        throw OptionsError("SaveError");

    XMLNode root("volume_rendering_options");
    addLight(root, *scene->light);
    addCamera(root, *scene->camera);
    addTransferFunction(root, *scene->transferFunction);
    addClipping(root, settings);
    if (overlay != nullptr)
        addOverlay(root, *overlay);
    try {
        // The tree is complete by now, so the file is touched only after all values were
        // collected.
        XMLNode::writeDocument(path, root);
    } catch (const XMLError& error) {
        throw OptionsError("SaveError", error.detail);
    }
}

void loadOptions(const std::string& path) { loadOptions(path, renderState, *renderContext); }

// Order matters: parse, check, load the overlay, then apply. Everything that may refuse the
// document has to stay above the apply calls, or a failed load would leave the scene half changed.
void loadOptions(const std::string& path, RenderState& settings, const RenderContext& objects,
    const OverlayLoader& overlayLoader)
{
    const RenderContext* scene = &objects;
    if (scene == nullptr || scene->light == nullptr || scene->camera == nullptr ||
        scene->transferFunction == nullptr)
        throw OptionsError(noScene);

    XMLNode root;
    try {
        XMLNode::readDocument(path, root);
    } catch (const XMLError& error) {
        // The detail is preferred; the general text of the XML error stands in when there is none.
        throw OptionsError(fileNotFound, error.detail.empty() ? error.what() : error.detail);
    }
    LoadedOptions loaded;
    try {
        loaded = readOptions(root, settings, *scene);
    } catch (const Refusal& refusal) {
        throw OptionsError(fileNotFound, "'" + path + "': " + refusal.what());
    } catch (const OptionsError& error) {
        throw OptionsError(error.what(), "'" + path + "': " + error.detail);
    }
    // The loader reports failure by a non-empty text. It runs after all checks, so no overlay is
    // loaded for a document that is refused anyway. Without a loader the overlay element is
    // checked but not used.
    if (loaded.overlay && overlayLoader)
        if (const std::string why = overlayLoader(*loaded.overlay); !why.empty())
            throw OptionsError(fileNotFound, "'" + path + "': overlay/file " + shown(loaded.overlay->file) + ": " + why);
    applyLight(*scene->light, settings, loaded);
    applyCamera(*scene->camera, settings, loaded);
    // Replaces all points without a test, since a document without valid points never gets this
    // far.
    scene->transferFunction->replacePoints(loaded.points);
    applyClipping(settings, loaded);
}
