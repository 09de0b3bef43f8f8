// The scenario parser on any text: every input is either scenario commands or one
// ScenarioSyntaxError naming its line; nothing else may escape, crash or hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/automation/scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string source(reinterpret_cast<const char*>(data), size);
    try {
        for (const auto& command : engine::parseScenario(source))
            if (command.line < 1 || command.verb.empty()) std::abort();
    } catch (const engine::ScenarioSyntaxError& e) {
        if (e.line < 1) std::abort();
    }
    return 0;
}
