/*
 * Paints the simulated network's adverts and turns a tap on the close button into a request to
 * close. The card keeps no advert state: showing(), drawBanner() and draw() ask the network
 * afresh, so the picture follows the network from call to call. draw() paints from back to front:
 * banner, dimming layer, panel, picture, close button. Drawing and tapping share closeButton(),
 * which keeps the button's picture and its hit area together. Coordinates are reference pixels
 * with y growing upwards.
 */
#include "app/advert_card.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/simulated_ads/simulated_ad_network.h"

namespace app {

using engine::Color;
using engine::PaintVertex;
using engine::ScreenRect;
using engine::Vec2;

namespace {

// 1100 by 700, centred on the screen. The close button is derived from this rectangle, but the
// pictures in draw() have coordinates of their own and must be moved along with it.
constexpr ScreenRect kPanel{410, 190, 1510, 890};
// The reference screen, and the height of a full-width banner on it (a phone's adaptive banner
// takes about a ninth of a landscape screen).
constexpr float kScreenWidth = 1920, kScreenHeight = 1080;
constexpr float kBannerHeight = 120;
// The card's colours: the panel's warm plate, its light band and its outline.
constexpr Color kPlate{1.0f, 0.945f, 0.824f, 1}, kBand{1.0f, 0.98f, 0.925f, 1},
    kOutline{0.169f, 0.169f, 0.227f, 1};

void rect(engine::Painter& p, const engine::Sprite& s, ScreenRect r, Color c = {1, 1, 1, 1}) {
    // Corners run anticlockwise from the bottom left.
    const Vec2 corners[4] = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}};
    p.quad(s, corners, {0, 0}, {1, 1}, c);
}

// A thick ring from 12 o'clock, `amount` of a full turn, clockwise.
void ring(engine::Painter& p, Vec2 centre, float radius, float width, float amount, Color c) {
    std::vector<PaintVertex> v;
    // Segments scale with the arc: 96 for a full turn, 24 for a quarter. The minimum of 2 applies
    // to tiny arcs; at amount 0 the triangles have no area.
    const int steps = std::max(2, static_cast<int>(96 * amount));
    auto at = [&](float r, float a) {
        return Vec2{centre.x + r * std::cos(a), centre.y + r * std::sin(a)};
    };
    for (int i = 0; i < steps; ++i) {
        // Decreasing angles run clockwise because y grows upwards: an amount of 0.25 goes from 90
        // degrees to 0, which is 3 o'clock.
        const float a0 = engine::kPi / 2 - 2 * engine::kPi * amount * static_cast<float>(i) /
                                               static_cast<float>(steps);
        const float a1 = engine::kPi / 2 - 2 * engine::kPi * amount * static_cast<float>(i + 1) /
                                               static_cast<float>(steps);
        const PaintVertex o0{at(radius, a0), {0.5f, 0.5f}, c}, o1{at(radius, a1), {0.5f, 0.5f}, c},
            i0{at(radius - width, a0), {0.5f, 0.5f}, c},
            i1{at(radius - width, a1), {0.5f, 0.5f}, c};
        v.insert(v.end(), {o0, o1, i1, o0, i1, i0});
    }
    p.triangles(nullptr, v);
}

}  // namespace

AdvertCard::AdvertCard(engine::SimulatedAdNetwork& network, const engine::AssetCatalogue& assets)
    : network_(network),
      panel_(assets.sprite("common/panel")),
      picture_(assets.sprite("menu/big_truck")),
      rewardPicture_(assets.sprite("menu/title_logo")),
      close_(assets.sprite("common/button_close")),
      white_(assets.sprite("common/white_square")),
      star_(assets.sprite("common/sparkle")) {}

bool AdvertCard::showing() const {
    return network_.onScreen().has_value();
}

ScreenRect AdvertCard::closeButton() {
    // Gives 1390, 770 to 1550, 930: a 160-pixel square that overhangs the panel's top right corner
    // by 40.
    return {kPanel.x1 - 120, kPanel.y1 - 120, kPanel.x1 + 40, kPanel.y1 + 40};
}

