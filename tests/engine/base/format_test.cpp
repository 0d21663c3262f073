/*
 * Checks the text helpers: placeholder formatting, shortest number texts, delivery of log messages
 * and names of types. The number test compares the printf-built text with std::to_chars, first on
 * a table of chosen values and then on pseudo-random ones. The log test listens in two ways at
 * once, through a capture object and through a handler on the log's event. The last test sets a
 * type registered by macro beside one that falls back to its C++ name.
 */
#include "engine/base/format.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>

#include "engine/base/log.h"
#include "engine/base/type_name.h"

namespace engine {
namespace {

// Format runs while the table is built, so each row holds its finished text beside the expected
// one. A placeholder without a matching argument stays as written, doubled braces become single
// ones, and the part after a colon sets the digits: 66.66 with 0.0 gives 66.7.
TEST(Format, PositionalPlaceholders) {
    struct Case {
        std::string got, want;
    };
    Case cases[] = {
        {Format("[{0}] {1}", "A.B", "hello"), "[A.B] hello"},
        {Format("{1}{0}{1}", 1, 2), "212"},
        {Format("{0} {1}", true, false), "True False"},
        {Format("{0}", 33.3f), "33.3"},
        {Format("{0}", 2.0f), "2"},
        {Format("{0} of {2}", 1), "1 of {2}"},
        {Format("{{0}} {0}", 5), "{0} 5"},
        {Format("no placeholders"), "no placeholders"},
        {Format("{0:0.0}", 66.66), "66.7"},
        {Format("{0:00}", 7), "07"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.got, c.want);
    }
}

// The printf-built texts stand in for std::to_chars where the browser's library lacks it; they must read
// exactly as the desktop's for every value, whole numbers beyond 2^53 and denormals included.
template <typename T>
std::string StandardShortest(T v) {
    // The shortest form of a float or double fits well within 64 characters, so the error code is
    // not looked at. std::to_chars writes no terminator, which is why the string ends at res.ptr.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

TEST(Format, PrintfShortestTextMatchesStandardLibrary) {
    const double table[] = {0,
                            1,
                            -1,
                            0.5,
                            0.1,
                            33.3,
                            2,
                            1e5,
                            123456,
                            1e20,
                            1e21,
                            1e-5,
                            1e-7,
                            0.0001,
                            1234500000,
                            1e15,
                            1e16,
                            1e22,
                            1e23,
                            5e-324,
                            1.7976931348623157e308,
                            2.2250738585072014e-308,
                            9007199254740993.0,
                            1.0 / 3,
                            2.0 / 3,
                            99999,
                            123456789012,
                            0.000123,
                            -1.5e-10};
    for (double d : table) {
        EXPECT_EQ(ShortestRoundTripText(d), StandardShortest(d)) << d;
        // The largest doubles in the table do not fit a float and would become infinity, so they
        // are compared as doubles only.
        if (std::isfinite(static_cast<float>(d))) {
            EXPECT_EQ(ShortestRoundTripText(static_cast<float>(d)), StandardShortest(static_cast<float>(d)))
                << d;
        }
    }
    // The fixed seed gives the same values on every run, so a mismatch can be reproduced.
    std::mt19937_64 random(7);
    int differences = 0;
    // The limit keeps a broad failure from flooding the output. It is tested between rounds, and
    // one round can add up to four mismatches.
    for (int i = 0; i < 100000 && differences < 5; ++i) {
        const std::uint64_t bits = random();
        double d;
        // Copying raw bits reaches all exponents, denormals included. It also yields infinities
        // and NaNs, which the isfinite tests below leave out.
        std::memcpy(&d, &bits, sizeof d);
        float f;
        const auto low = static_cast<std::uint32_t>(bits);
        std::memcpy(&f, &low, sizeof f);
        // Values a game prints: a few digits after the point.
        const double played =
            static_cast<double>(static_cast<int>(bits % 2000000) - 1000000) / std::pow(10, bits % 7);
        // The played value is a whole number from -1000000 to 999999 divided by a power of ten up
        // to 10^6. With remainders 1234567 and 2 it is 234567 / 100 = 2345.67.
        for (double v : {d, played}) {
            if (std::isfinite(v) && ShortestRoundTripText(v) != StandardShortest(v)) {
                ADD_FAILURE() << StandardShortest(v) << " read " << ShortestRoundTripText(v);
                ++differences;
            }
        }
        // Floats need their own comparison: the shortest text that gives back a float is often
        // shorter than the one for the same value as a double.
        for (float v : {f, static_cast<float>(played)}) {
            if (std::isfinite(v) && ShortestRoundTripText(v) != StandardShortest(v)) {
                ADD_FAILURE() << StandardShortest(v) << " read " << ShortestRoundTripText(v);
                ++differences;
            }
        }
    }
}

TEST(Log, PassesTextUnchangedToSinksAndStream) {
    ScopedLogCapture capture;
    std::vector<std::pair<std::string, LogLevel>> streamed;
    Event<const std::string&, LogLevel>::Handler h(
        [&](const std::string& m, LogLevel l) { streamed.emplace_back(m, l); });
    // The handler is kept in a variable because a closure equals only itself and its copies. It
    // must be unsubscribed before the locals it refers to go away.
    Log::MessageReceived().Subscribe(h);
    Log::Info("  spaced {0} ");
    Log::Warning("w");
    Log::Error("e");
    Log::Exception("x");
    Log::MessageReceived().Unsubscribe(h);
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"  spaced {0} ", "w", "e", "x"}));
    // The exception's line is missing here, so it is recorded under a level other than Error.
    EXPECT_EQ(capture.Lines(LogLevel::Error), (std::vector<std::string>{"e"}));
    // Asserted rather than expected, since the next line indexes the list.
    ASSERT_EQ(streamed.size(), 4u);
    EXPECT_EQ(streamed[1].second, LogLevel::Warning);
}

namespace sample {
struct Registered {};
struct Unregistered {};
}  // namespace sample
// The registered text replaces the whole C++ name, so it need not match the real namespaces.
ENGINE_TYPE_NAME(sample::Registered, "Vant.Games.Core.Services.UIService");

TEST(TypeNames, RegisteredAndFallbackNames) {
    EXPECT_EQ(TypeName<sample::Registered>(), "Vant.Games.Core.Services.UIService");
    // The short name is what follows the last dot.
    EXPECT_EQ(TypeNames::ShortOf(typeid(sample::Registered)), "UIService");
    // Without registration the name is the C++ one with dots as separators, and the anonymous
    // namespace stays visible in it.
    EXPECT_EQ(TypeName<sample::Unregistered>(), "engine.(anonymous namespace).sample.Unregistered");
}

}  // namespace
}  // namespace engine
