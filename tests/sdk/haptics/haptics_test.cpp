/*
 * Checks which impacts reach a motor and which are only recorded. The tests swap the device behind
 * the static Haptics interface, play impacts and then compare what the device received with the
 * history Haptics keeps. As that state is shared by the whole process, the fixture resets it
 * around each test.
 */
#include "sdk/haptics/haptics.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace sdk::haptics;

// Haptics takes ownership of the device, so the shapes go into a vector the test owns and can
// still read afterwards. That vector must live as long as impacts are played.
class RecordingDevice final : public IHapticDevice {
  public:
    explicit RecordingDevice(std::vector<ImpactShape>& played) : _played(played) {}
    std::string Name() const override { return "test motor"; }
    bool Play(const ImpactShape& shape) override {
        _played.push_back(shape);
        return true;
    }

  private:
    std::vector<ImpactShape>& _played;
};

class HapticsTest : public ::testing::Test {
  protected:
    // Reset on both sides, so a test neither starts with an earlier device or history nor leaves
    // its own behind.
    HapticsTest() { Haptics::Reset(); }
    ~HapticsTest() override { Haptics::Reset(); }
};

TEST_F(HapticsTest, ImpactsReachTheMotorStrongestLast) {
    std::vector<ImpactShape> played;
    Haptics::SetDevice(std::make_unique<RecordingDevice>(played));
    Haptics::Play(HapticType::LightImpact);
    Haptics::Play(HapticType::MediumImpact);
    Haptics::Play(HapticType::HeavyImpact);
    ASSERT_EQ(played.size(), 3u);
    EXPECT_LT(played[0].strength, played[1].strength);
    EXPECT_LT(played[1].strength, played[2].strength);
    EXPECT_LE(played[2].strength, 1.0f);
    for (const auto& p : Haptics::History()) {
        EXPECT_TRUE(p.reachedDevice);
    }
}

TEST_F(HapticsTest, WithoutAMotorImpactsAreRecordedOnly) {
    Haptics::SetDevice(nullptr);
    Haptics::Play(HapticType::HeavyImpact);
    Haptics::Play(HapticType::HeavyImpact);
    Haptics::Play(HapticType::LightImpact);
    // The history counts impacts asked for, not impacts felt, so both heavy ones count though no
    // motor played them.
    EXPECT_EQ(Haptics::CountOf(HapticType::HeavyImpact), 2u);
    EXPECT_EQ(Haptics::CountOf(HapticType::LightImpact), 1u);
    EXPECT_FALSE(Haptics::History().front().reachedDevice);
}

TEST_F(HapticsTest, WithoutTheFallbackARumbleMotorPlaysNothing) {
    std::vector<ImpactShape> played;
    Haptics::SetDevice(std::make_unique<RecordingDevice>(played));
    // The impact is withheld from the device but still recorded.
    Haptics::Play(HapticType::MediumImpact, /*allowFallback=*/false);
    EXPECT_TRUE(played.empty());
    EXPECT_EQ(Haptics::CountOf(HapticType::MediumImpact), 1u);
}

TEST_F(HapticsTest, TheRecordStaysBoundedInALongSession) {
    Haptics::SetDevice(nullptr);
    for (int i = 0; i < 100000; ++i) {
        Haptics::Play(HapticType::LightImpact);
    }
    // 100000 impacts go in, so the history has to discard entries to stay within 4096.
    EXPECT_LE(Haptics::History().size(), 4096u);
}

// On this machine SDL finds no motor (or none that is not a controller): the search ends quietly.
TEST_F(HapticsTest, TheDeviceSearchEndsQuietlyWithoutAMotor) {
    // No device was set since the reset, not even a null one, so this call takes the path that
    // searches for a motor.
    Haptics::Play(HapticType::LightImpact);
    EXPECT_EQ(Haptics::History().size(), 1u);
}

}  // namespace
