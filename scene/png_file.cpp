#include "scene/png_file.h"

#include <IL/il.h>

#include <cstdio>

namespace {

// The window shows colour only; the frame buffer's alpha is what blending left behind and would
// make the file's background transparent in an image viewer. The file shows what the screen does.
void makeOpaque(std::vector<unsigned char>& pixels)
{
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
}

bool failed() { return ilGetError() != IL_NO_ERROR; }

void clearIlErrors()
{
    for (int i = 0; i < 16 && ilGetError() != IL_NO_ERROR; ++i) { }
}

// DevIL does not report a failed write (a full disk leaves a cut file behind), so it writes to a
// stream of ours whose every error is seen; a failed write removes its file, keeping the number
// free. The name is created afresh, never replacing a file that appeared meanwhile. ilSaveF's
// result is no help either: DevIL 1.8 narrows the byte count to a boolean on the way, so a PNG
// of 256 * n bytes reads as a failure; its error state and the bytes on the stream tell.
bool savePngFile(const std::string& name)
{
    std::FILE* file = std::fopen(name.c_str(), "wbx");
    if (file == nullptr)
        return false;
    ilSaveF(IL_PNG, file);
    bool ok = !failed() && std::ftell(file) > 0;
    ok = std::fflush(file) == 0 && !std::ferror(file) && ok;
    ok = std::fclose(file) == 0 && ok;
    if (!ok)
        std::remove(name.c_str());
    return ok;
}

// Fills and writes the bound DevIL image; the reason of a failure, or an empty text.
std::string writeBoundImage(const std::string& name, int width, int height, std::vector<unsigned char>& pixels)
{
    ilTexImage(width, height, 1, 4, IL_RGBA, IL_UNSIGNED_BYTE, pixels.data());
    if (failed())
        return "Unable to store image";
    if (!savePngFile(name))
        return "Unable to save image";
    return "";
}

}   // namespace

std::string writeNewPng(const std::string& name, int width, int height, std::vector<unsigned char>& pixels)
{
    makeOpaque(pixels);
    clearIlErrors();
    ILuint image = 0;
    ilGenImages(1, &image);
    if (failed())
        return "Unable to create image";
    ilBindImage(image);
    const std::string failure = failed() ? "Unable to bind image" : writeBoundImage(name, width, height, pixels);
    ilBindImage(0);
    ilDeleteImages(1, &image);
    return failure;
}
