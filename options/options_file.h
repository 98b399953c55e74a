// The options file: light, camera, transfer-function points and clipping as an XML document.
// Both operations need a loaded volume (the objects of the render context). Failures are
// OptionsError carrying only the message text.
#pragma once

#include <stdexcept>
#include <string>

struct OptionsError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void saveOptions(const std::string& path);
void loadOptions(const std::string& path);
