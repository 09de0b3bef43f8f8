// The five world trucks as the scenes use them: each prefab loads from the shipped content with
// the child order, names and effect components that the stage scripts address by index, its
// pieces turn about their own axle or joint in the drawn picture, and the assembling pieces carry
// a collider over their own picture.
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "app/game_host.h"
#include "engine/content/content.h"
#include "engine/core/camera.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider_2d.h"
#include "engine/render/render_system.h"
#include "engine/render/sdl/sdl_painter.h"
#include "engine/render/sprite_renderer.h"
#include "game/effects/sprite_changer.h"
#include "game/effects/tyres_rotater.h"
#include "game/effects/viberator.h"
#include "tests/game/game_fixture.h"

namespace game::testing {
namespace {

using engine::SceneObject;
using engine::SpriteRenderer;
using engine::Vec3;

// "7/1" is child 1 of child 7 of the root; "" the root itself.
SceneObject& at(SceneObject& root, const std::string& path) {
    SceneObject* o = &root;
    std::stringstream in(path);
    std::string step;
    while (std::getline(in, step, '/')) {
        const auto i = static_cast<std::size_t>(std::stoi(step));
        if (i >= o->childCount())
            throw std::runtime_error("'" + o->path() + "' has no child " + step);
        o = &o->child(i);
    }
    return *o;
}

template <class T>
bool hasDisabled(SceneObject& o) {
    T* c = o.find<T>();
    return c && !c->enabled();
}

struct TruckKits : GameFixture {
    void SetUp() override {
        // A stage scene with everything but its camera put away, so that only the trucks are drawn
        // and nothing of the stage runs.
        start("4RefilingScene");
        for (auto& root : e().activeScene().roots)
            if (!root->find<engine::Camera>()) root->setActive(false);
        frames(1);
    }
    SceneObject& spawn(const std::string& prefab, Vec3 position = {}, float scale = 1) {
        SceneObject& t = host->content().instantiate("trucks/" + prefab);
        t.transform().setPosition(position);
        t.transform().setLocalScale({scale, scale, scale});
        return t;
    }
    // Draws the frame; the painter keeps it for pixel reads and screenshots.
    engine::SdlPainter& draw() {
        if (!painter) {
            IMG_Init(IMG_INIT_PNG);
            painter = engine::SdlPainter::offscreen(e().log());
        }
        host->render().drawFrame(*painter);
        return *painter;
    }
    // With TRUCK_KIT_SHOTS set, the frame goes to that folder as well, to look at.
    void keep(const std::string& name) {
        if (const char* dir = std::getenv("TRUCK_KIT_SHOTS")) {
            std::string error;
            EXPECT_TRUE(painter->savePng(std::filesystem::path(dir) / (name + ".png"), error))
                << error;
        }
    }
    // The screen pixel of a world point (the camera at the origin, 100 px a unit).
    static std::pair<int, int> screen(Vec3 w) {
        return {static_cast<int>(std::lround(960 + w.x * 100)),
                static_cast<int>(std::lround(540 + w.y * 100))};
    }
    // Centre of the pixels that differ from the sky, within a square of `half` px around `c`.
    std::pair<double, double> inkCentre(std::pair<int, int> c, int half) {
        double sx = 0, sy = 0, n = 0;
        for (int y = c.second - half; y <= c.second + half; ++y)
            for (int x = c.first - half; x <= c.first + half; ++x) {
                std::uint8_t p[4];
                if (!painter->pixel(x, y, p)) continue;
                if (std::abs(p[0] - 0x8E) + std::abs(p[1] - 0xD1) + std::abs(p[2] - 0xF7) < 24)
                    continue;
                sx += x, sy += y, n += 1;
            }
        return n > 0 ? std::pair{sx / n, sy / n} : std::pair{-1.0, -1.0};
    }
    // Hides every picture of the truck except those under `keep`.
    static void only(SceneObject& truck, SceneObject& keep) {
        for (SpriteRenderer* s : truck.findInChildren<SpriteRenderer>(true))
            s->setEnabled(s->object().isChildOf(keep) || &s->object() == &keep);
    }
    std::unique_ptr<engine::SdlPainter> painter;
};

// What the stage scripts address, truck by truck: a child by its index path, the name it has
// there, and the effect components it must carry (all disabled until a script enables them).
struct Expect {
    const char* prefab;
    const char* path;
    const char* name;
    enum What {
        Spinner = 1,
        Shake = 2,
        FlipBook = 4,
        HeadShake = 8,
        Trigger3D = 16,
        Trigger2D = 32,
        Picture = 64,
        Box3D = 128
    };
    int what;
};

const Expect kTable[] = {
    {"cement_mixer_world", "", "CementMixerTruck", Expect::Shake},
    {"cement_mixer_world", "3", "WheelRear1", Expect::Spinner | Expect::Picture},
    {"cement_mixer_world", "4", "WheelRear2", Expect::Spinner | Expect::Picture},
    {"cement_mixer_world", "5", "WheelFront", Expect::Spinner | Expect::Picture},
    {"cement_mixer_world", "7", "Chute", Expect::Picture},
    {"cement_mixer_world", "7/1", "ChuteTip", Expect::Picture},
    {"cement_mixer_world", "8", "Drum", Expect::FlipBook | Expect::Picture},
    {"cement_mixer_world", "6/0", "TankCapClosed", Expect::Picture},
    {"cement_mixer_world", "6/1", "TankCapOpen", Expect::Picture},

    {"hydraulic_hammer_world", "", "HydrolicBelt", Expect::Shake},
    {"hydraulic_hammer_world", "1", "ArmPart2", Expect::Picture},
    {"hydraulic_hammer_world", "1/0", "ArmPart1", Expect::Picture},
    {"hydraulic_hammer_world", "1/0/0", "HammerHead", Expect::HeadShake | Expect::Picture},
    {"hydraulic_hammer_world", "1/0/1", "HammerTip", Expect::Trigger2D},
    {"hydraulic_hammer_world", "8", "WheelRear", Expect::Spinner | Expect::Picture},
    {"hydraulic_hammer_world", "9", "WheelFront", Expect::Spinner | Expect::Picture},
    {"hydraulic_hammer_world", "10", "Beacon", Expect::FlipBook | Expect::Picture},

    {"road_roller_world", "", "RoadRollerTruck", Expect::Shake},
    {"road_roller_world", "1", "DrumFrame", Expect::Picture},
    {"road_roller_world", "1/0", "FrontDrum", Expect::Spinner | Expect::Picture},
    {"road_roller_world", "5", "RearWheel", Expect::Spinner | Expect::Picture},

    {"timber_loader_world", "", "TimberLoaderTruck", Expect::Shake},
    {"timber_loader_world", "0", "ArmPart2", Expect::Picture},
    {"timber_loader_world", "0/0", "ArmPart1", Expect::Picture},
    {"timber_loader_world", "0/0/0/0", "ClawHead", Expect::Picture},
    {"timber_loader_world", "0/0/0/0/0", "ClawTrigger", Expect::Trigger3D},
    {"timber_loader_world", "0/0/0/0/1", "ClawLeft", Expect::Picture},
    {"timber_loader_world", "0/0/0/0/2", "ClawRight", Expect::Picture},
    {"timber_loader_world", "3", "WheelRear", Expect::Spinner | Expect::Picture},
    {"timber_loader_world", "4", "WheelFront", Expect::Spinner | Expect::Picture},

    {"drop_side_world", "", "Drop Side Truck", Expect::Shake | Expect::Box3D},
    {"drop_side_world", "2", "WheelRear", Expect::Spinner | Expect::Picture},
    {"drop_side_world", "3", "WheelFront", Expect::Spinner | Expect::Picture},
};

TEST_F(TruckKits, EveryTruckHasTheChildrenAndComponentsTheStagesAddress) {
    std::map<std::string, SceneObject*> trucks;
    for (const Expect& x : kTable) {
        SCOPED_TRACE(std::string(x.prefab) + " child '" + x.path + "'");
        SceneObject*& t = trucks[x.prefab];
        if (!t) t = &spawn(x.prefab);
        SceneObject& o = at(*t, x.path);
        EXPECT_EQ(o.name(), x.name);
        EXPECT_EQ(hasDisabled<TyresRotater>(o), (x.what & Expect::Spinner) != 0);
        EXPECT_EQ(hasDisabled<ViberateObj>(o), (x.what & Expect::Shake) != 0);
        EXPECT_EQ(hasDisabled<SpriteChanger>(o), (x.what & Expect::FlipBook) != 0);
        EXPECT_EQ(hasDisabled<Viberator>(o), (x.what & Expect::HeadShake) != 0);
        if (x.what & Expect::Picture) {
            auto* s = o.find<SpriteRenderer>();
            ASSERT_NE(s, nullptr);
            ASSERT_TRUE(s->sprite);
            EXPECT_TRUE(std::filesystem::exists(s->sprite->path)) << s->sprite->path;
        }
        if (x.what & Expect::FlipBook) {
            // The first flip, 0.3 s after enabling, shows the other picture; the second comes
            // back to the resting one.
            auto& flip = o.get<SpriteChanger>();
            ASSERT_TRUE(flip.sp1 && flip.sp2);
            auto& picture = o.get<SpriteRenderer>();
            const std::string resting = picture.sprite->name;
            EXPECT_NE(flip.sp1->name, resting);
            EXPECT_EQ(flip.sp2->name, resting);
            flip.setEnabled(true);
            seconds(0.35f);
            EXPECT_EQ(picture.sprite->name, flip.sp1->name);
            seconds(0.3f);
            EXPECT_EQ(picture.sprite->name, resting);
            flip.setEnabled(false);
        }
        if (x.what & Expect::Trigger3D) {
            auto& box = o.get<engine::BoxCollider>();
            EXPECT_TRUE(box.isTrigger);
            EXPECT_FALSE(box.enabled());    // the stage switches it on
            EXPECT_EQ(o.childCount(), 0u);  // a carried tree is its only child
        }
        if (x.what & Expect::Trigger2D) {
            EXPECT_TRUE(o.get<engine::BoxCollider2D>().isTrigger);
        }
        if (x.what & Expect::Box3D) {
            EXPECT_FALSE(o.get<engine::BoxCollider>().enabled());
        }
    }
    // The open tank cap waits hidden under the closed one.
    for (auto& [prefab, t] : trucks) {
        SCOPED_TRACE(prefab);
        SceneObject* tank = t->findChild("FuelTank");
        ASSERT_NE(tank, nullptr);
        EXPECT_TRUE(tank->findChild("TankCapClosed")->activeSelf());
        EXPECT_FALSE(tank->findChild("TankCapOpen")->activeSelf());
    }
    EXPECT_EQ(trucks.size(), 5u);
}

// Each assembling piece (a picture with a collider for the drop ray) carries the collider over
// exactly its own picture, switched off at rest, so that a shadow drawn with the same sprite is
// hit where the child sees it.
TEST_F(TruckKits, AssemblingPiecesHaveACollidersOverTheirOwnPicture) {
    int pieces = 0;
    for (const char* prefab : {"cement_mixer_world", "timber_loader_world", "drop_side_world",
                               "hydraulic_hammer_world", "road_roller_world"}) {
        SceneObject& t = spawn(prefab);
        std::map<std::string, int> perTruck;
        for (auto* box : t.findInChildren<engine::BoxCollider>(true)) {
            SceneObject& o = box->object();
            auto* s = o.find<SpriteRenderer>();
            if (!s) continue;  // the claw trigger and the drop-side bed are not pieces
            SCOPED_TRACE(o.path());
            EXPECT_FALSE(box->enabled());
            EXPECT_FALSE(box->isTrigger);
            const engine::SpriteRect r = engine::spriteRect(s->sprite);
            EXPECT_NEAR(box->size.x, r.max.x - r.min.x, 0.011);
            EXPECT_NEAR(box->size.y, r.max.y - r.min.y, 0.011);
            EXPECT_NEAR(box->center.x, (r.max.x + r.min.x) / 2, 0.011);
            EXPECT_NEAR(box->center.y, (r.max.y + r.min.y) / 2, 0.011);
            ++perTruck[prefab];
            ++pieces;
        }
        EXPECT_GE(perTruck[prefab], 5) << prefab;
    }
    EXPECT_GT(pieces, 0);
}

// A wheel spun by its spinner on the fixed clock turns in place: its drawn picture keeps its
// centre, so the art's axle is the sprite's pivot.
TEST_F(TruckKits, SpinningWheelsTurnAboutTheirOwnAxle) {
    struct Case {
        const char* prefab;
        const char* wheel;
    };
    for (Case c : {Case{"cement_mixer_world", "3"}, Case{"road_roller_world", "1/0"},
                   Case{"road_roller_world", "5"}, Case{"hydraulic_hammer_world", "9"}}) {
        SCOPED_TRACE(std::string(c.prefab) + " wheel " + c.wheel);
        SceneObject& t = spawn(c.prefab);
        SceneObject& w = at(t, c.wheel);
        only(t, w);
        const Vec3 centre = w.transform().position();
        draw();
        const auto before = inkCentre(screen(centre), 100);
        ASSERT_GT(before.first, 0);
        auto& spinner = w.get<TyresRotater>();
        spinner.speed = -5;
        spinner.setEnabled(true);
        const float start = w.transform().localEulerAngles().z;
        seconds(0.5f);  // 24 or 25 physics steps of 5 degrees, clockwise
        spinner.setEnabled(false);
        const float turned = std::fmod(start - w.transform().localEulerAngles().z + 720, 360);
        EXPECT_NEAR(turned, 122.5, 2.6);
        seconds(0.2f);  // and no further once switched off
        EXPECT_NEAR(std::fmod(start - w.transform().localEulerAngles().z + 720, 360), turned, 1e-3);
        EXPECT_NEAR(w.transform().position().x, centre.x, 1e-4);
        EXPECT_NEAR(w.transform().position().y, centre.y, 1e-4);
        draw();
        keep(std::string("spun_") + c.prefab);
        const auto after = inkCentre(screen(centre), 100);
        EXPECT_NEAR(after.first, before.first, 1.0);
        EXPECT_NEAR(after.second, before.second, 1.0);
        e().destroy(t);
        frames(1);
    }
}

// Tilting an arm part or the chute turns it about its joint: the joint pin stays on its pixel
// while the far end moves.
TEST_F(TruckKits, ArmPartsAndTheChuteTiltAboutTheirJoint) {
    struct Case {
        const char* prefab;
        const char* part;
        float degrees;
    };
    for (Case c : {Case{"hydraulic_hammer_world", "1/0", -20},
                   Case{"hydraulic_hammer_world", "1", -12}, Case{"timber_loader_world", "0", -75},
                   Case{"timber_loader_world", "0/0", 53}, Case{"cement_mixer_world", "7", -13}}) {
        SCOPED_TRACE(std::string(c.prefab) + " part " + c.part);
        SceneObject& t = spawn(c.prefab);
        SceneObject& part = at(t, c.part);
        only(t, part);
        const Vec3 joint = part.transform().position();
        draw();
        std::uint8_t pin[4];
        const auto js = screen(joint);
        ASSERT_TRUE(painter->pixel(js.first, js.second, pin));
        const auto wholeBefore = inkCentre(js, 260);
        Vec3 angles = part.transform().localEulerAngles();
        angles.z += c.degrees;
        part.transform().setLocalEulerAngles(angles);
        frames(1);
        draw();
        keep(std::string("tilted_") + c.prefab + "_" + part.name());
        std::uint8_t now[4];
        ASSERT_TRUE(painter->pixel(js.first, js.second, now));
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(now[k], pin[k], 12) << "channel " << k;
        EXPECT_NE(pin[0], 0x8E) << "the joint is not drawn at the pivot";
        const auto wholeAfter = inkCentre(js, 260);
        EXPECT_GT(std::hypot(wholeAfter.first - wholeBefore.first,
                             wholeAfter.second - wholeBefore.second),
                  3.0)
            << "the part did not move around its joint";
        e().destroy(t);
        frames(1);
    }
}

// All five side by side, then spun and tilted, to look at (TRUCK_KIT_SHOTS); each truck shows
// its identity colour where its body is.
TEST_F(TruckKits, AllFiveTrucksShowWholeInTheirColours) {
    struct Case {
        const char* prefab;
        Vec3 at;
        std::uint8_t rgb[3];
    };
    const Case cases[] = {
        {"cement_mixer_world", {-6.2f, 1.6f, 0}, {0xF2, 0x8C, 0x28}},
        {"timber_loader_world", {0, 1.6f, 0}, {0x3F, 0xA3, 0x4D}},
        {"drop_side_world", {6.2f, 1.6f, 0}, {0xE0, 0x39, 0x3E}},
        {"hydraulic_hammer_world", {-3.4f, -3.0f, 0}, {0xF6, 0xC9, 0x0E}},
        {"road_roller_world", {3.6f, -3.0f, 0}, {0x2F, 0x7D, 0xE1}},
    };
    std::vector<SceneObject*> trucks;
    for (const Case& c : cases)
        trucks.push_back(&spawn(c.prefab, c.at, 0.6f));
    auto countColours = [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.prefab);
            // Pixels of the identity colour over the truck's frame (6 x 4 units at 0.6).
            int hits = 0;
            const auto centre = screen(c.at);
            for (int y = centre.second - 120; y <= centre.second + 120; y += 2)
                for (int x = centre.first - 180; x <= centre.first + 180; x += 2) {
                    std::uint8_t p[4];
                    if (!painter->pixel(x, y, p)) continue;
                    if (std::abs(p[0] - c.rgb[0]) + std::abs(p[1] - c.rgb[1]) +
                            std::abs(p[2] - c.rgb[2]) <
                        30)
                        ++hits;
                }
            EXPECT_GT(hits, 400);
        }
    };
    frames(1);
    draw();
    keep("all_trucks");
    countColours();

    // At work: wheels spinning, the chute and its tip out, the hammer down, the loader's boom up.
    auto tilt = [&](int truck, const char* path, float z) {
        at(*trucks[truck], path).transform().setLocalEulerAngles({0, 0, z});
    };
    tilt(0, "7", -13);
    tilt(0, "7/1", 13);
    tilt(1, "0", -40);
    tilt(1, "0/0", 40);
    tilt(3, "1", 0);
    tilt(3, "1/0", 0);
    for (SceneObject* t : trucks) {
        t->get<ViberateObj>().setEnabled(true);
        for (TyresRotater* w : t->findInChildren<TyresRotater>())
            w->setEnabled(true);
    }
    seconds(0.4f);
    draw();
    keep("all_trucks_at_work");
    countColours();
}

}  // namespace
}  // namespace game::testing
