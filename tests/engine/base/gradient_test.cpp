/*
 * Checks that a gradient blends colour and alpha keys independently, holds its end keys outside
 * their range and steps in Fixed mode.
 */
#include "engine/base/gradient.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Gradient, EvaluatesColourAndAlphaKeysSeparately) {
    // The alpha keys end at 0.5, halfway along the colours. At 0.25 the colour is a quarter of the
    // way to blue while alpha has already fallen to half.
    Gradient g({{Color(1, 0, 0), 0}, {Color(0, 0, 1), 1}}, {{1, 0}, {0, 0.5f}});
    struct Case {
        float t;
        Color want;
    };
    Case cases[] = {
        {-1, {1, 0, 0, 1}},         {0, {1, 0, 0, 1}}, {0.25f, {0.75f, 0, 0.25f, 0.5f}},
        {0.5f, {0.5f, 0, 0.5f, 0}}, {1, {0, 0, 1, 0}}, {2, {0, 0, 1, 0}},
    };
    for (const auto& c : cases) {
        Color got = g.Evaluate(c.t);
        EXPECT_NEAR(got.r, c.want.r, 1e-5) << c.t;
        EXPECT_NEAR(got.g, c.want.g, 1e-5) << c.t;
        EXPECT_NEAR(got.b, c.want.b, 1e-5) << c.t;
        EXPECT_NEAR(got.a, c.want.a, 1e-5) << c.t;
    }
    // Keys given out of order are sorted; Fixed mode steps to the next key.
    Gradient f({{Color(0, 1, 0), 1}, {Color(1, 1, 1), 0}}, {{1, 0}}, GradientMode::Fixed);
    EXPECT_EQ(f.Evaluate(0.5f), Color(0, 1, 0, 1));
    EXPECT_EQ(Gradient().Evaluate(0.3f), Color::White());
}

}  // namespace
}  // namespace engine
