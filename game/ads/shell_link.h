// What the advert scripts need from the game shell, which sits above them: the carousel's locks
// and no-internet picture for the older rewarded-video path, and the grown-ups' gate for a change
// of consent. The shell fills this in (the carousel as it starts, the gate when the game's types
// are registered); the adverts never include the shell's headers.
#pragma once

#include <functional>

namespace engine {
class Component;
class Engine;
class SceneObject;
}  // namespace engine

namespace game {

struct CarouselLink {
    /// The index of the lock whose video offer is open (the carousel's process-wide value).
    int (*offeredLock)() = nullptr;
    /// Removes a lock from the carousel on screen; false when no carousel shows that lock.
    bool (*removeLock)(engine::Engine& e, int index) = nullptr;
    /// The carousel's no-internet picture, or null away from the carousel.
    engine::SceneObject* (*noInternetPicture)(engine::Engine& e) = nullptr;
};

/// Asks a grown-up first: `passed` runs once one has answered, `refused` (may be empty) when the
/// question is closed unanswered.
using GrownUpCheck = void (*)(engine::Component& asker, std::function<void()> passed,
                              std::function<void()> refused);

/// Set by the carousel; until then no lock has been offered (index 0, the carousel's launch
/// value) and no carousel is on screen.
void linkCarousel(const CarouselLink& link);
/// Set by the shell when the game's types are registered.
void linkGrownUpCheck(GrownUpCheck check);

/// The lock whose video offer is open; 0 before any carousel has started.
int offeredLock();
/// Removes the lock from the carousel on screen; false when there is none or it lacks that lock.
bool removeCarouselLock(engine::Engine& e, int index);
/// The carousel's no-internet picture, or null.
engine::SceneObject* carouselNoInternetPicture(engine::Engine& e);
/// Runs the grown-ups' check. With none linked nothing runs and an error line says so: a
/// decision a grown-up made is never changed without the check.
void askGrownUp(engine::Component& asker, std::function<void()> passed,
                std::function<void()> refused = {});

}  // namespace game
