// Pointer and key input for the frame: the primary pointer (mouse button or first touch) pressed
// this frame, held and released this frame, its position, and the device back key. Read once in
// step 2 of the frame from an InputSource; the UI module turns it into UI and collider events.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/math.h"
#include "engine/core/module.h"
#include "engine/input/input_source.h"
#include "engine/input/scripted_input.h"

namespace engine {

/// A screen point (reference pixels) as a world point through the main camera at its own depth;
/// without a camera, through the default one (centred on the origin, 100 pixels a unit).
Vec3 screenToWorld(const Engine& engine, Vec2 screen);

class InputSystem : public Module {
public:
    /// Starts with a ScriptedInput source (headless runs and tests).
    explicit InputSystem(Engine& engine);
    ~InputSystem() override;

    /// Uses another source from the next frame on; returns it.
    template <class S, class... Args>
    S& useSource(Args&&... args) {
        auto s = std::make_unique<S>(std::forward<Args>(args)...);
        S& ref = *s;
        source_ = std::move(s);
        return ref;
    }
    /// The scripted source when that is the one in use, else null.
    ScriptedInput* scripted() const { return dynamic_cast<ScriptedInput*>(source_.get()); }

    // The primary pointer. A pointer that goes down and up between two frames is reported pressed
    // in one frame and released in the next, so no tap is lost and no frame is both. Of a burst
    // of taps faster than that (more than two between two frames) only the last two are kept,
    // and a new press drops the taps still waiting from earlier frames: after any burst the next
    // tap is acted on within two frames.
    /// Went down this frame.
    bool pointerPressed() const { return pressed_; }
    /// Is down, the frame it went down included.
    bool pointerHeld() const { return held_; }
    /// Went up this frame.
    bool pointerReleased() const { return released_; }
    /// This frame's release was forced (focus lost, an advert over the screen): not a click.
    bool releaseCancelled() const { return cancelled_; }
    /// Reference pixels, origin at the bottom left; the last known place when nothing is down.
    Vec2 pointerPosition() const { return position_; }
    /// The pointer position as a world point through the main camera (its depth: the camera's).
    Vec3 pointerWorldPoint() const { return screenToWorld(engine(), position_); }

    /// The device back key went down this frame / is down / went up this frame.
    bool backPressed() const { return backPressed_; }
    bool backHeld() const { return backHeld_; }
    bool backReleased() const { return backReleased_; }

    /// Multi-touch on (the default) reports every finger in touches(); off, only the first touch
    /// counts and fingers that go down while it is held are ignored until they lift. Either way
    /// the primary pointer is the first touch, kept until it lifts.
    void setMultiTouch(bool enabled);
    bool multiTouch() const { return multiTouch_; }
    struct Touch {
        int pointer;    ///< kMousePointer or a finger id
        Vec2 position;  ///< reference pixels
    };
    /// The pointers that are down and reported, the primary first.
    const std::vector<Touch>& touches() const { return down_; }

    /// While `covering` says something covers the whole screen (a full-screen advert), the back
    /// key belongs to it, as on a phone: a press calls `back` and never reaches the game, and
    /// its release is not reported either.
    void setScreenCover(std::function<bool()> covering, std::function<void()> back) {
        covering_ = std::move(covering);
        coverBack_ = std::move(back);
    }

    /// Releases everything at the start of the next input read (losing focus, going to the
    /// background, an advert covering the screen): no hold-to-drive button stays held.
    void forceRelease() { forcePending_ = true; }

    /// Step 2 of the frame: applies a pending forced release, then the source's new events.
    void readInput() override;

private:
    bool apply(const InputEvent& e);  // false: it must wait for the next frame
    // Drops what cannot matter any more; the events from `firstNew` on came in this frame.
    void compact(std::vector<InputEvent>& events, std::size_t firstNew) const;
    bool releaseAll();
    bool ignored(int pointer) const;
    Touch* downEntry(int pointer);
    void removeDown(int pointer);

    std::unique_ptr<InputSource> source_;
    std::vector<InputEvent> deferred_;
    std::vector<Touch> down_;
    std::vector<int> ignored_;
    int primary_ = 0;
    bool hasPrimary_ = false;
    bool primaryChanged_ = false;  // pressed or released in this frame already
    bool held_ = false;
    bool pressed_ = false;
    bool released_ = false;
    bool cancelled_ = false;
    Vec2 position_{kReferenceWidth / 2, kReferenceHeight / 2};
    bool backHeld_ = false;
    bool backPressed_ = false;
    bool backReleased_ = false;
    bool backChanged_ = false;
    bool multiTouch_ = true;
    bool forcePending_ = false;
    std::function<bool()> covering_;
    std::function<void()> coverBack_;
};

}  // namespace engine
