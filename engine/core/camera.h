// The orthographic camera: world <-> screen conversion and rays through screen points. Screens
// are measured in reference pixels (1920 x 1080, origin at the bottom left); the renderer scales
// that to the window. Cameras look along +z and are not rotated.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Engine;
template <class T>
class Type;

/// The reference screen every layout and conversion uses.
inline constexpr float kReferenceWidth = 1920;
inline constexpr float kReferenceHeight = 1080;

struct Ray {
    Vec3 origin;
    Vec3 direction;  ///< unit length
    Vec3 at(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
public:
    /// Half the view's height in world units (5.4 shows 1080 reference pixels at 100 px a unit).
    float orthographicSize = 5.4f;
    Color background{0.557f, 0.820f, 0.969f, 1};

    static void describe(Type<Camera>& t);

    float halfWidth() const { return orthographicSize * kReferenceWidth / kReferenceHeight; }
    /// Screen point in reference pixels; z is the distance in front of the camera.
    Vec3 worldToScreenPoint(Vec3 world) const;
    /// World point; the input's z is the distance in front of the camera.
    Vec3 screenToWorldPoint(Vec3 screen) const;
    /// A ray from the camera's plane through the screen point, along the view direction.
    Ray screenPointToRay(Vec2 screen) const;
    /// World units per reference pixel.
    float unitsPerPixel() const { return 2 * orthographicSize / kReferenceHeight; }

    /// The camera tagged "MainCamera", else the first active camera; null when there is none.
    static Camera* main(const Engine& engine);

protected:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace engine
