/*
 * Checks the curves that findEase and allEases hand out, and the message checkEase builds for a
 * misspelt name. One table of expected values drives two tests: the first evaluates each listed
 * curve at 0, one half and 1, the second compares the table's size and names with allEases, so a
 * curve added on one side alone fails. The other curve tests look at what three sample points
 * cannot show: overshoot beyond the ends and jumps between neighbouring samples.
 */
#include "engine/tween/easing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

struct EaseCase {
    const char* name;
    float at0, atHalf, at1;
};

// Closed forms of the standard curves at the middle: powers of one half, sines of a quarter
// turn, 2^-5 for the exponentials, the back curves' overshoot constant 1.70158.
const EaseCase kCases[] = {
    {"linear", 0, 0.5f, 1},
    {"easeInQuad", 0, 0.25f, 1},
    {"easeOutQuad", 0, 0.75f, 1},
    {"easeInOutQuad", 0, 0.5f, 1},
    {"easeInCubic", 0, 0.125f, 1},
    {"easeOutCubic", 0, 0.875f, 1},
    {"easeInOutCubic", 0, 0.5f, 1},
    {"easeInQuart", 0, 0.0625f, 1},
    {"easeOutQuart", 0, 0.9375f, 1},
    {"easeInOutQuart", 0, 0.5f, 1},
    {"easeInQuint", 0, 0.03125f, 1},
    {"easeOutQuint", 0, 0.96875f, 1},
    {"easeInOutQuint", 0, 0.5f, 1},
    {"easeInSine", 0, 0.29289322f, 1},
    {"easeOutSine", 0, 0.70710678f, 1},
    {"easeInOutSine", 0, 0.5f, 1},
    {"easeInExpo", 0, 0.03125f, 1},
    {"easeOutExpo", 0, 0.96875f, 1},
    {"easeInOutExpo", 0, 0.5f, 1},
    {"easeInCirc", 0, 0.13397460f, 1},
    {"easeOutCirc", 0, 0.86602540f, 1},
    {"easeInOutCirc", 0, 0.5f, 1},
    {"easeInBack", 0, -0.0876975f, 1},
    {"easeOutBack", 0, 1.0876975f, 1},
    {"easeInOutBack", 0, 0.5f, 1},
    {"easeInElastic", 0, -0.015625f, 1},
    {"easeOutElastic", 0, 1.015625f, 1},
    {"easeInOutElastic", 0, 0.5f, 1},
    {"easeInBounce", 0, 0.234375f, 1},
    {"easeOutBounce", 0, 0.765625f, 1},
    {"easeInOutBounce", 0, 0.5f, 1},
};

TEST(TweenEasingTest, EachCurveAtStartMiddleAndEnd) {
    for (const EaseCase& c : kCases) {
        SCOPED_TRACE(c.name);
        EaseFn f = findEase(c.name);
        ASSERT_NE(f, nullptr);
        // The ends are compared exactly and only the middle gets a tolerance, so a curve may not
        // leave a rounding remainder at 0 or 1.
        EXPECT_EQ(f(0), c.at0);
        EXPECT_NEAR(f(0.5f), c.atHalf, 2e-6f);
        EXPECT_EQ(f(1), c.at1);
    }
}

TEST(TweenEasingTest, TheTableHoldsEveryStandardCurveOnce) {
    // Equal sizes plus one match for each name mean that neither list holds a curve the other
    // lacks.
    EXPECT_EQ(allEases().size(), std::size(kCases));
    for (const EaseCase& c : kCases) {
        int seen = 0;
        for (const NamedEase& e : allEases())
            seen += e.name == c.name;
        EXPECT_EQ(seen, 1) << c.name;
    }
}

TEST(TweenEasingTest, InOutBackOvershootsBelowZeroAndAboveOne) {
    EaseFn f = findEase("easeInOutBack");
    ASSERT_NE(f, nullptr);
    EXPECT_NEAR(f(0.1f), -0.0375186f, 2e-6f);
    // Mirror image of the value at 0.1: 1 - (-0.0375186) = 1.0375186.
    EXPECT_NEAR(f(0.9f), 1.0375186f, 2e-6f);
    float lowest = 1, highest = 0;
    for (int i = 0; i <= 1000; ++i) {
        const float v = f(static_cast<float>(i) / 1000);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    EXPECT_NEAR(lowest, -0.1f, 0.01f);
    EXPECT_NEAR(highest, 1.1f, 0.01f);
}

TEST(TweenEasingTest, CurvesAreContinuousAcrossTheirPieces) {
    // In-out curves join at one half and the bounce at its breaks; a slip there shows as a jump
    // (the circular curves rise steeply at their ends, hence the allowance).
    for (const NamedEase& e : allEases()) {
        SCOPED_TRACE(std::string(e.name));
        for (int i = 0; i < 2000; ++i) {
            const float a = static_cast<float>(i) / 2000, b = static_cast<float>(i + 1) / 2000;
            // The limit leaves room for the steepest honest step: a quarter circle rises by about
            // sqrt(2 / 2000) = 0.032 in its first step.
            EXPECT_LT(std::abs(e.fn(b) - e.fn(a)), 0.05f) << "between " << a << " and " << b;
        }
    }
}

TEST(TweenEasingTest, UnknownNamesAreReportedWithTheKnownOnes) {
    EXPECT_EQ(findEase("easeInOutBak"), nullptr);
    EXPECT_EQ(findEase("EaseInOutBack"), nullptr) << "names are case-sensitive";
    EXPECT_EQ(checkEase("easeOutExpo"), "");
    const std::string message = checkEase("easeInOutBak");
    EXPECT_NE(message.find("'easeInOutBak'"), std::string::npos) << message;
    // The misspelt name does not contain this spelling, so a match can only come from the list of
    // known names.
    EXPECT_NE(message.find("easeInOutBack"), std::string::npos) << message;
}

}  // namespace
}  // namespace engine
