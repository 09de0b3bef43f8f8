/*
 * Mirrors enabled colliders and rigid bodies into a World3D and turns what the world finds into
 * script calls. Collider and body records remember what the world was last given, so a sync sends
 * just the differences. A solid collider becomes a box of the body on its own object; a trigger,
 * or a solid collider without such a body, is placed alone. A step syncs, advances the world,
 * writes moved poses back to the transforms and compares overlapping and touching pairs with the
 * previous ones. The resulting reports queue up until the delivery stage, while ray casts sync
 * first when the records are stale.
 */
#include "engine/physics/physics_3d.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>

#include "engine/core/describe.h"
#include "engine/core/script.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/trigger_delivery.h"

namespace engine {
namespace {

// A flat collider (depth 0, as sprites often have) still gets this much thickness.
constexpr float kMinHalfExtent = 0.0005f;

// The absolute value keeps a mirrored object (negative scale) from getting a negative size: half
// 0.5 at scale -2 gives 1, and half 0 at any finite scale gives 0.0005.
Vec3 scaledHalf(Vec3 half, Vec3 scale) {
    return {std::max(std::fabs(half.x * scale.x), kMinHalfExtent),
            std::max(std::fabs(half.y * scale.y), kMinHalfExtent),
            std::max(std::fabs(half.z * scale.z), kMinHalfExtent)};
}

// Exact comparison without tolerance, so even the smallest change made by code or a tween reaches
// the world.
bool same(const Quat& a, const Quat& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
bool same(const Pose3D& a, const Pose3D& b) {
    return a.position == b.position && same(a.rotation, b.rotation);
}
bool same(const Box3D& a, const Box3D& b) {
    return a.center == b.center && a.halfExtents == b.halfExtents;
}
Pose3D poseOf(const Transform& t) {
    return {t.position(), t.rotation()};
}

// syncAll compares this result with the stored settings, so a Rigidbody field reaches the world
// through here or not at all.
BodySettings3D settingsOf(const Rigidbody& rb) {
    BodySettings3D s;
    s.mass = rb.mass;
    s.kinematic = rb.isKinematic;
    s.gravity = rb.useGravity;
    s.linearDamping = rb.drag;
    s.angularDamping = rb.angularDrag;
    s.freezeRotation = rb.freezeRotation;
    s.freezeRotationX = rb.freezeRotationX;
    s.freezeRotationY = rb.freezeRotationY;
    s.freezeRotationZ = rb.freezeRotationZ;
    s.freezePositionZ = rb.freezePositionZ;
    return s;
}

}  // namespace

Physics3D::Physics3D(Engine& engine, std::unique_ptr<World3D> world)
    : Module(engine), world_(std::move(world)) {
    // The other methods use world_ without checking it, so a null world is refused here.
    if (!world_) throw std::invalid_argument("Physics3D needs a world to step");
    // Components that woke before the module was added.
    engine.forEachObject(
        [this](SceneObject& o) {
            // The order of components does not matter: a collider met before its Rigidbody is
            // placed alone and taken over later, one met after it joins the body at once.
            for (const auto& c : o.components()) {
                if (!c->awoken() || !c->isActiveAndEnabled()) continue;
                if (auto* col = dynamic_cast<Collider*>(c.get()))
                    attach(*col);
                else if (auto* rb = dynamic_cast<Rigidbody*>(c.get()))
                    attach(*rb);
            }
        },
        false);
}

Physics3D::~Physics3D() = default;

// ---------------------------------------------------------------------------------------------
// Joining and leaving

BodyId Physics3D::bodyOf(const SceneObject& object) const {
    // 0 means no body, as ids start at 1. A Rigidbody keeps its id after it is detached, so the id
    // alone proves nothing: the record must exist and point back to this component.
    const Rigidbody* rb = object.find<Rigidbody>();
    if (!rb || rb->physicsId_ == 0) return 0;
    auto it = bodies_.find(rb->physicsId_);
    return it != bodies_.end() && it->second.rigidbody == rb ? rb->physicsId_ : 0;
}

// The id outlives detach, so the table decides. A collider that was never attached has id 0, which
// no record uses.
bool Physics3D::isRegistered(const Collider& c) const {
    auto it = colliders_.find(c.physicsId_);
    return it != colliders_.end() && it->second.collider == &c;
}

void Physics3D::attach(Collider& c) {
    // The id is given once and kept when the collider is disabled and enabled again. Reports are
    // sorted by id, so it keeps its place in their order.
    if (c.physicsId_ == 0) c.physicsId_ = nextColliderId_++;
    const ColliderId id = c.physicsId_;
    if (colliders_.count(id)) return;
    ColliderRecord& r = colliders_[id];
    r.collider = &c;
    r.trigger = c.isTrigger;
    r.body = r.trigger ? 0 : bodyOf(c.object());
    if (r.body) {
        BodyRecord& b = bodies_.at(r.body);
        b.members.push_back(id);
        // Sorted by id, so the order of a body's boxes does not depend on which collider was
        // enabled first.
        std::sort(b.members.begin(), b.members.end());
        rebuildBody(r.body, b);
    } else {
        // Forced, because the world does not have this box yet, whatever the new record's default
        // values compare equal to.
        placeAlone(id, r, true);
    }
    // Fields are often set right after the component is added: look again before the next query.
    dirty_ = true;
}

void Physics3D::detach(Collider& c) {
    auto it = colliders_.find(c.physicsId_);
    // Detaching twice does nothing, which matters because a collider can be disabled first and
    // destroyed afterwards.
    if (it == colliders_.end() || it->second.collider != &c) return;
    const ColliderId id = it->first;
    if (BodyId bid = it->second.body) {
        BodyRecord& b = bodies_.at(bid);
        // The member has to go before the rebuild, which looks up each member's record and would
        // throw on an erased one.
        b.members.erase(std::remove(b.members.begin(), b.members.end(), id), b.members.end());
        colliders_.erase(it);
        rebuildBody(bid, b);
    } else {
        world_->removeBox(id);
        colliders_.erase(it);
    }
    // Forgetting the pairs is what makes leaving this way silent and a later return a new entry.
    // It also keeps comparePairs from looking up a collider that has no record.
    dropPairsWith(id);
}

void Physics3D::attach(Rigidbody& rb) {
    if (rb.physicsId_ == 0) rb.physicsId_ = nextBodyId_++;
    const BodyId id = rb.physicsId_;
    if (bodies_.count(id)) return;
    if (bodyOf(rb.object())) {
        engine().log().warning("Rigidbody on '" + rb.object().path() +
                               "': the object already has a rigid body; this one is ignored");
        // The ignored component has an id but no record, so detach, velocity and setVelocity pass
        // over it as well.
        return;
    }
    BodyRecord& b = bodies_[id];
    b.rigidbody = &rb;
    b.settings = settingsOf(rb);
    for (auto& [cid, r] : colliders_)
        if (&r.collider->object() == &rb.object() && !r.trigger && r.body == 0) {
            // The lone box is taken out first; otherwise the collider would be in the world twice,
            // by itself and as part of the body.
            world_->removeBox(cid);
            r.body = id;
            b.members.push_back(cid);
        }
    std::sort(b.members.begin(), b.members.end());
    rebuildBody(id, b);
    dirty_ = true;
}

void Physics3D::detach(Rigidbody& rb) {
    auto it = bodies_.find(rb.physicsId_);
    if (it == bodies_.end() || it->second.rigidbody != &rb) return;
    world_->removeBody(it->first);
    // Moved out before the erase destroys the record, since the colliders outlive the body and
    // must be placed alone again. Their pairs stay, so an overlap that simply continues is not
    // reported as a new entry.
    std::vector<ColliderId> members = std::move(it->second.members);
    bodies_.erase(it);
    for (ColliderId cid : members) {
        ColliderRecord& r = colliders_.at(cid);
        r.body = 0;
        placeAlone(cid, r, true);
    }
}

void Physics3D::componentDestroyed(Component& c) {
    // Disabling already took them out; this covers objects that never got that far.
    if (auto* col = dynamic_cast<Collider*>(&c))
        detach(*col);
    else if (auto* rb = dynamic_cast<Rigidbody*>(&c))
        detach(*rb);
}

// Erasing keeps the remaining pairs in order, which comparePairs relies on. Reports already queued
// are not touched here; delivery drops them if the collider is still out by then.
void Physics3D::dropPairsWith(ColliderId id) {
    auto with = [id](const auto& p) { return p.first == id || p.second == id; };
    std::erase_if(overlapping_, with);
    std::erase_if(touching_, with);
}

// ---------------------------------------------------------------------------------------------
// Following the objects

void Physics3D::placeAlone(ColliderId id, ColliderRecord& r, bool force) {
    const Collider& c = *r.collider;
    const Transform& t = c.object().transform();
    const Box3D local = c.localBox();
    const Box3D box{{}, scaledHalf(local.halfExtents, t.lossyScale())};
    // A lone box is centred on its own pose, so the local centre goes into the position. With
    // centre (1,0,0), scale 2 and an unrotated, parentless object at (5,0,0), the pose is at
    // (7,0,0).
    const Pose3D pose{t.localToWorld().transformPoint(local.center), t.rotation()};
    const bool trigger = c.isTrigger;
    // Skips the world call when nothing changed; this runs for each lone collider at each sync.
    if (!force && trigger == r.trigger && same(box, r.box) && same(pose, r.pose)) return;
    r.box = box;
    r.pose = pose;
    r.trigger = trigger;
    world_->placeBox(id, box, pose, trigger);
}

void Physics3D::rebuildBody(BodyId id, BodyRecord& b) {
    const Transform& t = b.rigidbody->object().transform();
    const Vec3 scale = t.lossyScale();
    b.boxes.clear();
    for (ColliderId cid : b.members) {
        const Box3D local = colliders_.at(cid).collider->localBox();
        // Here the offset stays in the box, scaled but not rotated, because the pose is the
        // object's own. Boxes are pushed in member order, and syncAll compares the two lists by
        // index.
        b.boxes.push_back(
            {cid, {local.center.scaled(scale), scaledHalf(local.halfExtents, scale)}});
    }
    b.settings = settingsOf(*b.rigidbody);
    // Both poses restart from the transform, so the next sync sees no move and the next step
    // compares against what the world was just given.
    b.pose = b.world = poseOf(t);
    world_->placeBody(id, b.boxes, b.pose, b.settings);
}

void Physics3D::refreshMembership(ColliderId id, ColliderRecord& r) {
    const BodyId want = r.collider->isTrigger ? 0 : bodyOf(r.collider->object());
    // A lone collider on an object without a body ends here when its flag flips. r.trigger is left
    // as it was, so the placeAlone pass in syncAll notices the difference and places it again.
    if (want == r.body) return;
    if (r.body) {
        BodyRecord& old = bodies_.at(r.body);
        old.members.erase(std::remove(old.members.begin(), old.members.end(), id),
                          old.members.end());
        rebuildBody(r.body, old);
    } else {
        world_->removeBox(id);
    }
    r.body = want;
    // Set before the collider is placed, so that the record agrees with the flag and the next sync
    // does not come back here.
    r.trigger = r.collider->isTrigger;
    if (want) {
        BodyRecord& b = bodies_.at(want);
        b.members.push_back(id);
        std::sort(b.members.begin(), b.members.end());
        rebuildBody(want, b);
    } else {
        placeAlone(id, r, true);
    }
}

// Membership is settled first, because the passes after it rely on r.body to tell lone colliders
// from body members.
void Physics3D::syncAll() {
    // Only a changed trigger flag moves a collider into or out of its object's body.
    for (auto& [id, r] : colliders_)
        if (r.collider->isTrigger != r.trigger) refreshMembership(id, r);
    for (auto& [id, r] : colliders_)
        if (r.body == 0) placeAlone(id, r, false);
    for (auto& [id, b] : bodies_) {
        const Transform& t = b.rigidbody->object().transform();
        const Vec3 scale = t.lossyScale();
        bool reshaped = false;
        for (std::size_t i = 0; i < b.members.size() && !reshaped; ++i) {
            const Box3D local = colliders_.at(b.members[i]).collider->localBox();
            const Box3D now{local.center.scaled(scale), scaledHalf(local.halfExtents, scale)};
            reshaped = !same(now, b.boxes[i].box);
        }
        if (reshaped) {
            rebuildBody(id, b);
            // The rebuild has already sent settings and pose along with the boxes.
            continue;
        }
        const BodySettings3D s = settingsOf(*b.rigidbody);
        if (!(s == b.settings)) {
            b.settings = s;
            world_->setBodySettings(id, s);
        }
        // Kinematic bodies follow their transform; dynamic ones are put where code or a moving
        // parent has taken them since the last step.
        const Pose3D now = poseOf(t);
        // Compared with the pose last read from the transform, not with the world's, so that
        // rounding in the transform does not pass for a move made by code.
        if (!same(now, b.pose)) {
            b.pose = b.world = now;
            world_->moveBody(id, now);
        }
    }
    syncedFrame_ = engine().clock().frameCount();
    dirty_ = false;
}

void Physics3D::syncIfStale() {
    // Queries sync at most once per frame unless something was attached meanwhile, so a transform
    // changed after the frame's first query is seen at the next sync.
    if (dirty_ || syncedFrame_ != engine().clock().frameCount()) syncAll();
}

// ---------------------------------------------------------------------------------------------
// The step and its reports

void Physics3D::stepPhysics(float fixedSeconds) {
    // Pushes transforms and fields changed since the last sync, so the step starts from what
    // scripts see.
    syncAll();
    world_->step(fixedSeconds);
    for (auto& [id, b] : bodies_) {
        // A kinematic body gets its pose from the transform during the sync, so there is nothing
        // to read back.
        if (b.settings.kinematic) continue;
        const Pose3D moved = world_->bodyPose(id);
        Transform& t = b.rigidbody->object().transform();
        // A body that did not move keeps its transform untouched, angles and all.
        if (!same(moved, b.world)) {
            t.setPosition(moved.position);
            t.setRotation(moved.rotation);
            b.world = moved;
            // Read back after both writes, since a parent's transform can change the last digits.
            // Storing `moved` instead could make the next sync take the difference for a move and
            // put the body there again.
            b.pose = poseOf(t);
        }
        // Triggers on the body's object ride along.
        for (const auto& comp : b.rigidbody->object().components())
            if (auto* c = dynamic_cast<Collider*>(comp.get())) {
                auto it = colliders_.find(c->physicsId_);
                if (it != colliders_.end() && it->second.collider == c && it->second.body == 0)
                    placeAlone(it->first, it->second, false);
            }
    }
    // Runs after all bodies are written back, so overlaps are tested with the triggers where the
    // step took them.
    findEntries();
}

void Physics3D::comparePairs(std::vector<std::pair<ColliderId, ColliderId>>& before,
                             std::vector<std::pair<ColliderId, ColliderId>>& now, Event enter,
                             const Event* exit) {
    // set_difference needs sorted input, and a pair found from both sides must count once. With
    // before {(1,2),(1,3)} and now {(1,3),(2,4)}, (2,4) is an entry and (1,2) an exit.
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    auto report = [&](const std::vector<std::pair<ColliderId, ColliderId>>& pairs, Event event) {
        for (const auto& [a, b] : pairs)
            pending_.push_back({Ref<Collider>(colliders_.at(a).collider),
                                Ref<Collider>(colliders_.at(b).collider), event});
    };
    std::vector<std::pair<ColliderId, ColliderId>> changed;
    std::set_difference(now.begin(), now.end(), before.begin(), before.end(),
                        std::back_inserter(changed));
    report(changed, enter);
    if (exit) {
        // Pairs that went with a collider were dropped on the way out; these moved apart.
        changed.clear();
        std::set_difference(before.begin(), before.end(), now.begin(), now.end(),
                            std::back_inserter(changed));
        report(changed, *exit);
    }
    // The swap also hands the old buffer back to the caller for reuse; its contents are stale, so
    // callers clear it before filling it.
    before.swap(now);
}

void Physics3D::findContacts() {
    scratchPairs_.clear();
    world_->touchingPairs(scratchPairs_);
    // Leaves solid pairs of different objects. Ids without a record have to go, because
    // comparePairs looks up each id and would throw.
    std::erase_if(scratchPairs_, [this](const auto& p) {
        auto a = colliders_.find(p.first), b = colliders_.find(p.second);
        return a == colliders_.end() || b == colliders_.end() || a->second.trigger ||
               b->second.trigger || &a->second.collider->object() == &b->second.collider->object();
    });
    // Lower id first, so (5,2) and (2,5) are the same pair from one step to the next.
    for (auto& p : scratchPairs_)
        if (p.first > p.second) std::swap(p.first, p.second);
    // No exit event is asked for, yet touching_ still forgets pairs that parted, so touching again
    // is a new entry.
    comparePairs(touching_, scratchPairs_, Event::CollisionEnter, nullptr);
}

void Physics3D::findEntries() {
    scratchPairs_.clear();
    for (auto& [id, r] : colliders_) {
        // Just the triggers ask the world for overlaps, so two solid colliders do not get into
        // these pairs.
        if (r.body != 0 || !r.trigger) continue;
        scratchIds_.clear();
        world_->overlaps(id, scratchIds_);
        for (ColliderId other : scratchIds_) {
            auto it = colliders_.find(other);
            if (it == colliders_.end() || other == id) continue;
            if (&it->second.collider->object() == &r.collider->object()) continue;
            // Two triggers with ids 3 and 7 find each other and add (3,7) twice; comparePairs
            // removes the repeat.
            scratchPairs_.emplace_back(std::min(id, other), std::max(id, other));
        }
    }
    const Event exit = Event::TriggerExit;
    comparePairs(overlapping_, scratchPairs_, Event::TriggerEnter, &exit);
    // Has to follow the comparison above, because both use scratchPairs_. It also queues a step's
    // trigger reports ahead of its collision reports.
    findContacts();
}

void Physics3D::deliverPhysicsEvents() {
    std::vector<Report> reports;
    // Taken out of the queue first, so a script that causes new reports cannot disturb this loop;
    // those wait for the next delivery.
    reports.swap(pending_);
    for (const Report& r : reports) {
        auto send = [&](const char* name, auto hook) {
            // Checked at delivery and not when the report was made, because an earlier script in
            // this same loop may have disabled or destroyed a collider.
            auto takesPart = [this](const Collider& c) { return isRegistered(c); };
            detail::deliverTriggerEntry(engine(), r.a, r.b, takesPart, name, hook);
            // The second call swaps the sides, so each collider's object hears about the other
            // one.
            detail::deliverTriggerEntry(engine(), r.b, r.a, takesPart, name, hook);
        };
        switch (r.event) {
            case Event::TriggerEnter:
                send("onTriggerEnter", [](Script& s, Collider& o) { s.onTriggerEnter(o); });
                break;
            case Event::TriggerExit:
                send("onTriggerExit", [](Script& s, Collider& o) { s.onTriggerExit(o); });
                break;
            case Event::CollisionEnter:
                send("onCollisionEnter", [](Script& s, Collider& o) { s.onCollisionEnter(o); });
                break;
        }
    }
}

void Physics3D::setVelocity(Rigidbody& rb, Vec3 velocity) {
    auto it = bodies_.find(rb.physicsId_);
    // Goes by the settings last given to the world, so a change of isKinematic counts here after
    // the next sync. Otherwise the velocity is set at once, without waiting for a step.
    if (it == bodies_.end() || it->second.rigidbody != &rb || it->second.settings.kinematic) return;
    world_->setBodyVelocity(it->first, velocity);
}

// ---------------------------------------------------------------------------------------------
// Queries

void RaycastHit::describe(RecordType<RaycastHit>& t) {
    t.field("collider", &RaycastHit::collider)
        .field("object", &RaycastHit::object)
        .field("point", &RaycastHit::point)
        .field("normal", &RaycastHit::normal)
        .field("distance", &RaycastHit::distance);
}

std::optional<RaycastHit> Physics3D::raycast(const Ray& ray, int layerMask) {
    syncIfStale();
    const float len = ray.direction.length();
    // Written as a negation so that a NaN length is turned away together with zero, before the
    // division below.
    if (!(len > 0)) return std::nullopt;
    // The filter reaches the collider table and the mask through this pointer. It lives on the
    // stack, so the filter must not be used after this call.
    struct Context {
        const Physics3D* self;
        int mask;
    } context{this, layerMask};
    RayFilter filter;
    filter.context = &context;
    filter.accept = [](const void* ctx, ColliderId id) {
        const auto* c = static_cast<const Context*>(ctx);
        auto it = c->self->colliders_.find(id);
        // The layer is tested during the cast and not on its result, so a collider on an excluded
        // layer does not hide one behind it.
        return it != c->self->colliders_.end() &&
               inLayerMask(it->second.collider->object().layer(), c->mask);
    };
    // The direction is made unit length, so the distance comes out in world units: (0,0,4) is cast
    // as (0,0,1).
    auto hit = world_->raycast(ray.origin, ray.direction / len, filter);
    if (!hit) return std::nullopt;
    auto it = colliders_.find(hit->collider);
    if (it == colliders_.end()) return std::nullopt;
    RaycastHit out;
    out.collider = it->second.collider;
    out.object = &it->second.collider->object();
    out.point = hit->point;
    out.normal = hit->normal;
    out.distance = hit->distance;
    return out;
}

std::optional<RaycastHit> Physics3D::raycastFromCamera(Vec2 screenPoint, int layerMask) {
    const Camera* camera = Camera::main(engine());
    if (!camera) return std::nullopt;
    return raycast(camera->screenPointToRay(screenPoint), layerMask);
}

std::optional<PickHit> Physics3D::pickAt(Vec2 screenPoint) {
    auto hit = raycastFromCamera(screenPoint, kAllLayers);
    if (!hit) return std::nullopt;
    return PickHit{hit->object.get(), hit->collider.get(), hit->point, hit->distance};
}

// Reads the world's current value without a sync. The zero for kinematic bodies goes by the last
// synced settings, as in setVelocity.
Vec3 Physics3D::velocity(const Rigidbody& rb) const {
    auto it = bodies_.find(rb.physicsId_);
    if (it == bodies_.end() || it->second.rigidbody != &rb || it->second.settings.kinematic)
        return {};
    return world_->bodyVelocity(it->first);
}

}  // namespace engine
