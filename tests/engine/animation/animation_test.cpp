/*
 * Checks keyframe animation from the sampling of a single track up to a component that moves scene
 * objects. The fixture keeps a disabled bounce clip on a truck; a test edits the clip, enables the
 * component, runs the engine for some seconds and reads the pose back from the objects. Clip
 * changes are made before enabling, because that is when playback starts and takes up its tracks.
 * The last test uses no fixture and builds its clip through the type catalogue alone.
 */
#include "engine/animation/animation.h"

#include <gtest/gtest.h>

#include "engine/animation/animation_types.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/render/sprite_renderer.h"

namespace engine {
namespace {

// Sets only the time and the vector. Tracks for colours or sprites pass an empty value and fill in
// the key's other members afterwards.
AnimationKey at(float time, Vec3 value) {
    AnimationKey k;
    k.time = time;
    k.value = value;
    return k;
}

// Interpolation keeps its default, which the sampling test below shows to be linear.
AnimationTrack track(std::string path, AnimatedProperty property, std::vector<AnimationKey> keys) {
    AnimationTrack t;
    t.path = std::move(path);
    t.property = property;
    t.keys = std::move(keys);
    return t;
}

struct AnimationTest : ::testing::Test {
    Engine e;
    SceneObject* truck = nullptr;
    Animation* anim = nullptr;

