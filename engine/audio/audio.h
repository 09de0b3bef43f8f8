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

/// SDL2_mixer on the default audio device; without a device, one warning line and the null
/// backend. Never fails.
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

/// Registers AudioSource for content.
void registerAudioTypes();

}  // namespace engine
