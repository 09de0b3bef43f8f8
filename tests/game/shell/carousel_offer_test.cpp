// The carousel's video offer opens over the padlock that was pressed: neither of its buttons may
// lie under any padlock, or a child's quick second tap on the padlock answers the offer at once.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/camera.h"
#include "engine/platform/simulated_ads/simulated_ad_network.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/shell/selection_manager.h"
#include "game/shell/trucks_slots.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

using engine::SceneObject;

// The edges of an upright rectangle on the screen, with y growing upwards, so bottom is the
// smaller of the two heights.
struct ScreenBox {
    float left, bottom, right, top;
    // The comparisons are strict: boxes that only share an edge, such as one ending at x = 100 and
    // one starting there, do not overlap.
    bool overlaps(const ScreenBox& o) const {
        return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
    }
};

struct CarouselOfferTest : testing::GameFixture {
    SelectionManager& carousel() {
        return find("/Managers/SelectionManager").get<SelectionManager>();
    }
    // Where an object shows on the 1920 x 1080 screen.
    ScreenBox screenBox(SceneObject& o) {
        const engine::Camera* camera = engine::Camera::main(e());
        // Starts inside out so that the first corner sets all four edges: after a corner at (300,
        // 200) the box is 300, 200, 300, 200, and later corners can only widen it.
        ScreenBox box{1e9f, 1e9f, -1e9f, -1e9f};
        for (engine::Vec3 c : o.get<engine::RectTransform>().worldCorners()) {
            // Without a main camera the corners are taken as screen positions already.
            if (camera) c = camera->worldToScreenPoint(c);
            box = {std::min(box.left, c.x), std::min(box.bottom, c.y), std::max(box.right, c.x),
                   std::max(box.top, c.y)};
        }
        return box;
    }
    std::vector<SceneObject*> offerButtons() {
        return {&find("/Canvas/WatchVideoPanel/Panel/WatchButton"),
                &find("/Canvas/WatchVideoPanel/Panel/CloseButton")};
    }
    /// From the menu, so the advertising service is up and the watch button can start a video.
    void reachCarousel() {
        start();
        confirmPrivacy();
        seconds(1.5f);
        tap(find("/Canvas/PlayButton"));
        passLoadingScreen();
        // A failed ASSERT leaves only this helper; the calling test still runs on.
        ASSERT_TRUE(waitForScene("2SelectionScene", 0.1f));
    }
    // Turns the carousel until the truck stands in Slot_1, looking its slot up again before each
    // turn. After five turns it gives up without reporting a failure.
    void bringToFront(const std::string& truck) {
        for (int turn = 0;
             turn < 5 &&
             find("/Canvas/Trucks/" + truck).get<TrucksSlots>().currentSlot->name() != "Slot_1";
             ++turn)
            turnForward();
    }
    void turnForward() {
        tap(*carousel().fowardButton);
        seconds(1.1f);
    }
};

TEST_F(CarouselOfferTest, NoPadlockInAnySlotLiesUnderTheOffersButtons) {
    start("2SelectionScene");
    // With an empty list the loops below would pass without comparing anything.
    ASSERT_GE(carousel().loacks.size(), 2u);
    carousel().watchVideoPanel->setActive(true);
    frames(1);
    for (int turn = 0; turn < 5; ++turn) {
        for (auto& lock : carousel().loacks) {
            const ScreenBox padlock = screenBox(*lock);
            // A padlock collapsed to a point could miss both buttons and prove nothing.
            ASSERT_GT(padlock.right - padlock.left, 10) << "the padlock has a size";
            for (SceneObject* button : offerButtons())
                EXPECT_FALSE(padlock.overlaps(screenBox(*button)))
                    << "padlock " << lock->name() << " after " << turn << " turns lies under "
                    << button->name();
        }
        carousel().watchVideoPanel->setActive(false);
        turnForward();
        carousel().watchVideoPanel->setActive(true);
        frames(1);
    }
}

TEST_F(CarouselOfferTest, ADoubleTapOnEachPadlockLeavesTheOfferOpen) {
    reachCarousel();
    int offered = 0;
    for (int turn = 0; turn < 5; ++turn) {
        for (auto& truck : carousel().allTrucks) {
            // Only the truck in Slot_1 is tried on each turn, and one without children has no
            // padlock to tap.
            if (truck->get<TrucksSlots>().currentSlot->name() != "Slot_1" ||
                truck->childCount() == 0)
                continue;
            SceneObject& lock = truck->child(0);
            tap(lock);
            // Four frames are about 0.07 s at 60 fps, a quick second tap.
            frames(4);
            tap(lock);
            EXPECT_TRUE(carousel().watchVideoPanel->activeSelf()) << "padlock " << lock.name();
            // closeAdvert serves as the question here: false means there was no advert to close.
            EXPECT_FALSE(host->simulatedAds().closeAdvert()) << "no video started";
            // The padlock's name must begin with a number, or std::stoi throws.
            EXPECT_EQ(SelectionManager::selectedLock, std::stoi(lock.name()));
            ++offered;
            tap(find("/Canvas/WatchVideoPanel/Panel/CloseButton"));
            EXPECT_FALSE(carousel().watchVideoPanel->activeSelf());
        }
        turnForward();
    }
    // A padlock that never came to Slot_1 would leave the count short.
    EXPECT_EQ(offered, static_cast<int>(carousel().loacks.size())) << "every padlock was tried";
}

TEST_F(CarouselOfferTest, TheWatchButtonAnswersTheMomentTheOfferShows) {
    reachCarousel();
    bringToFront("RoadRoller");
    tap(find("/Canvas/Trucks/RoadRoller").child(0));
    ASSERT_TRUE(carousel().watchVideoPanel->activeSelf());
    // No frames are run between the check above and this tap, so a delay before the button
    // responds would fail the test.
    tap(find("/Canvas/WatchVideoPanel/Panel/WatchButton"));
    EXPECT_FALSE(carousel().watchVideoPanel->activeSelf()) << "the watch button took the tap";
    EXPECT_TRUE(host->simulatedAds().closeAdvert()) << "and a video is showing";
}

}  // namespace
}  // namespace game
