// What the game asks of the device it runs on: open a link, network reachability, keep the
// screen awake, the app's package identifier, quit, and the single-touch switch.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/module.h"

namespace engine {

/// How the device reaches the internet.
enum class Reachability {
    None,     ///< no network
    Carrier,  ///< mobile carrier data
    Local,    ///< a local network (Wi-Fi, cable)
};
/// "none", "carrier" or "local".
const char* reachabilityName(Reachability r);
/// The value of a name reachabilityName gives, or nothing.
std::optional<Reachability> reachabilityFromName(std::string_view name);

/// Hands a link to whatever the platform opens links with.
class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    /// Starts opening an already checked link; returns "" or why it could not be started.
    virtual std::string open(const std::string& link) = 0;
    /// Once per frame on the main thread: reports openers that have finished badly.
    virtual void poll(Log& /*log*/) {}
};

/// Finds out whether the device is on a network.
class NetworkProbe {
public:
    virtual ~NetworkProbe() = default;
    virtual Reachability probe() = 0;
};

/// The device's settings from the build settings (read by the app).
struct DeviceConfig {
    /// The app's own package identifier on the store.
    std::string packageIdentifier;
    /// The store's details-page link; a package identifier appended to it names an app's page.
    /// Its scheme is the store scheme that openLink accepts besides https, when it is a known
    /// store's ("market", "itms-apps", ...); any other scheme (a local file) is never opened.
    std::string storeLink = "market://details?id=";
};

/// The engine service: engine().module<Device>(). Main thread only.
class Device : public Module {
public:
    /// Null opener or probe: links are refused with an error line / the device reports no network.
    Device(Engine& engine, DeviceConfig config, std::unique_ptr<LinkOpener> opener,
           std::unique_ptr<NetworkProbe> probe);

    /// Opens an https or store link; anything else is refused with a warning line. A device whose
    /// opener cannot be started says so in one warning line, the first time. Returns whether the
    /// link was handed to the opener.
    bool openLink(std::string_view link);
    /// The store's details page of a package: storeLink followed by the identifier.
    std::string storePageLink(std::string_view packageIdentifier) const;
    /// Whether openLink would accept the link (scheme https or the store's; no spaces or
    /// control characters).
    bool linkAllowed(std::string_view link) const;

    /// The forced value when one is set (--offline, tests, scenarios), else what the probe finds.
    /// The probe is asked at most once a second of real (unscaled) time, however often this is
    /// called: asking the system opens a socket each time, too much for every frame.
    Reachability reachability() const;
    /// Seconds of unscaled time for which a probe's answer stands.
    static constexpr double kProbeInterval = 1.0;
    /// Forces what reachability() reports; nothing returns to probing. Clearing it asks the
    /// probe afresh on the next call.
    void setReachabilityOverride(std::optional<Reachability> forced) {
        forced_ = forced;
        probed_ = false;
    }
    std::optional<Reachability> reachabilityOverride() const { return forced_; }

    /// Keep the screen from sleeping while the app runs (the window applies it). Default off.
    void setKeepScreenAwake(bool awake) { keepAwake_ = awake; }
    bool keepScreenAwake() const { return keepAwake_; }

    /// The app's own package identifier, from the build settings.
    const std::string& packageIdentifier() const { return config_.packageIdentifier; }
    /// The build settings it was made with.
    const DeviceConfig& config() const { return config_; }

    /// Ends the app: the frame loop stops after the current frame.
    void quit() { quit_ = true; }
    bool quitRequested() const { return quit_; }

    /// Multi-touch on (default) or off: off, the input layer reports only the first touch.
    void setMultiTouch(bool enabled) { multiTouch_ = enabled; }
    bool multiTouch() const { return multiTouch_; }

    /// Collects finished link openers.
    void readInput() override;

private:
    DeviceConfig config_;
    std::string storeScheme_;  // lower case, without ':'
    std::unique_ptr<LinkOpener> opener_;
    std::unique_ptr<NetworkProbe> probe_;
    std::optional<Reachability> forced_;
    mutable bool probed_ = false;  // whether probedValue_ holds an answer of the probe
    mutable Reachability probedValue_ = Reachability::None;
    mutable double probedAt_ = 0;  // unscaled time of that answer
    bool keepAwake_ = false;
    bool quit_ = false;
    bool multiTouch_ = true;
    bool openFailureReported_ = false;
};

/// The scheme of a link in lower case ("https"), or "" when it has none.
std::string linkScheme(std::string_view link);

}  // namespace engine
