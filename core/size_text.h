// "X x Y x Z": the sizes of a volume or a scan as every message about them writes them.
#pragma once

#include <string>

template <class T> std::string sizeText(T x, T y, T z)
{
    return std::to_string(x) + " x " + std::to_string(y) + " x " + std::to_string(z);
}
