/*
 * Checks that each vibration strength reaches the haptics as its own impact type, and that the
 * player's option is consulted at every call. The haptics keep a static history, which the fixture
 * resets around each test; Played reduces it to the types in the order they were played.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/services/services_fixture.h"

namespace servicestest {
namespace {

using sdk::haptics::Haptics;
using sdk::haptics::HapticType;
using Vant::Games::Core::Services::GameOptionsDataService;
using Vant::Games::Core::Services::VibrationService;

std::vector<HapticType> Played() {
    std::vector<HapticType> out;
    for (const auto& p : Haptics::History()) {
        out.push_back(p.type);
    }
    return out;
}

class VibrationTest : public ServicesTest {};

TEST_F(VibrationTest, EachStrengthPlaysItsImpactWhileTheOptionIsOn) {
    Start();
    auto& vibration = Get<VibrationService>();
    vibration.VibrateLight();
    vibration.VibrateMedium();
    vibration.VibrateHeavy();
    EXPECT_EQ(Played(), (std::vector<HapticType>{HapticType::LightImpact, HapticType::MediumImpact,
                                                 HapticType::HeavyImpact}));
}

TEST_F(VibrationTest, WithTheOptionOffNothingReachesTheHapticsAndTurningItOnActsAtTheNextCall) {
    Start();
    auto& vibration = Get<VibrationService>();
    auto& options = Get<GameOptionsDataService>();
    // Changed while the service is running, to show that it holds no copy of the option from
    // start-up.
    options.SetVibration(false);
    vibration.VibrateHeavy();
    vibration.VibrateLight();
    EXPECT_TRUE(Haptics::History().empty());
    options.SetVibration(true);
    vibration.VibrateHeavy();
    // One entry, although three calls were made: those made while the option was off are dropped,
    // not played later.
    EXPECT_EQ(Played(), std::vector<HapticType>{HapticType::HeavyImpact});
}

}  // namespace
}  // namespace servicestest
