// Shakes about z. Viberator shakes with the scene's strength and period, going out and back
// (ping-pong); ViberateObj shakes by 1 degree once a second, each cycle afresh. Either one starts
// when enabled and, when disabled, stops and leaves its object at zero local rotation, so any
// resting tilt belongs on a parent.
#pragma once

#include "engine/core/script.h"

namespace game {

class Viberator : public engine::Script {
public:
    float time = 1;     ///< seconds of one shake cycle
    float ammount = 1;  ///< amplitude about z, degrees

    static void describe(engine::ScriptType<Viberator>& t);

protected:
    void onEnable() override;
    void onDisable() override;
};

class ViberateObj : public engine::Script {
public:
    static constexpr float kDegrees = 1;
    static constexpr float kSeconds = 1;

protected:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace game
