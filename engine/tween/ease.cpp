/*
 * Computes easing curves as stateless functions of normalised time and maps each Ease value to its
 * function and printable name. The In, Out and InOut power curves share a few helpers; an Out
 * curve is the In curve turned round, 1 - f(1 - t), and an InOut curve joins two half-size copies
 * at t = 0.5. Lookups index one table by the enum's number, so table and enum must keep the same
 * order.
 */
#include "engine/tween/ease.h"

#include <cmath>

#include "engine/base/math.h"

namespace engine {

namespace {
constexpr float kBack = 1.70158f;
// The InOut curve halves its output, so a larger constant is needed to keep the overshoot near 10
// percent, as in the one-sided curves.
constexpr float kBackInOut = kBack * 1.525f;
// The sine's argument advances by 10 per unit of t, so one swing lasts 0.3 of the duration; the
// InOut version advances by 20 and swings every 0.225.
constexpr float kElastic = 2 * kPi / 3;
constexpr float kElasticInOut = 2 * kPi / 4.5f;

float Pow(float b, int e) {
    float r = 1;
    for (int i = 0; i < e; ++i) {
        r *= b;
    }
    return r;
}
float InPow(float t, int e) {
    return Pow(t, e);
}
float OutPow(float t, int e) {
    return 1 - Pow(1 - t, e);
}
// Both halves give 0.5 at t = 0.5, so there is no jump. With e = 2, t = 0.25 gives 2 * 0.0625 =
// 0.125.
float InOutPow(float t, int e) {
    // 2^(e-1) * t^e on the first half, mirrored on the second.
    return t < 0.5f ? Pow(2, e - 1) * Pow(t, e) : 1 - Pow(-2 * t + 2, e) / 2;
}
// Guards sqrt against arguments a hair below zero (overshooting input).
float SafeSqrt(float v) {
    // A negative argument would give NaN; with the clamp, InCirc(1.1) yields 1.
    return std::sqrt(v < 0 ? 0 : v);
}
}  // namespace

namespace Easing {
float Linear(float t) {
    return t;
}
float InSine(float t) {
    return 1 - std::cos(t * kPi / 2);
}
float OutSine(float t) {
    return std::sin(t * kPi / 2);
}
float InOutSine(float t) {
    return -(std::cos(kPi * t) - 1) / 2;
}
float InQuad(float t) {
    return InPow(t, 2);
}
float OutQuad(float t) {
    return OutPow(t, 2);
}
float InOutQuad(float t) {
    return InOutPow(t, 2);
}
float InCubic(float t) {
    return InPow(t, 3);
}
float OutCubic(float t) {
    return OutPow(t, 3);
}
float InOutCubic(float t) {
    return InOutPow(t, 3);
}
float InQuart(float t) {
    return InPow(t, 4);
}
float OutQuart(float t) {
    return OutPow(t, 4);
}
float InOutQuart(float t) {
    return InOutPow(t, 4);
}
float InQuint(float t) {
    return InPow(t, 5);
}
float OutQuint(float t) {
    return OutPow(t, 5);
}
float InOutQuint(float t) {
    return InOutPow(t, 5);
}
float InExpo(float t) {
    // The power alone would give 2^-10, about 0.001, at t = 0, so the exact start needs its own
    // case.
    return t <= 0 ? 0 : std::pow(2.0f, 10 * t - 10);
}
float OutExpo(float t) {
    return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
}
float InOutExpo(float t) {
    if (t <= 0) {
        return 0;
    }
    if (t >= 1) {
        return 1;
    }
    return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
}
float InCirc(float t) {
    return 1 - SafeSqrt(1 - t * t);
}
float OutCirc(float t) {
    return SafeSqrt(1 - (t - 1) * (t - 1));
}
float InOutCirc(float t) {
    return t < 0.5f ? (1 - SafeSqrt(1 - 4 * t * t)) / 2 : (SafeSqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
}
// Dips to about -0.1 near t = 0.42 before rising to 1, so the result can be negative.
float InBack(float t) {
    return (kBack + 1) * t * t * t - kBack * t * t;
}
float OutBack(float t) {
    float u = t - 1;
    return 1 + (kBack + 1) * u * u * u + kBack * u * u;
}
float InOutBack(float t) {
    if (t < 0.5f) {
        float u = 2 * t;
        return u * u * ((kBackInOut + 1) * u - kBackInOut) / 2;
    }
    float u = 2 * t - 2;
    return (u * u * ((kBackInOut + 1) * u + kBackInOut) + 2) / 2;
}
float InElastic(float t) {
    if (t <= 0) {
        return 0;
    }
    if (t >= 1) {
        return 1;
    }
    // At t = 1 the sine's argument is -0.75 * kElastic, or -pi/2, so the formula arrives at 1; at
    // t = 0 it would leave about -0.0005, which the first check removes.
    return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * kElastic);
}
float OutElastic(float t) {
    if (t <= 0) {
        return 0;
    }
    if (t >= 1) {
        return 1;
    }
    return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * kElastic) + 1;
}
float InOutElastic(float t) {
    if (t <= 0) {
        return 0;
    }
    if (t >= 1) {
        return 1;
    }
    float s = std::sin((20 * t - 11.125f) * kElasticInOut);
    return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * s) / 2 : (std::pow(2.0f, -20 * t + 10) * s) / 2 + 1;
}
// Four parabolas with the same steepness, each shifted to its own centre and raised. Since n
// equals d * d, the arcs meet at exactly 1, where the bounces touch. For t = 0.5 the second arc
// applies: t becomes about -0.045 and the result is about 0.766.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1 / d) {
        return n * t * t;
    }
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
float InBounce(float t) {
    return 1 - OutBounce(1 - t);
}
float InOutBounce(float t) {
    return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
}
}  // namespace Easing

