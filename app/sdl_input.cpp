// SDL's renderer watches the event queue: once a logical size is set, it has already moved mouse
// positions into logical pixels (letterbox bars taken off, scale undone) and made touch positions
// fractions of the letterboxed picture by the time an event is polled. Nothing here converts
// them again; only the picture's y axis, which points up, is flipped.
#include "app/sdl_input.h"

#include "app/advert_card.h"

namespace app {
namespace {

constexpr float kPictureWidth = 1920.0f;
constexpr float kPictureHeight = 1080.0f;

engine::Vec2 picturePoint(float logicalX, float logicalY) {
    return {logicalX, kPictureHeight - logicalY};
}

}  // namespace

void SdlInputSource::handle(const SDL_Event& e) {
    using T = engine::InputEvent::Type;
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
            pointer(e.type == SDL_MOUSEBUTTONDOWN ? T::PointerDown : T::PointerUp,
                    engine::kMousePointer,
                    picturePoint(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            return;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            pointer(T::PointerMove, engine::kMousePointer,
                    picturePoint(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            return;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            const int id =
                static_cast<int>(e.tfinger.fingerId % 1000000) + 1;  // never the mouse's 0
            const T type = e.type == SDL_FINGERDOWN ? T::PointerDown
                           : e.type == SDL_FINGERUP ? T::PointerUp
                                                    : T::PointerMove;
            pointer(type, id,
                    picturePoint(e.tfinger.x * kPictureWidth, e.tfinger.y * kPictureHeight));
            return;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.repeat) return;
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK)
                events_.push_back({e.type == SDL_KEYDOWN ? T::BackDown : T::BackUp, 0, {}});
            return;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                events_.push_back({T::FocusLost, 0, {}});
            return;
        case SDL_APP_WILLENTERBACKGROUND:
            events_.push_back({T::FocusLost, 0, {}});
            return;
        default:
            return;
    }
}

void SdlInputSource::poll(std::vector<engine::InputEvent>& out) {
    // An advert coming up counts as a release, so no hold-to-drive button stays held.
    const bool covered = card_.showing();
    if (covered && !covered_) out.push_back({engine::InputEvent::Type::FocusLost, 0, {}});
    covered_ = covered;
    out.insert(out.end(), events_.begin(), events_.end());
    events_.clear();
}

void SdlInputSource::pointer(engine::InputEvent::Type type, int id, engine::Vec2 at) {
    if (card_.showing()) {
        if (type == engine::InputEvent::Type::PointerDown) card_.tap(at);
        return;
    }
    events_.push_back({type, id, at});
}

}  // namespace app
