// Position, Euler angles and scale of a scene object relative to its parent, and the world
// transform they add up to. The world matrix and the local rotation are kept between calls: a
// change to the object's own values, or to any transform above it, or a new parent, makes them
// be worked out again on the next read.
#pragma once

#include <cstring>

#include "engine/core/math.h"

namespace engine {

class SceneObject;

enum class Space { Self, World };

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}

    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) { assign(localPosition_, p, false); }
    /// Local Euler angles in degrees, each read back in [0, 360).
    Vec3 localEulerAngles() const { return normalizeAngles(localEuler_); }
    void setLocalEulerAngles(Vec3 degrees) { assign(localEuler_, degrees, true); }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) { assign(localScale_, s, false); }
    Quat localRotation() const {
        if (!rotationValid_) {
            rotation_ = Quat::fromEuler(localEuler_);
            rotationValid_ = true;
        }
        return rotation_;
    }
    void setLocalRotation(Quat q) { setLocalEulerAngles(q.normalized().toEuler()); }

    /// World position.
    Vec3 position() const {
        return parent_ ? parent_->worldMatrix().transformPoint(localPosition_) : localPosition_;
    }
    /// Sets the world position; under a parent scaled to zero the local position stays.
    void setPosition(Vec3 world) {
        // A root's world position is its local one; the inverse is worked out only under a parent.
        if (parent_)
            setPositionUnderParent(world);
        else
            setLocalPosition(world);
    }
    /// World Euler angles in degrees, each in [0, 360).
    Vec3 eulerAngles() const;
    void setEulerAngles(Vec3 worldDegrees);
    Quat rotation() const;
    void setRotation(Quat world);
    /// World scale, ignoring rotation (the product of the local scales up the hierarchy).
    Vec3 lossyScale() const;

    Mat4 localMatrix() const { return Mat4::trs(localPosition_, localRotation(), localScale_); }
    Mat4 localToWorld() const { return worldMatrix(); }
    /// The kept world matrix itself (localToWorld without the copy), for the frame's hot paths;
    /// valid until this transform or one above it changes.
    const Mat4& worldMatrix() const {
        if (!worldValid_) rebuildWorld();
        return world_;
    }
    /// The inverse of localToWorld; identity when it cannot be inverted.
    Mat4 worldToLocal() const;
    Vec3 transformPoint(Vec3 local) const { return worldMatrix().transformPoint(local); }
    Vec3 inverseTransformPoint(Vec3 world) const { return worldToLocal().transformPoint(world); }

    /// Turns by Euler angles about the object's own axes (Self) or the world axes.
    void rotate(Vec3 degrees, Space space = Space::Self);
    void translate(Vec3 delta) { setPosition(position() + delta); }

    /// The object was made under, or moved under, another parent (null: none): its world
    /// matrix, and those below, are stale.
    void parentChanged(const Transform* parent) {
        parent_ = parent;
        worldChanged();
    }

private:
    // Stores a value; when it differs (to the bit) the world matrices from here down are stale.
    void assign(Vec3& field, Vec3 value, bool angles) {
        if (std::memcmp(&field, &value, sizeof(Vec3)) == 0) return;
        field = value;
        if (angles) rotationValid_ = false;
        if (worldValid_) worldChanged();
    }
    // Marks this world matrix and those below stale.
    void worldChanged();
    void rebuildWorld() const;
    // Apart, so that a root's rebuild (every moving sprite's, each frame) stays small.
    [[gnu::noinline]] void rebuildWorldUnderParent() const;
    void setPositionUnderParent(Vec3 world);

    // Whether every ancestor is unrotated, so world angles equal local ones.
    bool parentsUnrotated() const;

    SceneObject& owner_;
    const Transform* parent_ = nullptr;  // the parent object's, kept by the hierarchy
    Vec3 localPosition_{};
    Vec3 localEuler_{};
    Vec3 localScale_{1, 1, 1};
    // Kept between reads. Below a stale world matrix every world matrix is stale too, so
    // marking stops at the first one already marked.
    mutable Mat4 world_{};
    mutable Quat rotation_{};
    mutable bool worldValid_ = false;
    mutable bool rotationValid_ = false;
};

}  // namespace engine
