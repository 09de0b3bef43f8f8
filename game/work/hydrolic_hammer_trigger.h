// The hammer's tip: the first collider to enter its 2D trigger stops the arm and snaps both its
// parts to 0 degrees, which puts the hammer on the rock; then the tip switches its trigger off.
// The tip's parent is arm part 1 and its grandparent arm part 2.
#pragma once

#include "engine/core/ref.h"
#include "engine/core/script.h"

namespace game {

class HydrolicHammerManager;

class HydrolicHammerTrigger : public engine::Script {
public:
    static void describe(engine::ScriptType<HydrolicHammerTrigger>& t);

protected:
    void onStart() override;
    void onTriggerEnter2D(engine::Component& otherCollider) override;

private:
    bool calledOnce = false;                     ///< the contact has been handled
    engine::Ref<HydrolicHammerManager> manager;  ///< the scene's manager, found at start
};

}  // namespace game
