/*
 * Registers the concrete UI component types so that content can name them; Graphic, the shared
 * base of Image and Text, is not registered on its own.
 */
#include "engine/ui/register_ui_types.h"

#include "engine/core/describe.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/draggable.h"
#include "engine/ui/event_relay.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void registerUiTypes() {
    registerType<Canvas>();
    registerType<RectTransform>();
    registerType<Image>();
    registerType<Text>();
    registerType<Button>();
    registerType<EventRelay>();
    registerType<Draggable>();
}

}  // namespace engine
