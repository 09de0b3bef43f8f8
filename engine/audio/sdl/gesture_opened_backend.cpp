/*
 * Sends each playback call to one of two backends: the silent one until open() obtains a mixer,
 * the mixer from then on. While silent, looping starts are also noted per source, so that open()
 * can start those still sounding on the mixer; one-shots and clips played once are not carried
 * over. The free functions reach the backend through one pointer that its constructor sets and its
 * destructor clears.
 */
#include "engine/audio/sdl/gesture_opened_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <map>

#include "engine/audio/null_audio_backend.h"
#include "engine/audio/sdl/sdl_mixer_backend.h"
#include "engine/core/engine.h"

namespace engine {
namespace {

class GestureOpenedBackend;
GestureOpenedBackend* current = nullptr;

class GestureOpenedBackend final : public AudioBackend {
public:
    explicit GestureOpenedBackend(Engine& engine) : engine_(engine), silent_(engine.clock()) {
        current = this;
    }
    ~GestureOpenedBackend() override {
        // A backend created later may have taken the pointer over, and then it must stay.
        if (current == this) current = nullptr;
    }

    const char* name() const override { return mixer_ ? mixer_->name() : "waiting for a gesture"; }
    void play(AudioSourceId source, const AudioClip& clip, bool loop, float volume) override {
        if (mixer_) return mixer_->play(source, clip, loop, volume);
        silent_.play(source, clip, loop, volume);
        // A clip played once replaces the source's own voice, so a loop noted earlier must not
        // return when the device opens.
        if (loop)
            loops_[source] = {&clip, volume};
        else
            loops_.erase(source);
    }
    void playOneShot(AudioSourceId source, const AudioClip& clip, float volume) override {
        if (mixer_) return mixer_->playOneShot(source, clip, volume);
        silent_.playOneShot(source, clip, volume);
    }
    void stop(AudioSourceId source) override {
        if (mixer_) return mixer_->stop(source);
        silent_.stop(source);
        loops_.erase(source);
    }
    void setVolume(AudioSourceId source, float volume) override {
        if (mixer_) return mixer_->setVolume(source, volume);
        silent_.setVolume(source, volume);
        // A loop started at 1 and turned down to 0.5 while waiting then starts on the mixer at
        // 0.5.
        if (auto it = loops_.find(source); it != loops_.end()) it->second.volume = volume;
    }
    bool isPlaying(AudioSourceId source) const override {
        return mixer_ ? mixer_->isPlaying(source) : silent_.isPlaying(source);
    }
    void release(AudioSourceId source) override {
        if (mixer_) return mixer_->release(source);
        silent_.release(source);
        loops_.erase(source);
    }

    void open() {
        if (tried_) return;
        // Set before the attempt, so a failure is final: later gestures return above and the
        // silent backend stays in use.
        tried_ = true;
        std::string why;
        mixer_ = SdlMixerBackend::open(engine_.log(), &why);
        if (!mixer_) {
            // The page goes on silently, as the desktop does without a device.
            engine_.log().warning("audio: no audio device (" + why + "); playing silently");
            return;
        }
        // The silent record still decides which loops are sounding; the mixer plays each from the
        // clip's start.
        for (const auto& [source, loop] : loops_)
            if (silent_.isPlaying(source)) mixer_->play(source, *loop.clip, true, loop.volume);
        loops_.clear();
    }
    bool opened() const { return mixer_ != nullptr; }

private:
    struct Loop {
        const AudioClip* clip;
        float volume;
    };
    Engine& engine_;
    NullAudioBackend silent_;
    std::unique_ptr<SdlMixerBackend> mixer_;
    std::map<AudioSourceId, Loop> loops_;
    bool tried_ = false;
};

}  // namespace

std::unique_ptr<AudioBackend> openAudioBackendOnGesture(Engine& engine) {
    return std::make_unique<GestureOpenedBackend>(engine);
}

void openGestureAudio() {
    if (current) current->open();
}

int gestureAudioState() {
    if (!current || !current->opened()) return 0;
    // SDL_mixer keeps its device's id to itself; SDL numbers opened devices from 2.
    for (SDL_AudioDeviceID id = 2; id < 16; ++id) {
        switch (SDL_GetAudioDeviceStatus(id)) {
            case SDL_AUDIO_PLAYING:
                return 1;
            case SDL_AUDIO_PAUSED:
                return 2;
            default:
                break;
        }
    }
    // Also reached with an open mixer, when no id from 2 to 15 reports playing or paused.
    return 0;
}

bool gestureMusicPlaying() {
    return current && current->opened() && Mix_PlayingMusic();
}

}  // namespace engine
