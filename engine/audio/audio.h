// The audio service: the backend that plays the audio sources' sounds, and the registration of
// the audio component types for content.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_source.h"
#include "engine/core/module.h"

namespace engine {

/// engine().module<Audio>(). Each frame, in the drawing stage, it passes volumes that scripts
/// assigned to the sources' fields on to the backend.
class Audio : public Module {
public:
    /// A null backend means the null backend.
    Audio(Engine& engine, std::unique_ptr<AudioBackend> backend);

    /// What plays the sounds.
    AudioBackend& backend() { return *backend_; }
    /// The backend as its own type (the null backend's record for tests and scenarios), or null.
    template <class B>
    B* backendAs() {
        return dynamic_cast<B*>(backend_.get());
    }

    /// Passes assigned volumes on.
    void render() override;

private:
    friend class AudioSource;
    void track(AudioSource& source);

    std::unique_ptr<AudioBackend> backend_;
    std::vector<Ref<AudioSource>> sources_;
};

/// Registers AudioSource for content.
void registerAudioTypes();

}  // namespace engine
