// The mediation partner network's component, on the ad service's object. It has no fields and
// does nothing when it starts or per frame.
#pragma once

#include "engine/core/script.h"

namespace game {

class AdmobMediation : public engine::Script {
public:
    static void describe(engine::ScriptType<AdmobMediation>& t);
};

}  // namespace game
