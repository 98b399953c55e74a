// The options file: light, camera, transfer-function points and clipping as an XML document.
// Both operations need a loaded volume (the objects of the render context). Failures are
// OptionsError carrying only the message text.
#pragma once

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

// The scene of these settings and objects (the viewer's without them).
void saveOptions(const std::string& path, const RenderState& settings, const RenderContext& objects);
void saveOptions(const std::string& path);
// All or nothing: the whole document is read and every value checked (finite, in the range its
// control and GL take; points ascending in x inside the plot) before anything is applied. A
// refusal leaves every item as it was. Items the document does not name keep their values.
void loadOptions(const std::string& path, RenderState& settings, const RenderContext& objects);
void loadOptions(const std::string& path);
