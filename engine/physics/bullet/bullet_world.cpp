// The game's 3D world on Bullet (single precision, as Debian's libbullet-dev builds it).
//
// Supports:
// - boxes the engine places (static collision objects that never sleep), solid or trigger;
// - rigid bodies made of boxes (a compound shape, centre of mass at the body's origin), dynamic
//   or kinematic, with per-body gravity, damping and rotation / depth locks;
// - ray casts of any length (clipped to the world's bounds) with a per-collider filter;
// - overlap queries of one box against everything else, touching included.
// Does not support: other shapes, collision layers inside the solver (everything solid collides
// with everything), continuous collision detection, joints, contact reports of solid pairs.
#include "engine/physics/bullet/bullet_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

namespace engine {
namespace {

// Collision groups: only pairs with a dynamic body reach the solver; triggers are found by
// overlap queries, so they never need a pair.
constexpr int kDynamicGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kFixedGroup = btBroadphaseProxy::StaticFilter;
constexpr int kKinematicGroup = btBroadphaseProxy::KinematicFilter;
constexpr int kTriggerGroup = btBroadphaseProxy::SensorTrigger;

// A box thinner than this gets a smaller collision margin, so that its outer size stays exact.
constexpr float kDefaultMargin = 0.04f;
// Touching within this distance counts as overlapping.
constexpr float kTouchTolerance = 1e-4f;

btVector3 toBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
Vec3 fromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion toBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
Quat fromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
btTransform toBt(const Pose3D& p) {
    return btTransform(toBt(p.rotation.normalized()), toBt(p.position));
}

std::unique_ptr<btBoxShape> makeBox(Vec3 halfExtents) {
    auto shape = std::make_unique<btBoxShape>(toBt(halfExtents));
    const float smallest = std::min({halfExtents.x, halfExtents.y, halfExtents.z});
    shape->setMargin(std::min(kDefaultMargin, smallest * 0.5f));
    return shape;
}

// Which world entry a collision object stands for.
enum class Kind : int { Box = 1, Body = 2 };

struct PairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        const int groups = a->m_collisionFilterGroup | b->m_collisionFilterGroup;
        if (groups & kTriggerGroup) return false;
        return (a->m_collisionFilterGroup & kDynamicGroup) ||
               (b->m_collisionFilterGroup & kDynamicGroup);
    }
};

class BulletWorld final : public World3D {
public:
    explicit BulletWorld(Vec3 gravity) : gravity_(gravity) {}

    ~BulletWorld() override {
        if (!core_) return;
        for (auto& [id, b] : bodies_)
            world().removeRigidBody(b.body.get());
        for (auto& [id, b] : boxes_)
            world().removeCollisionObject(b.object.get());
    }

    void placeBox(ColliderId id, const Box3D& box, const Pose3D& pose, bool trigger) override {
        auto it = boxes_.find(id);
        if (it != boxes_.end()) {
            Box& b = it->second;
            const bool reshaped = !(b.halfExtents == box.halfExtents);
            if (reshaped || b.trigger != trigger) {
                // A new shape or a new group needs a fresh broadphase entry.
                world().removeCollisionObject(b.object.get());
                if (reshaped) {
                    b.shape = makeBox(box.halfExtents);
                    b.object->setCollisionShape(b.shape.get());
                    b.halfExtents = box.halfExtents;
                }
                b.trigger = trigger;
                b.object->setCollisionFlags(flagsFor(trigger));
                b.object->setWorldTransform(boxTransform(box, pose));
                world().addCollisionObject(b.object.get(), trigger ? kTriggerGroup : kFixedGroup,
                                           btBroadphaseProxy::AllFilter);
                return;
            }
            b.object->setWorldTransform(boxTransform(box, pose));
            world().updateSingleAabb(b.object.get());
            return;
        }
        Box b;
        b.halfExtents = box.halfExtents;
        b.trigger = trigger;
        b.shape = makeBox(box.halfExtents);
        b.object = std::make_unique<btCollisionObject>();
        b.object->setCollisionShape(b.shape.get());
        b.object->setCollisionFlags(flagsFor(trigger));
        b.object->setActivationState(DISABLE_DEACTIVATION);
        b.object->setUserIndex(static_cast<int>(Kind::Box));
        b.object->setUserIndex2(static_cast<int>(id));
        b.object->setWorldTransform(boxTransform(box, pose));
        world().addCollisionObject(b.object.get(), trigger ? kTriggerGroup : kFixedGroup,
                                   btBroadphaseProxy::AllFilter);
        boxes_.emplace(id, std::move(b));
    }

