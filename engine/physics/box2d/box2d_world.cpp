// The game's 2D world on Box2D 2.4.
//
// Supports:
// - dynamic, kinematic and static bodies made of boxes and circles (solid or sensor), with a
//   given mass, gravity scale, damping and fixed rotation;
// - revolute (hinge) and distance joints between two bodies or a body and a world point;
// - trigger overlaps found by querying every sensor against the broadphase and testing the
//   shapes exactly, so triggers also see static and kinematic bodies (Box2D's own sensor
//   contacts need a dynamic body);
// - point queries.
// Does not support: polygons other than boxes, edges and chains, joint limits and motors,
// collision filtering, continuous collision between fast bodies beyond Box2D's defaults.
#include "engine/physics/box2d/box2d_world.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <unordered_map>

namespace engine {
namespace {

// Both counts go into each Step call. More iterations hold stacks and joints tighter but cost more
// time, and changing either number changes how the same scene plays out.
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// Box2D welds polygon corners closer than its linear slop; keep shapes bigger than that.
constexpr float kMinExtent = 0.005f;

b2Vec2 toB2(Vec2 v) {
    return {v.x, v.y};
}
Vec2 fromB2(const b2Vec2& v) {
    return {v.x, v.y};
}
// Static leaves the switch for the last return, so a value outside the enum also ends up as a
// static body.
b2BodyType toB2(BodyKind2D k) {
    switch (k) {
        case BodyKind2D::Dynamic:
            return b2_dynamicBody;
        case BodyKind2D::Kinematic:
            return b2_kinematicBody;
        case BodyKind2D::Static:
            break;
    }
    return b2_staticBody;
}
// Reads back the collider id that setShapes stored in the fixture; queries and contacts only hand
// out fixtures, so this is the way from them to the game's ids.
ColliderId colliderOf(b2Fixture* f) {
    return static_cast<ColliderId>(f->GetUserData().pointer);
}

// Maps the game's ids to Box2D objects. The b2World owns the bodies and joints, and the two maps
// only point at them, so an entry has to go when its object does. Angles and spins are degrees
// outside and radians inside. A body starts without shapes, and calls naming an unknown body
// change nothing. Queries append to the caller's vector.
class Box2DWorld final : public World2D {
public:
    explicit Box2DWorld(Vec2 gravity) : world_(toB2(gravity)) {
        goodbye_.joints = &joints_;
        world_.SetDestructionListener(&goodbye_);
        // A default definition gives a static body at the origin with no rotation. It has no
        // fixtures and is not in bodies_, so it touches nothing and removeBody cannot reach it.
        b2BodyDef def;
        ground_ = world_.CreateBody(&def);
    }

    void addBody(BodyId id, const BodySettings2D& settings, const BodyState2D& state) override {
        b2BodyDef def;
        def.position = toB2(state.position);
        def.angle = state.angle * kDegToRad;
        def.userData.pointer = id;
        Body b;
        b.body = world_.CreateBody(&def);
        bodies_[id] = b;
        // The definition left the body static, and Box2D ignores velocities set on a static body,
        // so the kind has to be applied before the velocity.
        setSettings(id, settings);
        setVelocity(id, state.velocity, state.angularVelocity);
    }

    void removeBody(BodyId id) override {
        auto it = bodies_.find(id);
        if (it == bodies_.end()) return;
        world_.DestroyBody(it->second.body);  // its joints say goodbye on the way
        bodies_.erase(it);
    }

    void setSettings(BodyId id, const BodySettings2D& s) override {
        auto it = bodies_.find(id);
        if (it == bodies_.end()) return;
        Body& b = it->second;
        b.settings = s;
        b2Body& body = *b.body;
        if (body.GetType() != toB2(s.kind)) body.SetType(toB2(s.kind));
        body.SetGravityScale(s.gravityScale);
        // Negative damping would speed the body up on each step, hence the floor at zero.
        body.SetLinearDamping(std::max(0.0f, s.linearDamping));
        body.SetAngularDamping(std::max(0.0f, s.angularDamping));
        body.SetFixedRotation(s.fixedRotation);
        // Comes after the type and the rotation lock because changing either makes Box2D recompute
        // the mass from the shapes, which would undo the mass given by the game.
        applyMass(b);
        body.SetAwake(true);
    }

