#include "engine/platform/browser/browser_device.h"

#include <emscripten.h>

namespace engine {

// clang-format off
// With "noopener" the browser gives back null even when the tab opened; only a throw says no.
EM_JS(int, truckyard_open_tab, (const char* link), {
    try {
        window.open(UTF8ToString(link), "_blank", "noopener");
        return 1;
    } catch (e) {
        return 0;
    }
});
EM_JS(int, truckyard_online, (), {
    return (typeof navigator === "undefined" || navigator.onLine !== false) ? 1 : 0;
});
// clang-format on

std::string BrowserLinkOpener::open(const std::string& link) {
    return truckyard_open_tab(link.c_str()) ? std::string() : "the browser did not open a tab";
}

Reachability BrowserNetworkProbe::probe() {
    return truckyard_online() ? Reachability::Local : Reachability::None;
}

}  // namespace engine
