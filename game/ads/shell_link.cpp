/*
 * Holds the shell's function pointers in two file-level variables and forwards the adverts' calls
 * to them, falling back to a neutral result where a pointer is null.
 */
#include "game/ads/shell_link.h"

#include "engine/core/component.h"
#include "engine/core/engine.h"

namespace game {

namespace {

CarouselLink carousel;
GrownUpCheck grownUpCheck = nullptr;

}  // namespace

void linkCarousel(const CarouselLink& link) {
    // Replaces the whole link: a member left null in the new one returns to its fallback.
    carousel = link;
}

void linkGrownUpCheck(GrownUpCheck check) {
    grownUpCheck = check;
}

int offeredLock() {
    return carousel.offeredLock ? carousel.offeredLock() : 0;
}

bool removeCarouselLock(engine::Engine& e, int index) {
    return carousel.removeLock && carousel.removeLock(e, index);
}

engine::SceneObject* carouselNoInternetPicture(engine::Engine& e) {
    return carousel.noInternetPicture ? carousel.noInternetPicture(e) : nullptr;
}

void askGrownUp(engine::Component& asker, std::function<void()> passed,
                std::function<void()> refused) {
    if (!grownUpCheck) {
        asker.engine().log().error("Adverts: no grown-ups' check is linked; nothing was done");
        // Neither callback runs, so the asker gets no answer, not even a refusal.
        return;
    }
    grownUpCheck(asker, std::move(passed), std::move(refused));
}

}  // namespace game
