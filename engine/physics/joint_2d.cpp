/*
 * Registers 2D joints with the physics module while they are enabled and turns their fields into a
 * JointSetup2D. setup() fills in only what belongs to the kind of joint; Physics2D::syncJoints
 * adds the bodies, scaled anchors and collision flag, and calls it again at later steps to notice
 * changed fields.
 */
#include "engine/physics/joint_2d.h"

#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/rigidbody_2d.h"

namespace engine {

void Joint2D::onEnable() {
    if (auto* physics = engine().findModule<Physics2D>()) physics->attach(*this);
}

void Joint2D::onDisable() {
    if (auto* physics = engine().findModule<Physics2D>()) physics->detach(*this);
}

void HingeJoint2D::describe(Type<HingeJoint2D>& t) {
    t.field("connectedBody", &HingeJoint2D::connectedBody)
        .field("anchor", &HingeJoint2D::anchor)
        .field("connectedAnchor", &HingeJoint2D::connectedAnchor)
        .field("autoConfigureConnectedAnchor", &HingeJoint2D::autoConfigureConnectedAnchor)
        .field("enableCollision", &HingeJoint2D::enableCollision);
}

JointSetup2D HingeJoint2D::setup() const {
    JointSetup2D s;
    s.kind = JointSetup2D::Kind::Hinge;
    return s;
}

void DistanceJoint2D::describe(Type<DistanceJoint2D>& t) {
    t.field("connectedBody", &DistanceJoint2D::connectedBody)
        .field("anchor", &DistanceJoint2D::anchor)
        .field("connectedAnchor", &DistanceJoint2D::connectedAnchor)
        .field("autoConfigureConnectedAnchor", &DistanceJoint2D::autoConfigureConnectedAnchor)
        .field("enableCollision", &DistanceJoint2D::enableCollision)
        .field("distance", &DistanceJoint2D::distance)
        .field("autoConfigureDistance", &DistanceJoint2D::autoConfigureDistance)
        .field("maxDistanceOnly", &DistanceJoint2D::maxDistanceOnly);
}

JointSetup2D DistanceJoint2D::setup() const {
    JointSetup2D s;
    s.kind = JointSetup2D::Kind::Distance;
    // With autoConfigureDistance on, syncJoints writes the measured length into this field before
    // it builds the joint, so the next comparison of setups finds no change.
    s.distance = distance;
    s.maxDistanceOnly = maxDistanceOnly;
    return s;
}

}  // namespace engine
