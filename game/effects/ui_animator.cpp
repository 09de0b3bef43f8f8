/*
 * Plays tween descriptions on a UI element. Enabling the component starts the marked ones, and
 * PlayTween starts one by index; both go through the same switch, which launches a sequence for
 * the motion. Each sequence waits, may jump to the start value, then hands the motion to the tween
 * system and ends, so it does not wait for the motion to finish. Position tweens also need the
 * RectTransform that onEnable looks up.
 */
#include "game/effects/ui_animator.h"

#include "engine/core/describe.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tweens.h"
#include "game/services.h"

namespace game {

void describeEnum(engine::EnumType<TweenType>& t) {
    t.value("position", TweenType::position)
        .value("rotation", TweenType::rotation)
        .value("scale", TweenType::scale);
}

void TweenProperties::describe(engine::RecordType<TweenProperties>& t) {
    t.field("tweenType", &TweenProperties::tweenType)
        .field("initialVector", &TweenProperties::initialVector)
        .field("finalVector", &TweenProperties::finalVector)
        .field("waitInStart", &TweenProperties::waitInStart)
        .field("time", &TweenProperties::time)
        .field("animationType", &TweenProperties::animationType)
        .field("OnStartPlay", &TweenProperties::OnStartPlay)
        .field("SuddenMove", &TweenProperties::SuddenMove);
}

void UIAnimator::describe(engine::ScriptType<UIAnimator>& t) {
    t.field("tweenProperties", &UIAnimator::tweenProperties)
        .method("PlayTween", &UIAnimator::PlayTween);
}

void UIAnimator::onEnable() {
    for (std::size_t i = 0; i < tweenProperties.size(); ++i)
        if (tweenProperties[i].OnStartPlay) PlayTween(static_cast<int>(i));
    // The sequences started above read it only after their first wait, which lasts at least a
    // frame, so it is in place by then.
    rectTransform = object().find<engine::RectTransform>();
}

// The sign is tested before the cast, since a negative index would turn into a huge unsigned one.
// With two descriptions, indices 0 and 1 play, while 2 or -1 logs an error and starts nothing.
void UIAnimator::PlayTween(int i) {
    if (i < 0 || static_cast<std::size_t>(i) >= tweenProperties.size()) {
        log().error("UIAnimator on '" + object().path() + "': no tween description " +
                    std::to_string(i) + " (it has " + std::to_string(tweenProperties.size()) + ")");
        return;
    }
    const TweenProperties& p = tweenProperties[static_cast<std::size_t>(i)];
    switch (p.tweenType) {
        case TweenType::position:
            startSequence(TweenPosition(p), "TweenPosition");
            break;
        case TweenType::rotation:
            startSequence(TweenRotation(p), "TweenRotation");
            break;
        case TweenType::scale:
            startSequence(TweenScale(p), "TweenScale");
            break;
    }
}

// The description is taken by value because the sequence outlives the PlayTween call: its copy
// stays valid over the wait even if the list changes meanwhile.
engine::Sequence UIAnimator::TweenPosition(TweenProperties p) {
    co_await engine::seconds(p.waitInStart);
    // The jump sets a world position, whereas the tween below ends at an anchored one, so the two
    // vectors are not in the same space.
    if (p.SuddenMove) object().transform().setPosition(p.initialVector);
    engine::RectTransform& rect = *rectTransform;
    // Each axis gets its own tween; sharing one duration and one ease keeps the three in step, so
    // the path is a straight line.
    const float to[3] = {p.finalVector.x, p.finalVector.y, p.finalVector.z};
    for (int axis = 0; axis < 3; ++axis)
        engine::tweenAnchoredPosition(tweens(*this), rect, axis, to[axis], p.time, p.animationType);
}

engine::Sequence UIAnimator::TweenRotation(TweenProperties p) {
    co_await engine::seconds(p.waitInStart);
    if (p.SuddenMove) object().transform().setLocalEulerAngles(p.initialVector);
    tweens(*this).uiRotateTo(object(), p.finalVector, p.time, p.animationType);
}

// Until the wait is over the element keeps the scale it already had; the start value is not
// applied at enable time.
engine::Sequence UIAnimator::TweenScale(TweenProperties p) {
    co_await engine::seconds(p.waitInStart);
    // Scaling always starts from its start value; SuddenMove plays no part.
    object().transform().setLocalScale(p.initialVector);
    tweens(*this).uiScaleTo(object(), p.finalVector, p.time, p.animationType);
}

}  // namespace game
