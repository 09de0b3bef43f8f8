// On the road roller's 3D trigger: a collider piece of a lane that the roller reaches switches
// its sprite mask on, so the lane's covering sprite disappears there, and its collider off, so
// each piece acts once.
#pragma once

#include "engine/core/script.h"

namespace game {

class RollerTriggerEnter : public engine::Script {
public:
    static void describe(engine::ScriptType<RollerTriggerEnter>& t);

protected:
    void onTriggerEnter(engine::Component& otherCollider) override;
};

}  // namespace game
