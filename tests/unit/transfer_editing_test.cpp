// The point-editing rules and the plot's mouse protocol, driven as the window would drive
// them: sequences of GLUT button events in plot coordinates on the default five points.
#include "transfer/transfer_function.h"
#include "transfer/transfer_function_editor.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The plot is 4 wide and 1 high, so a height is already the fraction that becomes alpha.
constexpr float plotWidth = 4.0f;
constexpr float plotHeight = 1.0f;
// Where the plot's origin lies in the window; a window position less this is a plot position, so
// (4.5, 0.7) becomes (2.0, 0.5).
constexpr float originX = 2.5f;
constexpr float originY = 0.2f;

// Plot x of the default points: red, white, green, yellow, blue.
constexpr float whiteX = 1.0f;
constexpr float greenX = 4.0f / 3.0f;
constexpr float yellowX = 4.0f * 2.0f / 3.0f;

// One call of handlePlotMouse. A motion with the button held is a further GLUT_DOWN at the new
// position, which is why a drag below is a run of leftDown events.
struct Event {
    int button, state;
    float px, py;
};

Event leftDown(float x, float y) { return {GLUT_LEFT_BUTTON, GLUT_DOWN, x, y}; }
Event leftUp(float x, float y) { return {GLUT_LEFT_BUTTON, GLUT_UP, x, y}; }
Event rightDown(float x, float y) { return {GLUT_RIGHT_BUTTON, GLUT_DOWN, x, y}; }
Event rightUp(float x, float y) { return {GLUT_RIGHT_BUTTON, GLUT_UP, x, y}; }
Event middleUp(float x, float y) { return {GLUT_MIDDLE_BUTTON, GLUT_UP, x, y}; }
// A window position, converted as the editor converts it.
Event leftUpAtWindow(float x, float y) { return leftUp(x - originX, y - originY); }

// The state of one point after the events. index refers to the resulting list, so it shifts when a
// point before it was added or removed: yellow is 3 at first and 2 once green is gone.
struct Expected {
    int index;   // point to check
    float x, y;
    int alpha;
    int r, g, b;   // -1: not checked
};

// The events run in order on one fresh function; draggingAfter is the flag they must leave, true
// where a left drag is still held at the end.
struct Case {
    const char* name;
    std::vector<Event> events;
    int pointCount;
    Expected point;
    bool draggingAfter;
};

// Walks the linked list from its first point; an index past the end gives null.
const ControlPoint* pointAt(const TransferFunction& f, int index)
{
    const ControlPoint* p = f.first;
    for (int i = 0; i < index && p != nullptr; ++i)
        p = p->next;
    return p;
}

// What the mouse edits must keep: at least two points, the first at x 0, the last at the plot's
// width, and x rising strictly from point to point. The count is asserted first because the lines
// below dereference f.first.
void expectInvariants(const TransferFunction& f, const std::string& name)
{
    ASSERT_GE(f.pointCount(), 2) << name;
    EXPECT_EQ(f.first->x, 0.0f) << name;
    const ControlPoint* p = f.first;
    for (; p->next != nullptr; p = p->next)
        EXPECT_LT(p->x, p->next->x) << name;
    EXPECT_EQ(p->x, plotWidth) << name;
}

}   // namespace

TEST(TransferEditing, DefaultPointsInOrder)
{
    TransferFunction f(plotWidth, plotHeight);
    insertDefaultPoints(f, plotWidth, plotHeight);
    // Alpha is the height times 255, truncated: 0.7 gives 178.5 and so 178.
    const struct {
        float x, y;
        int r, g, b, a;
    } want[] = {{0.0f, 0.0f, 255, 0, 0, 0}, {1.0f, 0.4f, 255, 255, 255, 102},
        {1.3333334f, 0.2f, 0, 255, 0, 51}, {2.6666667f, 0.7f, 255, 255, 0, 178},
        {4.0f, 1.0f, 0, 0, 255, 255}};
    ASSERT_EQ(f.pointCount(), 5);
    for (int i = 0; i < 5; ++i) {
        const ControlPoint* p = pointAt(f, i);
        EXPECT_EQ(p->x, want[i].x) << i;
        EXPECT_EQ(p->y, want[i].y) << i;
        EXPECT_EQ(p->size, 0.055f) << i;
        EXPECT_EQ(p->color.r, want[i].r) << i;
        EXPECT_EQ(p->color.g, want[i].g) << i;
        EXPECT_EQ(p->color.b, want[i].b) << i;
        EXPECT_EQ(p->color.a, want[i].a) << i;
    }
    EXPECT_EQ(f.selected, nullptr);
}