    void setShapes(BodyId id, const std::vector<Shape2D>& shapes) override {
        auto it = bodies_.find(id);
        if (it == bodies_.end()) return;
        Body& b = it->second;
        // Takes the head of the list until none is left, since destroying a fixture unlinks it.
        // Its contacts go too, so touchingPairs reports nothing for this body until the next step.
        while (b2Fixture* f = b.body->GetFixtureList())
            b.body->DestroyFixture(f);
        for (const Shape2D& s : shapes) {
            b2FixtureDef def;
            def.isSensor = s.trigger;
            def.friction = s.friction;
            def.restitution = s.bounciness;
            // An equal density makes each shape weigh in by its area; applyMass then scales the
            // total to the mass in the settings.
            def.density = 1;
            def.userData.pointer = s.collider;
            // Both shapes are declared outside the branches because def.shape points at one of
            // them until CreateFixture has cloned it.
            b2PolygonShape box;
            b2CircleShape circle;
            if (s.kind == Shape2D::Kind::Box) {
                // Half extents of 0 by 1 become 0.005 by 1. The final 0 keeps the box aligned with
                // the body's own axes.
                box.SetAsBox(std::max(s.halfExtents.x, kMinExtent),
                             std::max(s.halfExtents.y, kMinExtent), toB2(s.center), 0);
                def.shape = &box;
            } else {
                circle.m_p = toB2(s.center);
                circle.m_radius = std::max(s.radius, kMinExtent);
                def.shape = &circle;
            }
            b.body->CreateFixture(&def);
        }
        // Creating a fixture with a density resets the body's mass from its shapes, so the wanted
        // mass is put back once all of them are in.
        applyMass(b);
        b.body->SetAwake(true);
    }

    // Puts the body there at once and keeps its velocity. The broadphase is updated as well, so
    // trigger and point queries see the new place without a step.
    void setPose(BodyId id, Vec2 position, float angle) override {
        auto it = bodies_.find(id);
        if (it == bodies_.end()) return;
        it->second.body->SetTransform(toB2(position), angle * kDegToRad);
        it->second.body->SetAwake(true);
    }

    // Box2D wakes the body for a non-zero velocity; setting zero leaves a sleeping body asleep.
    void setVelocity(BodyId id, Vec2 velocity, float angularVelocity) override {
        auto it = bodies_.find(id);
        if (it == bodies_.end()) return;
        it->second.body->SetLinearVelocity(toB2(velocity));
        it->second.body->SetAngularVelocity(angularVelocity * kDegToRad);
    }

    BodyState2D state(BodyId id) const override {
        auto it = bodies_.find(id);
        if (it == bodies_.end()) return {};
        const b2Body& b = *it->second.body;
        // The position is the body's origin, not its centre of mass. The angle is not wrapped: two
        // full turns from zero read as 720.
        return {fromB2(b.GetPosition()), b.GetAngle() * kRadToDeg, fromB2(b.GetLinearVelocity()),
                b.GetAngularVelocity() * kRadToDeg};
    }

