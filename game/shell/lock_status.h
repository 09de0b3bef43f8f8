// The stored key of a carousel lock: written 1 when the lock's video was watched, after which
// the lock is gone for good. The carousel and the older rewarded-video path share it.
#pragma once

#include <string>

namespace game {

/// "LocksStatus" followed by the lock's index in decimal ("LocksStatus1").
inline std::string lockStatusKey(int index) {
    return "LocksStatus" + std::to_string(index);
}

}  // namespace game
