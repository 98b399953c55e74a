/*
 * Keeps the transfer function's control points as a singly linked chain that owns its nodes,
 * ordered by x from the left end to the right. Editing calls find a point by its marker box and
 * change the first one hit. selectAt stores the point and the x range it may move in, and
 * moveSelected then works from that stored state. Whatever deletes a node must also clear a
 * selection that points to it.
 */
#include "transfer/transfer_function.h"

namespace {

ControlPoint* makePoint(float x, float y, const Color& color, ControlPoint* next)
{
    ControlPoint* point = new ControlPoint();
    point->x = x;
    point->y = y;
    point->size = controlPointSize;
    point->color = color;
    point->next = next;
    return point;
}

// Strict box test; each bound is a float so that it matches the drawn marker exactly.
bool hits(const ControlPoint& p, float x, float y)
{
    const float half = p.size * 0.5f;
    const float left = p.x - half;
    const float right = p.x + half;
    const float bottom = p.y - half;
    const float top = p.y + half;
    return left < x && x < right && bottom < y && y < top;
}

}   // namespace

TransferFunction::TransferFunction(float width, float height)
    : width(width)
    , height(height)
{
    // Built from the back, since each point takes its successor on creation.
    ControlPoint* last = makePoint(width, height, Color(0.0f, 0.0f, 1.0f, 1.0f), nullptr);
    first = makePoint(0.0f, 0.0f, Color(1.0f, 0.0f, 0.0f, 0.0f), last);
}

TransferFunction::~TransferFunction() { deleteChain(); }

void TransferFunction::deleteChain()
{
    while (first != nullptr) {
        ControlPoint* next = first->next;
        delete first;
        first = next;
    }
    selected = nullptr;
}

bool TransferFunction::hitTest(float x, float y) const
{
    for (const ControlPoint* p = first; p != nullptr; p = p->next)
        if (hits(*p, x, y))
            return true;
    return false;
}

void TransferFunction::selectAt(float x, float y)
{
    ControlPoint* previous = nullptr;
    for (ControlPoint* p = first; p != nullptr; previous = p, p = p->next) {
        if (!hits(*p, x, y))
            continue;
        selected = p;
        selectedIsFirst = previous == nullptr;
        // A chain of one point counts as first, not last.
        selectedIsLast = !selectedIsFirst && p->next == nullptr;
        if (!selectedIsFirst && !selectedIsLast) {
            // One marker size between centres lets neighbouring markers touch but not overlap.
            // With size 0.1 and neighbours at 0.2 and 0.8, x may run from 0.3 to 0.7.
            minX = previous->x + previous->size;
            maxX = p->next->x - p->next->size;
        }
        return;
    }
}

void TransferFunction::moveSelected(float x, float y, float alpha)
{
    if (selected == nullptr)
        return;
    // End points move only in height, so the chain keeps its span.
    if (!selectedIsFirst && !selectedIsLast) {
        // A position exactly on a bound keeps the old x: only strict comparisons move it.
        if (minX < x && x < maxX)
            selected->x = x;
        else if (x < minX)
            selected->x = minX;
        else if (x > maxX)
            selected->x = maxX;
    }
    selected->y = y;
    selected->color.setAlpha(alpha);
}

void TransferFunction::destroyPoint(ControlPoint* point)
{
    if (selected == point)
        selected = nullptr;
    delete point;
}

void TransferFunction::insertPoint(float x, float y, float r, float g, float b, float alpha)
{
    // Must be built before the loop, where b names a point instead of the blue value.
    const Color color(r, g, b, alpha);
    for (ControlPoint* a = first; a != nullptr && a->next != nullptr; a = a->next) {
        ControlPoint* b = a->next;
        if (!(a->x <= x && x <= b->x))
            continue;
        // Within half a marker of an end, the new point replaces that end and takes its exact x, 0
        // or width. Elsewhere it needs a full marker size to both neighbours, or nothing is
        // inserted. With size 0.1 and the first point at 0, x = 0.04 replaces it and 0.07 is
        // ignored.
        if (a == first && x <= a->x + a->size * 0.5f) {
            first = makePoint(0.0f, y, color, b);
            destroyPoint(a);
        } else if (b->next == nullptr && x >= b->x - b->size * 0.5f) {
            a->next = makePoint(width, y, color, nullptr);
            destroyPoint(b);
        } else if (x >= a->x + a->size && x <= b->x - b->size) {
            a->next = makePoint(x, y, color, b);
        }
        return;
    }
}

void TransferFunction::removePointAt(float x, float y)
{
    if (first == nullptr)
        return;
    for (ControlPoint* previous = first; previous->next != nullptr; previous = previous->next) {
        ControlPoint* p = previous->next;
        // The search starts after the first point and passes over the last, so both ends survive.
        if (p->next == nullptr || !hits(*p, x, y))
            continue;
        previous->next = p->next;
        destroyPoint(p);
        return;
    }
}

void TransferFunction::recolorPointAt(float x, float y, float r, float g, float b)
{
    for (ControlPoint* p = first; p != nullptr; p = p->next) {
        if (!hits(*p, x, y))
            continue;
        // Alpha is left alone, as it belongs to the point's height and is set by moveSelected.
        p->color.setRed(r);
        p->color.setGreen(g);
        p->color.setBlue(b);
        return;
    }
}

void TransferFunction::replacePoints(const std::vector<ControlPoint>& points)
{
    deleteChain();
    selectedIsFirst = false;
    selectedIsLast = false;
    // tail points at the link to fill next, so the first point needs no special case. The points
    // are taken in the given order without sorting, so they must come with ascending x; an empty
    // list leaves first null.
    ControlPoint** tail = &first;
    for (const ControlPoint& p : points) {
        *tail = makePoint(p.x, p.y, p.color, nullptr);   // size is always the marker size
        tail = &(*tail)->next;
    }
}

int TransferFunction::pointCount() const
{
    int count = 0;
    for (const ControlPoint* p = first; p != nullptr; p = p->next)
        ++count;
    return count;
}
