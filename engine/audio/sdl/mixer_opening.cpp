// Opening the SDL2_mixer backend, at once or on a thread of its own, with the null backend in its
// place when there is no audio device.
#include <SDL.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/audio/null_audio_backend.h"
#include "engine/audio/sdl/sdl_mixer_backend.h"
#include "engine/core/engine.h"

namespace engine {

namespace {

std::unique_ptr<AudioBackend> mixerOrSilence(Engine& engine, std::unique_ptr<SdlMixerBackend> mixer,
                                             const std::string& why) {
    if (mixer) return mixer;
    engine.log().warning("audio: no audio device (" + why + "); playing silently");
    return std::make_unique<NullAudioBackend>(engine.clock());
}

// Opening the device takes long and mostly waits, so it runs beside the start of the window.
// Every call first waits for the opening's answer and then goes to the backend it gave, the
// mixer's or the null one. After a failure the thread goes on to quit SDL's audio subsystem,
// which in SDL's ALSA driver waits up to a tenth of a second for its device-watching thread:
// nothing waits for that but settle().
class BackgroundOpenedBackend final : public AudioBackend {
public:
    explicit BackgroundOpenedBackend(Engine& engine)
        : engine_(engine), opener_([this] { open(); }) {}
    ~BackgroundOpenedBackend() override {
        if (!leavingForExit_) {
            settle();
            return;
        }
        // Only the answer is waited for: what the thread does after it (quitting SDL's audio
        // after a failure) touches nothing of this object, and the process ends meanwhile.
        std::unique_lock lock(mutex_);
        answer_.wait(lock, [this] { return answered_; });
        lock.unlock();
        if (auto* mixer = dynamic_cast<SdlMixerBackend*>(backend_ ? backend_.get() : mixer_.get()))
            mixer->leaveDeviceForExit();
        if (opener_.joinable()) opener_.detach();
    }
    void leaveForExit() { leavingForExit_ = true; }

    const char* name() const override { return opened().name(); }
    void play(AudioSourceId source, const AudioClip& clip, bool loop, float volume) override {
        opened().play(source, clip, loop, volume);
    }
    void playOneShot(AudioSourceId source, const AudioClip& clip, float volume) override {
        opened().playOneShot(source, clip, volume);
    }
    void stop(AudioSourceId source) override { opened().stop(source); }
    void setVolume(AudioSourceId source, float volume) override {
        opened().setVolume(source, volume);
    }
    bool isPlaying(AudioSourceId source) const override { return opened().isPlaying(source); }
    void release(AudioSourceId source) override { opened().release(source); }

    void settle() {
        if (opener_.joinable()) opener_.join();
    }

private:
    void open() {
        std::string why;
        bool quitAudio = false;
        auto mixer = SdlMixerBackend::openLeavingAudio(engine_.log(), &why, quitAudio);
        {
            std::lock_guard lock(mutex_);
            mixer_ = std::move(mixer);
            why_ = std::move(why);
            answered_ = true;
        }
        answer_.notify_all();
        if (quitAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    AudioBackend& opened() const {
        if (!backend_) {
            std::unique_lock lock(mutex_);
            answer_.wait(lock, [this] { return answered_; });
            backend_ = mixerOrSilence(engine_, std::move(mixer_), why_);
        }
        return *backend_;
    }

    Engine& engine_;
    mutable std::mutex mutex_;
    mutable std::condition_variable answer_;
    // The opening thread's answer, under mutex_.
    bool answered_ = false;
    mutable std::unique_ptr<SdlMixerBackend> mixer_;
    std::string why_;
    std::thread opener_;
    mutable std::unique_ptr<AudioBackend> backend_;
    bool leavingForExit_ = false;
};

}  // namespace

std::unique_ptr<AudioBackend> openAudioBackend(Engine& engine) {
    std::string why;
    auto mixer = SdlMixerBackend::open(engine.log(), &why);
    return mixerOrSilence(engine, std::move(mixer), why);
}

std::unique_ptr<AudioBackend> openAudioBackendInBackground(Engine& engine) {
    return std::make_unique<BackgroundOpenedBackend>(engine);
}

void settleAudioBackend(AudioBackend& backend) {
    if (auto* background = dynamic_cast<BackgroundOpenedBackend*>(&backend)) background->settle();
}

void leaveAudioDeviceForExit(AudioBackend& backend) {
    if (auto* background = dynamic_cast<BackgroundOpenedBackend*>(&backend))
        background->leaveForExit();
    else if (auto* mixer = dynamic_cast<SdlMixerBackend*>(&backend))
        mixer->leaveDeviceForExit();
}

}  // namespace engine
