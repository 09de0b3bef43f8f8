/*
 * Mirrors registered 2D colliders, rigid bodies and joints into a World2D, steps it and copies the
 * results back to transforms and rigid bodies. An object with a registered collider or rigid body
 * has one world body, and its record keeps the values last exchanged, so that just the differences
 * are sent. Each step turns forces into velocity, syncs bodies, then joints, steps the world,
 * writes poses back and compares pairs with the previous step. That comparison queues reports,
 * which deliverPhysicsEvents later hands to scripts. The point queries sync the bodies first if
 * that has not happened in the current frame.
 */
#include "engine/physics/physics_2d.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>

#include "engine/core/camera.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/joint_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/physics/trigger_delivery.h"

namespace engine {
namespace {

// There is no default case, so compilers can warn about an unhandled enumerator; a value outside
// the enum ends up Static.
BodyKind2D kindOf(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Dynamic:
            return BodyKind2D::Dynamic;
        case RigidbodyType2D::Kinematic:
            return BodyKind2D::Kinematic;
        case RigidbodyType2D::Static:
            break;
    }
    return BodyKind2D::Static;
}

// Keeps the sign of the scale, so a mirrored object mirrors its offsets: (2, 1) scaled by (-1, 3)
// gives (-2, 3).
Vec2 scaled(Vec2 v, Vec3 s) {
    return {v.x * s.x, v.y * s.y};
}

}  // namespace

Physics2D::Physics2D(Engine& engine, std::unique_ptr<World2D> world)
    : Module(engine), world_(std::move(world)) {
    // Tests the member, because the parameter has already been moved from.
    if (!world_) throw std::invalid_argument("Physics2D needs a world to step");
    // Components that woke before the module was added.
    engine.forEachObject(
        [this](SceneObject& o) {
            for (const auto& c : o.components()) {
                if (!c->awoken() || !c->isActiveAndEnabled()) continue;
                if (auto* col = dynamic_cast<Collider2D*>(c.get()))
                    attach(*col);
                else if (auto* rb = dynamic_cast<Rigidbody2D*>(c.get()))
                    attach(*rb);
                else if (auto* j = dynamic_cast<Joint2D*>(c.get()))
                    attach(*j);
            }
        },
        false);
}

Physics2D::~Physics2D() = default;

// ---------------------------------------------------------------------------------------------
// Joining and leaving

bool Physics2D::isRegistered(const Collider2D& c) const {
    // Compares the pointer as well as the id, so only the very collider on record counts as
    // registered.
    auto it = colliders_.find(c.physicsId_);
    return it != colliders_.end() && it->second == &c;
}

// Returns the object's body, creating it on first use. A new body starts with default settings
// because its record has no rigid body yet; attaching one replaces them. The recorded pose matches
// the transform, so the next sync sees no move.
BodyId Physics2D::bodyFor(SceneObject& object) {
    if (auto it = bodyOfObject_.find(&object); it != bodyOfObject_.end()) return it->second;
    const BodyId id = nextBodyId_++;
    BodyRecord& b = bodies_[id];
    b.object = &object;
    b.settings = settingsOf(b);
    const Transform& t = object.transform();
    b.position = t.position().xy();
    b.angle = t.eulerAngles().z;
    b.world = {b.position, b.angle, {}, 0};
    world_->addBody(id, b.settings, b.world);
    bodyOfObject_[&object] = id;
    return id;
}

void Physics2D::dropBodyIfEmpty(BodyId id) {
    auto it = bodies_.find(id);
    // A body lives as long as it has a collider or a rigid body; whichever leaves last takes it
    // along.
    if (it == bodies_.end() || !it->second.colliders.empty() || it->second.rigidbody) return;
    world_->removeBody(id);
    // Must come before the record is erased, since the key is read from that record.
    bodyOfObject_.erase(it->second.object);
    bodies_.erase(it);
}

