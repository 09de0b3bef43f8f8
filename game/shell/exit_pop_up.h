// The menu's exit confirmation: the device back key opens a box over a dimming layer (unless the
// box or the privacy notice is already showing), its yes button ends the app and its no button
// closes it again. Only the menu carries it, so the back key does nothing in other scenes.
#pragma once

#include "engine/core/script.h"

namespace game {

class MainManager;

class ExitPopUp : public engine::Script {
public:
    using Object = engine::Ref<engine::SceneObject>;

    Object ExitPopBg;       ///< the box with its yes and no buttons
    Object playOfMainPage;  ///< the menu's play button, hidden while the box shows; may be empty
    Object rateOfMainPage;  ///< the menu's rate button, hidden while the box shows; may be empty
    Object blackTexture;    ///< the dimming layer behind the box
    /// The menu's manager, found at start: its privacy notice holds the back key off.
    engine::Ref<MainManager> manager;

    static void describe(engine::ScriptType<ExitPopUp>& t);

    /// Ends the app.
    void YesButton();
    /// Closes the box and brings back the buttons it hid.
    void NoButton();

protected:
    void onStart() override;
    void onFrame() override;

private:
    void showBox(bool shown);
};

}  // namespace game
