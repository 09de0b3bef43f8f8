// The animation component: plays its clip while it is enabled on an active object, in scaled
// time. Enabling it starts the clip from the beginning (unless restartOnEnable is off, when it
// goes on from where it stopped); disabling it stops the clip where it is and leaves the pose as
// it was. A clip that does not loop holds its last pose at the end.
#pragma once

#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {

template <class T>
class Type;
struct FieldInfo;
class SceneObject;

class Animation : public Component {
public:
    AnimationClip clip;
    /// Times the frame's scaled time (default 1).
    float speed = 1;
    /// Whether enabling starts the clip afresh (default on) or resumes it.
    bool restartOnEnable = true;

    static void describe(Type<Animation>& t);

    /// Enabled on an active object and not held at the end of a clip that does not loop.
    bool isPlaying() const;
    /// Seconds into the clip.
    float time() const { return time_; }
    /// Jumps to `seconds` into the clip and poses the objects there.
    void setTime(float seconds);

protected:
    void onEnable() override;
    void onFrame() override;

private:
    // Where one track writes: the target object and, for colours and sprites, the field.
    struct Target {
        Ref<SceneObject> object;
        Ref<Component> component;
        const FieldInfo* field = nullptr;
        bool reported = false;  // a missing target is logged once per enable
    };

    void bind();
    bool resolve(std::size_t track);
    void apply();

    std::vector<Target> targets_;
    float time_ = 0;
    bool finished_ = false;
    bool everEnabled_ = false;
};

}  // namespace engine
