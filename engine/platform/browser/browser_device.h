// The web browser's side of the device: links open in a new tab, and the browser's online flag
// tells whether there is a network.
#pragma once

#include <string>

#include "engine/platform/device.h"

namespace engine {

/// Opens the link in a new browser tab (window.open, with no access back to the game's page).
class BrowserLinkOpener : public LinkOpener {
public:
    std::string open(const std::string& link) override;
};

/// A browser that says it is online is on a local network; otherwise none. Never reports
/// carrier data (a page cannot tell).
class BrowserNetworkProbe : public NetworkProbe {
public:
    Reachability probe() override;
};

}  // namespace engine
