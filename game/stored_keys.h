// Every key the game keeps in the persistent key/integer store, and every build setting it reads
// from <assets>/settings.json, declared once with its type and what it reads as when absent.
// Scripts name these declarations, never the texts, so a misspelt key does not compile.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/content.h"
#include "engine/platform/settings.h"

namespace game {

namespace stored {

/// A stored integer; `absent` is what it reads as before it was ever written.
struct Key {
    std::string_view name;
    std::int32_t absent = 0;
};

/// 1: sound effects off; 0 or absent: on. The settings panel's sound switch.
inline constexpr Key SoundStatusIsOff{"SoundStatusIsOff", 0};
/// 1: music off; 0 or absent: on. The settings panel's music switch.
inline constexpr Key BGSoundStatusIsOff{"BGSoundStatusIsOff", 0};
/// 1: the player has confirmed the privacy notice; absent: not yet.
inline constexpr Key PrivacyPanelShownOnce{"PrivacyPanelShownOnce", 0};
/// 1: advert consent given; 0: declined; absent: never asked (tested with has()).
inline constexpr Key ConsentSet{"ConsentSet", 0};

/// A carousel lock's key: "LocksStatus" followed by the lock's index in decimal ("LocksStatus2").
/// 1: that truck is unlocked for good; 0 or absent: locked. Never written back to 0.
struct LockKey {
    std::string name;
    std::int32_t absent = 0;
};
inline LockKey lockStatus(int index) {
    return {"LocksStatus" + std::to_string(index), 0};
}

template <typename K>
std::int32_t read(const engine::Settings& s, const K& key) {
    return s.hasKey(key.name) ? s.read(key.name) : key.absent;
}
template <typename K>
void write(engine::Settings& s, const K& key, std::int32_t value) {
    s.write(key.name, value);
}
template <typename K>
bool has(const engine::Settings& s, const K& key) {
    return s.hasKey(key.name);
}

}  // namespace stored

namespace build {

/// A text of the build settings, with what it reads as when the file lacks it.
struct Text {
    std::string_view name;
    std::string_view fallback;
};
/// A switch of the build settings.
struct Flag {
    std::string_view name;
    bool fallback;
};
/// A list of texts of the build settings; empty when the file lacks it.
struct List {
    std::string_view name;
};

/// The app's own package identifier: what the device reports and the store page names.
inline constexpr Text packageIdentifier{"packageIdentifier", ""};
/// The platform store's details-page link, followed by a package identifier.
inline constexpr Text storeLink{"storeLink", "market://details?id="};
/// The maker's web site (the menu's link).
inline constexpr Text website{"website", ""};
/// Whether grown-ups answer the gate before anything that leaves the game.
inline constexpr Flag parentalGate{"parentalGate", true};
/// The advert units the simulated network fills.
inline constexpr List adTestUnits{"adTestUnits"};

inline std::string read(const engine::Content& c, const Text& s) {
    return c.buildSetting(s.name, std::string(s.fallback));
}
inline bool read(const engine::Content& c, const Flag& s) {
    return c.buildFlag(s.name, s.fallback);
}
inline std::vector<std::string> read(const engine::Content& c, const List& s) {
    return c.buildSettingList(s.name);
}

}  // namespace build

}  // namespace game
