#include "engine/base/format.h"

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/base/type_name.h"

namespace engine {
namespace {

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

TEST(Log, PassesTextUnchangedToSinksAndStream) {
    ScopedLogCapture capture;
    std::vector<std::pair<std::string, LogLevel>> streamed;
    Event<const std::string&, LogLevel>::Handler h(
        [&](const std::string& m, LogLevel l) { streamed.emplace_back(m, l); });
    Log::MessageReceived().Subscribe(h);
    Log::Info("  spaced {0} ");
    Log::Warning("w");
    Log::Error("e");
    Log::Exception("x");
    Log::MessageReceived().Unsubscribe(h);
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"  spaced {0} ", "w", "e", "x"}));
    EXPECT_EQ(capture.Lines(LogLevel::Error), (std::vector<std::string>{"e"}));
    ASSERT_EQ(streamed.size(), 4u);
    EXPECT_EQ(streamed[1].second, LogLevel::Warning);
}

namespace sample {
struct Registered {};
struct Unregistered {};
}  // namespace sample
ENGINE_TYPE_NAME(sample::Registered, "Vant.Games.Core.Services.UIService");

TEST(TypeNames, RegisteredAndFallbackNames) {
    EXPECT_EQ(TypeName<sample::Registered>(), "Vant.Games.Core.Services.UIService");
    EXPECT_EQ(TypeNames::ShortOf(typeid(sample::Registered)), "UIService");
    EXPECT_EQ(TypeName<sample::Unregistered>(), "engine.(anonymous namespace).sample.Unregistered");
}

}  // namespace
}  // namespace engine