    bool addJoint(JointId id, const JointSetup2D& setup) override {
        // An id holds one joint, so the old one goes first, and it stays gone even if a missing
        // body makes this call return false.
        removeJoint(id);
        auto a = bodies_.find(setup.body);
        if (a == bodies_.end()) return false;
        b2Body* bodyB = ground_;
        if (setup.connected != 0) {
            auto b = bodies_.find(setup.connected);
            if (b == bodies_.end()) return false;
            bodyB = b->second.body;
        }
        b2Joint* joint = nullptr;
        if (setup.kind == JointSetup2D::Kind::Hinge) {
            b2RevoluteJointDef def;
            def.bodyA = a->second.body;
            def.bodyB = bodyB;
            def.localAnchorA = toB2(setup.anchor);
            def.localAnchorB = toB2(setup.connectedAnchor);  // the ground sits at the origin
            // The present difference between the two angles becomes the joint's zero, so bodies at
            // 30 and 90 degrees give 60 degrees, in radians.
            def.referenceAngle = bodyB->GetAngle() - def.bodyA->GetAngle();
            def.collideConnected = setup.collideConnected;
            joint = world_.CreateJoint(&def);
        } else {
            b2DistanceJointDef def;
            def.bodyA = a->second.body;
            def.bodyB = bodyB;
            def.localAnchorA = toB2(setup.anchor);
            def.localAnchorB = toB2(setup.connectedAnchor);
            def.length = std::max(setup.distance, b2_linearSlop);
            // With a distance of 2, a maximum-only joint acts as a rope that lets the anchors come
            // closer but no further apart than 2; otherwise both limits are 2 and it is a rigid
            // rod.
            def.minLength = setup.maxDistanceOnly ? 0.0f : def.length;
            def.maxLength = def.length;
            def.collideConnected = setup.collideConnected;
            joint = world_.CreateJoint(&def);
        }
        // Goodbye finds the joints_ entry through this id when a body takes the joint with it.
        joint->GetUserData().pointer = id;
        joints_[id] = joint;
        return true;
    }

    void removeJoint(JointId id) override {
        auto it = joints_.find(id);
        if (it == joints_.end()) return;
        b2Joint* j = it->second;
        // The pointer was copied out first because erasing invalidates the iterator. DestroyJoint
        // does not call the destruction listener, so the entry has to be erased here.
        joints_.erase(it);
        world_.DestroyJoint(j);
    }

    bool hasJoint(JointId id) const override { return joints_.count(id) > 0; }

    void step(float seconds) override {
        // With zero or negative time nothing moves and the contacts of the last real step stay in
        // place.
        if (seconds > 0) world_.Step(seconds, kVelocityIterations, kPositionIterations);
    }

    void triggerOverlaps(std::vector<std::pair<ColliderId, ColliderId>>& out) override {
        for (b2Body* b = world_.GetBodyList(); b; b = b->GetNext())
            for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
                if (!f->IsSensor()) continue;
                Overlapping query(f, out);
                b2AABB box;
                // Child index 0 is enough because boxes and circles have a single child.
                f->GetShape()->ComputeAABB(&box, b->GetTransform(), 0);
                world_.QueryAABB(&query, box);
            }
        // Two overlapping triggers find each other, so 7 and 3 arrive twice as (3, 7) and one copy
        // is dropped. This sorts the whole vector, including what the caller already had in it.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }

    void touchingPairs(std::vector<std::pair<ColliderId, ColliderId>>& out) override {
        for (b2Contact* c = world_.GetContactList(); c; c = c->GetNext()) {
            b2Fixture* a = c->GetFixtureA();
            b2Fixture* b = c->GetFixtureB();
            // A contact exists as soon as the bounding boxes overlap, so IsTouching is what tells
            // real touching. Sensors are left to triggerOverlaps.
            if (!c->IsTouching() || !c->IsEnabled() || a->IsSensor() || b->IsSensor()) continue;
            const ColliderId x = colliderOf(a), y = colliderOf(b);
            out.emplace_back(std::min(x, y), std::max(x, y));
        }
    }

