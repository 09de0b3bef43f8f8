// The grown-ups' consent card on the menu: asked once, it stores whether adverts may use the
// player's data and starts the advert service; its shield opens the privacy policy, which OK
// closes. Once an answer is stored the card stays hidden and the service starts at once; no
// advert is asked for, by this card or anything it does, before the privacy notice is confirmed.
// The menu's shield brings the card back with its current answer marked: keeping it closes the
// card, changing it asks the grown-ups' gate first.
#pragma once

#include "engine/core/script.h"

namespace game {

class ConcentAndPolicy : public engine::Script {
public:
    /// The question, with its accept, decline and shield (privacy policy) buttons.
    engine::Ref<engine::SceneObject> consentPanel;
    /// The privacy policy text, with the OK button that closes it.
    engine::Ref<engine::SceneObject> privacyPanel;
    /// Marks around the accept and the decline button: the current answer, when asked again.
    engine::Ref<engine::SceneObject> acceptChosen;
    engine::Ref<engine::SceneObject> declineChosen;

    static void describe(engine::ScriptType<ConcentAndPolicy>& t);

    /// Stores 1 under "ConsentSet", hides the question and starts the advert service.
    void Accept();
    /// Stores 0 under "ConsentSet", hides the question and starts the advert service.
    void Decline();
    /// Shows / hides the privacy policy.
    void ShowPrivacy();
    void PrivacyOkay();
    /// The menu's shield: the question again with the stored answer marked, once it has one.
    void AskAgain();

protected:
    void onStart() override;

private:
    void choose(int consent);
    void answer(int consent);
    void showChosen(bool shown);
    bool privacyConfirmed() const;

    bool askingAgain_ = false;
};

}  // namespace game
