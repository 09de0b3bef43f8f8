// The build settings file on any text: settings, or one ContentError naming the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/content/content.h"
#include "engine/content/content_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        engine::parseBuildSettings(text, "settings.json");
    } catch (const engine::ContentError& e) {
        if (e.file() != "settings.json") std::abort();
    }
    return 0;
}
