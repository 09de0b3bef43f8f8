// The silent backend of headless runs and tests: nothing is heard, but it keeps a record of what
// each source plays, for how long, at what volume, and how often it was started.
#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/core/clock.h"

namespace engine {

/// What one source has done and is playing now.
struct AudioSourceRecord {
    AudioClip clip;          ///< what its own voice plays now; null when that voice is silent
    bool looping = false;    ///< that voice repeats
    double position = 0;     ///< seconds into that voice's clip (within one pass for a loop)
    float volume = 1;        ///< the volume last applied
    int playOperations = 0;  ///< play() calls with a clip and playOneShot() calls
    AudioClip lastOneShot;   ///< the latest one-shot started, also after it has ended
    AudioClip lastStarted;   ///< the latest clip started by either call
    std::vector<AudioClip> sounding;  ///< everything sounding now: the own voice first
};

/// Time is the engine clock's unscaled time: a clip that does not loop sounds for its length
/// from the frame it was started in.
class NullAudioBackend : public AudioBackend {
public:
    explicit NullAudioBackend(const Clock& clock) : clock_(clock) {}

    const char* name() const override { return "null"; }
    void play(AudioSourceId source, const AudioClip& clip, bool loop, float volume) override;
    void playOneShot(AudioSourceId source, const AudioClip& clip, float volume) override;
    void stop(AudioSourceId source) override;
    void setVolume(AudioSourceId source, float volume) override;
    bool isPlaying(AudioSourceId source) const override;
    void release(AudioSourceId source) override;

    /// The source's record; an empty one for a source that never reached the backend.
    AudioSourceRecord record(AudioSourceId source) const;
    /// Whether `clip` is sounding on the source now (its own voice or a one-shot).
    bool isPlayingClip(AudioSourceId source, const AudioClip& clip) const;

private:
    struct Voice {
        AudioClip clip;
        bool loop = false;
        double startedAt = 0;
    };
    struct Source {
        std::optional<Voice> own;
        std::vector<Voice> oneShots;
        float volume = 1;
        int plays = 0;
        AudioClip lastOneShot;
        AudioClip lastStarted;
    };
    bool sounding(const Voice& v) const;
    Source& source(AudioSourceId id) { return sources_[id]; }

    const Clock& clock_;
    std::unordered_map<AudioSourceId, Source> sources_;
};

}  // namespace engine
