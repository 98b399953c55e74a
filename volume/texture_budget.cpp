/*
 * Decides how many bytes of texture memory a volume may take and which halved level of it fits
 * them. textureBudget takes the option if set, else the driver's non-zero answer, else a share of
 * the free host memory. finestLevelThatFits walks from full size downwards until both the byte
 * budget and the caller's test pass.
 */
#include "volume/texture_budget.h"

#include "gl/texture_memory.h"
#include "volume/available_memory.h"

#include <algorithm>
#include <cstdint>


bool parseTextureBudget(const std::string& text, size_t& bytes, std::string& error)
{
    return parseMegabytes("-gpumemory", "the texture memory", text, bytes, error);
}

bool parseMegabytes(const std::string& option, const std::string& what, const std::string& text, size_t& bytes,
    std::string& error)
{
    // Up to a petabyte: anything more is a typing slip, and it keeps the bytes in range.
    constexpr unsigned long long largestMegabytes = 1ull << 30;
    unsigned long long megabytes = 0;
    bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    for (size_t i = 0; digits && i < text.size(); ++i) {
        megabytes = megabytes * 10 + unsigned(text[i] - '0');
        // Tested after each digit, so megabytes stops growing just past the limit and cannot wrap,
        // however long the text is.
        digits = megabytes <= largestMegabytes;
    }
    if (!digits || megabytes == 0) {
        error = option + " takes " + what + " in MB, a whole number from 1 to " +
            std::to_string(largestMegabytes) + ": '" + text + "' is not one.";
        return false;
    }
    bytes = size_t(megabytes) << 20;
    return true;
}

int levelSize(int size, int level)
{
    // An axis of 5 goes to 3, then 2, and stays there; a size of 1 or 2 comes back unchanged at
    // every level.
    int n = size;
    for (int l = 0; l < level && n > 2; ++l)
        n = (n + 1) / 2;
    return n;
}

std::string levelFraction(int level) { return "1/" + std::to_string(1ull << level); }

VolumeLevel finestLevelThatFits(int sizeX, int sizeY, int sizeZ, size_t budgetBytes, const VolumeTexturesFit& fits)
{
    VolumeLevel choice;
    for (int level = 0;; ++level) {
        choice.level = level;
        choice.size[0] = levelSize(sizeX, level);
        choice.size[1] = levelSize(sizeY, level);
        choice.size[2] = levelSize(sizeZ, level);
        const size_t bytes = sizeof(uint16_t) * size_t(choice.size[0]) * size_t(choice.size[1]) * size_t(choice.size[2]);
        // Guarantees that the loop ends: at this size the level is returned even if it misses the
        // budget or fits would refuse it.
        const bool coarsest = choice.size[0] <= 2 && choice.size[1] <= 2 && choice.size[2] <= 2;
        if (coarsest || ((budgetBytes == 0 || bytes <= budgetBytes) && fits(choice.size[0], choice.size[1], choice.size[2])))
            return choice;
    }
}

TextureKnobs textureKnobs;

size_t textureBudget()
{
    if (textureKnobs.budgetOption != 0)
        return textureKnobs.budgetOption;
    if (const size_t driver = driverTextureMemory())
        return driver;
    return availableMemoryBytes() / hostTextureShareDivisor;
}
