/*
 * Drives the UI with a scripted pointer and checks who hears a press, a hold and a release:
 * buttons, relays or colliders in the world behind them. Pointer steps take effect in runFrame,
 * and UiProbe notes each call with its frame number, as in "manager.Clicked@2". Reading the
 * journal with take also empties it, so a check covers what came since the one before. A tap needs
 * two frames, one for the press and one for the release, so adding or dropping a frame shifts the
 * expected numbers.
 */
#include <gtest/gtest.h>

#include "tests/engine/ui/ui_fixture.h"

namespace engine {
namespace {

using testing::FakePicker;
using testing::UiProbe;
using testing::UiWorld;
using Lines = std::vector<std::string>;

struct UiEventsTest : ::testing::Test, UiWorld {};

// Notes the UI's current selection on each of its frames.
class SelectionWatcher : public Script {
public:
    std::vector<std::string> seen;

protected:
    void onFrame() override {
        SceneObject* s = engine().module<UiSystem>().selection();
        seen.push_back(s ? s->name() : "(none)");
    }
};

TEST_F(UiEventsTest, AClickNeedsTheReleaseOverThePressedButton) {
    UiProbe& manager = probe("manager");
    Button& play = button("Play", {0, 0}, {200, 100}, manager);
    play.pressedColor = {0.5f, 0.5f, 0.5f, 1};
    // The button reaches 100 pixels sideways and 50 up and down, so (90, 40) is just inside its
    // corner.
    pointer.press(screen({90, 40}));
    e.runFrame();  // frame 1
    EXPECT_EQ(selectionName(), "Play");
    EXPECT_TRUE(play.pressed());
    EXPECT_EQ(play.tint(), play.pressedColor);
    EXPECT_TRUE(take().empty()) << "no click on the press";
    pointer.release();
    e.runFrame();  // frame 2
    EXPECT_EQ(take(), (Lines{"manager.Clicked@2"}));
    EXPECT_FALSE(play.pressed());
    EXPECT_EQ(selectionName(), "Play") << "the selection stays after the release";

    pointer.press(screen({0, 0}));
    // The press starts on the button and x 300 is past its edge at 100, so only the place of the
    // release holds back the click.
    pointer.moveTo(screen({300, 0}));
    pointer.release();
    for (int i = 0; i < 3; ++i)
        e.runFrame();
    EXPECT_TRUE(take().empty()) << "released off the button";
}

TEST_F(UiEventsTest, ANonInteractableButtonIsNeitherSelectedNorClicked) {
    UiProbe& manager = probe("manager");
    button("Arrow", {-400, 0}, {100, 100}, manager);
    Button& locked = button("Truck", {0, 0}, {300, 200}, manager);
    pointer.tap(screen({-400, 0}));
    // Handles just the arrow's press. Its release comes in frame 2, after the truck is locked, and
    // still clicks.
    e.runFrame();
    EXPECT_EQ(selectionName(), "Arrow");
    locked.interactable = false;
    pointer.tap(screen({0, 0}));
    for (int i = 0; i < 3; ++i)
        e.runFrame();
    EXPECT_EQ(selectionName(), "(none)");
    EXPECT_EQ(take(), (Lines{"manager.Clicked@2"})) << "only the arrow's click";
    EXPECT_EQ(locked.tint(), locked.disabledColor);
}

TEST_F(UiEventsTest, AButtonMadeNonInteractableWhileHeldDoesNotClick) {
    UiProbe& manager = probe("manager");
    Button& b = button("Settings", {0, 0}, {100, 100}, manager);
    pointer.press(screen({0, 0}));
    e.runFrame();
    // The press was already accepted, so the flag has to be looked at again on release.
    b.interactable = false;
    pointer.release();
    e.runFrame();
    EXPECT_TRUE(take().empty());
}

TEST_F(UiEventsTest, RelaysPassPressAndReleaseWhereverThePointerGoesUp) {
    UiProbe& manager = probe("manager");
    Button& forward = button("fowardButton", {500, -300}, {150, 150}, manager);
    // The relay follows the press it got, not the pointer: it hears the release in frame 3 from
    // the other side of the screen. Otherwise a held control would stay held once the pointer slid
    // off.
    relay(forward.object(), manager);
    pointer.press(screen({500, -300}));
    e.runFrame();
    pointer.moveTo(screen({-500, 300}));
    e.runFrame();
    pointer.release();
    e.runFrame();
    EXPECT_EQ(take(), (Lines{"manager.Pressed@1", "manager.Released@3"}))
        << "no click off the button";
}

TEST_F(UiEventsTest, ADisabledRelayMakesItsButtonIgnorePresses) {
    UiProbe& manager = probe("manager");
    UiProbe& ground = probe("ground");
    auto& picker = e.addModule<FakePicker>();
    // Picker boxes are in screen pixels. This one covers the whole screen and would note a press
    // that the UI let through.
    picker.boxes.push_back({&ground.object(), {0, 0}, {1920, 1080}, 5});
    Button& backward = button("backwardButton", {-500, -300}, {150, 150}, manager);
    EventRelay& r = relay(backward.object(), manager);
    r.setEnabled(false);
    pointer.tap(screen({-500, -300}));
    for (int i = 0; i < 3; ++i)
        e.runFrame();
    EXPECT_TRUE(take().empty()) << "no press, release or click, and nothing below gets it";
    EXPECT_EQ(selectionName(), "(none)");

    r.setEnabled(true);
    pointer.tap(screen({-500, -300}));
    for (int i = 0; i < 2; ++i)
        e.runFrame();
    // The ignored tap used up frames 1 to 3. On release the relay is called before the button's
    // click.
    EXPECT_EQ(take(), (Lines{"manager.Pressed@4", "manager.Released@5", "manager.Clicked@5"}));
}

TEST_F(UiEventsTest, APressOnNoUiClearsTheSelectionAndGoesToTheWorld) {
    UiProbe& manager = probe("manager");
    UiProbe& sponge = probe("sponge");
    auto& picker = e.addModule<FakePicker>();
    picker.boxes.push_back({&sponge.object(), {100, 100}, {300, 300}, 10});
    button("Play", {0, 0}, {200, 100}, manager);
    pointer.tap(screen({0, 0}));
    e.runFrame();
    e.runFrame();
    EXPECT_EQ(selectionName(), "Play");
    take();
    // Already in screen pixels, so screen() is not used. The point is in the picker's box and far
    // from the button, which covers x 860 to 1060 and y 490 to 590.
    pointer.press({200, 200});
    e.runFrame();
    EXPECT_EQ(selectionName(), "(none)");
    EXPECT_FALSE(ui.pressOnUi());
    EXPECT_EQ(ui.worldPressed(), &sponge.object());
    EXPECT_EQ(take(), (Lines{"sponge.down@3"}));
}

TEST_F(UiEventsTest, APressOnAPictureStopsAtTheUiAndClearsTheSelection) {
    UiProbe& manager = probe("manager");
    UiProbe& ground = probe("ground");
    auto& picker = e.addModule<FakePicker>();
    picker.boxes.push_back({&ground.object(), {0, 0}, {1920, 1080}, 5});
    button("Play", {0, 0}, {200, 100}, manager);
    // Made after the button on the same canvas, so it is drawn over it and hit first.
    SceneObject& dim = image("blackLayer", {0, 0}, {1920, 1080});
    pointer.tap(screen({0, 0}));
    for (int i = 0; i < 3; ++i)
        e.runFrame();
    EXPECT_TRUE(take().empty()) << "the dimming layer takes the press";
    EXPECT_TRUE(ui.selection() == nullptr);

    dim.get<Image>().raycastTarget = false;  // it stops taking pointer hits
    pointer.tap(screen({0, 0}));
    for (int i = 0; i < 2; ++i)
        e.runFrame();
    EXPECT_EQ(take(), (Lines{"manager.Clicked@5"}));
    // x 600 is past the button's edge and the layer no longer takes hits, so the press reaches the
    // ground.
    pointer.tap(screen({600, 0}));
    for (int i = 0; i < 2; ++i)
        e.runFrame();
    EXPECT_EQ(take(), (Lines{"ground.down@6", "ground.up@7"}));
}

TEST_F(UiEventsTest, APressOnAChildPictureSelectsTheButtonAboveIt) {
    UiProbe& manager = probe("manager");
    Button& part = button("Wheel", {0, 0}, {200, 200}, manager);
    // The picture is hit first but has no button, so the search goes up to its parent. Press and
    // release must both lead to Wheel for a click.
    image("DragPicture", {0, 0}, {150, 150}, &part.object());
    part.object().setTag("SelectAble");
    pointer.tap(screen({10, 10}));
    e.runFrame();
    EXPECT_EQ(selectionName(), "Wheel");
    e.runFrame();
    EXPECT_EQ(take(), (Lines{"manager.Clicked@2"}));
}

TEST_F(UiEventsTest, ThePressedSelectableIsTheSelectionInTheSameFramesScripts) {
    UiProbe& manager = probe("manager");
    button("Part", {0, 0}, {200, 200}, manager);
    auto& watcher = e.createObject("Manager").add<SelectionWatcher>();
    e.runFrame();
    pointer.press(screen({0, 0}));
    e.runFrame();
    pointer.release();
    e.runFrame();
    pointer.press(screen({700, 400}));
    e.runFrame();
    // One entry per frame. The press in frame 2 shows in that same frame, so the UI must handle
    // the pointer before the scripts' onFrame. The release in frame 3 keeps the selection, and the
    // press on empty space in frame 4 clears it.
    EXPECT_EQ(watcher.seen, (Lines{"(none)", "Part", "Part", "(none)"}));
}

TEST_F(UiEventsTest, HitsGoToTheTopMostGraphicInDrawOrder) {
    // Canvases by sorting order (ties: hierarchy order), inside a canvas the later sibling.
    SceneObject& low = e.createObject("Low", &canvas);
    low.add<RectTransform>();
    low.add<Canvas>().sortingOrder = 5;
    SceneObject& high = e.createObject("High", &canvas);
    high.add<RectTransform>();
    Canvas& highCanvas = high.add<Canvas>();
    highCanvas.sortingOrder = 10;
    SceneObject& a = image("A", {0, 0}, {400, 400}, &high);
    SceneObject& b = image("B", {0, 0}, {400, 400}, &low);
    SceneObject& c = image("C", {0, 0}, {400, 400}, &low);
    SceneObject& base = image("Base", {0, 0}, {400, 400});
    auto hit = [&] {
        Graphic* g = ui.hitTest(screen({0, 0}));
        return g ? g->object().name() : std::string("(none)");
    };
    EXPECT_EQ(hit(), "A");
    highCanvas.sortingOrder = 5;  // a tie: the later canvas in the hierarchy wins
    EXPECT_EQ(hit(), "A");
    // Low now lies above High, 6 to 5, and inside it C is a later sibling than B.
    low.get<Canvas>().sortingOrder = 6;
    EXPECT_EQ(hit(), "C");
    low.get<Canvas>().sortingOrder = 5;
    highCanvas.sortingOrder = 10;
    // High holds no other graphic, so the hit falls through to Low.
    a.setActive(false);
    EXPECT_EQ(hit(), "C");
    c.get<Image>().setEnabled(false);
    EXPECT_EQ(hit(), "B");
    // Switching off a canvas takes its graphics out of hit testing, which leaves the image on the
    // root canvas.
    low.get<Canvas>().setEnabled(false);
    EXPECT_EQ(hit(), "Base");
    // A dragged part's own canvas at 101 lifts it over everything, back at 20 it sinks again.
    low.get<Canvas>().setEnabled(true);
    // With its own canvas B no longer sorts by Low's order: 101 beats High's 10, and 2 falls below
    // it.
    b.add<Canvas>().sortingOrder = 101;
    a.setActive(true);
    EXPECT_EQ(hit(), "B");
    b.get<Canvas>().sortingOrder = 2;
    EXPECT_EQ(hit(), "A");
    (void)base;
}

TEST_F(UiEventsTest, WorldCollidersGetDownDragEachFrameAndUp) {
    UiProbe& sponge = probe("sponge");
    UiProbe& farther = probe("farther");
    auto& near = e.addModule<FakePicker>();
    auto& far = e.addModule<FakePicker>();
    // Hits from both pickers are compared by distance: 3 beats 8, so `farther` stays out of the
    // journal.
    near.boxes.push_back({&sponge.object(), {0, 0}, {500, 500}, 3});
    far.boxes.push_back({&farther.object(), {0, 0}, {500, 500}, 8});
    pointer.press({100, 100});
    e.runFrame();
    pointer.moveTo({1500, 900});  // off the collider: the drag stays with it
    e.runFrame();
    // The pointer does not move in this frame, yet a held press still gives a drag.
    e.runFrame();
    pointer.release();
    e.runFrame();
    e.runFrame();
    EXPECT_EQ(take(), (Lines{"sponge.down@1", "sponge.drag@2", "sponge.drag@3", "sponge.up@4"}));
    const Vec3 expected = screenToWorld(e, {1500, 900});
    // The value comes from the last drag, as the probe's onPointerUp leaves lastWorld alone.
    EXPECT_EQ(sponge.lastWorld, expected);
    sponge.setEnabled(false);
    pointer.tap({100, 100});
    e.runFrame();
    e.runFrame();
    EXPECT_TRUE(take().empty()) << "a disabled script gets no pointer hooks";
}

TEST_F(UiEventsTest, AForcedReleaseStopsAHeldButtonWithoutAClick) {
    UiProbe& manager = probe("manager");
    Button& forward = button("fowardButton", {0, 0}, {150, 150}, manager);
    relay(forward.object(), manager);
    pointer.press(screen({0, 0}));
    e.runFrame();
    // Ends the press in frame 2: the relay is told, so a held control stops, but no click follows
    // although the pointer is over the button. The later release finds no press to end.
    input.forceRelease();  // an advert covers the screen
    e.runFrame();
    pointer.release();
    e.runFrame();
    EXPECT_EQ(take(), (Lines{"manager.Pressed@1", "manager.Released@2"}));
}

TEST_F(UiEventsTest, ButtonsWorkWhileTheGameIsPaused) {
    UiProbe& manager = probe("manager");
    button("Close", {0, 0}, {100, 100}, manager);
    // Scaled time stands still while frames are still counted, so pointer handling must not wait
    // on scaled time.
    e.clock().setTimeScale(0);
    pointer.tap(screen({0, 0}));
    e.runFrame();
    e.runFrame();
    EXPECT_EQ(take(), (Lines{"manager.Clicked@2"}));
}

TEST_F(UiEventsTest, AClickMayDestroyItsOwnButton) {
    UiProbe& manager = probe("manager");
    Button& lock = button("0", {0, 0}, {100, 100}, manager);
    relay(lock.object(), manager);
    // Destroys the button while the UI is still handling its release. The object goes at the end
    // of that frame, so `lock` must not be used after the loop; the third frame checks that the UI
    // copes without it.
    manager.onClicked = [&] { e.destroy(lock.object()); };
    pointer.tap(screen({0, 0}));
    for (int i = 0; i < 3; ++i)
        e.runFrame();
    EXPECT_EQ(take(), (Lines{"manager.Pressed@1", "manager.Released@2", "manager.Clicked@2"}));
    EXPECT_TRUE(ui.selection() == nullptr) << "the destroyed selection reads as empty";
    EXPECT_EQ(e.log().count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace engine
