// The ease curves every tween shares, by their standard names ("linear", "easeInOutBack",
// "easeOutExpo", ...): each maps progress 0..1 to an eased fraction that starts at 0 and ends at 1.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace engine {

/// An ease curve: progress in [0, 1] to an eased fraction (back and elastic overshoot 0..1).
using EaseFn = float (*)(float);

struct NamedEase {
    std::string_view name;
    EaseFn fn;
};

/// The curve of that name, or null when there is none. Names are case-sensitive.
EaseFn findEase(std::string_view name);
/// Every curve, in a fixed order: "linear", then the in / out / in-out of each family.
std::span<const NamedEase> allEases();
/// Empty when the name is known, otherwise one line saying what is wrong and what is known.
std::string checkEase(std::string_view name);
/// The known names, comma separated, for messages.
std::string knownEaseNames();

}  // namespace engine
