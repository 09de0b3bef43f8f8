#include "engine/audio/audio.h"

#include <algorithm>
#include <thread>

#include "engine/audio/null_audio_backend.h"
#include "engine/audio/sdl_mixer_backend.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"

namespace engine {

Audio::Audio(Engine& engine, std::unique_ptr<AudioBackend> backend)
    : Module(engine),
      backend_(backend ? std::move(backend) : std::make_unique<NullAudioBackend>(engine.clock())) {}

void Audio::track(AudioSource& source) {
    sources_.emplace_back(source);
}

void Audio::render() {
    std::erase_if(sources_, [](const Ref<AudioSource>& r) { return !r.valid(); });
    for (const Ref<AudioSource>& r : sources_)
        r.get()->applyVolume();
}

namespace {

std::unique_ptr<AudioBackend> mixerOrSilence(Engine& engine, std::unique_ptr<SdlMixerBackend> mixer,
                                             const std::string& why) {
    if (mixer) return mixer;
    engine.log().warning("audio: no audio device (" + why + "); playing silently");
    return std::make_unique<NullAudioBackend>(engine.clock());
}

// Opening the device takes long and mostly waits (SDL's ALSA driver sleeps a tenth of a second
// before its first scan of the devices), so it runs beside the start of the window. Every call
// first waits for the opening and then goes to the backend it gave, the mixer's or the null one.
class BackgroundOpenedBackend final : public AudioBackend {
public:
    explicit BackgroundOpenedBackend(Engine& engine)
        : engine_(engine),
          opener_([this] { mixer_ = SdlMixerBackend::open(engine_.log(), &why_); }) {}
    ~BackgroundOpenedBackend() override {
        if (opener_.joinable()) opener_.join();
    }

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

private:
    AudioBackend& opened() const {
        if (!backend_) {
            opener_.join();
            backend_ = mixerOrSilence(engine_, std::move(mixer_), why_);
        }
        return *backend_;
    }

    Engine& engine_;
    // Written by the opening thread only, taken once it has been joined.
    mutable std::unique_ptr<SdlMixerBackend> mixer_;
    std::string why_;
    mutable std::thread opener_;
    mutable std::unique_ptr<AudioBackend> backend_;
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

void registerAudioTypes() {
    registerType<AudioSource>();
}

}  // namespace engine
