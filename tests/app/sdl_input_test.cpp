// Pointer positions through SDL's own event path: a real window and renderer on SDL's dummy video
// driver, events pushed in window pixels, and the point the game receives compared with the
// letterbox arithmetic of a 1920 x 1080 picture fitted into the window.
#include "app/sdl_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "app/advert_card.h"
#include "app/scenario_host.h"
#include "engine/content/content.h"
#include "engine/input/input_system.h"
#include "engine/render/sdl/sdl_painter.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "tests/game/game_fixture.h"

namespace app {
namespace {

struct WindowSize {
    int w, h;
};

// Where a window pixel lies in the picture (y up): the picture is scaled to fit and centred.
engine::Vec2 expectedPicturePoint(WindowSize s, float x, float y) {
    const float scale = std::min(s.w / 1920.0f, s.h / 1080.0f);
    const float left = (s.w - 1920.0f * scale) / 2, top = (s.h - 1080.0f * scale) / 2;
    return {(x - left) / scale, 1080.0f - (y - top) / scale};
}

struct SdlInputTest : game::testing::GameFixture {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<engine::SdlPainter> painter;
    std::unique_ptr<AdvertCard> card;
    std::unique_ptr<SdlInputSource> source;

    void SetUp() override {
        start();
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        card = std::make_unique<AdvertCard>(host->simulatedAds(), host->content().assets());
        source = std::make_unique<SdlInputSource>(*card);
    }
    void TearDown() override {
        painter.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // A window drawn by the game's own painter, which gives the renderer its logical size.
    void open(WindowSize s) {
        window = SDL_CreateWindow("test", 0, 0, s.w, s.h, SDL_WINDOW_RESIZABLE);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        painter = std::make_unique<engine::SdlPainter>(renderer, e().log());
    }
    void resize(WindowSize s) {
        SDL_SetWindowSize(window, s.w, s.h);
        deliver();
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        ASSERT_EQ(w, s.w);
        ASSERT_EQ(h, s.h);
    }
    void deliver() {
        SDL_PumpEvents();
        SDL_Event e;
        while (SDL_PollEvent(&e))
            source->handle(e);
    }
    std::vector<engine::InputEvent> received() {
        std::vector<engine::InputEvent> out;
        source->poll(out);
        return out;
    }
    void click(float x, float y) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.windowID = SDL_GetWindowID(window);
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = SDL_PRESSED;
        e.button.x = static_cast<int>(x);
        e.button.y = static_cast<int>(y);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        e.type = SDL_MOUSEMOTION;
        e.motion = {};
        e.motion.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(window);
        e.motion.x = static_cast<int>(x);
        e.motion.y = static_cast<int>(y);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void touch(WindowSize s, float x, float y) {
        SDL_Event e{};
        e.type = SDL_FINGERDOWN;
        e.tfinger.windowID = SDL_GetWindowID(window);
        e.tfinger.fingerId = 7;
        e.tfinger.x = x / s.w;  // touches come normalised to the window
        e.tfinger.y = y / s.h;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // Mouse press, mouse move and touch at window points spread over the picture, each landing
    // where the letterbox arithmetic puts it, to within the whole pixels SDL rounds mouse
    // positions to.
    void expectPointsLand(WindowSize s) {
        const float scale = std::min(s.w / 1920.0f, s.h / 1080.0f);
        const float left = (s.w - 1920.0f * scale) / 2, top = (s.h - 1080.0f * scale) / 2;
        for (auto [fx, fy] : {std::pair{0.5f, 0.5f}, {0.1f, 0.1f}, {0.9f, 0.25f}, {0.3f, 0.95f}}) {
            const float x = left + fx * 1920 * scale, y = top + fy * 1080 * scale;
            const engine::Vec2 want = expectedPicturePoint(s, std::floor(x), std::floor(y));
            click(x, y);
            touch(s, x, y);
            deliver();
            const auto got = received();
            ASSERT_EQ(got.size(), 3u) << s.w << "x" << s.h;
            const float tolerance = 2.5f / scale;  // SDL works in whole pixels
            EXPECT_EQ(got[0].type, engine::InputEvent::Type::PointerDown);
            EXPECT_EQ(got[0].pointer, engine::kMousePointer);
            EXPECT_EQ(got[1].type, engine::InputEvent::Type::PointerMove);
            EXPECT_NE(got[2].pointer, engine::kMousePointer);
            for (const auto& event : got) {
                EXPECT_NEAR(event.position.x, want.x, tolerance)
                    << s.w << "x" << s.h << " at " << x << "," << y;
                EXPECT_NEAR(event.position.y, want.y, tolerance)
                    << s.w << "x" << s.h << " at " << x << "," << y;
            }
        }
    }
};

TEST_F(SdlInputTest, PointerLandsOnThePicturePointUnderItAtEveryWindowShape) {
    // Same shape smaller and larger, bars left and right, bars above and below, portrait.
    for (WindowSize s : {WindowSize{1280, 720},
                         {1920, 1080},
                         {2560, 1440},
                         {1000, 800},
                         {2560, 1080},
                         {600, 1000}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        open(s);
        expectPointsLand(s);
        painter.reset();
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        renderer = nullptr;
        window = nullptr;
    }
}

TEST_F(SdlInputTest, PointerFollowsTheWindowThroughResizes) {
    open({1280, 720});
    for (WindowSize s : {WindowSize{1000, 800}, {2560, 1080}, {1280, 720}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        resize(s);
        expectPointsLand(s);
    }
}

TEST_F(SdlInputTest, OtherButtonsAndTouchSynthesisedMouseEventsAreNotPointers) {
    open({1280, 720});
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(window);
    e.button.button = SDL_BUTTON_RIGHT;
    SDL_PushEvent(&e);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = SDL_TOUCH_MOUSEID;
    SDL_PushEvent(&e);
    deliver();
    EXPECT_TRUE(received().empty());
}

// The game itself reading SDL's queue as the window does, every event each frame: a burst of
// 5,000 events in one frame (a child drumming on the screen far faster than frames come) leaves
// nothing behind that delays the next real tap. Counted in frames on the fixed clock.
struct SdlGameInputTest : SdlInputTest {
    static constexpr WindowSize kWindow{1280, 720};
    SdlInputSource* gameSource = nullptr;

    void SetUp() override {
        SdlInputTest::SetUp();
        open(kWindow);
        confirmPrivacy();
        frames(1);
        gameSource = &host->input().useSource<SdlInputSource>(*card);
    }
    // One frame of the window's loop: every queued SDL event, then the frame.
    void windowFrame() {
        SDL_PumpEvents();
        SDL_Event ev;
        while (SDL_PollEvent(&ev))
            gameSource->handle(ev);
        e().runFrame();
    }
    // The window pixel over a picture point (y up).
    static SDL_Point windowPoint(engine::Vec2 p) {
        const float scale = std::min(kWindow.w / 1920.0f, kWindow.h / 1080.0f);
        const float left = (kWindow.w - 1920.0f * scale) / 2,
                    top = (kWindow.h - 1080.0f * scale) / 2;
        return {static_cast<int>(left + p.x * scale), static_cast<int>(top + (1080 - p.y) * scale)};
    }
    void push(Uint32 type, SDL_Point at) {
        SDL_Event ev{};
        ev.type = type;
        if (type == SDL_MOUSEMOTION) {
            ev.motion.windowID = SDL_GetWindowID(window);
            ev.motion.x = at.x;
            ev.motion.y = at.y;
        } else {
            ev.button.windowID = SDL_GetWindowID(window);
            ev.button.button = SDL_BUTTON_LEFT;
            ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            ev.button.x = at.x;
            ev.button.y = at.y;
        }
        ASSERT_EQ(SDL_PushEvent(&ev), 1);
    }
    std::string gearSprite() {
        return engine::spriteName(
            find("/SettingsPanel/SettingsButton").get<engine::Image>().sprite);
    }
    // Frames from a tap on the settings gear to the gear showing it is open (at most 600).
    int framesToOpenTheGear() {
        const SDL_Point gear =
            windowPoint(screenPointOf(e(), find("/SettingsPanel/SettingsButton")));
        push(SDL_MOUSEBUTTONDOWN, gear);
        push(SDL_MOUSEBUTTONUP, gear);
        int n = 0;
        while (gearSprite() != "close" && n < 600) {
            windowFrame();
            ++n;
        }
        return n;
    }
};

TEST_F(SdlGameInputTest, TheNextTapAfterABurstOfFiveThousandEventsIsActedOnWithinTwoFrames) {
    // Where the burst lands no button answers.
    const engine::Vec2 empty{960, 700};
    ASSERT_EQ(e().module<engine::UiSystem>().hitTest(empty), nullptr);
    const SDL_Point at = windowPoint(empty);

    ASSERT_EQ(gearSprite(), "setting");
    const int alone = framesToOpenTheGear();
    ASSERT_LE(alone, 2) << "a tap with nothing before it";
    for (int i = 0; i < 60; ++i)
        windowFrame();  // the options fly out; the gear answers again once they are there
    const SDL_Point gear = windowPoint(screenPointOf(e(), find("/SettingsPanel/SettingsButton")));
    push(SDL_MOUSEBUTTONDOWN, gear);
    push(SDL_MOUSEBUTTONUP, gear);
    for (int i = 0; i < 60; ++i)
        windowFrame();
    ASSERT_EQ(gearSprite(), "setting") << "the gear closed again";

    // 1,250 clicks, each with moves around it, queued before one frame.
    for (int i = 0; i < 1250; ++i) {
        const SDL_Point p{at.x + i % 7, at.y + i % 5};
        push(SDL_MOUSEMOTION, p);
        push(SDL_MOUSEBUTTONDOWN, p);
        push(SDL_MOUSEMOTION, {p.x + 1, p.y});
        push(SDL_MOUSEBUTTONUP, {p.x + 1, p.y});
    }
    windowFrame();
    EXPECT_LE(framesToOpenTheGear(), alone + 1)
        << "at most one frame more than a tap with nothing before it";
}

}  // namespace
}  // namespace app
