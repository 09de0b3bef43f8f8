// What plays the sounds of the audio sources: the SDL2_mixer backend in the window, the null
// backend headless and in tests.
#pragma once

#include <cstdint>

#include "engine/core/assets.h"

namespace engine {

/// Names an audio source for its backend; never reused in a process.
using AudioSourceId = std::uint64_t;

/// Source-level playback. Each source has its own voice (what play() plays) and any number of
/// one-shots mixed over it. Main thread only. Volumes are 0..1.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    /// "SDL2_mixer", "null": for log lines.
    virtual const char* name() const = 0;
    /// Replaces what the source's own voice plays with `clip` from its start, looping or once
    /// (an empty clip silences the own voice). The source's one-shots play on.
    virtual void play(AudioSourceId source, const AudioClip& clip, bool loop, float volume) = 0;
    /// Plays `clip` once, mixed over whatever the source plays.
    virtual void playOneShot(AudioSourceId source, const AudioClip& clip, float volume) = 0;
    /// Silences the source: its own voice and every one-shot.
    virtual void stop(AudioSourceId source) = 0;
    /// Applies to everything the source plays now and later.
    virtual void setVolume(AudioSourceId source, float volume) = 0;
    /// Whether anything of the source is sounding.
    virtual bool isPlaying(AudioSourceId source) const = 0;
    /// The source is gone: its sounds stop and it is forgotten.
    virtual void release(AudioSourceId source) = 0;
};

}  // namespace engine
