/*
 * Evaluates keyed curves inside and outside their time span and checks how added keys are sorted,
 * smoothed and replaced. The ready-made curves and explicit key lists go through one table, while
 * the second test builds a curve with AddKey.
 */
#include "engine/ui/easing_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using engine::EasingCurve;

TEST(EasingCurveTest, EvaluatesKeysAndHoldsBeyondTheEnds) {
    struct Case {
        const char* name;
        EasingCurve curve;
        float t, value;
    } cases[] = {
        {"linear middle", EasingCurve::Linear(0, 0, 1, 1), 0.25f, 0.25f},
        {"linear before", EasingCurve::Linear(0, 0, 1, 1), -3, 0},
        {"linear after", EasingCurve::Linear(0, 0, 1, 1), 7, 1},
        {"ease in-out middle", EasingCurve::EaseInOut(0, 0, 1, 1), 0.5f, 0.5f},
        {"ease in-out slow start", EasingCurve::EaseInOut(0, 0, 1, 1), 0.1f, 0.028f},
        {"ease in-out slow end", EasingCurve::EaseInOut(0, 0, 1, 1), 0.9f, 0.972f},
        {"constant", EasingCurve::Constant(0.7f), 12, 0.7f},
        {"empty", EasingCurve(), 0.5f, 0},
        {"scaled span", EasingCurve::Linear(0, 1, 0.33f, 0), 0.165f, 0.5f},
        {"step", EasingCurve({{0, 0, 0, std::numeric_limits<float>::infinity()}, {1, 1, 0, 0}}), 0.9f, 0},
        {"overshoot key", EasingCurve({{0, 0, 0, 0}, {0.7f, 1.1f, 0, 0}, {1, 1, 0, 0}}), 0.7f, 1.1f},
    };
    for (const auto& c : cases) {
        // The eased curve between flat ends is 3t^2 - 2t^3, which at 0.1 gives 0.03 - 0.002 =
        // 0.028. An infinite tangent holds the earlier key's value until the next key.
        EXPECT_NEAR(c.curve.Evaluate(c.t), c.value, 1e-3) << c.name;
    }
}

TEST(EasingCurveTest, AddedKeysGetSmoothTangents) {
    EasingCurve c;
    c.AddKey(0, 0);
    c.AddKey(1, 1);
    // Added last but sorted by time, so it becomes index 1.
    c.AddKey(0.5f, 0.5f);
    ASSERT_EQ(c.Length(), 3u);
    EXPECT_FLOAT_EQ(c.Keys()[1].inTangent, 1);  // slope between the neighbours
    EXPECT_FLOAT_EQ(c.Keys()[0].outTangent, 0);
    EXPECT_NEAR(c.Evaluate(0.5f), 0.5f, 1e-6);
    // Monotonic between keys of a rising curve.
    float last = -1;
    for (int i = 0; i <= 100; ++i) {
        float v = c.Evaluate(i / 100.0f);
        EXPECT_GE(v, last - 1e-6f);
        last = v;
    }
    // A key at an existing time replaces it.
    c.AddKey(1, 2);
    EXPECT_EQ(c.Length(), 3u);
    EXPECT_FLOAT_EQ(c.Evaluate(5), 2);
    // A time that is not a number must still give a usable value.
    EXPECT_TRUE(std::isfinite(c.Evaluate(std::nanf(""))));
}

}  // namespace
