/*
 * Gives the scene code its value types: vectors, a colour and a column-major matrix. TRS builds a
 * matrix from position, angles and scale, operator* chains matrices, transformPoint carries a
 * point through the result and inverseAffine leads back. The point and inverse code take the last
 * row to be 0 0 0 1.
 */
#pragma once
// Small vector and matrix types for the scene graph. Rotations are Euler angles
// in degrees applied z, then x, then y, as the game's animations expect.
#include <cmath>

namespace lumi {

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr bool operator==(const Vec2&) const = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr bool operator==(const Vec3&) const = default;
  constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
  // An exact test with no tolerance; -0 counts as zero.
  constexpr bool isZero() const { return x == 0 && y == 0 && z == 0; }
  constexpr Vec2 xy() const { return {x, y}; }
  static constexpr Vec3 one() { return {1, 1, 1}; }
};

// Linear interpolation (1 - t) * a + t * b, the form the animations use.
inline Vec3 lerp(Vec3 a, Vec3 b, float t) { return a * (1 - t) + b * t; }
// t is not clamped: from 0 to 10, a t of 1.5 gives 15.
inline float lerp(float a, float b, float t) { return (1 - t) * a + t * b; }

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
};

// Column-major 4x4 matrix.
struct Mat4 {
  // Four floats per column, so the translation sits in m[12], m[13] and m[14].
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static Mat4 identity() { return {}; }
  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }

  // In a * b a point meets b first and a second, so a parent's matrix goes on the left of its
  // child's.
  Mat4 operator*(const Mat4& o) const {
    Mat4 r;
    for (int row = 0; row < 4; ++row) {
      for (int col = 0; col < 4; ++col) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, col);
        r.at(row, col) = s;
      }
    }
    return r;
  }

  // Takes p with w = 1, so the translation applies, and does not divide by w afterwards; a
  // perspective matrix would need that.
  Vec3 transformPoint(Vec3 p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
  }
  Vec3 translation() const { return {at(0, 3), at(1, 3), at(2, 3)}; }

  // Translation * rotation (Euler degrees, z then x then y) * scale.
  static Mat4 TRS(Vec3 t, Vec3 eulerDegrees, Vec3 s) {
    constexpr float DEG = 3.14159265358979323846f / 180.0f;
    const float cx = std::cos(eulerDegrees.x * DEG), sx = std::sin(eulerDegrees.x * DEG);
    const float cy = std::cos(eulerDegrees.y * DEG), sy = std::sin(eulerDegrees.y * DEG);
    const float cz = std::cos(eulerDegrees.z * DEG), sz = std::sin(eulerDegrees.z * DEG);
    // R = Ry * Rx * Rz
    const float r00 = cy * cz + sy * sx * sz, r01 = -cy * sz + sy * sx * cz, r02 = sy * cx;
    // With z = 90 alone, r10 is 1 and r00 about 0, so the x axis turns onto +y.
    const float r10 = cx * sz, r11 = cx * cz, r12 = -sx;
    const float r20 = -sy * cz + cy * sx * sz, r21 = sy * sz + cy * sx * cz, r22 = cy * cx;
    Mat4 r;
    // Each scale factor multiplies a whole column, so scaling acts along the object's own axes
    // before the turn.
    r.at(0, 0) = r00 * s.x; r.at(0, 1) = r01 * s.y; r.at(0, 2) = r02 * s.z; r.at(0, 3) = t.x;
    r.at(1, 0) = r10 * s.x; r.at(1, 1) = r11 * s.y; r.at(1, 2) = r12 * s.z; r.at(1, 3) = t.y;
    r.at(2, 0) = r20 * s.x; r.at(2, 1) = r21 * s.y; r.at(2, 2) = r22 * s.z; r.at(2, 3) = t.z;
    return r;
  }

  // Inverse of an affine matrix (last row 0 0 0 1).
  Mat4 inverseAffine() const {
    const float a = at(0, 0), b = at(0, 1), c = at(0, 2);
    const float d = at(1, 0), e = at(1, 1), f = at(1, 2);
    const float g = at(2, 0), h = at(2, 1), i = at(2, 2);
    // Cofactors of the first row: they give the determinant below and are used again as the first
    // column of the inverse.
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    Mat4 r;
    // A matrix squashed flat, for example by a zero scale on one axis, has no inverse; the
    // identity comes back instead of infinities.
    if (std::fabs(det) < 1e-20f) return r;
    const float inv = 1.0f / det;
    r.at(0, 0) = A * inv; r.at(0, 1) = -(b * i - c * h) * inv; r.at(0, 2) = (b * f - c * e) * inv;
    r.at(1, 0) = B * inv; r.at(1, 1) = (a * i - c * g) * inv; r.at(1, 2) = -(a * f - c * d) * inv;
    r.at(2, 0) = C * inv; r.at(2, 1) = -(a * h - b * g) * inv; r.at(2, 2) = (a * e - b * d) * inv;
    const Vec3 t = translation();
    // From q = M * p + t follows p = inv(M) * q - inv(M) * t, so the 3x3 part of r must be filled
    // in before this.
    r.at(0, 3) = -(r.at(0, 0) * t.x + r.at(0, 1) * t.y + r.at(0, 2) * t.z);
    r.at(1, 3) = -(r.at(1, 0) * t.x + r.at(1, 1) * t.y + r.at(1, 2) * t.z);
    r.at(2, 3) = -(r.at(2, 0) * t.x + r.at(2, 1) * t.y + r.at(2, 2) * t.z);
    return r;
  }
};

}  // namespace lumi
