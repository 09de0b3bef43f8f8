// Audio for a page in a web browser, where sound may only start after the user's first touch,
// click or key: until then the game's sounds go to the null backend (so the game sees them start
// and end on its clock as usual) and the looping clips that are playing are remembered; the
// first gesture opens SDL2_mixer's device, and those loops (the music) go on from there.
#pragma once

#include <memory>

#include "engine/audio/audio_backend.h"

namespace engine {

class Engine;

/// A backend that opens the audio device on openGestureAudio(). One at a time.
std::unique_ptr<AudioBackend> openAudioBackendOnGesture(Engine& engine);

/// Opens the device of the backend openAudioBackendOnGesture gave, if it is not open yet; to be
/// called from inside the browser's handler of a user gesture. Nothing without such a backend.
void openGestureAudio();

/// SDL's status of the opened device: 0 not open (yet, or it failed), 1 playing, 2 paused.
int gestureAudioState();

/// Whether the opened device's music stream is playing a clip.
bool gestureMusicPlaying();

}  // namespace engine
