// SDL's events turned into the input module's events: the left mouse button and touches become
// pointers in the 1920 x 1080 picture, Escape and the Android back key the back key, focus loss
// and minimising a release. While an advert covers the screen the pointer belongs to the advert
// card.
#pragma once

#include <SDL.h>

#include <vector>

#include "engine/input/input_source.h"

namespace app {

class AdvertCard;

class SdlInputSource : public engine::InputSource {
public:
    explicit SdlInputSource(AdvertCard& card) : card_(card) {}

    /// Takes one event as SDL delivers it, after the renderer has mapped pointer positions to
    /// its logical size (the renderer's logical size must be the picture's 1920 x 1080).
    void handle(const SDL_Event& e);
    void poll(std::vector<engine::InputEvent>& out) override;

private:
    void pointer(engine::InputEvent::Type type, int id, engine::Vec2 at);

    AdvertCard& card_;
    std::vector<engine::InputEvent> events_;
    bool covered_ = false;
};

}  // namespace app
