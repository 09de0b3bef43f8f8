/*
 * Keeps references to the tracked sources and, on each render, drops the invalid ones before the
 * rest apply their volumes.
 */
#include "engine/audio/audio.h"

#include <algorithm>

#include "engine/audio/null_audio_backend.h"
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
    // Pruning comes first because the loop below dereferences every remaining entry without a
    // check.
    std::erase_if(sources_, [](const Ref<AudioSource>& r) { return !r.valid(); });
    for (const Ref<AudioSource>& r : sources_)
        r.get()->applyVolume();
}

void registerAudioTypes() {
    registerType<AudioSource>();
}

}  // namespace engine
