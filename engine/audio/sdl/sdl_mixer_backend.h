// The audio backend of the game window: the audio sources' sounds mixed by SDL2_mixer on the
// default audio device.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/core/log.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace engine {

class Engine;

/// One at a time per process (the mixer is global).
class SdlMixerBackend : public AudioBackend {
public:
    /// Mixer channels at the start; more are added when overlapping one-shots need them.
    static constexpr int kInitialChannels = 32;
    /// The most channels it grows to; a sound beyond that is dropped with one warning line.
    static constexpr int kMaxChannels = 256;

    /// Opens the default audio device in the clip format (the mixer converts for the device).
    /// Null, with `error` set, when there is no device.
    static std::unique_ptr<SdlMixerBackend> open(Log& log, std::string* error);
    /// The same, except that a failure may leave SDL's audio subsystem initialised, with
    /// `quitAudio` set: the caller quits it when it suits (SDL's ALSA driver takes up to a
    /// tenth of a second to).
    static std::unique_ptr<SdlMixerBackend> openLeavingAudio(Log& log, std::string* error,
                                                             bool& quitAudio);
    ~SdlMixerBackend() override;
    /// The process ends right after this backend goes: its voices stop and its clips are freed
    /// as usual, but the device is left open for the process's end rather than closed, since
    /// closing waits for SDL's audio thread to finish the period it is sleeping through.
    void leaveDeviceForExit() { leaveDeviceOpen_ = true; }
    SdlMixerBackend(const SdlMixerBackend&) = delete;
    SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;

    const char* name() const override { return "SDL2_mixer"; }
    void play(AudioSourceId source, const AudioClip& clip, bool loop, float volume) override;
    void playOneShot(AudioSourceId source, const AudioClip& clip, float volume) override;
    void stop(AudioSourceId source) override;
    void setVolume(AudioSourceId source, float volume) override;
    bool isPlaying(AudioSourceId source) const override;
    void release(AudioSourceId source) override;

    /// Mixer channels allocated now.
    int channels() const { return static_cast<int>(channelGeneration_.size()); }
    /// Mixer channels sounding now.
    int channelsPlaying() const;

private:
    bool leaveDeviceOpen_ = false;
    explicit SdlMixerBackend(Log& log);

    /// The channel of the music stream's voices (there is one stream).
    static constexpr int kMusicChannel = -1;

    struct Voice {
        int channel;               // a mixer channel, or kMusicChannel
        std::uint64_t generation;  // which start of that channel this voice is
        bool own;                  // the source's own voice, not a one-shot
    };
    struct Source {
        float volume = 1;
        std::vector<Voice> voices;
    };
    struct Chunk {
        AudioClip clip;                       // keeps the samples alive while the mixer reads them
        std::vector<std::int16_t> converted;  // for clips made in code in another format
        Mix_Chunk* chunk = nullptr;
    };

    Mix_Chunk* chunkFor(const AudioClip& clip);
    bool startMusic(const AudioClip& clip, bool loop, float volume);
    void halt(const Voice& v);
    void dropUnusedChunks();
    void start(AudioSourceId id, const AudioClip& clip, bool loop, float volume, bool own);
    bool sounding(const Voice& v) const;
    int freeChannel();

    Log& log_;
    std::unordered_map<AudioSourceId, Source> sources_;
    std::unordered_map<const AudioClipAsset*, Chunk> chunks_;
    std::vector<std::uint64_t> channelGeneration_;
    _Mix_Music* music_ = nullptr;  // the stream open now
    std::string musicPath_;
    std::uint64_t musicGeneration_ = 0;
    std::uint64_t nextGeneration_ = 1;
    bool warnedFull_ = false;
};

/// The backend the game plays with: SDL2_mixer on the default audio device; without a device, one
/// warning line and the null backend. Never fails.
std::unique_ptr<AudioBackend> openAudioBackend(Engine& engine);
/// The same, with the device opened on a thread of its own while the caller goes on (bringing up
/// the window, loading the first scene); the backend's first use waits for its answer. The
/// caller sets no SDL hints and quits no SDL subsystem before settleAudioBackend.
std::unique_ptr<AudioBackend> openAudioBackendInBackground(Engine& engine);
/// Waits until a backend from openAudioBackendInBackground is done with SDL's subsystems (before
/// SDL_Quit); nothing for any other backend.
void settleAudioBackend(AudioBackend& backend);
/// For a process that ends as soon as the backend is gone: the backend, when it goes, stops its
/// voices and frees its clips but waits neither for the device to close nor for a background
/// opening to finish with SDL (only for its answer). Nothing for the null backend.
void leaveAudioDeviceForExit(AudioBackend& backend);

}  // namespace engine
