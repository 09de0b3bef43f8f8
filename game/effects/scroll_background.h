// An endlessly scrolling picture: the sprite's texture offset moves left by scrollSpeed texture
// widths a second. The texture repeats, so the offset is kept within one width, which looks the
// same and never grows large enough to lose precision.
#pragma once

#include "engine/core/ref.h"
#include "engine/core/script.h"

namespace engine {
class SpriteRenderer;
}

namespace game {

class ScrollBackGround : public engine::Script {
public:
    float scrollSpeed = 0;  ///< texture widths per second; positive scrolls the picture left

    static void describe(engine::ScriptType<ScrollBackGround>& t);

    /// The current horizontal texture offset, in (-1, 1).
    float currentOffset() const { return offset; }

protected:
    void onStart() override;
    void onFrame() override;

private:
    engine::Ref<engine::SpriteRenderer> rand{"rand"};
    float offset = 0;
};

}  // namespace game
