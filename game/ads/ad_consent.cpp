/*
 * Reads the stored consent afresh on each call; a refusal (0) and a missing answer both mark
 * requests as non-personalised.
 */
#include "game/ads/ad_consent.h"

#include "engine/platform/settings.h"
#include "game/stored_keys.h"

namespace game {

bool adConsentGiven(const engine::Settings& store) {
    return stored::read(store, stored::ConsentSet) == 1;
}

void askNonPersonalisedWithoutConsent(engine::AdRequest& request, const engine::Settings& store) {
    if (!adConsentGiven(store)) request.addExtra("npa", "1");
}

}  // namespace game