    AnimationTest() {
        e.log().setEcho(false);
        truck = &e.createObject("Truck");
        anim = &truck->add<Animation>();
        // Disabled before the clip is filled, so that the frame run below leaves the truck at rest
        // and a test picks its own moment to start.
        anim->setEnabled(false);
        // A bounce: up 1 unit over 0.5 s and back down over the next 0.5 s.
        anim->clip.name = "bounce";
        // The empty path addresses the object that carries the component, here the truck itself.
        anim->clip.tracks.push_back(
            track("", AnimatedProperty::Position,
                  {at(0, {0, 0, 0}), at(0.5f, {0, 1, 0}), at(1, {0, 0, 0})}));
        e.runFrame();
    }
    float y() const { return truck->transform().localPosition().y; }
};

TEST_F(AnimationTest, SamplingInterpolatesLinearlyAndHoldsOutsideTheKeys) {
    const AnimationTrack t = track("", AnimatedProperty::Position,
                                   {at(1, {0, 0, 0}), at(3, {4, -2, 10}), at(4, {4, 0, 0})});
    struct Case {
        float time;
        Vec3 expected;
    };
    // Time 2 is halfway between the keys at 1 and 3, giving {2, -1, 5}. Time 3.5 is halfway
    // between those at 3 and 4, so y goes from -2 to -1 and z from 10 to 5. Times -1 and 9 lie
    // outside the keys and take the nearest one.
    const Case cases[] = {{-1, {0, 0, 0}},  {1, {0, 0, 0}},     {2, {2, -1, 5}},
                          {3, {4, -2, 10}}, {3.5f, {4, -1, 5}}, {9, {4, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(sampleVector(t, c.time), c.expected);
    }
    AnimationTrack stepped = t;
    stepped.interpolation = KeyInterpolation::Step;
    // A step track keeps the earlier key right up to the next key's time and switches exactly on
    // it.
    EXPECT_EQ(sampleVector(stepped, 2.9f), (Vec3{0, 0, 0}));
    EXPECT_EQ(sampleVector(stepped, 3.0f), (Vec3{4, -2, 10}));
}

TEST_F(AnimationTest, PlaysOnlyWhileEnabledFromTheStartAndStopsWhereItIs) {
    e.runFor(0.5f);
    EXPECT_EQ(y(), 0) << "disabled: nothing moves";

    anim->setEnabled(true);  // "enable the animation component"
    EXPECT_EQ(y(), 0) << "starts at the clip's start";
    e.runFor(0.25f);
    EXPECT_NEAR(y(), 0.5f, 1e-4f);
    e.runFor(0.5f);
    EXPECT_NEAR(y(), 0.5f, 1e-4f) << "on its way down at 0.75 s";

    anim->setEnabled(false);
    const float stopped = y();
    e.runFor(1.0f);
    EXPECT_EQ(y(), stopped) << "disabled: the pose stays where it was";

    anim->setEnabled(true);
    // No frame has run since enabling, and y was about 0.5 before it, so enabling must itself
    // write the first pose.
    EXPECT_EQ(y(), 0) << "enabled again: from the start";
    EXPECT_NEAR(anim->time(), 0, 1e-6f);

    // The clip stands at time 0 here. It runs to 0.25, and switching off and on again must keep
    // that time.
    anim->restartOnEnable = false;
    e.runFor(0.25f);
    anim->setEnabled(false);
    anim->setEnabled(true);
    EXPECT_NEAR(anim->time(), 0.25f, 1e-4f) << "resumes when told not to restart";
}

TEST_F(AnimationTest, LoopingClipsWrapAndOnceClipsHoldTheirLastPose) {
    anim->setEnabled(true);
    // 1.25 s wraps to 0.25 s in the 1 s clip, halfway up to the key at 0.5 s, so y is 0.5.
    e.runFor(1.25f);
    EXPECT_NEAR(y(), 0.5f, 1e-3f) << "a quarter into the second loop";
    EXPECT_TRUE(anim->isPlaying());

    anim->clip.loop = false;
    // The last key is moved away from the first one's value, so that holding the end (3) can be
    // told from wrapping to the start (0).
    anim->clip.tracks[0].keys.back().value = {0, 3, 0};
    anim->setEnabled(false);
    anim->setEnabled(true);
    e.runFor(2.0f);
    EXPECT_EQ(y(), 3) << "ends on its last key";
    EXPECT_FALSE(anim->isPlaying());
    // Two seconds have run, but the time of a finished clip stays at its length.
    EXPECT_EQ(anim->time(), 1);
}

TEST_F(AnimationTest, ClipLengthCanOutlastItsKeys) {
    // At 1.5 s the keys are over and the last one holds y at 0. At 2.25 s the clip has wrapped to
    // 0.25 s, which gives 0.5.
    anim->clip.length = 2;  // a second of rest after the bounce
    anim->setEnabled(true);
    e.runFor(1.5f);
    EXPECT_EQ(y(), 0);
    e.runFor(0.75f);
    EXPECT_NEAR(y(), 0.5f, 1e-3f) << "the loop started again at 2 s";
}

TEST_F(AnimationTest, RunsInScaledTimeAndAtItsSpeed) {
    anim->setEnabled(true);
    e.clock().setTimeScale(0);
    e.runFor(1.0f);
    EXPECT_EQ(y(), 0);
    e.clock().setTimeScale(1);
    anim->speed = 0.5f;
    // Half a second at speed 0.5 is 0.25 s of clip time. The second spent at time scale 0 must
    // have added nothing.
    e.runFor(0.5f);
    EXPECT_NEAR(y(), 0.5f, 1e-3f);
}

TEST_F(AnimationTest, TracksDriveChildrenByPathTheirRotationScaleSpriteAndColour) {
    SceneObject& arm = e.createObject("Arm", truck);
    e.createObject("Claw", &arm);
    // Both children share a name, so a path needs an index to reach this one: Claw#1 is the
    // second, counted from 0.
    SceneObject& claw2 = e.createObject("Claw", &arm);
    auto& picture = claw2.add<SpriteRenderer>();
    Sprite open = makeSprite("open"), shut = makeSprite("shut");

    AnimationClip& c = anim->clip;
    c.tracks.push_back(
        track("Arm", AnimatedProperty::EulerAngles, {at(0, {0, 0, 0}), at(1, {0, 0, -30})}));
    c.tracks.push_back(track("Arm", AnimatedProperty::Scale, {at(0, {1, 1, 1}), at(1, {2, 2, 1})}));
    AnimationTrack colour = track("Arm/Claw#1", AnimatedProperty::Color, {});
    colour.keys = {at(0, {}), at(1, {})};
    colour.keys[0].color = {1, 1, 1, 0};
    colour.keys[1].color = {1, 1, 1, 1};
    c.tracks.push_back(colour);
    AnimationTrack frames =
        track("Arm/Claw#1", AnimatedProperty::Sprite, {at(0.6f, {}), at(0, {})});
    frames.keys[0].sprite = shut;  // given out of order; sorted when the clip starts
    frames.keys[1].sprite = open;
    frames.interpolation = KeyInterpolation::Linear;  // sprites step all the same
    c.tracks.push_back(frames);
    c.loop = false;

    anim->setEnabled(true);
    // All tracks are read at their halfway point: -15 degrees, which reads back as 345, scale 1.5
    // and alpha 0.5. The sprite changes only at 0.6 s, so it is still the first picture here and
    // the second one at 0.7 s.
    e.runFor(0.5f);
    EXPECT_NEAR(arm.transform().localEulerAngles().z, 345, 1e-3f);
    EXPECT_NEAR(arm.transform().localScale().x, 1.5f, 1e-4f);
    EXPECT_NEAR(picture.color.a, 0.5f, 1e-4f);
    EXPECT_EQ(picture.sprite, open);
    e.runFor(0.2f);
    EXPECT_EQ(picture.sprite, shut);
}

TEST_F(AnimationTest, AMissingTargetIsOneWarningAndTheOtherTracksPlayOn) {
    anim->clip.tracks.push_back(track("Nowhere", AnimatedProperty::Position, {at(0, {5, 5, 5})}));
    anim->clip.tracks.push_back(track("", AnimatedProperty::Color, {at(0, {})}));  // no colour here
    // Marked before enabling, so that the count below covers only what playback logs. Several
    // frames run, yet each bad track may warn just once, which makes two.
    const auto mark = e.log().nextSequence();
    anim->setEnabled(true);
    e.runFor(0.25f);
    EXPECT_NEAR(y(), 0.5f, 1e-4f);
    EXPECT_EQ(e.log().count(LogLevel::Warning, mark), 2u);
    EXPECT_TRUE(e.log().contains("no object at 'Nowhere'", mark));
    EXPECT_TRUE(e.log().contains("no component with a color", mark));
}

// Fills a clip the way a content loader does: only through the reflection tables.
TEST(AnimationTypes, ClipsAreReflectableDataAContentLoaderCanFill) {
    // The types must be registered before the catalogue can be asked for them by name.
    registerAnimationTypes();
    Engine e;
    e.log().setEcho(false);
    SceneObject& o = e.createObject("Crane");
    const TypeInfo& type = TypeCatalogue::global().require("Animation");
    Component& c = o.add(type);

    const FieldInfo& clipField = type.requireField("clip");
    ASSERT_EQ(clipField.type->kind, ValueKind::Record);
    // From here on the clip is an untyped address, so each cast has to match the member type that
    // the table describes.
    void* clip = clipField.in(c);
    const RecordInfo& clipInfo = clipField.type->record();
    *static_cast<bool*>(clipInfo.findField("loop")->address(clip)) = false;

    const FieldInfo& tracks = *clipInfo.findField("tracks");
    ASSERT_EQ(tracks.type->kind, ValueKind::List);
    void* list = tracks.address(clip);
    // Lists are sized before an element's address is taken, since resizing may move the elements.
    tracks.type->resize(list, 1);
    void* tr = tracks.type->at(list, 0);
    const RecordInfo& trackInfo = tracks.type->element->record();
    const FieldInfo& property = *trackInfo.findField("property");
    property.type->enumSet(property.address(tr),
                           *property.type->enumeration().valueOf("EulerAngles"));
    const FieldInfo& keys = *trackInfo.findField("keys");
    void* keyList = keys.address(tr);
    keys.type->resize(keyList, 2);
    const RecordInfo& keyInfo = keys.type->element->record();
    for (std::size_t i = 0; i < 2; ++i) {
        void* k = keys.type->at(keyList, i);
        *static_cast<float*>(keyInfo.findField("time")->address(k)) = static_cast<float>(i);
        *static_cast<Vec3*>(keyInfo.findField("value")->address(k)) = {
            // The keys are z = 0 at 0 s and z = 20 at 1 s, so half a second in the angle is 10.
            0, 0, 20.0f * static_cast<float>(i)};
    }

    // The component was added with an empty clip and filled afterwards, with no frame run in
    // between, so playback must use the data as it stands now.
    e.runFor(0.5f);
    EXPECT_NEAR(o.transform().localEulerAngles().z, 10, 0.2f);
    EXPECT_NE(keyInfo.findField("sprite"), nullptr);
    EXPECT_NE(keyInfo.findField("color"), nullptr);
    EXPECT_NE(trackInfo.findField("path"), nullptr);
}

}  // namespace
}  // namespace engine
