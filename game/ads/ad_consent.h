// The stored advert consent, as every advert request and the initialisation read it.
#pragma once

#include "engine/platform/ad_network.h"

namespace engine {
class Settings;
}

namespace game {

/// The player gave advert consent: the stored "ConsentSet" is 1 (absent reads as 0).
bool adConsentGiven(const engine::Settings& stored);

/// Adds the extra "npa" = "1" (non-personalised adverts) unless consent was given, read now.
void askNonPersonalisedWithoutConsent(engine::AdRequest& request, const engine::Settings& stored);

}  // namespace game
