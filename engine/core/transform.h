// Position, Euler angles and scale of a scene object relative to its parent, and the world
// transform they add up to.
#pragma once

#include "engine/core/math.h"

namespace engine {

class SceneObject;

enum class Space { Self, World };

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}

    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) { localPosition_ = p; }
    /// Local Euler angles in degrees, each read back in [0, 360).
    Vec3 localEulerAngles() const { return normalizeAngles(localEuler_); }
    void setLocalEulerAngles(Vec3 degrees) { localEuler_ = degrees; }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) { localScale_ = s; }
    Quat localRotation() const { return Quat::fromEuler(localEuler_); }
    void setLocalRotation(Quat q) { localEuler_ = q.normalized().toEuler(); }

    /// World position.
    Vec3 position() const;
    /// Sets the world position; under a parent scaled to zero the local position stays.
    void setPosition(Vec3 world);
    /// World Euler angles in degrees, each in [0, 360).
    Vec3 eulerAngles() const;
    void setEulerAngles(Vec3 worldDegrees);
    Quat rotation() const;
    void setRotation(Quat world);
    /// World scale, ignoring rotation (the product of the local scales up the hierarchy).
    Vec3 lossyScale() const;

    Mat4 localMatrix() const { return Mat4::trs(localPosition_, localRotation(), localScale_); }
    Mat4 localToWorld() const;
    /// The inverse of localToWorld; identity when it cannot be inverted.
    Mat4 worldToLocal() const;
    Vec3 transformPoint(Vec3 local) const { return localToWorld().transformPoint(local); }
    Vec3 inverseTransformPoint(Vec3 world) const { return worldToLocal().transformPoint(world); }

    /// Turns by Euler angles about the object's own axes (Self) or the world axes.
    void rotate(Vec3 degrees, Space space = Space::Self);
    void translate(Vec3 delta) { setPosition(position() + delta); }

private:
    // Whether every ancestor is unrotated, so world angles equal local ones.
    bool parentsUnrotated() const;

    SceneObject& owner_;
    Vec3 localPosition_{};
    Vec3 localEuler_{};
    Vec3 localScale_{1, 1, 1};
};

}  // namespace engine