void Physics2D::attach(Collider2D& c) {
    if (c.physicsId_ == 0) c.physicsId_ = nextColliderId_++;
    const ColliderId id = c.physicsId_;
    if (colliders_.count(id)) return;
    // Has to be set before shapesOf runs, which looks up each collider id here.
    colliders_[id] = &c;
    const BodyId bid = bodyFor(c.object());
    bodyOfCollider_[id] = bid;
    BodyRecord& b = bodies_.at(bid);
    b.colliders.push_back(id);
    // Id order makes the shape list independent of the order of enabling: 3 then 1 still gives 1,
    // 3. Otherwise syncBodies, which compares whole lists, could see a change where there is none.
    std::sort(b.colliders.begin(), b.colliders.end());
    b.shapes = shapesOf(b);
    world_->setShapes(bid, b.shapes);
}

void Physics2D::detach(Collider2D& c) {
    auto it = colliders_.find(c.physicsId_);
    if (it == colliders_.end() || it->second != &c) return;
    const ColliderId id = it->first;
    colliders_.erase(it);
    const BodyId bid = bodyOfCollider_.at(id);
    bodyOfCollider_.erase(id);
    BodyRecord& b = bodies_.at(bid);
    // The id must be gone from this list before shapesOf runs, because its lookup in colliders_
    // would now throw.
    b.colliders.erase(std::remove(b.colliders.begin(), b.colliders.end(), id), b.colliders.end());
    b.shapes = shapesOf(b);
    world_->setShapes(bid, b.shapes);
    // May erase the record that b refers to, so b must not be used after this.
    dropBodyIfEmpty(bid);
    dropPairsWith(id);
}

void Physics2D::attach(Rigidbody2D& rb) {
    const BodyId bid = bodyFor(rb.object());
    BodyRecord& b = bodies_.at(bid);
    // Attaching the same rigid body twice does nothing; a second one on the object is refused, and
    // detaching it later leaves the first in place.
    if (b.rigidbody == &rb) return;
    if (b.rigidbody) {
        engine().log().warning("Rigidbody2D on '" + rb.object().path() +
                               "': the object already has a 2D rigid body; this one is ignored");
        return;
    }
    b.rigidbody = &rb;
    // settingsOf reads the rigid body through the record, so the pointer has to be set first.
    b.settings = settingsOf(b);
    world_->setSettings(bid, b.settings);
    world_->setVelocity(bid, rb.velocity, rb.angularVelocity);
    // Recorded as already sent, so the next sync pushes a velocity only if code changes it.
    b.world.velocity = rb.velocity;
    b.world.angularVelocity = rb.angularVelocity;
}

void Physics2D::detach(Rigidbody2D& rb) {
    auto it = bodyOfObject_.find(&rb.object());
    if (it == bodyOfObject_.end()) return;
    const BodyId bid = it->second;
    BodyRecord& b = bodies_.at(bid);
    if (b.rigidbody != &rb) return;
    b.rigidbody = nullptr;
    // With the pointer cleared this gives default settings, so colliders that remain keep a body
    // without the rigid body's mass or damping.
    b.settings = settingsOf(b);
    world_->setSettings(bid, b.settings);
    world_->setVelocity(bid, {}, 0);
    b.world.velocity = {};
    b.world.angularVelocity = 0;
    dropBodyIfEmpty(bid);
}

void Physics2D::attach(Joint2D& j) {
    if (j.physicsId_ == 0) j.physicsId_ = nextJointId_++;
    // Only notes the joint; syncJoints builds it once the needed bodies take part. An existing
    // record is left alone, so attaching again does not lose track of a built joint.
    joints_.try_emplace(j.physicsId_, JointRecord{&j, false, false, {}});
}

void Physics2D::detach(Joint2D& j) {
    auto it = joints_.find(j.physicsId_);
    if (it == joints_.end() || it->second.joint != &j) return;
    if (it->second.built) world_->removeJoint(it->first);
    joints_.erase(it);
}

