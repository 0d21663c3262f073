// The dark theme in the whole game: turned on in the lobby's settings, it reaches the dialog that closes a
// level, whose panel turns dark with its text, so the text stays readable (light text on a light panel was
// what the dark theme once left there).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/render/texture.h"
#include "game_session.h"
#include "support/test_env.h"

namespace {

using apptest::GameSession;

float Luma(engine::Color c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

TEST(DarkThemeScript, TheFinishDialogsPanelTurnsDarkWithItsText) {
    testsupport::TempDir dir{"peekaboo-dark-theme"};
    GameSession session(dir.Path());
    const std::string shot = (dir / "finish.png").string();
    std::string script = GameSession::FirstLaunch();
    script +=
        "tap-node BackButton\nwait 1.5\ntap-node SettingsButton\nwait 1\ntap-node DarkModeRow\nwait 1\n"
        "close-view SettingsDialog\nwait 1\ntap-node Item0\nwait 4\ncomplete-level\nwait 2\n"
        "expect-node FinishDialog\nscreenshot " +
        shot + "\nquit\n";
    auto r = session.Play(script);
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    auto image = engine::Texture::LoadPng(shot);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->Width(), 540);  // the session's window: half the script's 1080 x 1920
    // The panel (920 x 1040 units, centred: x 40 to 500, y 220 to 740 here) left of its message: the panel's
    // own colour.
    const engine::Color panel = image->GetPixel(80, 500);
    EXPECT_LT(Luma(panel), 0.3f) << "the finish dialog's panel stayed light in the dark theme";
    // Its title, on that panel, is light: somewhere along the title's row a pixel is much lighter.
    float lightest = 0;
    for (int x = 150; x < 390; ++x) {
        for (int y = 390; y < 430; ++y) {
            lightest = std::max(lightest, Luma(image->GetPixel(x, y)));
        }
    }
    EXPECT_GT(lightest - Luma(panel), 0.5f) << "the title does not stand out from the panel";
}

}  // namespace
