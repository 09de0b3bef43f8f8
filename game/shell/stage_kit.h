// What every scene script does the same way: take the interstitial flag at its start and show
// the advert 0.2 s later, leave through the loading screen, draw a mini-game, and make sounds
// through the registered sound manager (silence when none has registered, as when a scene is
// started on its own during development). The scene names are in scene_flow.h.
#pragma once

#include <string_view>
#include <type_traits>

#include "engine/core/script.h"
#include "game/shell/scene_flow.h"
#include "game/shell/sound_manager.h"

namespace engine {
class Engine;
}

namespace game::stage {

/// Seconds between a scene's start and the interstitial it shows.
inline constexpr float kInterstitialDelay = 0.2f;

/// Whether an interstitial is due; clears the flag.
bool takeInterstitialFlag();
/// An interstitial is due in the next scene that takes the flag.
void raiseInterstitialFlag();
/// Asks the ad service for an interstitial now; nothing when there is no ad service.
void showInterstitial();

/// At a scene's start: when an interstitial is due, clears the flag and calls the script's
/// `ShowInt` (which its describe lists) 0.2 s later. True when it did.
template <class S>
requires std::is_base_of_v<engine::Script, S>
bool consumeInterstitial(S& script) {
    if (!takeInterstitialFlag()) return false;
    script.callLater(&S::ShowInt, kInterstitialDelay);
    return true;
}

/// A button that leaves the scene: the click, time scale 1, and `target` through the loading
/// screen.
void leaveTo(engine::Engine& engine, std::string_view target);
/// The mini-game button: the click, then one of the two mini-games (drawn with the engine's
/// random generator) through the loading screen.
void loadMiniGame(engine::Engine& engine);

/// The sound manager's six channels.
enum class Channel { Effect, Loop, Loop1, Loop2, LoopEffect, LoopEffect1 };
/// A clip field of the sound manager: `&SoundManager::hitSound`.
using ClipField = SoundManager::Clip SoundManager::*;

/// Plays the registered sound manager's clip on the channel: once over what plays on the
/// effect channel, from the start as the channel's clip on the others.
void play(Channel channel, ClipField clip);
/// Stops the channel and clears its clip.
void stop(Channel channel);
/// One of the cheering voices on the effect channel.
void cheer();
/// The button click.
void click();

}  // namespace game::stage
