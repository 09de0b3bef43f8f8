// The grown-ups' consent card on the menu: asked once, it stores whether adverts may use the
// player's data and starts the advert service; its shield opens the privacy policy, which OK
// closes. Once an answer is stored the card stays hidden and the service starts at once.
#pragma once

#include "engine/core/script.h"

namespace game {

class ConcentAndPolicy : public engine::Script {
public:
    /// The question, with its accept, decline and shield (privacy policy) buttons.
    engine::Ref<engine::SceneObject> consentPanel;
    /// The privacy policy text, with the OK button that closes it.
    engine::Ref<engine::SceneObject> privacyPanel;

    static void describe(engine::ScriptType<ConcentAndPolicy>& t);

    /// Stores 1 under "ConsentSet", hides the question and starts the advert service.
    void Accept();
    /// Stores 0 under "ConsentSet", hides the question and starts the advert service.
    void Decline();
    /// Shows / hides the privacy policy.
    void ShowPrivacy();
    void PrivacyOkay();

protected:
    void onStart() override;

private:
    void answer(int consent);
};

}  // namespace game