    void removeBox(ColliderId id) override {
        auto it = boxes_.find(id);
        if (it == boxes_.end()) return;
        world().removeCollisionObject(it->second.object.get());
        boxes_.erase(it);
    }

    void placeBody(BodyId id, const std::vector<BodyBox>& boxes, const Pose3D& pose,
                   const BodySettings3D& settings) override {
        btVector3 velocity(0, 0, 0), spin(0, 0, 0);
        if (auto it = bodies_.find(id); it != bodies_.end()) {
            velocity = it->second.body->getLinearVelocity();
            spin = it->second.body->getAngularVelocity();
            removeBody(id);
        }
        Body b;
        b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(boxes.size()));
        for (const BodyBox& bb : boxes) {
            b.shapes.push_back(makeBox(bb.box.halfExtents));
            btTransform local(btQuaternion::getIdentity(), toBt(bb.box.center));
            b.compound->addChildShape(local, b.shapes.back().get());
            b.children.push_back(bb.collider);
        }
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, b.compound.get());
        b.body = std::make_unique<btRigidBody>(info);
        b.body->setUserIndex(static_cast<int>(Kind::Body));
        b.body->setUserIndex2(static_cast<int>(id));
        b.body->setWorldTransform(toBt(pose));
        b.body->setInterpolationWorldTransform(toBt(pose));
        b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        auto& stored = bodies_.emplace(id, std::move(b)).first->second;
        apply(stored, settings);
        if (!settings.kinematic) {
            stored.body->setLinearVelocity(velocity);
            stored.body->setAngularVelocity(spin);
        }
    }

    void setBodySettings(BodyId id, const BodySettings3D& settings) override {
        if (auto it = bodies_.find(id); it != bodies_.end()) {
            world().removeRigidBody(it->second.body.get());
            apply(it->second, settings);
        }
    }

    void moveBody(BodyId id, const Pose3D& pose) override {
        auto it = bodies_.find(id);
        if (it == bodies_.end()) return;
        btRigidBody& body = *it->second.body;
        body.setWorldTransform(toBt(pose));
        // A kinematic body moves there during the next step (its velocity comes from the move);
        // a dynamic one is simply put there.
        if (!it->second.settings.kinematic) body.setInterpolationWorldTransform(toBt(pose));
        world().updateSingleAabb(&body);
        body.activate(true);
    }

    Pose3D bodyPose(BodyId id) const override {
        auto it = bodies_.find(id);
        if (it == bodies_.end()) return {};
        const btTransform& t = it->second.body->getWorldTransform();
        return {fromBt(t.getOrigin()), fromBt(t.getRotation())};
    }

    Vec3 bodyVelocity(BodyId id) const override {
        auto it = bodies_.find(id);
        return it == bodies_.end() ? Vec3{} : fromBt(it->second.body->getLinearVelocity());
    }

    void removeBody(BodyId id) override {
        auto it = bodies_.find(id);
        if (it == bodies_.end()) return;
        world().removeRigidBody(it->second.body.get());
        bodies_.erase(it);
    }

    void step(float seconds) override {
        if (seconds <= 0 || !core_) return;
        world().stepSimulation(seconds, 0);
        // The step finds pairs before it moves the bodies; overlap queries want where they are now.
        world().updateAabbs();
    }

    std::optional<RayHit3D> raycast(Vec3 origin, Vec3 direction, RayFilter filter) const override {
        if (!core_ || (boxes_.empty() && bodies_.empty())) return std::nullopt;
        // "However far" ends where the world ends: beyond its bounds there is nothing to hit.
        btVector3 lo, hi;
        world().getBroadphase()->getBroadphaseAabb(lo, hi);
        float reach = 1;
        for (int corner = 0; corner < 8; ++corner) {
            btVector3 c((corner & 1) ? hi.x() : lo.x(), (corner & 2) ? hi.y() : lo.y(),
                        (corner & 4) ? hi.z() : lo.z());
            reach = std::max(reach, (c - toBt(origin)).length() + 1);
        }
        const btVector3 from = toBt(origin);
        const btVector3 to = toBt(origin + direction * reach);
        Nearest cb(*this, filter);
        world().rayTest(from, to, cb);
        if (!cb.hasHit()) return std::nullopt;
        RayHit3D hit;
        hit.collider = cb.collider;
        hit.distance = cb.m_closestHitFraction * reach;
        hit.point = origin + direction * hit.distance;
        hit.normal = fromBt(cb.normal.normalized());
        return hit;
    }

    void setBodyVelocity(BodyId id, Vec3 velocity) override {
        auto it = bodies_.find(id);
        if (it == bodies_.end() || it->second.settings.kinematic) return;
        btRigidBody& body = *it->second.body;
        body.setLinearVelocity(toBt(velocity) * body.getLinearFactor());
        body.activate(true);
    }

    void touchingPairs(std::vector<std::pair<ColliderId, ColliderId>>& out) override {
        if (!core_) return;
        btCollisionDispatcher& dispatcher = core_->dispatcher;
        for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
            const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
            for (int p = 0; p < manifold->getNumContacts(); ++p) {
                const btManifoldPoint& cp = manifold->getContactPoint(p);
                if (cp.getDistance() > kTouchTolerance) continue;
                const ColliderId a = colliderOf(manifold->getBody0(), cp.m_index0);
                const ColliderId b = colliderOf(manifold->getBody1(), cp.m_index1);
                if (a != 0 && b != 0 && a != b) out.emplace_back(std::min(a, b), std::max(a, b));
            }
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }

    void overlaps(ColliderId trigger, std::vector<ColliderId>& out) override {
        auto it = boxes_.find(trigger);
        if (it == boxes_.end()) return;
        Touching cb(*this, it->second.object.get(), out);
        world().contactTest(it->second.object.get(), cb);
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }

