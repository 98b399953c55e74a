/*
 * Turns a pointer drag into a rotation matrix. The press point is projected onto a unit sphere and
 * kept with the matrix of that moment; each later position gives a rotation from the press point,
 * which is multiplied onto the kept matrix and re-orthonormalised. A drag therefore needs begin
 * before update.
 */
#include "panel/arcball.h"

#include <cmath>

ArcballVector arcballPoint(float x, float y, float side)
{
    ArcballVector p;
    if (side <= 0.0f) {
        p.z = 1.0f;   // a ball without area: the front pole, so a drag does nothing
        return p;
    }
    // Pixels become -1 to 1 with y turned upwards: with side 200, pixel (150, 50) gives (0.5,
    // 0.5), so r2 is 0.5 and z about 0.71.
    p.x = 2.0f * x / side - 1.0f;
    p.y = 1.0f - 2.0f * y / side;
    float r2 = p.x * p.x + p.y * p.y;
    if (r2 > 1.0f) {
        // Beyond the circle z keeps its default 0, which puts the point on the rim.
        float s = 1.0f / std::sqrt(r2);
        p.x *= s;
        p.y *= s;
    } else {
        p.z = std::sqrt(1.0f - r2);
    }
    return p;
}

void setIdentity(float m[16])
{
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void arcballDragMatrix(const ArcballVector& a, const ArcballVector& b, float m[16])
{
    // Dot and cross product form a quaternion that turns by twice the angle between a and b: from
    // (0, 0, 1) to (1, 0, 0), w is 0 and y is 1, a half turn about y.
    float w = a.x * b.x + a.y * b.y + a.z * b.z;
    float x = a.y * b.z - a.z * b.y;
    float y = a.z * b.x - a.x * b.z;
    float z = a.x * b.y - a.y * b.x;
    float n = std::sqrt(w * w + x * x + y * y + z * z);
    // Supplies the fourth row and column, which the code below does not write, and is the whole
    // result when n is zero.
    setIdentity(m);
    if (n <= 0.0f)
        return;
    w /= n, x /= n, y /= n, z /= n;
    // m[column * 4 + row]
    m[0] = 1 - 2 * (y * y + z * z);
    m[1] = 2 * (x * y + w * z);
    m[2] = 2 * (x * z - w * y);
    m[4] = 2 * (x * y - w * z);
    m[5] = 1 - 2 * (x * x + z * z);
    m[6] = 2 * (y * z + w * x);
    m[8] = 2 * (x * z + w * y);
    m[9] = 2 * (y * z - w * x);
    m[10] = 1 - 2 * (x * x + y * y);
}

void multiplyMatrices(const float a[16], const float b[16], float out[16])
{
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[k * 4 + row] * b[column * 4 + k];
            out[column * 4 + row] = sum;
        }
}

static void normalizeColumn(float* c)
{
    float n = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    if (n > 0.0f)
        c[0] /= n, c[1] /= n, c[2] /= n;
}

void orthonormalize(float m[16])
{
    float* x = m;
    float* y = m + 4;
    float* z = m + 8;
    normalizeColumn(x);
    // Gram-Schmidt: x keeps its direction, y loses its part along x, and z is rebuilt from both,
    // whatever it held before.
    float d = x[0] * y[0] + x[1] * y[1] + x[2] * y[2];
    for (int i = 0; i < 3; ++i)
        y[i] -= d * x[i];
    normalizeColumn(y);
    z[0] = x[1] * y[2] - x[2] * y[1];
    z[1] = x[2] * y[0] - x[0] * y[2];
    z[2] = x[0] * y[1] - x[1] * y[0];
}

void ArcballDrag::begin(float x, float y, float side, const float matrix[16])
{
    pressPoint = arcballPoint(x, y, side);
    for (int i = 0; i < 16; ++i)
        pressMatrix[i] = matrix[i];
}

void ArcballDrag::update(float x, float y, float side, float out[16]) const
{
    float drag[16];
    // Starts from the press each time, so rounding does not build up from one pointer move to the
    // next.
    arcballDragMatrix(pressPoint, arcballPoint(x, y, side), drag);
    multiplyMatrices(drag, pressMatrix, out);
    orthonormalize(out);
}
