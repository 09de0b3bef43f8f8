/*
 * Builds clips in memory: the silent maker sizes a zeroed buffer and hands it to the general one,
 * which moves it into a shared asset.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <memory>

namespace engine {

AudioClip makeClip(std::string name, std::vector<std::int16_t> samples, int sampleRate,
                   int channels) {
    auto clip = std::make_shared<AudioClipAsset>();
    clip->name = std::move(name);
    clip->sampleRate = sampleRate;
    clip->channels = channels;
    clip->samples = std::move(samples);
    return clip;
}

AudioClip makeSilentClip(std::string name, float seconds) {
    // Rounds to the nearest frame: 0.5 seconds gives 22050 frames, 44100 samples.
    const auto frames = static_cast<std::size_t>(std::max(0.0f, seconds) * kClipSampleRate + 0.5f);
    return makeClip(std::move(name), std::vector<std::int16_t>(frames * kClipChannels, 0));
}

}  // namespace engine
