/*
 * Draws the simulated network's adverts through the advert card into a painter that records quads
 * instead of pixels, then compares their bounds with the banner strip. The test takes one banner
 * through its life in order: nothing before initialisation, shown, hidden, shown again, and
 * finally under an interstitial. Each stage builds on the state the one before left in the host,
 * and the quad count from the first showing is the measure for the later ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/advert_card.h"
#include "engine/content/content.h"
#include "engine/platform/simulated_ads/simulated_ad_network.h"
#include "game/ads/mob_ads_network.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

// What the advert card draws: the sprite and the bounds of each quad.
struct RecordingPainter : engine::Painter {
    struct Quad {
        std::string sprite;
        engine::ScreenRect bounds;
    };
    // Only quads are recorded. Triangles and text leave no trace and clipping is ignored, so an
    // empty list means no quads, and the bounds are those before any clip.
    std::vector<Quad> quads;
    void begin(engine::Color) override {}
    void triangles(const engine::Sprite&, const std::vector<engine::PaintVertex>&) override {}
    void quad(const engine::Sprite& s, const engine::Vec2 c[4], engine::Vec2, engine::Vec2,
              engine::Color) override {
        // Starts as a point at the first corner and grows to take in the other three, so corner
        // order does not matter and a turned quad gets its enclosing box. Corners (5,0), (10,5),
        // (5,10), (0,5) give 0 to 10 both ways.
        engine::ScreenRect r{c[0].x, c[0].y, c[0].x, c[0].y};
        for (int i = 1; i < 4; ++i) {
            r.x0 = std::min(r.x0, c[i].x);
            r.y0 = std::min(r.y0, c[i].y);
            r.x1 = std::max(r.x1, c[i].x);
            r.y1 = std::max(r.y1, c[i].y);
        }
        // A quad without a sprite is kept under an empty name, so it still counts and its bounds
        // are still checked.
        quads.push_back({s ? s->name : "", r});
    }
    void text(const std::string&, engine::Vec2, float, engine::Color, engine::TextAlign,
              float) override {}
    void clip(std::optional<engine::ScreenRect>) override {}
    void end() override {}
};

struct BannerDrawingTest : testing::GameFixture {
    // Makes a new card and painter each time, so nothing carries over between calls. No frame is
    // run, so a difference between two calls comes from what the test did in between.
    std::vector<RecordingPainter::Quad> drawn() {
        app::AdvertCard card(host->simulatedAds(), host->content().assets());
        RecordingPainter p;
        card.draw(p);
        return p.quads;
    }
    // The hundredth of a unit on each side absorbs float rounding at the edges.
    static bool inside(const engine::ScreenRect& r, const engine::ScreenRect& in) {
        return r.x0 >= in.x0 - 0.01f && r.x1 <= in.x1 + 0.01f && r.y0 >= in.y0 - 0.01f &&
               r.y1 <= in.y1 + 0.01f;
    }
};

TEST_F(BannerDrawingTest, TheBannerIsAStripAtTheTopWhileShownAndNothingWhileHidden) {
    start("0MainScene");
    EXPECT_TRUE(drawn().empty()) << "nothing before the adverts are initialised";
    MobAdsNetwork::instance->InitializeAds();
    seconds(1.5f);
    ASSERT_TRUE(host->simulatedAds().bannerOnScreen());

    const engine::ScreenRect strip = app::AdvertCard::bannerStrip(engine::AdPosition::Top);
    // The y axis points up here, so the top edge is the larger value, y1.
    EXPECT_EQ(strip.y1, 1080) << "anchored at the top";
    EXPECT_EQ(strip.x1 - strip.x0, 1920) << "the full width";
    EXPECT_GT(strip.y1 - strip.y0, 60);
    EXPECT_LT(strip.y1 - strip.y0, 200);
    const auto shown = drawn();
    ASSERT_FALSE(shown.empty());
    bool covered = false, truck = false;
    for (const auto& q : shown) {
        EXPECT_TRUE(inside(q.bounds, strip)) << q.sprite;
        // One quad has to span the strip alone; several that cover it only together would not do.
        covered |= q.bounds.x0 <= strip.x0 && q.bounds.x1 >= strip.x1 && q.bounds.y0 <= strip.y0 &&
                   q.bounds.y1 >= strip.y1;
        truck |= q.sprite == "big_truck";
    }
    EXPECT_TRUE(covered) << "a plate across the whole strip";
    EXPECT_TRUE(truck) << "the card's picture";

    MobAdsNetwork::instance->HideBanner();
    // Checked with no frame in between: hiding has to take effect at once, and so does showing
    // again below.
    EXPECT_TRUE(drawn().empty());
    MobAdsNetwork::instance->showBanner();
    EXPECT_EQ(drawn().size(), shown.size());

    // An interstitial covers the game and the banner: the card is drawn after the strip.
    MobAdsNetwork::instance->ShowInterstitial();
    frames(2);
    ASSERT_TRUE(host->simulatedAds().onScreen());
    const auto both = drawn();
    // Also guards the loop below, which indexes this list up to the earlier count.
    ASSERT_GT(both.size(), shown.size());
    // Relies on drawing order: the banner's quads have to come first. With 5 of them, indices 0 to
    // 4 must lie in the strip, while the last quad, the interstitial's, must reach outside it.
    for (std::size_t i = 0; i < shown.size(); ++i)
        EXPECT_TRUE(inside(both[i].bounds, strip)) << "quad " << i;
    EXPECT_FALSE(inside(both.back().bounds, strip));
}

}  // namespace
}  // namespace game
