// The 3D physics module: keeps colliders and rigid bodies in a World3D, follows objects that
// code and tweens move, steps the dynamic bodies, answers ray casts and pointer picks, and tells
// scripts when something enters a trigger.
//
// - A collider takes part while it is enabled on an active object; it joins on enable and leaves
//   on disable or destruction. Disabling it and enabling it again inside another collider is a
//   new entry.
// - A Rigidbody is made of the solid colliders of its own object. Triggers, and colliders on
//   other objects (children included), follow their own transforms.
// - Trigger entries need no rigid body: any trigger and any other collider that begin to
//   overlap count, also when both just follow their transforms. Both objects' enabled scripts
//   get onTriggerEnter once per entry, after the step, ordered by when the colliders first took
//   part; a report whose collider was disabled or destroyed meanwhile is dropped.
// - Trigger exits: when such a pair stops overlapping because something moved, both objects'
//   scripts get onTriggerExit after the step, so a held tool can leave a spot and enter it
//   again. A collider that is disabled or destroyed leaves its pairs without an exit.
// - Collision entries: when two solid colliders of different objects begin to touch (one of
//   them on a dynamic body), both objects' scripts get onCollisionEnter once, after the step.
// - Ray casts hit triggers too. Colliders are as they were at the last physics step, or at the
//   first query of the frame when that came later.
#pragma once

#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/module.h"
#include "engine/core/picking.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/world_3d.h"

namespace engine {

class Collider;
class Rigidbody;
template <class R>
class RecordType;

/// What a ray cast hit; a record, so a script can keep its last hit in a field.
struct RaycastHit {
    Ref<Collider> collider;
    Ref<SceneObject> object;
    Vec3 point{};        ///< world position of the hit
    Vec3 normal{};       ///< surface normal there
    float distance = 0;  ///< world units from the ray's origin
    static void describe(RecordType<RaycastHit>& t);
};

class Physics3D : public Module, public PointerPicker {
public:
    /// Gravity of the game's 3D world: world units per second squared.
    static constexpr Vec3 kGravity{0, -9.81f, 0};

    /// Uses the Bullet world unless given another; picks up the colliders already enabled.
    explicit Physics3D(Engine& engine, std::unique_ptr<World3D> world = nullptr);
    ~Physics3D() override;

    /// The nearest enabled collider on one of the mask's layers along the ray, however far.
    std::optional<RaycastHit> raycast(const Ray& ray, int layerMask = kAllLayers);
    /// The same for the ray from the main camera through a screen point (reference pixels);
    /// nothing when there is no camera.
    std::optional<RaycastHit> raycastFromCamera(Vec2 screenPoint, int layerMask = kAllLayers);
    /// PointerPicker: the nearest enabled collider under the screen point, on any layer.
    std::optional<PickHit> pickAt(Vec2 screenPoint) override;

    /// World units per second of a registered dynamic body; zero otherwise.
    Vec3 velocity(const Rigidbody& body) const;
    /// Sets the velocity of a registered dynamic body; others ignore it.
    void setVelocity(Rigidbody& body, Vec3 velocity);
    /// Whether the collider currently takes part in the world.
    bool isRegistered(const Collider& collider) const;
    World3D& world() { return *world_; }

    // Module stages.
    void stepPhysics(float fixedSeconds) override;
    void deliverPhysicsEvents() override;
    void componentDestroyed(Component& component) override;

    // Called by the components as they are enabled and disabled.
    void attach(Collider& collider);
    void detach(Collider& collider);
    void attach(Rigidbody& body);
    void detach(Rigidbody& body);

private:
    struct ColliderRecord {
        Collider* collider = nullptr;
        BodyId body = 0;  // the body this solid collider is part of, or 0 when it stands alone
        bool trigger = false;
        Box3D box;  // as last given to the world
        Pose3D pose;
    };
    struct BodyRecord {
        Rigidbody* rigidbody = nullptr;
        std::vector<ColliderId> members;  // solid colliders of the body's object
        std::vector<BodyBox> boxes;       // as last given to the world
        BodySettings3D settings;
        Pose3D pose;   // the transform's pose when we last wrote or read it
        Pose3D world;  // the world's pose when we last moved the body or read it back
    };
    enum class Event { TriggerEnter, TriggerExit, CollisionEnter };
    struct Report {
        Ref<Collider> a, b;
        Event event = Event::TriggerEnter;
    };

    void syncAll();
    void syncIfStale();
    void placeAlone(ColliderId id, ColliderRecord& r, bool force);
    void rebuildBody(BodyId id, BodyRecord& b);
    void refreshMembership(ColliderId id, ColliderRecord& r);
    BodyId bodyOf(const SceneObject& object) const;
    void dropPairsWith(ColliderId id);
    void findEntries();
    void findContacts();
    /// Reports the pairs in `now` and not in `before` (and, with `exit`, those in `before` and
    /// not in `now`), then keeps `now` as the new `before`.
    void comparePairs(std::vector<std::pair<ColliderId, ColliderId>>& before,
                      std::vector<std::pair<ColliderId, ColliderId>>& now, Event enter,
                      const Event* exit);

    std::unique_ptr<World3D> world_;
    std::unordered_map<ColliderId, ColliderRecord> colliders_;
    std::unordered_map<BodyId, BodyRecord> bodies_;
    std::vector<std::pair<ColliderId, ColliderId>> overlapping_;  // sorted, lower id first
    std::vector<std::pair<ColliderId, ColliderId>> touching_;     // solid pairs, the same way
    std::vector<std::pair<ColliderId, ColliderId>> scratchPairs_;
    std::vector<ColliderId> scratchIds_;
    std::vector<Report> pending_;
    ColliderId nextColliderId_ = 1;
    BodyId nextBodyId_ = 1;
    std::uint64_t syncedFrame_ = ~std::uint64_t{0};
    bool dirty_ = true;
};

}  // namespace engine
