// A two-picture flip-book on the object's sprite: while enabled the picture changes to sp1, then
// to sp2, every 0.3 s. Disabling it stops the flipping and leaves the picture as last set.
#pragma once

#include "engine/core/assets.h"
#include "engine/core/script.h"
#include "engine/core/sequence.h"

namespace game {

class SpriteChanger : public engine::Script {
public:
    engine::Sprite sp1;
    engine::Sprite sp2;

    static void describe(engine::ScriptType<SpriteChanger>& t);

    /// Seconds each picture shows; the first change comes this long after enabling.
    static constexpr float kFlipSeconds = 0.3f;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    engine::Sequence flip();

    engine::SequenceHandle spritesAnim{};
};

}  // namespace game
