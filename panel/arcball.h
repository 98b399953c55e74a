// Arcball rotation math for the panel's rotation control: screen points on a square map to
// a unit sphere; a drag from one point to another is the rotation taking the first to the
// second (twice their angle, Shoemake's arcball). Matrices are 16 floats, column-major.
#pragma once

struct ArcballVector {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// Pixel (x right, y down) inside a square of the given side to a point on the unit sphere;
// points outside the ball's circle go to its rim.
ArcballVector arcballPoint(float x, float y, float side);
// Rotation taking sphere point from to sphere point to, as a 4 x 4 column-major matrix.
void arcballDragMatrix(const ArcballVector& from, const ArcballVector& to, float out[16]);
// out = a * b (column-major; out may not alias a or b).
void multiplyMatrices(const float a[16], const float b[16], float out[16]);
// Re-orthonormalises the rotation part, so that repeated drags do not drift.
void orthonormalize(float m[16]);
void setIdentity(float m[16]);

// One drag of the ball: remembers the press point and the matrix at the press.
class ArcballDrag {
public:
    void begin(float x, float y, float side, const float matrix[16]);
    // Writes drag rotation * matrix at press into out.
    void update(float x, float y, float side, float out[16]) const;

private:
    ArcballVector pressPoint;
    float pressMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