namespace {
struct EaseEntry {
    EaseFunction function;
    const char* name;
};
// Row i must describe the Ease whose number is i. The assertion below checks only the number of
// rows, so two swapped rows would still compile and return the wrong curve.
constexpr EaseEntry kEases[] = {
    {Easing::Linear, "Linear"},           {Easing::InSine, "InSine"},
    {Easing::OutSine, "OutSine"},         {Easing::InOutSine, "InOutSine"},
    {Easing::InQuad, "InQuad"},           {Easing::OutQuad, "OutQuad"},
    {Easing::InOutQuad, "InOutQuad"},     {Easing::InCubic, "InCubic"},
    {Easing::OutCubic, "OutCubic"},       {Easing::InOutCubic, "InOutCubic"},
    {Easing::InQuart, "InQuart"},         {Easing::OutQuart, "OutQuart"},
    {Easing::InOutQuart, "InOutQuart"},   {Easing::InQuint, "InQuint"},
    {Easing::OutQuint, "OutQuint"},       {Easing::InOutQuint, "InOutQuint"},
    {Easing::InExpo, "InExpo"},           {Easing::OutExpo, "OutExpo"},
    {Easing::InOutExpo, "InOutExpo"},     {Easing::InCirc, "InCirc"},
    {Easing::OutCirc, "OutCirc"},         {Easing::InOutCirc, "InOutCirc"},
    {Easing::InBack, "InBack"},           {Easing::OutBack, "OutBack"},
    {Easing::InOutBack, "InOutBack"},     {Easing::InElastic, "InElastic"},
    {Easing::OutElastic, "OutElastic"},   {Easing::InOutElastic, "InOutElastic"},
    {Easing::InBounce, "InBounce"},       {Easing::OutBounce, "OutBounce"},
    {Easing::InOutBounce, "InOutBounce"},
};
static_assert(sizeof(kEases) / sizeof(kEases[0]) == static_cast<int>(Ease::Count));

// Count itself is rejected, as it is one past the last row.
bool InRange(Ease ease) {
    int i = static_cast<int>(ease);
    return i >= 0 && i < static_cast<int>(Ease::Count);
}
}  // namespace

EaseFunction EaseFunctionOf(Ease ease) {
    return InRange(ease) ? kEases[static_cast<int>(ease)].function : Easing::Linear;
}

const char* EaseName(Ease ease) {
    return InRange(ease) ? kEases[static_cast<int>(ease)].name : "Unknown";
}

}  // namespace engine
