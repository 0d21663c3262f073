/*
 * Checks the small types and interfaces that game code shares with the services. The parameter map
 * and the analytics flags are tested as plain values. The last test goes through the host: it
 * registers a fake service, writes the settings, boots and steps a frame, then injects an ordinary
 * object and calls the fake through the interface pointer it received.
 */
#include <gtest/gtest.h>

#include "core/app.h"
#include "core/host/host_fixture.h"
#include "core/injection/inject.h"
#include "core/services/contracts/i_vibration_service.h"
#include "core/services/contracts/parameter_map.h"
#include "core/services/contracts/shared_types.h"
#include "engine/base/type_name.h"

namespace hosttest {
namespace {

using namespace Vant::Games::Core;
using namespace Vant::Games::Core::Services;

TEST(ParameterMap, KeepsInsertionOrderAndUniqueKeys) {
    ParameterMap m{{"level_name", std::string("12_kitchen")}, {"level_number", 12}};
    EXPECT_TRUE(m.Add("progress", 33.3f));
    EXPECT_FALSE(m.Add("level_number", 99));  // keys are unique; the first value stays
    // Set on a key that exists replaces the value in place: level_name keeps the first position
    // with its new text.
    m.Set("level_name", std::string("13_garden"));
    m.Add("is_first", true);
    std::vector<std::string> keys, texts;
    for (const auto& [k, v] : m) {
        keys.push_back(k);
        texts.push_back(ParameterMap::ToText(v));
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"level_name", "level_number", "progress", "is_first"}));
    // A bool is written as "True" with a capital, and the float 33.3f in short form, without the
    // digits of its binary rounding.
    EXPECT_EQ(texts, (std::vector<std::string>{"13_garden", "12", "33.3", "True"}));
    EXPECT_TRUE(m.Remove("progress"));
    EXPECT_EQ(m.Count(), 3u);
}

TEST(AnalyticSendType, FlagsSelectAdapters) {
    EXPECT_TRUE(HasFlag(AnalyticSendType::All, AnalyticSendType::AppMetrica));
    EXPECT_TRUE(HasFlag(AnalyticSendType::All, AnalyticSendType::AppsFlyer));
    EXPECT_FALSE(HasFlag(AnalyticSendType::AppMetrica, AnalyticSendType::AppsFlyer));
    // A plain (value & flag) == flag would be true here, since 0 & 0 is 0; None must count as no
    // flag at all.
    EXPECT_FALSE(HasFlag(AnalyticSendType::None, AnalyticSendType::None));
    EXPECT_EQ(static_cast<int>(AnalyticSendType::AppMetrica | AnalyticSendType::AppsFlyer), 3);
}

// Game code written against a contract receives whichever service is registered under it.
class FakeVibration : public Service, public IVibrationService {
    // The alias lets the injection map find this service under the interface, which is the only
    // type Consumer asks for.
    VANT_INJECTION_ALIAS(IVibrationService);
    VANT_INJECT(FakeVibration, void);

  public:
    void VibrateLight() override { ++light; }
    void VibrateMedium() override {}
    void VibrateHeavy() override { ++heavy; }
    int light = 0, heavy = 0;
};

class Consumer {
    VANT_INJECT(Consumer, void, &Consumer::_vibration);

  public:
    virtual ~Consumer() = default;
    // Starts as null so that the test can tell an injected pointer from a field that was passed
    // over.
    IVibrationService* _vibration = nullptr;
};

class ContractsTest : public HostTest {};

TEST_F(ContractsTest, ConsumersReceiveServicesByContract) {
    App::SetServiceRegistry({ServiceRegistration::Of<FakeVibration>("FakeVibration")});
    WriteCoreSettings();
    Boot();
    StepFrame();
    ASSERT_TRUE(App::Initialized());
    Consumer c;
    App::Inject(&c);
    ASSERT_NE(c._vibration, nullptr);
    c._vibration->VibrateHeavy();
    EXPECT_EQ(dynamic_cast<FakeVibration*>(c._vibration)->heavy, 1);
    EXPECT_EQ(engine::TypeName<IVibrationService>(), "Vant.Games.Core.Services.IVibrationService");
    EXPECT_STREQ(Sounds::TapSwitcher, "tap_switcher");
    LocaleData d("hello", "Hello");
    EXPECT_EQ(d.Text, "Hello");
}

}  // namespace
}  // namespace hosttest
