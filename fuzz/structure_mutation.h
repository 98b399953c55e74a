// What the structure-aware mutators of the scan formats share: a choice of "interesting"
// numbers (limits, signs, NaN, the values that change a library's path), written into a field
// of a given width, and the fallback to libFuzzer's byte mutation.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

class Mutation {
public:
    explicit Mutation(unsigned seed)
        : random(seed)
    {
    }
    size_t below(size_t n) { return n == 0 ? 0 : size_t(random() % n); }
    bool chance(unsigned inN) { return below(inN) == 0; }

    int64_t integer()
    {
        static const int64_t values[] = {0, 1, -1, 2, 3, 4, 7, 8, 16, 255, 256, 348, 540, 32767, -32768, 65535, 65536,
            2147483647, -2147483647 - 1, 4294967295LL, int64_t(1) << 40, std::numeric_limits<int64_t>::max(),
            std::numeric_limits<int64_t>::min(), -667, 768};
        return chance(4) ? int64_t(random()) - int64_t(random()) : values[below(std::size(values))];
    }
    double real()
    {
        static const double values[] = {0.0, -0.0, 1.0, -1.0, 0.5, 1e-30, 1e30, 1e300, -1e300,
            std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
            -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::denorm_min()};
        return chance(4) ? double(int64_t(random()) - int64_t(random())) / 1000.0 : values[below(std::size(values))];
    }

    // A number into width bytes at data + at, little-endian (or swapped), as an integer or a float.
    void writeNumber(uint8_t* data, size_t width, bool isFloat, bool swapped)
    {
        uint8_t bytes[8];
        if (isFloat && width == 4) {
            const float value = float(real());
            std::memcpy(bytes, &value, 4);
        } else if (isFloat) {
            const double value = real();
            std::memcpy(bytes, &value, 8);
        } else {
            const int64_t value = integer();
            std::memcpy(bytes, &value, 8);
        }
        for (size_t i = 0; i < width; ++i)
            data[i] = bytes[swapped ? width - 1 - i : i];
    }

    // A decimal number as text, sometimes a long or a strange one.
    std::string numberText()
    {
        switch (below(6)) {
        case 0: return std::to_string(integer());
        case 1: return std::string(1 + below(3000), char('0' + below(10)));
        case 2: return "nan";
        case 3: return "1x";
        default: {
            char text[64];
            std::snprintf(text, sizeof text, "%g", real());
            return text;
        }
        }
    }

private:
    std::minstd_rand random;
};

// Copies text into data (at most maxSize bytes) and returns its new size.
inline size_t storeMutated(const std::string& text, uint8_t* data, size_t maxSize)
{
    const size_t size = std::min(text.size(), maxSize);
    std::memcpy(data, text.data(), size);
    return size;
}