ScreenRect AdvertCard::bannerStrip(engine::AdPosition position) {
    switch (position) {
        case engine::AdPosition::Top:
            break;
    }
    return {0, kScreenHeight - kBannerHeight, kScreenWidth, kScreenHeight};
}

void AdvertCard::drawBanner(engine::Painter& p) const {
    const auto banner = network_.bannerOnScreen();
    if (!banner) return;
    const ScreenRect r = bannerStrip(banner->position);
    // The card's plate as a strip: outlined along its inner edge, a light band along the outer.
    const bool atTop = r.y1 >= kScreenHeight;
    const float edge = 6, band = 22;
    // Each layer leaves part of the one below visible. For a strip from y 960 to 1080 the outline
    // remains at 960 to 966 and the band covers 1058 to 1080.
    rect(p, white_, r, kOutline);
    rect(p, white_,
         atTop ? ScreenRect{r.x0, r.y0 + edge, r.x1, r.y1}
               : ScreenRect{r.x0, r.y0, r.x1, r.y1 - edge},
         kPlate);
    rect(p, white_,
         atTop ? ScreenRect{r.x0, r.y1 - band, r.x1, r.y1}
               : ScreenRect{r.x0, r.y0, r.x1, r.y0 + band},
         kBand);
    // The card's pictures, at their own proportions: the truck on the left, the title in the
    // middle, a sparkle on the right.
    const float h = r.y1 - r.y0 - 24, cy = (r.y0 + r.y1) / 2;
    // In a strip 120 high h is 96, so a 200 by 100 picture becomes 192 wide. Without a sprite
    // there is no size to read, and the rectangle is a square.
    auto fitted = [&](const engine::Sprite& s, float cx) {
        const float w = s ? h * s->widthPx / s->heightPx : h;
        return ScreenRect{cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
    };
    rect(p, picture_, fitted(picture_, r.x0 + 140));
    rect(p, rewardPicture_, fitted(rewardPicture_, (r.x0 + r.x1) / 2));
    rect(p, star_, fitted(star_, r.x1 - 120));
}

void AdvertCard::draw(engine::Painter& p) const {
    // Comes before the early return, so a banner appears without a full-screen advert too, and
    // lies under the dimming layer when there is one.
    drawBanner(p);
    const auto ad = network_.onScreen();
    if (!ad) return;
    rect(p, white_, {0, 0, 1920, 1080}, {0.08f, 0.08f, 0.14f, 0.82f});
    rect(p, panel_, kPanel);
    const bool rewarded = ad->kind == engine::AdKind::Rewarded || ad->kind == engine::AdKind::Video;
    if (!rewarded) {
        rect(p, picture_, {680, 350, 1240, 710});
    } else {
        rect(p, rewardPicture_, {660, 400, 1260, 680});
        const double total = network_.config().rewardedLength;
        // A configured length of 0 gives an empty ring instead of a division by zero.
        const float left = total > 0 ? static_cast<float>(ad->timeLeft / total) : 0.0f;
        if (ad->rewardGranted) {
            rect(p, star_, {900, 230, 1020, 350});
        } else {
            // The full grey ring is the track; the orange share of time left goes over it. With 4
            // of 10 seconds left it covers 0.4 of the turn.
            ring(p, {960, 290}, 60, 16, 1.0f, {0.85f, 0.85f, 0.85f, 1});
            ring(p, {960, 290}, 60, 16, std::clamp(left, 0.0f, 1.0f), {0.96f, 0.55f, 0.16f, 1});
        }
    }
    rect(p, close_, closeButton());
}

void AdvertCard::tap(Vec2 at) {
    const ScreenRect c = closeButton();
    // The edges count as hits. showing() is not consulted here, so the caller decides when a tap
    // belongs to the card.
    if (at.x >= c.x0 && at.x <= c.x1 && at.y >= c.y0 && at.y <= c.y1) network_.closeAdvert();
}

}  // namespace app
