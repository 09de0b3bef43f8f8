#include "engine/core/math.h"

#include <algorithm>

namespace engine {

float normalizeAngle(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    if (a < 0) a += 360.0f;
    // fmod of a tiny negative number plus 360 rounds to 360 itself.
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

Vec3 normalizeAngles(Vec3 d) {
    return {normalizeAngle(d.x), normalizeAngle(d.y), normalizeAngle(d.z)};
}

Quat Quat::axisAngle(Vec3 axis, float degrees) {
    float half = degrees * kDegToRad * 0.5f;
    float s = std::sin(half);
    float len = axis.length();
    if (len == 0) return {};
    return {axis.x / len * s, axis.y / len * s, axis.z / len * s, std::cos(half)};
}

Quat Quat::fromEuler(Vec3 d) {
    // Rotation about z first, then x, then y: q = qy * qx * qz.
    Quat qx = axisAngle({1, 0, 0}, d.x);
    Quat qy = axisAngle({0, 1, 0}, d.y);
    Quat qz = axisAngle({0, 0, 1}, d.z);
    return qy * qx * qz;
}

Quat Quat::operator*(Quat o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Quat Quat::normalized() const {
    float n = std::sqrt(x * x + y * y + z * z + w * w);
    if (n == 0) return {};
    return {x / n, y / n, z / n, w / n};
}

Vec3 Quat::rotate(Vec3 v) const {
    return toMatrix() * v;
}

Vec3 Quat::toEuler() const {
    return toMatrix().toEuler();
}

Vec3 Mat3::operator*(Vec3 v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
            m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

Vec3 Mat3::toEuler() const {
    // R = Ry(b) * Rx(a) * Rz(c): m12 = -sin a, m02 = cos a sin b, m22 = cos a cos b,
    // m10 = cos a sin c, m11 = cos a cos c.
    float sa = std::clamp(-m[1][2], -1.0f, 1.0f);
    float a = std::asin(sa);
    float b, c;
    if (std::fabs(sa) < 0.99999f) {
        b = std::atan2(m[0][2], m[2][2]);
        c = std::atan2(m[1][0], m[1][1]);
    } else {
        // Gimbal lock: z and y turn about the same axis; put it all into y.
        b = std::atan2(-m[2][0], m[0][0]);
        c = 0;
    }
    Vec3 deg{a * kRadToDeg, b * kRadToDeg, c * kRadToDeg};
    return normalizeAngles(deg);
}

Mat4 Mat4::trsTurned(Vec3 p, Quat q, Vec3 s) {
    const Mat3 r = q.toMatrix();
    Mat4 out;
    const float sc[3] = {s.x, s.y, s.z};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            out.m[row][col] = r.m[row][col] * sc[col];
    out.m[0][3] = p.x;
    out.m[1][3] = p.y;
    out.m[2][3] = p.z;
    return out;
}

bool Mat4::inverse(Mat4& out) const {
    // Affine inverse: invert the 3x3 part, then the translation.
    const auto& a = m;
    float det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    if (std::fabs(det) < 1e-12f) return false;
    float inv = 1.0f / det;
    Mat4 r;
    r.m[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) * inv;
    r.m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * inv;
    r.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * inv;
    r.m[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) * inv;
    r.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * inv;
    r.m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * inv;
    r.m[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) * inv;
    r.m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * inv;
    r.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * inv;
    Vec3 t{a[0][3], a[1][3], a[2][3]};
    for (int i = 0; i < 3; ++i)
        r.m[i][3] = -(r.m[i][0] * t.x + r.m[i][1] * t.y + r.m[i][2] * t.z);
    out = r;
    return true;
}

}  // namespace engine