private:
    struct Box {
        std::unique_ptr<btBoxShape> shape;
        std::unique_ptr<btCollisionObject> object;
        Vec3 halfExtents;
        bool trigger = false;
    };
    struct Body {
        std::unique_ptr<btCompoundShape> compound;
        std::vector<std::unique_ptr<btBoxShape>> shapes;
        std::vector<ColliderId> children;  // collider of each child shape
        std::unique_ptr<btRigidBody> body;
        BodySettings3D settings;
    };

    static int flagsFor(bool trigger) {
        return btCollisionObject::CF_STATIC_OBJECT |
               (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0);
    }

    static btTransform boxTransform(const Box3D& box, const Pose3D& pose) {
        btTransform t = toBt(pose);
        t.setOrigin(t * toBt(box.center));
        return t;
    }

    // (Re)adds the body to the world with these settings.
    void apply(Body& b, const BodySettings3D& s) {
        btRigidBody& body = *b.body;
        b.settings = s;
        if (s.kinematic) {
            // Zero mass marks a body static; the kinematic flag must come after it.
            body.setMassProps(0, btVector3(0, 0, 0));
            body.setCollisionFlags(
                (body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                ~btCollisionObject::CF_STATIC_OBJECT);
            body.setActivationState(DISABLE_DEACTIVATION);
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            body.setInterpolationWorldTransform(body.getWorldTransform());
        } else {
            body.setCollisionFlags(
                body.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
            const float mass = s.mass > 0 ? s.mass : 1e-3f;
            btVector3 inertia(0, 0, 0);
            if (b.compound->getNumChildShapes() > 0)
                b.compound->calculateLocalInertia(mass, inertia);
            if (inertia.isZero()) inertia.setValue(mass / 6, mass / 6, mass / 6);
            body.setMassProps(mass, inertia);
            body.forceActivationState(ACTIVE_TAG);
            body.setDeactivationTime(0);
        }
        body.setGravity(s.gravity && !s.kinematic ? world().getGravity() : btVector3(0, 0, 0));
        body.setDamping(std::clamp(s.linearDamping, 0.0f, 1.0f),
                        std::clamp(s.angularDamping, 0.0f, 1.0f));
        auto turns = [&](bool frozen) { return s.freezeRotation || frozen ? 0.0f : 1.0f; };
        const btVector3 factor(turns(s.freezeRotationX), turns(s.freezeRotationY),
                               turns(s.freezeRotationZ));
        body.setAngularFactor(factor);
        // The gyroscopic term turns a body about every axis whatever its factor says; a body
        // locked about some axis goes without it.
        const bool partlyLocked = factor != btVector3(1, 1, 1);
        body.setFlags(partlyLocked ? body.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY
                                   : body.getFlags() | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
        body.setAngularVelocity(body.getAngularVelocity() * factor);
        body.setLinearFactor(btVector3(1, 1, s.freezePositionZ ? 0.0f : 1.0f));
        body.updateInertiaTensor();
        world().addRigidBody(&body, s.kinematic ? kKinematicGroup : kDynamicGroup,
                             btBroadphaseProxy::AllFilter);
    }

    // The collider a collision object (and, for bodies, one of its child shapes) stands for.
    ColliderId colliderOf(const btCollisionObject* o, int child) const {
        if (o->getUserIndex() == static_cast<int>(Kind::Box))
            return static_cast<ColliderId>(o->getUserIndex2());
        auto it = bodies_.find(static_cast<BodyId>(o->getUserIndex2()));
        if (it == bodies_.end() || child < 0 ||
            child >= static_cast<int>(it->second.children.size()))
            return 0;
        return it->second.children[static_cast<std::size_t>(child)];
    }

    struct Nearest final : btCollisionWorld::RayResultCallback {
        Nearest(const BulletWorld& w, RayFilter f) : world(w), filter(f) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            if (!RayResultCallback::needsCollision(proxy)) return false;
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            // Boxes are filtered before the narrow phase; bodies child by child below.
            if (o->getUserIndex() == static_cast<int>(Kind::Box))
                return filter(static_cast<ColliderId>(o->getUserIndex2()));
            return true;
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            const ColliderId id = world.colliderOf(r.m_collisionObject, child);
            if (id == 0 || !filter(id)) return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            collider = id;
            normal = normalInWorld
                         ? r.m_hitNormalLocal
                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            return r.m_hitFraction;
        }
        const BulletWorld& world;
        RayFilter filter;
        ColliderId collider = 0;
        btVector3 normal{0, 0, 0};
    };

    struct Touching final : btCollisionWorld::ContactResultCallback {
        Touching(const BulletWorld& w, const btCollisionObject* s, std::vector<ColliderId>& o)
            : world(w), self(s), out(o) {}
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                                 const btCollisionObjectWrapper* b, int, int) override {
            if (cp.getDistance() > kTouchTolerance) return 0;
            const btCollisionObjectWrapper* other = a->getCollisionObject() == self ? b : a;
            if (ColliderId id = world.colliderOf(other->getCollisionObject(), other->m_index))
                out.push_back(id);
            return 0;
        }
        const BulletWorld& world;
        const btCollisionObject* self;
        std::vector<ColliderId>& out;
    };

    // Bullet's world and its pools (several megabytes), made when the first box or body is
    // placed: scenes without 3D physics never pay for them.
    struct Core {
        PairFilter filter;  // declared first: the world refers to it until it goes
        btDefaultCollisionConfiguration config;
        btCollisionDispatcher dispatcher{&config};
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
        explicit Core(Vec3 gravity) {
            world.setGravity(toBt(gravity));
            world.getPairCache()->setOverlapFilterCallback(&filter);
        }
    };
    // Only called once something is placed, or for entries that exist (so the core does too).
    btDiscreteDynamicsWorld& world() {
        if (!core_) core_ = std::make_unique<Core>(gravity_);
        return core_->world;
    }
    const btDiscreteDynamicsWorld& world() const { return core_->world; }

    Vec3 gravity_;
    std::unique_ptr<Core> core_;
    std::unordered_map<ColliderId, Box> boxes_;
    std::unordered_map<BodyId, Body> bodies_;
};

}  // namespace

std::unique_ptr<World3D> makeBulletWorld(Vec3 gravity) {
    return std::make_unique<BulletWorld>(gravity);
}

}  // namespace engine