TEST(TransferEditing, MouseSequencesOnTheDefaultPoints)
{
    const float lastInnerX = plotWidth - controlPointSize;   // 3.945
    // Neighbours bound a drag at one marker, 0.055: yellow pulled to 0.5 stops at green's 1.3333 +
    // 0.055 = 1.3883. Beyond a bound x is clamped to it, but a move exactly onto a bound leaves x
    // alone, so the point dragged by way of 3.0 stays there. A left release without a grab
    // inserts. Nearer than 0.055 to an end it replaces that end point, at the end's own x; that
    // near to an inner point it does nothing, so 1.05 is refused beside white at 1.0 while 1.055
    // is taken.
    const Case cases[] = {
        {"click inserts a white point at (4.5, 0.7)", {leftUpAtWindow(4.5f, 0.7f)}, 6,
            {3, 2.0f, 0.7f - 0.2f, 127, 255, 255, 255}, false},
        {"press and release on a centre only sets alpha from height",
            {leftDown(greenX, 0.2f), leftUp(greenX, 0.2f)}, 5, {2, greenX, 0.2f, 51, 0, 255, 0}, false},
        {"drag yellow right stops one marker short of the end",
            {leftDown(yellowX, 0.7f), leftDown(3.99f, 0.7f), leftUp(3.99f, 0.7f)}, 5,
            {3, lastInnerX, 0.7f, 178, 255, 255, 0}, false},
        {"drag yellow past green stops one marker after it", {leftDown(yellowX, 0.7f), leftDown(0.5f, 0.6f)},
            5, {3, greenX + controlPointSize, 0.6f, 153, -1, -1, -1}, true},
        {"a move exactly onto a bound keeps the old x",
            {leftDown(yellowX, 0.7f), leftDown(3.0f, 0.7f), leftDown(lastInnerX, 0.7f)}, 5,
            {3, 3.0f, 0.7f, 178, -1, -1, -1}, true},
        {"dragging the first point sideways changes only height and alpha",
            {leftDown(0.0f, 0.0f), leftDown(1.0f, 0.5f), leftUp(1.0f, 0.5f)}, 5,
            {0, 0.0f, 0.5f, 127, 255, 0, 0}, false},
        {"dragging the last point sideways changes only height and alpha",
            {leftDown(4.0f, 1.0f), leftDown(2.0f, 0.25f)}, 5, {4, 4.0f, 0.25f, 63, 0, 0, 255}, true},
        {"a drag leaving upwards keeps the point at the top edge",
            {leftDown(yellowX, 0.7f), leftDown(3.0f, 2.5f), leftUp(3.0f, 2.5f)}, 5,
            {3, 3.0f, 1.0f, 255, -1, -1, -1}, false},
        {"a drag leaving left and down clamps to the plot corner and alpha 0",
            {leftDown(yellowX, 0.7f), leftDown(-1.0f, -0.5f)}, 5,
            {3, greenX + controlPointSize, 0.0f, 0, -1, -1, -1}, true},
        {"held motion from empty space onto a point grabs it",
            {leftDown(0.5f, 0.9f), leftDown(yellowX, 0.7f), leftDown(3.0f, 0.8f)}, 5,
            {3, 3.0f, 0.8f, 204, -1, -1, -1}, true},
        {"releasing after a grab inserts nothing", {leftDown(whiteX, 0.4f), leftUp(3.5f, 0.9f)}, 5,
            {1, 1.0f, 0.4f, 102, -1, -1, -1}, false},
        {"right click on the first point changes nothing", {rightDown(0.0f, 0.0f), rightUp(0.0f, 0.0f)}, 5,
            {0, 0.0f, 0.0f, 0, 255, 0, 0}, false},
        {"right click on the last point changes nothing", {rightDown(4.0f, 1.0f), rightUp(4.0f, 1.0f)}, 5,
            {4, 4.0f, 1.0f, 255, 0, 0, 255}, false},
        {"right press alone removes nothing", {rightDown(greenX, 0.2f)}, 5, {2, greenX, 0.2f, 51, 0, 255, 0},
            false},
        {"right click on green removes it; white and yellow become neighbours", {rightUp(greenX, 0.2f)}, 4,
            {2, yellowX, 0.7f, 178, 255, 255, 0}, false},
        {"middle click paints the last point and keeps alpha 255", {middleUp(4.0f, 1.0f)}, 5,
            {4, 4.0f, 1.0f, 255, 255, 0, 0}, false},
        {"click in the colour wheel adds nothing", {leftUpAtWindow(1.2f, 0.7f)}, 5,
            {1, 1.0f, 0.4f, 102, -1, -1, -1}, false},
        {"release at x 0.02 replaces the first point's height and colour", {leftUp(0.02f, 0.3f)}, 5,
            {0, 0.0f, 0.3f, 76, 255, 0, 0}, false},
        {"release near the end replaces the last point", {leftUp(3.98f, 0.5f)}, 5,
            {4, 4.0f, 0.5f, 127, 255, 0, 0}, false},
        {"insert 0.05 from white changes nothing", {leftUp(1.05f, 0.9f)}, 5,
            {2, greenX, 0.2f, 51, -1, -1, -1}, false},
        {"insert 0.1 from white inserts", {leftUp(1.1f, 0.9f)}, 6, {2, 1.1f, 0.9f, 229, 255, 0, 0}, false},
        {"insert exactly one marker from white inserts", {leftUp(whiteX + controlPointSize, 0.9f)}, 6,
            {2, whiteX + controlPointSize, 0.9f, 229, -1, -1, -1}, false},
        {"removing the grabbed point ends its moves",
            {leftDown(greenX, 0.2f), rightUp(greenX, 0.2f), leftDown(2.0f, 0.5f), leftUp(2.0f, 0.5f)}, 4,
            {2, yellowX, 0.7f, 178, -1, -1, -1}, false},
    };
    // The chosen colour gives r, g and b only; its alpha of 1 gives way to the height, so red
    // inserted at 0.9 has alpha 229.
    const Color red(1.0f, 0.0f, 0.0f, 1.0f);
    const Color white;
    for (const Case& c : cases) {
        TransferFunction f(plotWidth, plotHeight);
        insertDefaultPoints(f, plotWidth, plotHeight);
        bool dragging = false;
        // The wheel case and the first case use the default white; the others paint in red.
        const std::string name = c.name;
        // The first case is told by the coordinates in its name, so renaming it would change the
        // colour it paints with.
        const Color& chosen = (name.find("(4.5, 0.7)") != std::string::npos) ? white : red;
        // dragging is the caller's to keep: the handler reads and writes it, and it carries a grab
        // from one event to the next.
        for (const Event& e : c.events)
            handlePlotMouse(f, dragging, chosen, e.button, e.state, e.px, e.py, plotWidth, plotHeight);
        EXPECT_EQ(f.pointCount(), c.pointCount) << name;
        EXPECT_EQ(dragging, c.draggingAfter) << name;
        expectInvariants(f, name);
        const ControlPoint* p = pointAt(f, c.point.index);
        ASSERT_NE(p, nullptr) << name;
        EXPECT_FLOAT_EQ(p->x, c.point.x) << name;
        EXPECT_FLOAT_EQ(p->y, c.point.y) << name;
        EXPECT_EQ(p->color.a, c.point.alpha) << name;
        if (c.point.r >= 0) {
            EXPECT_EQ(p->color.r, c.point.r) << name;
            EXPECT_EQ(p->color.g, c.point.g) << name;
            EXPECT_EQ(p->color.b, c.point.b) << name;
        }
    }
}

