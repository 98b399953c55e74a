// The options file: light, camera, transfer-function points and clipping as an XML document.
// Both operations need a loaded volume (the objects of the render context). Failures are
// OptionsError carrying only the message text.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

struct RenderContext;
struct RenderState;

struct OptionsError : std::runtime_error {
    explicit OptionsError(const std::string& message, std::string detail = std::string())
        : std::runtime_error(message)
        , detail(std::move(detail))
    {
    }
    std::string detail;   // what was wrong, in words for the user (may be empty)
};

// A second volume laid over the scene's: the optional element "overlay" after "clipping", with
// "file", "opacity" (0 .. 1) and, when one is named, "colortable". A file without it
// loads as before; a scene without an overlay writes none.
struct OverlayOptions {
    std::string file;
    float opacity = 0.5f;
    std::string colorTable;
};
// Lays the document's overlay over the scene once every other value is checked; returns why not
// (empty when it did), and the load is then refused with nothing applied.
using OverlayLoader = std::function<std::string(const OverlayOptions& overlay)>;

// The scene of these settings and objects (the viewer's without them), with its overlay if given.
void saveOptions(const std::string& path, const RenderState& settings, const RenderContext& objects,
    const OverlayOptions* overlay = nullptr);
void saveOptions(const std::string& path);
// All or nothing: the whole document is read and every value checked (finite, in the range its
// control and GL take; points ascending in x inside the plot) before anything is applied. A
// refusal leaves every item as it was. Items the document does not name keep their values. An
// "overlay" element goes to overlayLoader (none: it is ignored).
void loadOptions(const std::string& path, RenderState& settings, const RenderContext& objects,
    const OverlayLoader& overlayLoader = OverlayLoader());
void loadOptions(const std::string& path);
