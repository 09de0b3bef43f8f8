/*
 * Reads the stored consent flag and marks advert requests as non-personalised when it is anything
 * but 1.
 */
#include "game/ads/ad_consent.h"

#include "engine/platform/settings.h"

namespace game {

bool adConsentGiven(const engine::Settings& stored) {
    return stored.read("ConsentSet") == 1;
}

void askNonPersonalisedWithoutConsent(engine::AdRequest& request, const engine::Settings& stored) {
    if (!adConsentGiven(stored)) request.addExtra("npa", "1");
}

}  // namespace game