    void collidersAt(Vec2 point, std::vector<ColliderId>& out) const override {
        struct Containing final : b2QueryCallback {
            b2Vec2 p;
            std::vector<ColliderId>& found;
            Containing(b2Vec2 at, std::vector<ColliderId>& o) : p(at), found(o) {}
            bool ReportFixture(b2Fixture* f) override {
                if (f->TestPoint(p)) found.push_back(colliderOf(f));
                return true;
            }
        } query(toB2(point), out);
        b2AABB box;
        // The query needs a box, so the point gets a tiny one. It only gathers candidates;
        // TestPoint decides, for solid shapes and triggers alike.
        box.lowerBound = toB2(point) - b2Vec2(1e-4f, 1e-4f);
        box.upperBound = toB2(point) + b2Vec2(1e-4f, 1e-4f);
        world_.QueryAABB(&query, box);
    }

private:
    struct Body {
        b2Body* body = nullptr;
        // Kept so that setShapes can apply the mass again without being given the settings.
        BodySettings2D settings;
    };

    // Box2D clears joints with their bodies; forget them too.
    struct Goodbye final : b2DestructionListener {
        std::unordered_map<JointId, b2Joint*>* joints = nullptr;
        // Called for joints that DestroyBody removes along with the body; without it joints_ would
        // keep dangling pointers and hasJoint would still say yes.
        void SayGoodbye(b2Joint* joint) override { joints->erase(joint->GetUserData().pointer); }
        void SayGoodbye(b2Fixture*) override {}
    };

    struct Overlapping final : b2QueryCallback {
        b2Fixture* trigger;
        std::vector<std::pair<ColliderId, ColliderId>>& out;
        Overlapping(b2Fixture* t, std::vector<std::pair<ColliderId, ColliderId>>& o)
            : trigger(t), out(o) {}
        bool ReportFixture(b2Fixture* other) override {
            const b2Body* a = trigger->GetBody();
            const b2Body* b = other->GetBody();
            // Skips the trigger itself, which its own query also returns, and the other shapes of
            // its body.
            if (a == b) return true;
            // The broadphase stores enlarged boxes, so a candidate may still be clear of the
            // trigger; this tests the actual shapes.
            if (!b2TestOverlap(trigger->GetShape(), 0, other->GetShape(), 0, a->GetTransform(),
                               b->GetTransform()))
                return true;
            const ColliderId x = colliderOf(trigger), y = colliderOf(other);
            out.emplace_back(std::min(x, y), std::max(x, y));
            return true;
        }
    };

    // Box2D works the mass out from the shapes' areas; the game gives it in kilograms.
    static void applyMass(Body& b) {
        b2Body& body = *b.body;
        if (body.GetType() != b2_dynamicBody) return;
        // Starts again from the current shapes, so the centre of mass and the inertia fit them and
        // not an earlier set.
        body.ResetMassData();
        b2MassData md;
        body.GetMassData(&md);
        // A mass of zero or less becomes one gram; Box2D itself would turn it into a whole
        // kilogram.
        const float mass = b.settings.mass > 0 ? b.settings.mass : 1e-3f;
        if (md.mass > 0) {
            // Inertia grows in proportion to mass: a 2 by 1 box has mass 2 at density 1, so asking
            // for 10 multiplies its inertia by 5.
            md.I *= mass / md.mass;
        } else {
            md.center.SetZero();
            // Without shapes there is no area to work from, so the inertia is a tenth of the mass,
            // about the body's origin: a mass of 10 gives 1.
            md.I = mass * 0.1f;
        }
        md.mass = mass;
        body.SetMassData(&md);
    }

    std::unordered_map<BodyId, Body> bodies_;
    // The destructor of goodbye_'s target must not run before the listener's last call, so this
    // map is declared ahead of world_.
    std::unordered_map<JointId, b2Joint*> joints_;
    Goodbye goodbye_;
    b2World world_;             // last, so it goes first
    b2Body* ground_ = nullptr;  // what joints without a connected body hold on to
};

}  // namespace

std::unique_ptr<World2D> makeBox2DWorld(Vec2 gravity) {
    return std::make_unique<Box2DWorld>(gravity);
}

}  // namespace engine
