#include "options/options_file.h"

#include "options/xml_node.h"
#include "panel/render_state.h"
#include "render/camera.h"
#include "render/light.h"
#include "render/render_context.h"
#include "transfer/transfer_function.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <locale>
#include <optional>
#include <sstream>
#include <vector>

namespace {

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
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
}

float channelValue(uint8_t byte) { return static_cast<float>(byte / 255.0); }

void addValue(XMLNode& parent, const char* name, float value) { parent.addChild(name, formatFloat(value)); }

void addMatrix(XMLNode& parent, const char* name, const float* matrix)
{
    XMLNode& group = parent.addChild(name);
    for (int i = 0; i < 16; ++i)
        addValue(group, matrixNames[i], matrix[i]);
}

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
    addValue(group, "zoom", camera.zoom);
}

void addTransferFunction(XMLNode& root, const TransferFunction& transferFunction)
{
    XMLNode& group = root.addChild("transferfunction");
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

void addClipping(XMLNode& root)
{
    XMLNode& group = root.addChild("clipping");
    for (const ClipField& clip : clipFields)
        addValue(group, clip.name, renderState.*clip.field);
}

// ---- loading ----

const XMLNode* childOf(const XMLNode* parent, const char* name)
{
    return parent ? parent->findChild(name) : nullptr;
}

// The value of the child element name of parent, converted like atof and narrowed to float.
// Absent when the element is missing or the number is not finite as a float ("nan", "inf",
// 1e39): such a value never reaches the scene, and its item keeps what it had.
std::optional<float> readValue(const XMLNode* parent, const char* name)
{
    const XMLNode* element = childOf(parent, name);
    if (element == nullptr)
        return std::nullopt;
    const double value = std::atof(element->getText().c_str());
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX)
        return std::nullopt;
    return static_cast<float>(value);
}

// A colour is applied only as a whole: resetting a single channel from its stored byte
// could lower it by one.
void applyColor(Light& light, void (Light::*setter)(float, float, float), const XMLNode* group)
{
    const auto red = readValue(group, "red");
    const auto green = readValue(group, "green");
    const auto blue = readValue(group, "blue");
    if (red && green && blue)
        (light.*setter)(*red, *green, *blue);
}

// Fills positions named in group into matrix; returns whether group exists.
bool readMatrix(const XMLNode* group, float* matrix)
{
    if (group == nullptr)
        return false;
    for (int i = 0; i < 16; ++i)
        if (const auto value = readValue(group, matrixNames[i]))
            matrix[i] = *value;
    return true;
}

void applyLight(Light& light, const XMLNode* group)
{
    applyColor(light, &Light::setAmbient, childOf(group, "ambient"));
    applyColor(light, &Light::setDiffuse, childOf(group, "diffuse"));
    const XMLNode* specular = childOf(group, "specular");
    applyColor(light, &Light::setSpecular, specular);
    if (const auto exponent = readValue(specular, "exponent"))
        light.setExponent(*exponent);

    float orientation[16];
    const float* current = light.getOrientation();
    for (int i = 0; i < 16; ++i)
        orientation[i] = current ? current[i] : (i % 5 == 0 ? 1.0f : 0.0f);
    if (readMatrix(childOf(group, "orientation"), orientation))
        light.setOrientation(orientation);
    light.uploadLightDirection();
}

void applyCamera(Camera& camera, const XMLNode* group)
{
    float rotation[16];
    for (int i = 0; i < 16; ++i)
        rotation[i] = camera.rotation ? camera.rotation[i] : 0.0f;
    const bool haveRotation = readMatrix(childOf(group, "rotation"), rotation);
    const XMLNode* translation = childOf(group, "translation");
    const auto x = readValue(translation, "x");
    const auto y = readValue(translation, "y");

    if (camera.translation) {
        if (x)
            camera.translation[0] = *x;
        if (y)
            camera.translation[1] = *y;
    }
    if (camera.rotation && haveRotation)
        for (int i = 0; i < 16; ++i)
            camera.rotation[i] = rotation[i];
    if (const auto zoom = readValue(group, "zoom"))
        camera.zoom = *zoom;
}

// Inside a new point nothing can stay unchanged: a missing or non-finite value is 0.
float pointValue(const XMLNode* point, const char* name) { return readValue(point, name).value_or(0.0f); }

void applyTransferFunction(TransferFunction& transferFunction, const XMLNode* group)
{
    const std::vector<XMLNode*> elements = group ? group->findChildren("point") : std::vector<XMLNode*>();
    if (elements.size() < 2)
        throw OptionsError(tooFewPoints);
    std::vector<ControlPoint> points;
    points.reserve(elements.size());
    for (const XMLNode* element : elements) {
        ControlPoint point;
        point.x = pointValue(element, "x");
        point.y = pointValue(element, "y");
        point.size = controlPointSize;
        point.color = Color(pointValue(element, "red"), pointValue(element, "green"),
            pointValue(element, "blue"), pointValue(element, "alpha"));
        point.next = nullptr;
        points.push_back(point);
    }
    transferFunction.replacePoints(points);
}

void applyClipping(const XMLNode* group)
{
    for (const ClipField& clip : clipFields)
        if (const auto value = readValue(group, clip.name))
            renderState.*clip.field = *value;
}

}   // namespace

void saveOptions(const std::string& path)
{
    const RenderContext* scene = renderContext;
    if (scene == nullptr || scene->light == nullptr || scene->camera == nullptr ||
        scene->transferFunction == nullptr || scene->light->getOrientation() == nullptr ||
        scene->camera->rotation == nullptr || scene->camera->translation == nullptr)
        throw OptionsError("SaveError");

    XMLNode root("volume_rendering_options");
    addLight(root, *scene->light);
    addCamera(root, *scene->camera);
    addTransferFunction(root, *scene->transferFunction);
    addClipping(root);
    try {
        XMLNode::writeDocument(path, root);
    } catch (const XMLError&) {
        throw OptionsError("SaveError");
    }
}

void loadOptions(const std::string& path)
{
    const RenderContext* scene = renderContext;
    if (scene == nullptr || scene->light == nullptr || scene->camera == nullptr ||
        scene->transferFunction == nullptr)
        throw OptionsError(noScene);

    XMLNode root;
    try {
        XMLNode::readDocument(path, root);
    } catch (const XMLError&) {
        throw OptionsError(fileNotFound);
    }
    applyLight(*scene->light, root.findChild("lightsource"));
    applyCamera(*scene->camera, root.findChild("camera"));
    applyTransferFunction(*scene->transferFunction, root.findChild("transferfunction"));
    applyClipping(root.findChild("clipping"));
}
