/*
 * Describes a few small types to the reflection layer, then works on them through names and
 * type-erased addresses and compares the outcome with the real C++ members. Panel holds a list of
 * records that hold an enum, so one walk passes through list, record and enum descriptions, and
 * BigPanel puts a derived table on top of it. The last part changes the statics of a registered
 * script and has the global catalogue put them back. Panel's statics are shared by the tests here,
 * so a test that changes one has to restore it before it ends.
 */
#include <gtest/gtest.h>

#include "engine/core/camera.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/core/script.h"

namespace engine {
namespace {

// The numbers matter, since reflection stores and names an enum by its integer: writing 2 gives
// scale, and asking for the name of 1 gives "rotation".
enum class Motion { position = 0, rotation = 1, scale = 2 };
void describeEnum(EnumType<Motion>& t) {
    t.value("position", Motion::position)
        .value("rotation", Motion::rotation)
        .value("scale", Motion::scale);
}

struct Step {
    Motion motion = Motion::position;
    Vec3 target{};
    float time = 1;
    static void describe(RecordType<Step>& t) {
        t.field("motion", &Step::motion).field("target", &Step::target).field("time", &Step::time);
    }
};

class Panel : public Script {
public:
    static inline bool shown = false;
    // The label passed here is the text expected in the missing-reference message, even after
    // labelReferences has gone over a panel.
    static inline Ref<Panel> instance{"Panel.instance"};

    Ref<SceneObject> button;
    Ref<Camera> camera;
    std::vector<Ref<SceneObject>> dots;
    std::vector<Step> steps;
    // Each method below leaves its mark in a different member, so a call that reaches the wrong
    // method shows up. None of these members is described.
    std::string lastText;
    int lastInt = 0;
    float lastFloat = 0;
    bool lastBool = false;
    int plain = 0;

