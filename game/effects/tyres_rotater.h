// A wheel spinner: every physics step while enabled the object turns by `speed` degrees about its
// own z axis. It leaves the wheel wherever it got to.
#pragma once

#include "engine/core/script.h"

namespace game {

class TyresRotater : public engine::Script {
public:
    float speed = 0;  ///< degrees per physics step about the local z axis; the sign is the way

    static void describe(engine::ScriptType<TyresRotater>& t);

protected:
    void onPhysicsStep() override;
};

}  // namespace game
