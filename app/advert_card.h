// The simulated advertising network's full-screen advert, as the player sees it on the desktop:
// a card over the game with a friendly picture and a close button; a rewarded advert shows a
// ring that runs down before the reward is granted.
#pragma once

#include "engine/content/asset_catalogue.h"
#include "engine/render/painter.h"

namespace engine {
class SimulatedAdNetwork;
}

namespace app {

class AdvertCard {
public:
    AdvertCard(engine::SimulatedAdNetwork& network, const engine::AssetCatalogue& assets);

    /// Whether an advert covers the screen now.
    bool showing() const;
    /// Draws the card when an advert is on screen (an overlay of the renderer).
    void draw(engine::Painter& painter) const;
    /// A tap at a reference-pixel point while the card shows: the close button closes it.
    void tap(engine::Vec2 at);
    /// The close button's rectangle in reference pixels.
    static engine::ScreenRect closeButton();

private:
    engine::SimulatedAdNetwork& network_;
    engine::Sprite panel_, picture_, rewardPicture_, close_, white_, star_;
};

}  // namespace app
