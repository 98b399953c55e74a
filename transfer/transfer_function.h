// The transfer function's control points: a singly linked list in plot units (x 0 .. width
// for density 0 .. 1, y 0 .. height for opacity), edited by hit-tested operations that keep
// the end points at x 0 and x = width and inner points one marker size from their neighbours.
// No GL here.
#pragma once

#include "core/color.h"

#include <vector>

constexpr float controlPointSize = 0.055f;

struct ControlPoint {
    float x = 0.0f;
    float y = 0.0f;
    float size = controlPointSize;
    Color color;
    ControlPoint* next = nullptr;
};

class TransferFunction {
public:
    // Two end points: (0, 0) red with alpha 0 and (width, height) blue with alpha 1.
    explicit TransferFunction(float width = 4.0f, float height = 1.0f);
    ~TransferFunction();
    TransferFunction(const TransferFunction&) = delete;
    TransferFunction& operator=(const TransferFunction&) = delete;

    bool hitTest(float x, float y) const;
    void selectAt(float x, float y);
    void moveSelected(float x, float y, float alpha);
    void insertPoint(float x, float y, float r, float g, float b, float alpha);
    void removePointAt(float x, float y);
    void recolorPointAt(float x, float y, float r, float g, float b);

    // Replaces the whole chain by points (taken in the given order, unsorted); clears the
    // selection. Used by the options file.
    void replacePoints(const std::vector<ControlPoint>& points);
    int pointCount() const;

    ControlPoint* first = nullptr;
    ControlPoint* selected = nullptr;
    float minX = 0.0f;
    float maxX = 0.0f;
    bool selectedIsFirst = false;
    bool selectedIsLast = false;
    float width;
    float height;   // of the plot: y and alpha run from 0 to here

private:
    void deleteChain();
    // Frees a point already unlinked from the chain, dropping the selection if it named it.
    void destroyPoint(ControlPoint* point);
};
