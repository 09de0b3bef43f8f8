/*
 * Shows and hides the exit box as one unit with the dimming layer and the menu's two buttons. The
 * back key and the no button both go through showBox, so the box and the buttons stay opposite to
 * each other.
 */
#include "game/shell/exit_pop_up.h"

#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/input/input_system.h"
#include "engine/platform/device.h"
#include "game/services.h"
#include "game/shell/main_manager.h"
#include "game/shell/stage_kit.h"

namespace game {

void ExitPopUp::describe(engine::ScriptType<ExitPopUp>& t) {
    t.field("ExitPopBg", &ExitPopUp::ExitPopBg)
        .field("playOfMainPage", &ExitPopUp::playOfMainPage)
        .field("rateOfMainPage", &ExitPopUp::rateOfMainPage)
        .field("blackTexture", &ExitPopUp::blackTexture)
        .field("manager", &ExitPopUp::manager)
        .method("YesButton", &ExitPopUp::YesButton)
        .method("NoButton", &ExitPopUp::NoButton);
}

void ExitPopUp::onStart() {
    // The start hides the box and the layer directly and does not use showBox(false), which would
    // also switch the play and rate buttons on.
    ExitPopBg->setActive(false);
    blackTexture->setActive(false);
    manager = engine().findObjectOfType<MainManager>();
}

void ExitPopUp::onFrame() {
    // Only the frame the key goes down: a key still held when "no" closes the box must not open
    // it again.
    if (!input(*this).backPressed()) return;
    // While the box is up, the back key is ignored and does not close it; only the no button does.
    if (ExitPopBg->activeInHierarchy() || manager->privacyPolicyPanal->activeInHierarchy()) return;
    stage::click();
    log().info("Exit Button Pressed");
    showBox(true);
}

void ExitPopUp::showBox(bool shown) {
    ExitPopBg->setActive(shown);
    blackTexture->setActive(shown);
    // An empty reference is skipped, so a menu without one of these buttons still works.
    for (const Object& button : {playOfMainPage, rateOfMainPage})
        if (button) button->setActive(!shown);
}

void ExitPopUp::YesButton() {
    stage::click();
    device(*this).quit();
}

void ExitPopUp::NoButton() {
    stage::click();
    showBox(false);
}

}  // namespace game