void Physics2D::componentDestroyed(Component& c) {
    // Disabling already took them out; this covers objects that never got that far.
    if (auto* col = dynamic_cast<Collider2D*>(&c))
        detach(*col);
    else if (auto* rb = dynamic_cast<Rigidbody2D*>(&c))
        detach(*rb);
    else if (auto* j = dynamic_cast<Joint2D*>(&c))
        detach(*j);
}

// Forgets the collider's pairs without an exit report. If it comes back while still overlapping,
// that counts as a new entry. It also keeps the stored pairs free of unregistered ids, which
// comparePairs relies on for its exit lookups.
void Physics2D::dropPairsWith(ColliderId id) {
    auto with = [id](const auto& p) { return p.first == id || p.second == id; };
    std::erase_if(overlapping_, with);
    std::erase_if(touching_, with);
}

// ---------------------------------------------------------------------------------------------
// Following the objects

BodySettings2D Physics2D::settingsOf(const BodyRecord& b) const {
    BodySettings2D s;
    if (!b.rigidbody) return s;
    const Rigidbody2D& rb = *b.rigidbody;
    s.kind = kindOf(rb.bodyType);
    s.mass = rb.mass;
    s.gravityScale = rb.gravityScale;
    s.linearDamping = rb.drag;
    s.angularDamping = rb.angularDrag;
    s.fixedRotation = rb.fixedRotation;
    return s;
}

std::vector<Shape2D> Physics2D::shapesOf(const BodyRecord& b) const {
    const Vec3 sc = b.object->transform().lossyScale();
    std::vector<Shape2D> out;
    out.reserve(b.colliders.size());
    for (ColliderId id : b.colliders) {
        Shape2D s = colliders_.at(id)->localShape();
        s.collider = id;
        s.center = scaled(s.center, sc);
        // Extents stay positive under a mirroring scale; only the center keeps the sign.
        s.halfExtents = {std::fabs(s.halfExtents.x * sc.x), std::fabs(s.halfExtents.y * sc.y)};
        // A circle stays a circle under uneven scale: radius 0.5 with scale (2, -3) becomes 1.5.
        s.radius = std::fabs(s.radius) * std::max(std::fabs(sc.x), std::fabs(sc.y));
        out.push_back(s);
    }
    return out;
}

void Physics2D::syncBodies() {
    for (auto& [id, b] : bodies_) {
        std::vector<Shape2D> shapes = shapesOf(b);
        // Comparing the finished shapes catches changed sizes, offsets, trigger flags carried by
        // the shape and object scale alike, with no notice needed from the component.
        if (shapes != b.shapes) {
            b.shapes = std::move(shapes);
            world_->setShapes(id, b.shapes);
        }
        const BodySettings2D s = settingsOf(b);
        if (!(s == b.settings)) {
            b.settings = s;
            world_->setSettings(id, s);
        }
        // Bodies go where code, tweens or a moving parent put their object since the last step.
        const Transform& t = b.object->transform();
        const Vec2 position = t.position().xy();
        const float angle = t.eulerAngles().z;
        // Compares with what the transform itself last returned, not with the world's pose, so an
        // exact comparison is enough to spot a move made by other code.
        if (!(position == b.position) || angle != b.angle) {
            b.position = b.world.position = position;
            b.angle = b.world.angle = angle;
            world_->setPose(id, position, angle);
        }
        if (b.rigidbody && s.kind != BodyKind2D::Static) {
            const Rigidbody2D& rb = *b.rigidbody;
            // b.world holds the velocity last read or sent, so a difference means that a script or
            // applyForces changed it.
            if (!(rb.velocity == b.world.velocity) ||
                rb.angularVelocity != b.world.angularVelocity) {
                b.world.velocity = rb.velocity;
                b.world.angularVelocity = rb.angularVelocity;
                world_->setVelocity(id, rb.velocity, rb.angularVelocity);
            }
        }
    }
    syncedFrame_ = engine().clock().frameCount();
}

