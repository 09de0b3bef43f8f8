/*
 * Decides which links may leave the game, passes accepted ones to a platform opener, and tells
 * what network the device is on. The constructor derives one store scheme from the configured
 * store link; linkAllowed() compares links with it, and openLink() goes through that check before
 * it touches the opener. reachability() prefers a forced value and otherwise keeps the probe's
 * last answer for a while. readInput() lets the opener report what ended badly after it was
 * started.
 */
#include "engine/platform/device.h"

#include <cctype>

#include "engine/core/engine.h"

namespace engine {

const char* reachabilityName(Reachability r) {
    switch (r) {
        case Reachability::None:
            return "none";
        case Reachability::Carrier:
            return "carrier";
        case Reachability::Local:
            return "local";
    }
    // Reached only by a value that is none of the enumerators, such as one made by a cast.
    return "none";
}

std::optional<Reachability> reachabilityFromName(std::string_view name) {
    // Comparing with reachabilityName() keeps both directions in step, but a new enumerator has to
    // be added to this list too. The match is exact, so "Local" finds nothing.
    for (Reachability r : {Reachability::None, Reachability::Carrier, Reachability::Local})
        if (name == reachabilityName(r)) return r;
    return std::nullopt;
}

std::string linkScheme(std::string_view link) {
    // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
    const auto colon = link.find(':');
    if (colon == std::string_view::npos || colon == 0) return "";
    // isalpha() is undefined for negative values, which a plain char above 0x7f can be; hence the
    // cast.
    if (!std::isalpha(static_cast<unsigned char>(link[0]))) return "";
    std::string scheme;
    for (char c : link.substr(0, colon)) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return "";
        scheme += static_cast<char>(std::tolower(u));
    }
    return scheme;
}

namespace {

// Schemes that name an app store's own pages. A store link configured with any other scheme (a
// local file, a script, plain http) is not the store's, and links of that scheme are refused.
bool isStoreScheme(std::string_view scheme) {
    // The comparison is exact and the names are lower case, so the argument has to come from
    // linkScheme().
    for (std::string_view known : {"market", "itms-apps", "itms-appss", "macappstore",
                                   "ms-windows-store", "amzn", "samsungapps", "appmarket"})
        if (scheme == known) return true;
    return false;
}

}  // namespace

Device::Device(Engine& engine, DeviceConfig config, std::unique_ptr<LinkOpener> opener,
               std::unique_ptr<NetworkProbe> probe)
    : Module(engine),
      config_(std::move(config)),
      opener_(std::move(opener)),
      probe_(std::move(probe)) {
    // Reads config_ because the parameter has been moved from. An https store link leaves
    // storeScheme_ empty without a warning, since linkAllowed() accepts https anyway.
    const std::string scheme = linkScheme(config_.storeLink);
    if (isStoreScheme(scheme))
        storeScheme_ = scheme;
    else if (scheme != "https")
        engine.log().warning("device: the store link '" + config_.storeLink +
                             "' is not a store's or an https link; store pages are not opened");
}

bool Device::linkAllowed(std::string_view link) const {
    for (char c : link) {
        const auto u = static_cast<unsigned char>(c);
        // Refuses spaces, control characters and DEL; bytes from 0x80 up pass, so UTF-8 text is
        // not refused here.
        if (u <= 0x20 || u == 0x7f) return false;
    }
    const std::string scheme = linkScheme(link);
    const std::string_view rest = link.substr(scheme.size() + (scheme.empty() ? 0 : 1));
    if (scheme == "https") return rest.size() > 2 && rest.substr(0, 2) == "//";
    return !scheme.empty() && scheme == storeScheme_ && !rest.empty();
}

std::string Device::storePageLink(std::string_view packageIdentifier) const {
    return config_.storeLink + std::string(packageIdentifier);
}

bool Device::openLink(std::string_view link) {
    if (!linkAllowed(link)) {
        engine().log().warning(
            "device: refused to open '" + std::string(link) + "': only https and " +
            (storeScheme_.empty() ? std::string("no store") : storeScheme_) + " links are opened");
        return false;
    }
    if (!opener_) {
        engine().log().error("device: cannot open '" + std::string(link) +
                             "': this build has no link opener");
        return false;
    }
    const std::string error = opener_->open(std::string(link));
    if (!error.empty()) {
        // Nothing is shown to the player; a device that cannot open links says so once.
        if (!openFailureReported_)
            engine().log().warning("device: could not open '" + std::string(link) + "': " + error +
                                   "; links are not opened on this device");
        // Never reset, so later failures return false without a line.
        openFailureReported_ = true;
        return false;
    }
    return true;
}

Reachability Device::reachability() const {
    if (forced_) return *forced_;
    if (!probe_) return Reachability::None;
    const double now = engine().clock().unscaledTime();
    // With an answer from 10.0, a call at 10.5 reuses it and one at 11.0 probes again; the epsilon
    // absorbs rounding. A clock that went backwards also probes, or the old answer could stand far
    // too long.
    if (!probed_ || now - probedAt_ >= kProbeInterval - Clock::kEpsilon || now < probedAt_) {
        probedValue_ = probe_->probe();
        probedAt_ = now;
        probed_ = true;
    }
    return probedValue_;
}

void Device::readInput() {
    if (opener_) opener_->poll(engine().log());
}

}  // namespace engine
