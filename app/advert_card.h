// The simulated advertising network's adverts, as the player sees them on the desktop: the
// banner, a strip across the screen where the ad service anchored it, and the full-screen
// advert, a card over the game with a friendly picture and a close button; a rewarded advert
// shows a ring that runs down before the reward is granted.
#pragma once

#include "engine/content/asset_catalogue.h"
#include "engine/platform/ad_network.h"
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
    /// Draws the banner while the network shows one, then the card when an advert is on screen
    /// (an overlay of the renderer).
    void draw(engine::Painter& painter) const;
    /// A tap at a reference-pixel point while the card shows: the close button closes it.
    void tap(engine::Vec2 at);
    /// The close button's rectangle in reference pixels.
    static engine::ScreenRect closeButton();
    /// The banner's strip in reference pixels: the full width, anchored at that position.
    static engine::ScreenRect bannerStrip(engine::AdPosition position);

private:
    void drawBanner(engine::Painter& painter) const;

    engine::SimulatedAdNetwork& network_;
    engine::Sprite panel_, picture_, rewardPicture_, close_, white_, star_;
};

}  // namespace app
