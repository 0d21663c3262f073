/*
 * Checks the easing functions against hand-computed points and against rules that do not depend on
 * one curve's formula. The table rows reach a single parameterized test through GetParam, so a
 * wrong row fails as its own named test. The plain tests cover what the table leaves out: both
 * ends of the range, the mirror relation between In and Out curves, and an enum value outside the
 * known set. No state is shared between the tests.
 */
#include "engine/tween/ease.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::Ease;

struct EasePoint {
    Ease ease;
    float t;
    float expected;
};

// The index keeps names unique, which gtest requires: Linear, for one, has two rows that would
// otherwise share a name. The ease name itself may hold only characters gtest accepts in a test
// name.
std::string Name(const testing::TestParamInfo<EasePoint>& info) {
    return std::string(engine::EaseName(info.param.ease)) + "_at_" + std::to_string(info.index);
}

class EaseAtKnownPoints : public testing::TestWithParam<EasePoint> {};

TEST_P(EaseAtKnownPoints, MatchesTheCurve) {
    const EasePoint& p = GetParam();
    // The table values are rounded to about seven decimals, so an exact comparison would fail.
    EXPECT_NEAR(engine::Evaluate(p.ease, p.t), p.expected, 1e-4f);
}

// Values worked out by hand from the curve definitions.
INSTANTIATE_TEST_SUITE_P(
    Midpoints, EaseAtKnownPoints,
    testing::Values(
        EasePoint{Ease::Linear, 0.5f, 0.5f}, EasePoint{Ease::Linear, 0.25f, 0.25f},
        EasePoint{Ease::InSine, 0.5f, 0.2928932f}, EasePoint{Ease::OutSine, 0.5f, 0.7071068f},
        EasePoint{Ease::InOutSine, 0.25f, 0.1464466f}, EasePoint{Ease::InQuad, 0.5f, 0.25f},
        EasePoint{Ease::OutQuad, 0.5f, 0.75f}, EasePoint{Ease::InOutQuad, 0.25f, 0.125f},
        EasePoint{Ease::InOutQuad, 0.75f, 0.875f}, EasePoint{Ease::InCubic, 0.5f, 0.125f},
        EasePoint{Ease::OutCubic, 0.5f, 0.875f}, EasePoint{Ease::InOutCubic, 0.25f, 0.0625f},
        EasePoint{Ease::InQuart, 0.5f, 0.0625f}, EasePoint{Ease::OutQuart, 0.5f, 0.9375f},
        EasePoint{Ease::InOutQuart, 0.25f, 0.03125f}, EasePoint{Ease::InQuint, 0.5f, 0.03125f},
        EasePoint{Ease::OutQuint, 0.5f, 0.96875f}, EasePoint{Ease::InOutQuint, 0.75f, 0.984375f},
        EasePoint{Ease::InExpo, 0.5f, 0.03125f}, EasePoint{Ease::OutExpo, 0.5f, 0.96875f},
        EasePoint{Ease::InOutExpo, 0.25f, 0.015625f}, EasePoint{Ease::InCirc, 0.5f, 0.1339746f},
        EasePoint{Ease::OutCirc, 0.5f, 0.8660254f}, EasePoint{Ease::InOutCirc, 0.25f, 0.0669873f},
        EasePoint{Ease::InBack, 0.5f, -0.0876975f}, EasePoint{Ease::OutBack, 0.5f, 1.0876975f},
        EasePoint{Ease::InOutBack, 0.25f, -0.0996818f}, EasePoint{Ease::InElastic, 0.5f, -0.015625f},
        EasePoint{Ease::OutElastic, 0.5f, 1.015625f}, EasePoint{Ease::InOutElastic, 0.25f, 0.0119694f},
        EasePoint{Ease::InBounce, 0.5f, 0.234375f}, EasePoint{Ease::OutBounce, 0.5f, 0.765625f},
        EasePoint{Ease::OutBounce, 0.2f, 0.3025f}, EasePoint{Ease::OutBounce, 0.9f, 0.988125f},
        EasePoint{Ease::InOutBounce, 0.25f, 0.1171875f}, EasePoint{Ease::InOutBounce, 0.5f, 0.5f}),
    Name);

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Walking the enum by number works only while its values run from 0 without gaps and Count
    // stays last.
    for (int i = 0; i < static_cast<int>(Ease::Count); ++i) {
        Ease e = static_cast<Ease>(i);
        SCOPED_TRACE(engine::EaseName(e));
        EXPECT_NEAR(engine::Evaluate(e, 0.0f), 0.0f, 1e-5f);
        EXPECT_NEAR(engine::Evaluate(e, 1.0f), 1.0f, 1e-5f);
    }
}

TEST(Ease, InAndOutMirrorEachOther) {
    const Ease pairs[][2] = {{Ease::InSine, Ease::OutSine},       {Ease::InQuad, Ease::OutQuad},
                             {Ease::InCubic, Ease::OutCubic},     {Ease::InQuart, Ease::OutQuart},
                             {Ease::InQuint, Ease::OutQuint},     {Ease::InExpo, Ease::OutExpo},
                             {Ease::InCirc, Ease::OutCirc},       {Ease::InBack, Ease::OutBack},
                             {Ease::InElastic, Ease::OutElastic}, {Ease::InBounce, Ease::OutBounce}};
    for (const auto& pair : pairs) {
        SCOPED_TRACE(engine::EaseName(pair[0]));
        for (float t : {0.1f, 0.3f, 0.6f, 0.85f}) {
            // In(t) must equal 1 - Out(1 - t). For the quadratic pair at 0.3, In gives 0.09 and
            // Out at 0.7 gives 0.91, which leaves the same 0.09.
            EXPECT_NEAR(engine::Evaluate(pair[0], t), 1 - engine::Evaluate(pair[1], 1 - t), 1e-4f);
        }
    }
}

TEST(Ease, UnknownValueFallsBackToLinear) {
    Ease bogus = static_cast<Ease>(999);
    // The linear fallback returns the time itself, so a bad value still runs from 0 to 1.
    EXPECT_FLOAT_EQ(engine::Evaluate(bogus, 0.3f), 0.3f);
    EXPECT_STREQ(engine::EaseName(bogus), "Unknown");
}

}  // namespace
