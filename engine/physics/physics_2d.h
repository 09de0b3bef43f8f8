// The 2D physics module, in the x,y plane (depth is ignored): keeps colliders, bodies and
// joints in a World2D, follows objects that code and tweens move, steps the world, and tells
// scripts when something enters a 2D trigger.
//
// - Each object with enabled 2D colliders or a Rigidbody2D is one body. Without a Rigidbody2D
//   (or with a Static one) the body stays where its transform puts it; dynamic and kinematic
//   bodies write their pose back to the transform, and are put where code or a moving parent
//   takes them.
// - Rigidbody2D fields are applied before each step when they changed; after it, `velocity` and
//   `angularVelocity` read what the body does.
// - Trigger entries need no rigid body: any trigger and any other collider of another object
//   that begin to overlap count. Both objects' enabled scripts get onTriggerEnter2D once per
//   entry, after the step, ordered by when the colliders first took part; a report whose collider
//   was disabled or destroyed meanwhile is dropped. Disabling and enabling again inside a trigger
//   is a new entry.
// - Trigger exits: when such a pair stops overlapping because something moved, both objects'
//   scripts get onTriggerExit2D, after the step, so a held tool can leave a spot and enter it
//   again. A collider that is disabled or destroyed leaves its pairs without an exit.
// - Collision entries: when two solid colliders of different bodies begin to touch (the world
//   reports touching only where one body is dynamic), both objects' scripts get
//   onCollisionEnter2D once, after the step.
// - Rigidbody2D::freezePositionY: after each step the body is put back at the height it had
//   before it, with no vertical speed (a hook on a rail that a hanging load must not pull down).
// - Rigidbody2D::addForce acts on a dynamic body during the next physics step only; an impulse
//   changes its velocity at once, by impulse / mass, at that step.
// - Queries see the colliders as they were at the last physics step, or at the first query of
//   the frame when that came later.
// - A joint needs the Rigidbody2D of its object (and of its connected body, when set) to take
//   part; it is made at the next step after both are there.
#pragma once

#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/module.h"
#include "engine/core/picking.h"
#include "engine/core/ref.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/world_2d.h"

namespace engine {

class Collider2D;
class Rigidbody2D;
class Joint2D;

class Physics2D : public Module, public PointerPicker {
public:
    /// Gravity of the game's 2D world: world units per second squared.
    static constexpr Vec2 kGravity{0, -9.81f};

    /// Steps the given world (the app gives makeBox2DWorld(kGravity)); picks up the
    /// components already enabled.
    Physics2D(Engine& engine, std::unique_ptr<World2D> world);
    ~Physics2D() override;

    /// An enabled collider on one of the mask's layers whose shape holds the world point (the
    /// oldest when several do), or null.
    Collider2D* overlapPoint(Vec2 worldPoint, int layerMask = kAllLayers);
    /// PointerPicker: the enabled collider under the screen point nearest to the main camera.
    std::optional<PickHit> pickAt(Vec2 screenPoint) override;
    bool isRegistered(const Collider2D& collider) const;
    World2D& world() { return *world_; }

    // Module stages.
    void stepPhysics(float fixedSeconds) override;
    void deliverPhysicsEvents() override;
    void componentDestroyed(Component& component) override;

    // Called by the components as they are enabled and disabled.
    void attach(Collider2D& collider);
    void detach(Collider2D& collider);
    void attach(Rigidbody2D& body);
    void detach(Rigidbody2D& body);
    void attach(Joint2D& joint);
    void detach(Joint2D& joint);

private:
    struct BodyRecord {
        SceneObject* object = nullptr;
        Rigidbody2D* rigidbody = nullptr;  // null: the body only carries colliders
        std::vector<ColliderId> colliders;
        std::vector<Shape2D> shapes;  // as last given to the world
        BodySettings2D settings;
        Vec2 position{};  // the transform's pose when we last wrote or read it
        float angle = 0;
        BodyState2D world;  // the world's state when we last set or read it
    };
    struct JointRecord {
        Joint2D* joint = nullptr;
        bool built = false;
        bool hadConnected = false;  // built with a connected body, which may since have gone
        JointSetup2D setup;         // as last given to the world
    };
    enum class Event { TriggerEnter, TriggerExit, CollisionEnter };
    struct Report {
        Ref<Collider2D> a, b;
        Event event = Event::TriggerEnter;
    };

    BodyId bodyFor(SceneObject& object);  // makes one when missing
    void dropBodyIfEmpty(BodyId id);
    BodySettings2D settingsOf(const BodyRecord& b) const;
    std::vector<Shape2D> shapesOf(const BodyRecord& b) const;
    void syncBodies();
    void syncIfStale();
    void syncJoints();
    void writeBack();
    /// A body with freezePositionY back at its height before the step, without vertical speed.
    void holdHeight(BodyId id, const BodyRecord& b, BodyState2D& st);
    void applyForces(float fixedSeconds);
    void findEntries();
    /// Adds reports for the pairs in `now` and not in `before` (and, with `exit`, for those in
    /// `before` and not in `now`), then keeps `now` as the new `before`.
    void comparePairs(std::vector<std::pair<ColliderId, ColliderId>>& before,
                      std::vector<std::pair<ColliderId, ColliderId>>& now, Event enter,
                      const Event* exit);
    void dropPairsWith(ColliderId id);

    std::unique_ptr<World2D> world_;
    std::unordered_map<ColliderId, Collider2D*> colliders_;
    std::unordered_map<ColliderId, BodyId> bodyOfCollider_;
    std::unordered_map<const SceneObject*, BodyId> bodyOfObject_;
    std::unordered_map<BodyId, BodyRecord> bodies_;
    std::unordered_map<JointId, JointRecord> joints_;
    std::vector<std::pair<ColliderId, ColliderId>> overlapping_;  // sorted, lower id first
    std::vector<std::pair<ColliderId, ColliderId>> touching_;     // solid pairs, the same way
    std::vector<std::pair<ColliderId, ColliderId>> scratchPairs_;
    std::vector<Report> pending_;
    ColliderId nextColliderId_ = 1;
    BodyId nextBodyId_ = 1;
    JointId nextJointId_ = 1;
    std::uint64_t syncedFrame_ = ~std::uint64_t{0};
};

}  // namespace engine