TEST(TransferEditing, StopPositionsAreExactFloats)
{
    TransferFunction f(plotWidth, plotHeight);
    insertDefaultPoints(f, plotWidth, plotHeight);
    bool dragging = false;
    handlePlotMouse(f, dragging, Color(), GLUT_LEFT_BUTTON, GLUT_DOWN, yellowX, 0.7f, plotWidth, plotHeight);
    handlePlotMouse(f, dragging, Color(), GLUT_LEFT_BUTTON, GLUT_DOWN, 4.0f, 0.7f, plotWidth, plotHeight);
    EXPECT_EQ(pointAt(f, 3)->x, 4.0f - controlPointSize);
    EXPECT_EQ(pointAt(f, 3)->x, 3.945f);
}

// The box reaches 0.0275 from the centre and leaves its edge out, so the float just below whiteX +
// half hits while the edge itself misses.
TEST(TransferEditing, HitBoxesAreStrict)
{
    TransferFunction f(plotWidth, plotHeight);
    insertDefaultPoints(f, plotWidth, plotHeight);
    const float half = controlPointSize * 0.5f;
    EXPECT_TRUE(f.hitTest(whiteX, 0.4f));
    EXPECT_FALSE(f.hitTest(whiteX + half, 0.4f));
    EXPECT_FALSE(f.hitTest(whiteX - half, 0.4f));
    EXPECT_FALSE(f.hitTest(whiteX, 0.4f + half));
    EXPECT_TRUE(f.hitTest(std::nextafter(whiteX + half, 0.0f), 0.4f));
    EXPECT_FALSE(f.hitTest(2.0f, 0.5f));
}

