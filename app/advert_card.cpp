#include "app/advert_card.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/simulated_ad_network.h"

namespace app {

using engine::Color;
using engine::PaintVertex;
using engine::ScreenRect;
using engine::Vec2;

namespace {

constexpr ScreenRect kPanel{410, 190, 1510, 890};

void rect(engine::Painter& p, const engine::Sprite& s, ScreenRect r, Color c = {1, 1, 1, 1}) {
    const Vec2 corners[4] = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}};
    p.quad(s, corners, {0, 0}, {1, 1}, c);
}

// A thick ring from 12 o'clock, `amount` of a full turn, clockwise.
void ring(engine::Painter& p, Vec2 centre, float radius, float width, float amount, Color c) {
    std::vector<PaintVertex> v;
    const int steps = std::max(2, static_cast<int>(96 * amount));
    auto at = [&](float r, float a) {
        return Vec2{centre.x + r * std::cos(a), centre.y + r * std::sin(a)};
    };
    for (int i = 0; i < steps; ++i) {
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
    return {kPanel.x1 - 120, kPanel.y1 - 120, kPanel.x1 + 40, kPanel.y1 + 40};
}

void AdvertCard::draw(engine::Painter& p) const {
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
        const float left = total > 0 ? static_cast<float>(ad->timeLeft / total) : 0.0f;
        if (ad->rewardGranted) {
            rect(p, star_, {900, 230, 1020, 350});
        } else {
            ring(p, {960, 290}, 60, 16, 1.0f, {0.85f, 0.85f, 0.85f, 1});
            ring(p, {960, 290}, 60, 16, std::clamp(left, 0.0f, 1.0f), {0.96f, 0.55f, 0.16f, 1});
        }
    }
    rect(p, close_, closeButton());
}

void AdvertCard::tap(Vec2 at) {
    const ScreenRect c = closeButton();
    if (at.x >= c.x0 && at.x <= c.x1 && at.y >= c.y0 && at.y <= c.y1) network_.closeAdvert();
}

}  // namespace app
