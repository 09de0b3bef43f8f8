/*
 * Feeds scripted pointer, touch and back-key events to the input module and checks what it reports
 * frame by frame. Events queued on the scripted source wait until runFrame takes them in, and the
 * fixture then condenses the pointer flags into a short string that most cases compare. The flags
 * describe one frame, so they have to be read before the next frame runs. A press and its release
 * are kept in separate frames, which is why several cases look at how a backlog of events is
 * spread over the frames that follow.
 */
#include <gtest/gtest.h>

#include "engine/core/camera.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/input/input_system.h"

namespace engine {
namespace {

// Member order matters: the module is added to the engine above it, and the scripted source is
// fetched from that module, so neither line can move up.
struct InputTest : ::testing::Test {
    Engine e;
    InputSystem& input = e.addModule<InputSystem>();
    ScriptedInput& src = *input.scripted();

    InputTest() { e.log().setEcho(false); }

    /// "P" pressed, "H" held, "R" released, "-" none, and "c" when the release was forced.
    std::string state() {
        // The letters are added in a fixed order, so a new press reads "PH" and a forced release
        // "Rc".
        std::string s;
        if (input.pointerPressed()) s += "P";
        if (input.pointerHeld()) s += "H";
        if (input.pointerReleased()) s += "R";
        if (input.releaseCancelled()) s += "c";
        return s.empty() ? "-" : s;
    }
    std::string frame() {
        e.runFrame();
        return state();
    }
};

TEST_F(InputTest, PressHoldAndReleaseEachTakeTheirFrame) {
    EXPECT_EQ(frame(), "-");
    src.press({100, 200});
    // The frame of the press already counts as held, hence both letters.
    EXPECT_EQ(frame(), "PH");
    EXPECT_EQ(input.pointerPosition(), (Vec2{100, 200}));
    src.moveTo({150, 250});
    EXPECT_EQ(frame(), "H");
    EXPECT_EQ(input.pointerPosition(), (Vec2{150, 250}));
    src.release();
    // Held is off again in the frame of the release, and the position stays where the pointer was
    // last seen.
    EXPECT_EQ(frame(), "R");
    EXPECT_EQ(input.pointerPosition(), (Vec2{150, 250}));
    EXPECT_EQ(frame(), "-");
}

TEST_F(InputTest, ATapBetweenTwoFramesIsPressedInOneAndReleasedInTheNext) {
    // Two taps make four changes of state, and each takes a frame of its own: down, up, down, up.
    // The fifth frame shows that nothing is left over.
    src.tap({10, 10});
    src.tap({20, 20});
    std::vector<std::string> seen;
    for (int i = 0; i < 5; ++i)
        seen.push_back(frame());
    EXPECT_EQ(seen, (std::vector<std::string>{"PH", "R", "PH", "R", "-"}));
    EXPECT_EQ(input.pointerPosition(), (Vec2{20, 20}));
}

// Bursts of input far faster than frames: whatever came before, the next tap is pressed within
// two frames, where it was made, and the state after a burst is the one the burst ended in.
TEST_F(InputTest, AfterAnyBurstTheNextTapIsPressedWithinTwoFrames) {
    struct Case {
        const char* what;
        int frames;        // frames the burst is spread over
        int tapsPerFrame;  // mouse taps in each of them
        int finger;        // a finger that taps too (0: none)
        bool endsHeld;     // the burst ends with the mouse held down
        bool backKey;      // the back key is drummed on as well
    };
    const std::vector<Case> cases = {
        {"2,500 taps in one frame", 1, 2500, 0, false, false},
        {"17 taps a frame for two seconds", 120, 17, 0, false, false},
        {"mouse and a finger drumming together", 30, 40, 3, false, false},
        {"a burst that ends with the button held", 10, 50, 0, true, false},
        {"the back key drummed on too", 20, 30, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own engine, so that events left from one burst cannot reach the next.
        // The fixture's engine is not used here.
        Engine fresh;
        fresh.log().setEcho(false);
        InputSystem& in = fresh.addModule<InputSystem>();
        ScriptedInput& s = *in.scripted();
        for (int f = 0; f < c.frames; ++f) {
            for (int t = 0; t < c.tapsPerFrame; ++t) {
                // The x position runs from 10 to 59 and starts again, so the moves in a burst
                // really change the position.
                const Vec2 p{static_cast<float>(10 + t % 50), 20};
                s.moveTo(p);
                s.tap(p);
                s.moveTo({p.x + 3, p.y + 3});
                if (c.finger) s.tap({500, 500}, c.finger);
                if (c.backKey) s.back();
            }
            fresh.runFrame();
        }
        if (c.endsHeld) {
            s.press({700, 300});
            // The press may have to wait one frame while the last tap of the burst is released, so
            // two frames are run before the hold is checked.
            fresh.runFrame();
            fresh.runFrame();
            EXPECT_TRUE(in.pointerHeld()) << "the burst ended held";
            EXPECT_EQ(in.pointerPosition(), (Vec2{700, 300}));
            // This release is queued right before the next tap: it can take the first frame and
            // the tap's press the second, which still meets the limit of two.
            s.release();
        }
        s.tap({1200, 900});
        int waited = 0;
        // A frame has to run before the flag is looked at, because until then it describes the
        // frame before the tap. The cap of 1000 turns a press that never comes into a failed check
        // instead of an endless loop.
        do {
            fresh.runFrame();
            ++waited;
        } while (!in.pointerPressed() && waited < 1000);
        EXPECT_LE(waited, 2);
        EXPECT_EQ(in.pointerPosition(), (Vec2{1200, 900}));
        fresh.runFrame();
        EXPECT_TRUE(in.pointerReleased()) << "and released in the next frame";
        // The first frame clears the release flag; the second gives any leftover event a chance to
        // show itself.
        fresh.runFrame();
        fresh.runFrame();
        EXPECT_FALSE(in.pointerHeld() || in.pointerPressed() || in.pointerReleased())
            << "nothing of the burst is left";
        EXPECT_FALSE(in.backHeld());
        EXPECT_TRUE(in.touches().empty());
    }
}

TEST_F(InputTest, TheMouseReportsItsPositionWhileNoButtonIsDown) {
    src.moveTo({300, 400});
    EXPECT_EQ(frame(), "-");
    EXPECT_EQ(input.pointerPosition(), (Vec2{300, 400}));
}

TEST_F(InputTest, WithMultiTouchOffOnlyTheFirstTouchCounts) {
    input.setMultiTouch(false);
    src.press({100, 100}, 1);
    EXPECT_EQ(frame(), "PH");
    // Finger 2 goes down and moves while finger 1 holds, so a mix-up would show as a second press
    // or as a jump to (900, 900).
    src.press({800, 800}, 2);
    src.moveTo({900, 900}, 2);
    EXPECT_EQ(frame(), "H");
    EXPECT_EQ(input.pointerPosition(), (Vec2{100, 100})) << "the second finger is ignored";
    ASSERT_EQ(input.touches().size(), 1u);
    src.release(1);
    EXPECT_EQ(frame(), "R");
    src.moveTo({950, 950}, 2);
    EXPECT_EQ(frame(), "-") << "a finger that went down meanwhile stays ignored";
    src.release(2);
    EXPECT_EQ(frame(), "-");
    // Once the ignored finger is up, a new touch becomes the pointer as usual.
    src.press({500, 500}, 3);
    EXPECT_EQ(frame(), "PH");
    EXPECT_EQ(input.pointerPosition(), (Vec2{500, 500}));
}

TEST_F(InputTest, WithMultiTouchOnEveryFingerIsListedAndTheFirstStaysPrimary) {
    src.press({100, 100}, 1);
    src.press({800, 800}, 2);
    EXPECT_EQ(frame(), "PH");
    ASSERT_EQ(input.touches().size(), 2u);
    EXPECT_EQ(input.touches()[0].pointer, 1);
    src.moveTo({810, 810}, 2);
    EXPECT_EQ(frame(), "H");
    EXPECT_EQ(input.pointerPosition(), (Vec2{100, 100}));
    src.release(1);
    // The release of the first finger is reported although the second is still down.
    EXPECT_EQ(frame(), "R");
    EXPECT_EQ(frame(), "-") << "the second finger does not take over";
    ASSERT_EQ(input.touches().size(), 1u);
    EXPECT_EQ(input.touches()[0].position, (Vec2{810, 810}));
    // Switching multi-touch off empties the list at once, without a frame in between.
    input.setMultiTouch(false);
    EXPECT_TRUE(input.touches().empty());
}

TEST_F(InputTest, AForcedReleaseEndsTheHoldAndTheLaterRealReleaseIsIgnored) {
    src.press({100, 100});
    EXPECT_EQ(frame(), "PH");
    input.forceRelease();  // an advert covers the screen
    EXPECT_EQ(frame(), "Rc");
    src.moveTo({500, 500});
    EXPECT_EQ(frame(), "-");
    EXPECT_EQ(input.pointerPosition(), (Vec2{100, 100})) << "the stale finger moves nothing";
    // The hold has already ended, so this release must not produce a second "R". The press after
    // it starts afresh.
    src.release();
    EXPECT_EQ(frame(), "-");
    src.press({200, 200});
    EXPECT_EQ(frame(), "PH");
}

TEST_F(InputTest, LosingFocusCountsAsARelease) {
    src.press({100, 100});
    // Focus is lost before the press has been seen in any frame. The press still gets its frame,
    // and the forced release waits for the next.
    src.loseFocus();
    EXPECT_EQ(frame(), "PH");
    EXPECT_EQ(frame(), "Rc") << "never pressed and released in one frame";
    src.backDown();
    e.runFrame();
    EXPECT_TRUE(input.backHeld());
    src.loseFocus();
    e.runFrame();
    EXPECT_FALSE(input.backHeld());
    EXPECT_TRUE(input.backReleased());
}

TEST_F(InputTest, TheBackKeyIsPressedHeldAndReleased) {
    // One call queues both the press and the release, which are reported in two successive frames.
    src.back();
    e.runFrame();
    EXPECT_TRUE(input.backPressed());
    EXPECT_TRUE(input.backHeld());
    e.runFrame();
    EXPECT_FALSE(input.backPressed());
    EXPECT_FALSE(input.backHeld());
    EXPECT_TRUE(input.backReleased());
    e.runFrame();
    EXPECT_FALSE(input.backReleased());
}

TEST_F(InputTest, TheBackKeyBelongsToWhatCoversTheScreen) {
    // Both callbacks capture these locals by reference, so frames may run only while they are in
    // scope.
    bool covered = true;
    int backs = 0;
    input.setScreenCover([&] { return covered; },
                         [&] {
                             ++backs;
                             covered = false;  // the advert closes
                         });
    src.back();
    e.runFrame();
    EXPECT_EQ(backs, 1);
    // The handler has uncovered the screen by now, yet the press it took must not also reach the
    // game in the same frame.
    EXPECT_FALSE(input.backPressed());
    EXPECT_FALSE(input.backHeld());
    e.runFrame();
    EXPECT_FALSE(input.backReleased());  // the release of a press the game never saw
    // Nothing covers the screen any more: the next press is the game's again.
    src.back();
    e.runFrame();
    EXPECT_TRUE(input.backPressed());
    EXPECT_EQ(backs, 1);
}

TEST_F(InputTest, ScreenPointsBecomeWorldPointsThroughTheMainCamera) {
    EXPECT_EQ(screenToWorld(e, {960, 540}), (Vec3{0, 0, 0})) << "no camera: the default one";
    // 100 pixels make one world unit: 100 right of and 100 above the centre (960, 540) is (1, 1).
    EXPECT_EQ(screenToWorld(e, {1060, 640}), (Vec3{1, 1, 0}));
    SceneObject& cam = e.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.add<Camera>();
    cam.transform().setPosition({2, -1, -10});
    // The corner lies 960 and 540 pixels from the centre, so 9.6 and 5.4 units from the camera's
    // position. The depth is the camera's own z.
    const Vec3 p = screenToWorld(e, {0, 0});
    EXPECT_NEAR(p.x, 2 - 9.6f, 1e-4f);
    EXPECT_NEAR(p.y, -1 - 5.4f, 1e-4f);
    EXPECT_EQ(p.z, -10);
    // 100 pixels right of the centre is one unit right of the camera at x = 2, so x = 3.
    src.press({1060, 540});
    e.runFrame();
    EXPECT_NEAR(input.pointerWorldPoint().x, 3, 1e-4f);
}

}  // namespace
}  // namespace engine