TEST(TransferEditing, DestroyingTheSelectedPointClearsTheSelection)
{
    // Without insertDefaultPoints the function has just its two end points, which the clicks at
    // (0, 0) and (4, 1) select.
    TransferFunction f(plotWidth, plotHeight);
    f.selectAt(0.0f, 0.0f);
    ASSERT_EQ(f.selected, f.first);
    // 0.01 is within one marker of the end, so the new point replaces the first and the count
    // stays 2. selected pointed at the one destroyed and would dangle if it were not cleared.
    f.insertPoint(0.01f, 0.5f, 0.0f, 1.0f, 0.0f, 0.5f);
    EXPECT_EQ(f.selected, nullptr);
    EXPECT_EQ(f.pointCount(), 2);

    f.selectAt(4.0f, 1.0f);
    ASSERT_NE(f.selected, nullptr);
    ASSERT_TRUE(f.selectedIsLast);
    f.insertPoint(3.99f, 0.25f, 0.0f, 1.0f, 0.0f, 0.25f);
    EXPECT_EQ(f.selected, nullptr);
    f.moveSelected(2.0f, 0.5f, 0.5f);   // no selection: nothing happens
    // 0.25 is the height the replacement brought; a move that took effect would have made it 0.5.
    EXPECT_EQ(f.first->next->y, 0.25f);
}

// The list takes the points as given, without sorting, so here x goes 0, 3, 1 and the order is the
// caller's matter. Colour is kept, with alpha 0.5 as 127, but size is reset from 7 to
// controlPointSize.
TEST(TransferEditing, ReplacePointsTakesFileOrderAndClearsSelection)
{
    TransferFunction f(plotWidth, plotHeight);
    f.selectAt(0.0f, 0.0f);
    std::vector<ControlPoint> points(3);
    points[0].x = 0.0f;
    points[1].x = 3.0f;
    points[2].x = 1.0f;   // unsorted, as a file may have it
    points[1].color = Color(0.0f, 1.0f, 0.0f, 0.5f);
    points[1].size = 7.0f;
    f.replacePoints(points);
    EXPECT_EQ(f.selected, nullptr);
    ASSERT_EQ(f.pointCount(), 3);
    EXPECT_EQ(f.first->next->x, 3.0f);
    EXPECT_EQ(f.first->next->color.a, 127);
    EXPECT_EQ(f.first->next->size, controlPointSize);
    EXPECT_EQ(f.first->next->next->x, 1.0f);
}
