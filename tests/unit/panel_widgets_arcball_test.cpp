/*
 * Checks the arcball mathematics and the Rotation control built on it, without a window: controls
 * get a null parent, and press and moveTo stand in for the mouse. Matrices are 16 floats in
 * column-major order, and the control writes into the caller's array. A press has to come before
 * the moves, since a drag is measured from it.
 */
#include "panel/arcball.h"
#include "panel/widgets.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Column a starts at m[a * 4]. Unit columns at right angles would also allow a mirror image, so
// the determinant must be +1 as well.
void expectOrthonormalRotation(const float m[16])
{
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            float dot = 0.0f;
            for (int k = 0; k < 3; ++k)
                dot += m[a * 4 + k] * m[b * 4 + k];
            EXPECT_NEAR(dot, a == b ? 1.0f : 0.0f, 1e-5f) << "columns " << a << ", " << b;
        }
    float det = m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
        m[8] * (m[1] * m[6] - m[5] * m[2]);
    EXPECT_NEAR(det, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(m[3], 0.0f);
    EXPECT_FLOAT_EQ(m[7], 0.0f);
    EXPECT_FLOAT_EQ(m[11], 0.0f);
    EXPECT_FLOAT_EQ(m[15], 1.0f);
}

}   // namespace

TEST(PanelArcball, PointsMapOntoTheUnitSphereAndOutsidePointsOntoItsRim)
{
    // On a control 72 pixels wide, 36 is the centre, which faces the viewer at z = 1.
    ArcballVector centre = arcballPoint(36.0f, 36.0f, 72.0f);
    EXPECT_FLOAT_EQ(centre.z, 1.0f);
    ArcballVector up = arcballPoint(36.0f, 0.0f, 72.0f);   // top edge: screen y down, sphere y up
    EXPECT_NEAR(up.y, 1.0f, 1e-6f);
    ArcballVector outside = arcballPoint(200.0f, 36.0f, 72.0f);
    EXPECT_NEAR(outside.x, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(outside.z, 0.0f);
}

TEST(PanelArcball, RotationControlWritesIdentityUntilThePointerMoves)
{
    float matrix[16];
    setIdentity(matrix);
    Rotation rotation(nullptr, "Rotation", 24, matrix);
    rotation.press(20.0f, 30.0f);
    EXPECT_FALSE(rotation.moveTo(20.0f, 30.0f));
    // In a 4 x 4 array the diagonal sits at indices 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(matrix[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
}

TEST(PanelArcball, DragRightTurnsAboutYInColumnMajorLayout)
{
    float matrix[16];
    setIdentity(matrix);
    Rotation rotation(nullptr, "Rotation", 24, matrix);
    const float centre = Rotation::side / 2.0f;
    rotation.press(centre, centre);
    ASSERT_TRUE(rotation.moveTo(centre + 10.0f, centre));
    expectOrthonormalRotation(matrix);
    // About +y: the x axis (column 0) tips towards -z, the z axis (column 2) towards +x.
    EXPECT_GT(matrix[8], 0.05f);
    EXPECT_NEAR(matrix[2], -matrix[8], 1e-6f);
    EXPECT_NEAR(matrix[5], 1.0f, 1e-6f);
    EXPECT_NEAR(matrix[1], 0.0f, 1e-6f);
}

TEST(PanelArcball, DragComposesWithTheRotationAtThePressAndReturnsToItAtThePressPoint)
{
    float pressMatrix[16];
    // Starts from a rotation that is not the identity; otherwise the order of multiplication could
    // not be seen.
    arcballDragMatrix(arcballPoint(36, 36, 72), arcballPoint(36, 10, 72), pressMatrix);   // about x
    float matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = pressMatrix[i];
    Rotation rotation(nullptr, "Direction", 14, matrix);
    rotation.press(36.0f, 36.0f);
    ASSERT_TRUE(rotation.moveTo(60.0f, 36.0f));   // about y: does not commute with the first

    float drag[16], expected[16], swapped[16];
    arcballDragMatrix(arcballPoint(36, 36, 72), arcballPoint(60, 36, 72), drag);
    // The drag goes on the left of the matrix held at the press. The swapped product is computed
    // to show that the two orders really differ for these angles.
    multiplyMatrices(drag, pressMatrix, expected);
    multiplyMatrices(pressMatrix, drag, swapped);
    float differenceFromSwapped = 0.0f;
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(matrix[i], expected[i], 1e-5f) << i;
        differenceFromSwapped += std::fabs(matrix[i] - swapped[i]);
    }
    EXPECT_GT(differenceFromSwapped, 0.01f);
    expectOrthonormalRotation(matrix);

    // Back at the press point the drag is the identity, so the matrix of the press returns. Adding
    // up small moves instead could let errors gather.
    ASSERT_TRUE(rotation.moveTo(36.0f, 36.0f));
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(matrix[i], pressMatrix[i], 1e-5f) << i;
}