    // The order of the method entries is visible outside: the error for an unknown method lists
    // the known ones in this order, so moving an entry changes the text expected below.
    static void describe(ScriptType<Panel>& t) {
        t.field("shown", &Panel::shown)
            .field("instance", &Panel::instance)
            .field("button", &Panel::button)
            .field("camera", &Panel::camera)
            .field("dots", &Panel::dots)
            .field("steps", &Panel::steps)
            .method("Show", &Panel::Show)
            .method("Load", &Panel::Load)
            .method("Pick", &Panel::Pick)
            .method("Fade", &Panel::Fade)
            .method("Toggle", &Panel::Toggle);
    }
    void Show() { ++plain; }
    void Load(const std::string& s) { lastText = s; }
    void Pick(int i) { lastInt = i; }
    void Fade(float f) { lastFloat = f; }
    void Toggle(bool b) { lastBool = b; }
};

class BigPanel : public Panel {
public:
    int extra = 0;
    // Only the new field is listed. base<Panel>() brings in the rest, so "button" and "Show" can
    // be looked up on BigPanel too.
    static void describe(ScriptType<BigPanel>& t) {
        t.base<Panel>().field("extra", &BigPanel::extra);
    }
};

TEST(ReflectionTest, TypeNamesAreTheUnqualifiedClassNames) {
    EXPECT_EQ(typeInfo<Panel>().name, "Panel");
    EXPECT_EQ(typeInfo<Camera>().name, "Camera");
    // A reference to a plain scene object is spelled "object" inside a list, while a component
    // reference keeps its Ref<...> form.
    EXPECT_EQ(typeDesc<std::vector<Ref<SceneObject>>>().name, "list<object>");
    EXPECT_EQ(typeDesc<Ref<Camera>>().name, "Ref<Camera>");
}

TEST(ReflectionTest, FieldsAreReachedByNameStaticsIncluded) {
    Engine e;
    auto& p = e.createObject("P").add<Panel>();
    auto& target = e.createObject("Target");
    const TypeInfo& t = p.typeInfo();

    // A static field is reached through in(p) like any other, but the write lands in Panel::shown,
    // which is set back to false for later tests.
    const FieldInfo& shown = t.requireField("shown");
    EXPECT_TRUE(shown.isStatic);
    EXPECT_EQ(shown.type->kind, ValueKind::Bool);
    *static_cast<bool*>(shown.in(p)) = true;
    EXPECT_TRUE(Panel::shown);
    Panel::shown = false;

    const FieldInfo& button = t.requireField("button");
    EXPECT_EQ(button.type->kind, ValueKind::ObjectRef);
    EXPECT_TRUE(button.type->refAssign(button.in(p), &target));
    EXPECT_EQ(p.button.get(), &target);
    EXPECT_EQ(button.type->refTarget(button.in(p)), &target);

    // A component reference takes the object's component, and refuses an object without one.
    const FieldInfo& camera = t.requireField("camera");
    // Target has no Camera yet, so this refusal has to be checked before add<Camera>() below makes
    // the same assignment succeed.
    EXPECT_FALSE(camera.type->refAssign(camera.in(p), &target));
    auto& cam = target.add<Camera>();
    EXPECT_TRUE(camera.type->refAssign(camera.in(p), &target));
    EXPECT_EQ(p.camera.get(), &cam);

    // Lists and records are walked through the same descriptions.
    const FieldInfo& steps = t.requireField("steps");
    ASSERT_EQ(steps.type->kind, ValueKind::List);
    steps.type->resize(steps.in(p), 2);
    const TypeDesc& step = *steps.type->element;
    ASSERT_EQ(step.kind, ValueKind::Record);
    const RecordInfo& rec = step.record();
    // The list must be resized first: with 2 elements, index 1 is the last valid one. The address
    // points into the vector's storage, so another resize could leave it dangling.
    void* second = steps.type->at(steps.in(p), 1);
    *static_cast<float*>(rec.findField("time")->address(second)) = 0.3f;
    // Record fields are reached with address() on the bare record pointer, whereas script fields
    // use in() with the script.
    const FieldInfo* motion = rec.findField("motion");
    ASSERT_EQ(motion->type->kind, ValueKind::Enum);
    motion->type->enumSet(motion->address(second), 2);
    EXPECT_EQ(p.steps[1].motion, Motion::scale);
    EXPECT_FLOAT_EQ(p.steps[1].time, 0.3f);
    EXPECT_EQ(*motion->type->enumeration().nameOf(1), "rotation");
}

TEST(ReflectionTest, MethodsAreCalledByNameWithTheirArgument) {
    Engine e;
    auto& p = e.createObject("P").add<Panel>();
    const TypeInfo& t = p.typeInfo();
    struct Case {
        const char* method;
        MethodArg arg;
        ArgKind kind;
    };
    const std::vector<Case> cases = {
        {"Show", {}, ArgKind::None},     {"Load", std::string("2SelectionScene"), ArgKind::Text},
        {"Pick", 3, ArgKind::Int},       {"Fade", 0.5f, ArgKind::Float},
        {"Toggle", true, ArgKind::Bool},
    };
    for (const auto& c : cases) {
        const MethodInfo& m = t.requireMethod(c.method);
        EXPECT_EQ(m.arg, c.kind) << c.method;
        m.invoke(p, c.arg);
    }
    EXPECT_EQ(p.plain, 1);
    EXPECT_EQ(p.lastText, "2SelectionScene");
    EXPECT_EQ(p.lastInt, 3);
    EXPECT_FLOAT_EQ(p.lastFloat, 0.5f);
    EXPECT_TRUE(p.lastBool);
    // Pick is declared with an int, so text has to be refused at the call instead of being
    // converted.
    EXPECT_THROW(t.requireMethod("Pick").invoke(p, std::string("x")), ReflectionError);
}

TEST(ReflectionTest, UnknownNamesSayWhatIsKnown) {
    const TypeInfo& t = typeInfo<Panel>();
    // The exact text is compared, so the exception is caught by hand. FAIL() is reached only when
    // nothing was thrown.
    try {
        t.requireMethod("Shwo");
        FAIL();
    } catch (const ReflectionError& err) {
        EXPECT_STREQ(err.what(),
                     "no method 'Shwo' on Panel; known: Show, Load, Pick, Fade, Toggle");
    }
    EXPECT_THROW(t.requireField("buton"), ReflectionError);
    TypeCatalogue::global().add(t);
    // The catalogue must hand back the very object typeInfo<Panel>() returned, since the addresses
    // are compared.
    EXPECT_EQ(TypeCatalogue::global().find("Panel"), &t);
    EXPECT_THROW(TypeCatalogue::global().require("Panell"), ReflectionError);
}

TEST(ReflectionTest, DerivedTypesFindTheirBaseTable) {
    const TypeInfo& t = typeInfo<BigPanel>();
    EXPECT_NE(t.findField("extra"), nullptr);
    EXPECT_NE(t.findField("button"), nullptr);
    EXPECT_NE(t.findMethod("Show"), nullptr);
    Engine e;
    auto& big = e.createObject("B").add<BigPanel>();
    // B is the only object created in this engine, so a search for the base type has to come back
    // with the derived script.
    EXPECT_EQ(e.findObjectOfType<Panel>(), &big);
    EXPECT_TRUE(typeInfo<Panel>().isInstance(big));
}

TEST(ReflectionTest, ReferenceFieldsAreNamedInTheirErrors) {
    Engine e;
    auto& p = e.createObject("P").add<Panel>();
    // The element must exist before labelReferences runs. It is named after its list, without an
    // index.
    p.dots.resize(1);
    labelReferences(p);
    // A call that throws nothing gives "no throw", which then fails the comparison with a readable
    // text.
    auto message = [](auto&& f) {
        try {
            f();
        } catch (const MissingReference& m) {
            return std::string(m.what());
        }
        return std::string("no throw");
    };
    EXPECT_EQ(message([&] { p.button->name(); }), "button (not set)");
    EXPECT_EQ(message([&] { p.dots[0]->name(); }), "dots (not set)");
    EXPECT_EQ(message([&] { Panel::instance->Show(); }), "Panel.instance (not set)");
    auto& gone = e.createObject("Gone");
    p.button = &gone;
    // The frame after destroy lets the destruction take effect. The reference then reports a lost
    // target, which differs from never having been set.
    e.destroy(gone);
    e.runFrame();
    EXPECT_EQ(message([&] { p.button->name(); }), "button (its target was destroyed)");
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

class Keeper : public Script {
public:
    static inline int visits = 3;
    static inline std::string next = "menu";
    static inline Ref<Keeper> instance{"Keeper.instance"};
    static inline std::vector<int> seen = {1, 2};
    static inline int unlisted = 7;  // not in describe: left alone
    static void describe(ScriptType<Keeper>& t) {
        t.field("visits", &Keeper::visits)
            .field("next", &Keeper::next)
            .field("instance", &Keeper::instance)
            .field("seen", &Keeper::seen);
    }
};

TEST(ReflectionStatics, DescribedStaticsGoBackToTheirInitialValues) {
    // Registered while the statics still hold their declared values, which are the ones the reset
    // has to bring back.
    registerType<Keeper>();
    Engine e;
    e.log().setEcho(false);
    Keeper& k = e.createObject("Keeper").add<Keeper>();
    Keeper::visits = 10;
    Keeper::next = "carousel";
    // k is still alive when the statics are reset, so the null checked below comes from the reset
    // and not from a destroyed target.
    Keeper::instance = &k;
    Keeper::seen.push_back(3);
    Keeper::unlisted = 8;
    TypeCatalogue::global().resetStatics();
    EXPECT_EQ(Keeper::visits, 3);
    EXPECT_EQ(Keeper::next, "menu");
    EXPECT_EQ(Keeper::instance.get(), nullptr);
    EXPECT_EQ(Keeper::seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(Keeper::unlisted, 8);
}

}  // namespace
}  // namespace engine