void Physics2D::syncIfStale() {
    // Queries sync at most once per frame; a transform moved after that sync is seen at the next
    // one.
    if (syncedFrame_ != engine().clock().frameCount()) syncBodies();
}

void Physics2D::syncJoints() {
    for (auto& [id, r] : joints_) {
        Joint2D& j = *r.joint;
        // Both ends need a rigid body taking part.
        auto mine = bodyOfObject_.find(&j.object());
        // Body id 0 stands for "no body" here, so real ids must never be 0.
        BodyId body =
            mine != bodyOfObject_.end() && bodies_.at(mine->second).rigidbody ? mine->second : 0;
        BodyId connected = 0;
        const Rigidbody2D* other = j.connectedBody.get();
        if (other) {
            auto theirs = bodyOfObject_.find(&other->object());
            if (theirs != bodyOfObject_.end() && bodies_.at(theirs->second).rigidbody == other)
                connected = theirs->second;
        }
        // A connected body that was destroyed leaves the joint undone, not fixed to the world.
        const bool possible = body != 0 && (other ? connected != 0 : !r.hadConnected);
        // Also covers a joint the world no longer has: it is marked unbuilt and, if both ends are
        // there, made again below in the same pass.
        if (r.built && (!possible || !world_->hasJoint(id))) {
            if (world_->hasJoint(id)) world_->removeJoint(id);
            r.built = false;
        }
        if (!possible) continue;

        // Reads the joint's fields at the time of the call, so it gives the new values when called
        // again after auto-configuration.
        auto setupNow = [&] {
            JointSetup2D s = j.setup();
            s.body = body;
            s.connected = connected;
            s.anchor = scaled(j.anchor, j.object().transform().lossyScale());
            s.connectedAnchor =
                other ? scaled(j.connectedAnchor, other->object().transform().lossyScale())
                      : j.connectedAnchor;
            s.collideConnected = j.enableCollision;
            return s;
        };
        // An unchanged joint is kept; any difference in anchors, scale, bodies or options rebuilds
        // it. With auto-configuration on, a rebuild measures again and replaces values set by
        // code.
        if (r.built && setupNow() == r.setup) continue;
        if (r.built) {
            world_->removeJoint(id);
            r.built = false;
        }
        // Auto-configured values come from where the bodies stand as the joint is made.
        const Vec3 worldAnchor = j.object().transform().transformPoint({j.anchor.x, j.anchor.y, 0});
        if (j.autoConfigureConnectedAnchor)
            j.connectedAnchor =
                other ? other->object().transform().inverseTransformPoint(worldAnchor).xy()
                      : worldAnchor.xy();
        // Runs after connectedAnchor is settled, since it measures to that point: anchors at (0,
        // 0) and (3, 4) give a distance of 5.
        if (auto* d = dynamic_cast<DistanceJoint2D*>(&j); d && d->autoConfigureDistance) {
            const Vec2 far =
                other ? other->object()
                            .transform()
                            .transformPoint({j.connectedAnchor.x, j.connectedAnchor.y, 0})
                            .xy()
                      : j.connectedAnchor;
            d->distance = (worldAnchor.xy() - far).length();
        }
        const JointSetup2D setup = setupNow();
        // If the world refuses the joint, it stays unbuilt and is tried again on the next step.
        if (world_->addJoint(id, setup)) {
            r.built = true;
            // Lets a later pass tell a connected body that has gone from a joint that was fixed to
            // the world from the start.
            r.hadConnected = connected != 0;
            r.setup = setup;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The step and its reports

void Physics2D::stepPhysics(float fixedSeconds) {
    // Goes before syncBodies, which carries the changed velocities into the world in time for this
    // step.
    applyForces(fixedSeconds);
    syncBodies();
    syncJoints();
    world_->step(fixedSeconds);
    writeBack();
    findEntries();
}

void Physics2D::writeBack() {
    for (auto& [id, b] : bodies_) {
        if (!b.rigidbody || b.settings.kind == BodyKind2D::Static) continue;
        BodyState2D st = world_->state(id);
        // Comes before the comparison and before b.world is overwritten, because it needs the
        // height from before the step.
        if (b.rigidbody->freezePositionY) holdHeight(id, b, st);
        if (!(st.position == b.world.position) || st.angle != b.world.angle) {
            Transform& t = b.object->transform();
            const Vec3 p = t.position();
            t.setPosition({st.position.x, st.position.y, p.z});
            const Vec3 e = t.eulerAngles();
            // Leaves the rotation untouched when the body did not turn, so Euler angles are not
            // rewritten for nothing.
            if (st.angle != b.world.angle) t.setEulerAngles({e.x, e.y, st.angle});
            // Read back rather than copied from st, because the transform may return slightly
            // different numbers; otherwise the next sync would take the rounding for a move.
            b.position = t.position().xy();
            b.angle = t.eulerAngles().z;
        }
        b.rigidbody->velocity = st.velocity;
        b.rigidbody->angularVelocity = st.angularVelocity;
        b.world = st;
    }
}

// Example: a body at y 2 that falls to 1.9 is put back to 2 with no vertical velocity. Code can
// still change the height, since syncBodies stores the new one in b.world before the step.
void Physics2D::holdHeight(BodyId id, const BodyRecord& b, BodyState2D& st) {
    // Box2D 2.4 has no axis lock: the body is put back at the height it had before the step.
    if (st.position.y != b.world.position.y) {
        st.position.y = b.world.position.y;
        world_->setPose(id, st.position, st.angle);
    }
    if (st.velocity.y != 0) {
        st.velocity.y = 0;
        world_->setVelocity(id, st.velocity, st.angularVelocity);
    }
}

void Physics2D::applyForces(float fixedSeconds) {
    for (auto& [id, b] : bodies_) {
        Rigidbody2D* rb = b.rigidbody;
        if (!rb) continue;
        const Vec2 force = rb->pendingForce_, impulse = rb->pendingImpulse_;
        // Cleared for every body type, so forces given to a kinematic body do not pile up and
        // burst out when it turns dynamic.
        rb->pendingForce_ = rb->pendingImpulse_ = {};
        if (rb->bodyType != RigidbodyType2D::Dynamic) continue;
        // Keeps the division below defined for a zero or negative mass.
        const float mass = rb->mass > 0 ? rb->mass : 1e-3f;
        // A force acts over the step, an impulse at once: mass 2, force 10, impulse 1 and 0.02 s
        // add (0.2 + 1) / 2 = 0.6.
        rb->velocity = rb->velocity + (force * fixedSeconds + impulse) * (1 / mass);
    }
}

void Physics2D::comparePairs(std::vector<std::pair<ColliderId, ColliderId>>& before,
                             std::vector<std::pair<ColliderId, ColliderId>>& now, Event enter,
                             const Event* exit) {
    // The lookups by id below would throw for a collider that is no longer registered.
    std::erase_if(now, [this](const auto& p) {
        return !colliders_.count(p.first) || !colliders_.count(p.second);
    });
    // Gives each pair one spelling, so (7, 3) and (3, 7) count as the same and duplicates fall
    // together when sorted.
    for (auto& p : now)
        if (p.first > p.second) std::swap(p.first, p.second);
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    std::vector<std::pair<ColliderId, ColliderId>> changed;
    // Needs both lists sorted; before is the previous call's sorted result. With before {1-2, 1-3}
    // and now {1-3, 2-4}, 2-4 enters and 1-2 exits.
    std::set_difference(now.begin(), now.end(), before.begin(), before.end(),
                        std::back_inserter(changed));
    for (const auto& [a, b] : changed)
        pending_.push_back(
            {Ref<Collider2D>(colliders_.at(a)), Ref<Collider2D>(colliders_.at(b)), enter});
    if (exit) {
        // Pairs that went with a collider were dropped on the way out; these moved apart.
        changed.clear();
        std::set_difference(before.begin(), before.end(), now.begin(), now.end(),
                            std::back_inserter(changed));
        for (const auto& [a, b] : changed)
            pending_.push_back(
                {Ref<Collider2D>(colliders_.at(a)), Ref<Collider2D>(colliders_.at(b)), *exit});
    }
    // Makes this step's pairs the baseline for the next and leaves the old list in now, which is
    // why findEntries clears its scratch list before each use.
    before.swap(now);
}

void Physics2D::findEntries() {
    scratchPairs_.clear();
    world_->triggerOverlaps(scratchPairs_);
    const Event exit = Event::TriggerExit;
    comparePairs(overlapping_, scratchPairs_, Event::TriggerEnter, &exit);
    scratchPairs_.clear();
    world_->touchingPairs(scratchPairs_);
    // The null exit means that colliders moving apart after a collision queue no report.
    comparePairs(touching_, scratchPairs_, Event::CollisionEnter, nullptr);
}

void Physics2D::deliverPhysicsEvents() {
    std::vector<Report> reports;
    // Taking the queue out first keeps the loop valid if a script causes new reports; those wait
    // for the next delivery.
    reports.swap(pending_);
    // Asked during delivery, because a script called for an earlier report may have disabled a
    // collider since.
    auto takesPart = [this](const Collider2D& c) { return isRegistered(c); };
    for (const Report& r : reports) {
        auto send = [&](const char* name, auto hook) {
            // Both sides are told, each with the other as argument.
            detail::deliverTriggerEntry(engine(), r.a, r.b, takesPart, name, hook);
            detail::deliverTriggerEntry(engine(), r.b, r.a, takesPart, name, hook);
        };
        switch (r.event) {
            case Event::TriggerEnter:
                send("onTriggerEnter2D", [](Script& s, Collider2D& o) { s.onTriggerEnter2D(o); });
                break;
            case Event::TriggerExit:
                send("onTriggerExit2D", [](Script& s, Collider2D& o) { s.onTriggerExit2D(o); });
                break;
            case Event::CollisionEnter:
                send("onCollisionEnter2D",
                     [](Script& s, Collider2D& o) { s.onCollisionEnter2D(o); });
                break;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Queries

Collider2D* Physics2D::overlapPoint(Vec2 worldPoint, int layerMask) {
    syncIfStale();
    std::vector<ColliderId> ids;
    world_->collidersAt(worldPoint, ids);
    // Where several colliders overlap the point, the lowest id wins, so the answer does not depend
    // on the world's own order.
    std::sort(ids.begin(), ids.end());
    for (ColliderId id : ids) {
        auto it = colliders_.find(id);
        if (it != colliders_.end() && inLayerMask(it->second->object().layer(), layerMask))
            return it->second;
    }
    return nullptr;
}

std::optional<PickHit> Physics2D::pickAt(Vec2 screenPoint) {
    const Camera* camera = Camera::main(engine());
    if (!camera) return std::nullopt;
    syncIfStale();
    const Vec3 point = camera->screenToWorldPoint({screenPoint.x, screenPoint.y, 0});
    std::vector<ColliderId> ids;
    world_->collidersAt(point.xy(), ids);
    std::sort(ids.begin(), ids.end());
    std::optional<PickHit> best;
    for (ColliderId id : ids) {
        auto it = colliders_.find(id);
        if (it == colliders_.end()) continue;
        SceneObject& o = it->second->object();
        const float z = o.transform().position().z;
        const float distance = z - point.z;  // the camera looks along +z
        // Skips objects behind the point's depth and keeps the nearest. On a tie the earlier,
        // lower id stays: from depth -10, objects at z 0 and 5 are 10 and 15 away, so the first
        // wins.
        if (distance < 0 || (best && distance >= best->distance)) continue;
        best = PickHit{&o, it->second, {point.x, point.y, z}, distance};
    }
    return best;
}

}  // namespace engine
