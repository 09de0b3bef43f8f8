// A crane tile's thud: the first time the falling tile touches something solid (the house, a
// tile below, the ground), hitSound plays once on the effect channel.
#pragma once

#include "engine/core/script.h"

namespace game {

class TileHitSound : public engine::Script {
public:
    static void describe(engine::ScriptType<TileHitSound>& t);

protected:
    void onCollisionEnter(engine::Component& otherCollider) override;

private:
    bool landed_ = false;
};

}  // namespace game
