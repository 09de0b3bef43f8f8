/*
 * Derives world matrices, rotations, angles and scales from the local values of an object and its
 * ancestors. Matrices are cached: a change marks the object and its descendants stale, and the
 * next read rebuilds through the parents. World rotation and scale are instead multiplied up the
 * hierarchy on each call. The world setters convert to local values and end in the local setters,
 * which do the marking.
 */
#include "engine/core/transform.h"

#include <cstring>

#include "engine/core/scene_object.h"

namespace engine {

void Transform::worldChanged() {
    if (!worldValid_) return;
    worldValid_ = false;
    for (const auto& child : owner_.children_)
        child->transform_.worldChanged();
}

void Transform::rebuildWorld() const {
    if (parent_)
        rebuildWorldUnderParent();
    else
        world_ = localMatrix();
    worldValid_ = true;
}

void Transform::rebuildWorldUnderParent() const {
    // Reading the parent's matrix rebuilds it first if it is stale, so no valid matrix sits below
    // a stale one; worldChanged relies on this to stop early.
    world_ = parent_->worldMatrix() * localMatrix();
}

Mat4 Transform::worldToLocal() const {
    Mat4 inv;
    if (!localToWorld().inverse(inv)) return Mat4{};
    return inv;
}

void Transform::setPositionUnderParent(Vec3 world) {
    Mat4 inv;
    if (parent_->worldMatrix().inverse(inv)) setLocalPosition(inv.transformPoint(world));
}

bool Transform::parentsUnrotated() const {
    for (SceneObject* p = owner_.parent(); p; p = p->parent())
        if (p->transform().localEulerAngles() != Vec3{}) return false;
    return true;
}

Quat Transform::rotation() const {
    Quat q = localRotation();
    for (SceneObject* p = owner_.parent(); p; p = p->parent())
        q = p->transform().localRotation() * q;
    return q;
}

Vec3 Transform::eulerAngles() const {
    // Reading through a quaternion would turn 350 into 349.99997; avoid it where we can.
    if (parentsUnrotated()) return localEulerAngles();
    return rotation().toEuler();
}

void Transform::setEulerAngles(Vec3 worldDegrees) {
    if (parentsUnrotated()) {
        setLocalEulerAngles(worldDegrees);
        return;
    }
    setRotation(Quat::fromEuler(worldDegrees));
}

void Transform::setRotation(Quat world) {
    SceneObject* p = owner_.parent();
    Quat parentWorld = p ? p->transform().rotation() : Quat{};
    // Solves parent * local = world for local: under a parent turned 90 about z, a world turn of
    // 120 is stored as 30.
    setLocalRotation(parentWorld.inverse() * world.normalized());
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (SceneObject* p = owner_.parent(); p; p = p->parent())
        s = s.scaled(p->transform().localScale());
    return s;
}

void Transform::rotate(Vec3 degrees, Space space) {
    Quat delta = Quat::fromEuler(degrees);
    if (space == Space::Self) {
        // Turning about z alone (wheels, hammers) keeps the angles exact.
        if (degrees.x == 0 && degrees.y == 0 && localEuler_.x == 0 && localEuler_.y == 0) {
            setLocalEulerAngles(
                {localEuler_.x, localEuler_.y, normalizeAngle(localEuler_.z + degrees.z)});
            return;
        }
        setLocalRotation(localRotation() * delta);
    } else {
        // On the left the delta turns about the world axes; on the right, as above, about the
        // object's own.
        setRotation(delta * rotation());
    }
}

}  // namespace engine
