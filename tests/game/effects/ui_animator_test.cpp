/*
 * Plays UIAnimator tweens on a single canvas element in a bare engine, without the game host or
 * any content files. A test fills in TweenProperties, passes them to build() once, and only then
 * uses the element and animator pointers that the scene builder sets. Descriptions marked
 * OnStartPlay begin when the animator is enabled; the others wait for PlayTween() with their
 * index. Time is counted in frames of 1/60 s, and results are read back as scale, anchored
 * position or z angle.
 */
#include "game/effects/ui_animator.h"

#include <gtest/gtest.h>

#include "engine/core/camera.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace game {
namespace {

using engine::Vec3;

// A canvas with one element carrying an animator, built in code.
struct UiAnimatorTest : ::testing::Test {
    engine::Engine e;
    engine::SceneObject* element = nullptr;
    UIAnimator* animator = nullptr;

    // Silences the output only: the lines are still kept, and the last test searches them.
    explicit UiAnimatorTest() { e.log().setEcho(false); }

    // The modules go in before the scene is loaded. The descriptions are set inside the builder,
    // before the first frame enables the animator, or the on-start ones would be missed. The
    // builder holds its own copy of them.
    void build(std::vector<TweenProperties> descriptions) {
        e.addModule<engine::UiSystem>();
        e.addModule<engine::TweenSystem>();
        e.scenes().add("Test", [&, descriptions](engine::Engine& en) {
            en.createObject("Main Camera").add<engine::Camera>();
            auto& canvas = en.createObject("Canvas");
            canvas.add<engine::Canvas>();
            element = &en.createObject("Element", &canvas);
            element->add<engine::RectTransform>();
            animator = &element->add<UIAnimator>();
            animator->tweenProperties = descriptions;
        });
        e.loadScene("Test");
        e.runFrame();  // the element wakes and enables: on-start descriptions begin
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            e.runFrame();
    }
    Vec3 scale() const { return element->transform().localScale(); }
    Vec3 anchored() const { return element->get<engine::RectTransform>().anchoredPosition(); }
    float angle() const { return element->transform().localEulerAngles().z; }
    /// How far the z angle is from `degrees`, the short way round.
    float off(float degrees) const {
        // Angles wrap at 360, so 359 against 0 differs by 359 directly but by 1 the short way.
        // Both values have to lie between 0 and 360.
        float d = std::fabs(angle() - degrees);
        return std::min(d, 360 - d);
    }
};

// The tests below lean on these defaults, for example a one-second move when neither type nor time
// is set.
TEST(TweenPropertiesTest, DefaultsAreThoseOfANewDescription) {
    TweenProperties p;
    EXPECT_EQ(p.tweenType, TweenType::position);
    EXPECT_EQ(p.initialVector, Vec3{});
    EXPECT_EQ(p.finalVector, Vec3{});
    EXPECT_EQ(p.waitInStart, 0);
    EXPECT_EQ(p.time, 1);
    EXPECT_EQ(p.animationType, "easeInOutBack");
    EXPECT_FALSE(p.OnStartPlay);
    EXPECT_FALSE(p.SuddenMove);
}

TEST_F(UiAnimatorTest, AScaleFromZeroWaitsThenGrowsOvershootingAtBothEnds) {
    TweenProperties grow;
    grow.tweenType = TweenType::scale;
    grow.finalVector = {1, 1, 1};
    grow.waitInStart = 0.5f;
    grow.OnStartPlay = true;
    build({grow});
    // The frame in build() only enables the animator. The wait of 0.5 s is 30 frames after it, so
    // 29 must change nothing.
    frames(29);
    EXPECT_EQ(scale(), (Vec3{1, 1, 1})) << "untouched during the wait";
    frames(1);
    EXPECT_NEAR(scale().x, 0, 0.01) << "jumps to its start 0.5 s after enabling";
    // Both start on the wrong side of their limits, so only scales really seen can satisfy the
    // checks.
    float lowest = 1, highest = 0;
    // The default time of 1 s is 60 frames, so the last pass lands on the end of the tween.
    for (int i = 0; i < 60; ++i) {
        frames(1);
        lowest = std::min(lowest, scale().x);
        highest = std::max(highest, scale().x);
    }
    EXPECT_LT(lowest, 0.0f) << "easeInOutBack dips below the start";
    EXPECT_GT(highest, 1.0f) << "and goes past the end";
    EXPECT_EQ(scale(), (Vec3{1, 1, 1})) << "and ends exactly there";
}

TEST_F(UiAnimatorTest, AMoveStartedTwiceGoesOnFromWhereTheFirstLeftIt) {
    TweenProperties move;
    move.finalVector = {300, 0, 0};
    move.animationType = "linear";
    build({move});
    animator->PlayTween(0);
    frames(31);  // the first wait and half the motion
    const float halfway = anchored().x;
    // Half of 300 is 150, and at 5 units a frame the tolerance allows two frames either way.
    EXPECT_NEAR(halfway, 150, 10);
    animator->PlayTween(0);
    frames(1);
    // Without SuddenMove the initial vector of zero is not applied, so the second run starts from
    // the current place.
    EXPECT_GE(anchored().x, halfway) << "no jump back to a start value";
    frames(70);
    EXPECT_NEAR(anchored().x, 300, 1e-3);
}

TEST_F(UiAnimatorTest, ARotationWithSuddenMoveTo350TurnsTenDegreesBackwards) {
    TweenProperties turn;
    turn.tweenType = TweenType::rotation;
    turn.finalVector = {0, 0, 350};
    turn.SuddenMove = true;
    turn.animationType = "linear";
    build({turn});
    // A tilt away from the start value, so that the jump SuddenMove makes to 0 can be seen.
    element->transform().setLocalEulerAngles({0, 0, 40});
    animator->PlayTween(0);
    frames(1);
    EXPECT_LT(off(0), 0.5f) << "jumped to the start";
    frames(30);
    // Ten degrees backwards is 5 at half time, which reads as 355; the long way round would be at
    // 175.
    EXPECT_LT(off(355), 0.5f) << "half way the short way round, not at " << angle();
    frames(40);
    EXPECT_LT(off(350), 0.01f);
}

TEST_F(UiAnimatorTest, ReEnablingReplaysTheOnStartDescriptions) {
    TweenProperties pop;
    pop.tweenType = TweenType::scale;
    pop.initialVector = {0.5f, 0.5f, 0.5f};
    pop.finalVector = {2, 2, 2};
    pop.time = 0.5f;
    pop.OnStartPlay = true;
    TweenProperties other;  // not on start: never plays by itself
    other.finalVector = {500, 0, 0};
    build({pop, other});
    frames(60);
    EXPECT_EQ(scale(), (Vec3{2, 2, 2}));
    animator->setEnabled(false);
    animator->setEnabled(true);
    // No frame runs between disabling and enabling, so the switch alone must restart the tween.
    // One frame in, the scale is still near 0.5, far from the 2 it had reached.
    frames(1);
    EXPECT_LT(scale().x, 0.6f) << "replayed from its start value";
    frames(60);
    EXPECT_EQ(scale(), (Vec3{2, 2, 2}));
    // The second description would have moved the element to 500 if enabling played the whole
    // list.
    EXPECT_EQ(anchored().x, 0);
}

TEST_F(UiAnimatorTest, AnIndexOutsideTheListIsOneErrorLine) {
    build({});
    // With an empty list every index is out of range; the call must log the fault and return, not
    // read past the end.
    animator->PlayTween(3);
    EXPECT_TRUE(e.log().contains("no tween description 3 (it has 0)"));
}

}  // namespace
}  // namespace game
