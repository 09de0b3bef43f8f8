// Makes the UI's component types known by name to content: Canvas, RectTransform, Image, Text,
// Button and EventRelay.
#pragma once

namespace engine {

void registerUiTypes();

}  // namespace engine
