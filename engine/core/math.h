// Small vector, colour, quaternion and matrix types for transforms, tweens and rendering.
#pragma once

#include <cmath>
#include <cstring>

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
    inline Mat3 toMatrix() const;
    /// Exactly (0, 0, 0, 1), to the bit: the rotation of an object that was never turned.
    bool isIdentityBits() const {
        static constexpr Quat kIdentity{};
        return std::memcmp(this, &kIdentity, sizeof(Quat)) == 0;
    }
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
    /// trs for a rotation other than the identity.
    static Mat4 trsTurned(Vec3 position, Quat rotation, Vec3 scale);
    Mat4 operator*(const Mat4& o) const;
    Vec3 transformPoint(Vec3 p) const {
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
    }
    Vec3 transformVector(Vec3 v) const {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
                m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
    Vec3 translation() const { return {m[0][3], m[1][3], m[2][3]}; }
    /// The inverse, or false when the matrix cannot be inverted (a zero scale somewhere).
    bool inverse(Mat4& out) const;
};

// Small and on every frame's path (each moved object's matrix is rebuilt once a frame), so here
// rather than in math.cpp.

Mat3 Quat::toMatrix() const {
    Mat3 r;
    float xx = x * x, yy = y * y, zz = z * z;
    float xy = x * y, xz = x * z, yz = y * z, wx = w * x, wy = w * y, wz = w * z;
    r.m[0][0] = 1 - 2 * (yy + zz);
    r.m[0][1] = 2 * (xy - wz);
    r.m[0][2] = 2 * (xz + wy);
    r.m[1][0] = 2 * (xy + wz);
    r.m[1][1] = 1 - 2 * (xx + zz);
    r.m[1][2] = 2 * (yz - wx);
    r.m[2][0] = 2 * (xz - wy);
    r.m[2][1] = 2 * (yz + wx);
    r.m[2][2] = 1 - 2 * (xx + yy);
    return r;
}

inline Mat4 Mat4::trs(Vec3 p, Quat q, Vec3 s) {
    if (!q.isIdentityBits()) return trsTurned(p, q, s);
    // What trsTurned gives for the identity's exact ones and zeros (0 * scale keeps the sign
    // that product gives), without working the rotation out: most objects are never turned.
    Mat4 out;
    out.m[0][0] = 1.0f * s.x;
    out.m[0][1] = 0.0f * s.y;
    out.m[0][2] = 0.0f * s.z;
    out.m[0][3] = p.x;
    out.m[1][0] = 0.0f * s.x;
    out.m[1][1] = 1.0f * s.y;
    out.m[1][2] = 0.0f * s.z;
    out.m[1][3] = p.y;
    out.m[2][0] = 0.0f * s.x;
    out.m[2][1] = 0.0f * s.y;
    out.m[2][2] = 1.0f * s.z;
    out.m[2][3] = p.z;
    return out;
}

inline Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += m[i][k] * o.m[k][j];
            r.m[i][j] = sum;
        }
    return r;
}

}  // namespace engine
