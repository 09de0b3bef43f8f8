// What UI elements draw: images and texts share a colour and whether they take pointer hits.
#pragma once

#include <string>

#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

template <class T>
class Type;
template <class E>
class EnumType;

class Graphic : public Component {
public:
    /// Multiplied into the picture; alpha 0 hides it (it still takes hits).
    Color color{1, 1, 1, 1};
    /// Takes pointer hits: presses on it reach the UI and stop there.
    bool raycastTarget = true;

    static void describe(Type<Graphic>& t);
};

/// How an image is cut by its fill amount.
enum class FillMethod { None, Horizontal, Vertical, Radial360 };
void describeEnum(EnumType<FillMethod>& t);

class Image : public Graphic {
public:
    Sprite sprite;
    /// 0..1 of the picture shown when a fill method is set.
    float fillAmount = 1;
    FillMethod fillMethod = FillMethod::None;
    /// Where the fill starts: horizontal 0 left, 1 right; vertical 0 bottom, 1 top; radial
    /// 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    /// Radial fill turns clockwise from its origin.
    bool fillClockwise = true;
    /// Draws the sprite at its own aspect ratio, centred in the rectangle.
    bool preserveAspect = false;

    static void describe(Type<Image>& t);
};

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
void describeEnum(EnumType<TextAlignment>& t);

class Text : public Graphic {
public:
    std::string text;
    /// Reference pixels.
    float fontSize = 40;
    TextAlignment alignment = TextAlignment::MiddleCenter;

    static void describe(Type<Text>& t);
};

}  // namespace engine
