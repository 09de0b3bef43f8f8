// Small vector, colour, quaternion and matrix types for transforms, tweens and rendering.
#pragma once

#include <cmath>

namespace engine {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    constexpr bool operator==(const Vec3&) const = default;

    constexpr float dot(Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
    constexpr Vec3 cross(Vec3 o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    constexpr float sqrMagnitude() const { return dot(*this); }
    float length() const { return std::sqrt(sqrMagnitude()); }
    /// Component-wise product.
    constexpr Vec3 scaled(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
    Vec2 xy() const { return {x, y}; }
};

constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
constexpr float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

/// Positions (and sets of Euler angles) count as equal when their squared distance is below this.
inline constexpr float kArrivalEpsilonSq = 1e-10f;
inline bool arrived(Vec3 a, Vec3 b) {
    return (a - b).sqrMagnitude() < kArrivalEpsilonSq;
}

/// Red, green, blue, alpha, each from 0 to 1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
};

/// An angle in degrees read back in [0, 360).
float normalizeAngle(float degrees);
Vec3 normalizeAngles(Vec3 degrees);

struct Mat3;

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    /// Euler angles in degrees, applied about z, then x, then y.
    static Quat fromEuler(Vec3 degrees);
    static Quat axisAngle(Vec3 axis, float degrees);
    /// Euler angles in degrees, each in [0, 360).
    Vec3 toEuler() const;
    Quat operator*(Quat o) const;
    Vec3 rotate(Vec3 v) const;
    Quat inverse() const { return {-x, -y, -z, w}; }
    Quat normalized() const;
    Mat3 toMatrix() const;
};

/// Row-major 3x3 matrix (m[row][col]).
struct Mat3 {
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3 operator*(Vec3 v) const;
    /// Euler angles in degrees of a pure rotation matrix, each in [0, 360).
    Vec3 toEuler() const;
};

/// Affine 4x4 matrix, row-major, acting on column vectors.
struct Mat4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Mat4 trs(Vec3 position, Quat rotation, Vec3 scale);
    Mat4 operator*(const Mat4& o) const;
    Vec3 transformPoint(Vec3 p) const;
    Vec3 transformVector(Vec3 v) const;
    Vec3 translation() const { return {m[0][3], m[1][3], m[2][3]}; }
    /// The inverse, or false when the matrix cannot be inverted (a zero scale somewhere).
    bool inverse(Mat4& out) const;
};

}  // namespace engine
