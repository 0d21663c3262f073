// Every label of every view, in both languages, on a small phone and a tall one: the real game, headless,
// walked through its views by a script that checks each one (check-texts fails on a line broken inside a
// word and on text that overflows its box) and keeps a screenshot of each.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game_session.h"
#include "support/test_env.h"

namespace {

using apptest::GameSession;

struct Screen {
    const char* language;
    const char* size;
};

// The views a player meets, in the order of a first launch, then those no flow shows yet, by name.
const char* kWalk = R"(wait 2
check-texts
screenshot splash.png
wait 2.5
expect-node GDPRDialog
check-texts
screenshot consent.png
tap-node AcceptButton
wait 3.5
expect-node GameScreen
check-texts
screenshot hud.png
tap-node SettingsButton
wait 1
check-texts
screenshot game_settings.png
tap-node SettingsButton
wait 1
tap-node HelpButton
wait 2
tap-node HelpButton
wait 2
tap-node HelpButton
wait 2
tap-node HelpButton
wait 2
tap-node HelpButton
wait 2
check-texts
screenshot no_hints.png
wait 12
check-texts
screenshot banner.png
tap-node HelpButton
wait 1
check-texts
screenshot video.png
wait 15
complete-level
wait 2
expect-node FinishDialog
check-texts
screenshot finish.png
tap-node GoButton
wait 2
expect-node RateUsDialog
check-texts
screenshot rate_us.png
tap-node MaybeLaterButton
wait 2
tap-node BackButton
wait 1.5
expect-node LevelList
check-texts
screenshot lobby.png
tap-node SettingsButton
wait 1
check-texts
screenshot settings.png
close-view SettingsDialog
wait 1
show-view NoInternetDialog
wait 1
check-texts
screenshot no_internet.png
close-view NoInternetDialog
wait 1
show-view NotEnoughStarsDialog
wait 1
check-texts
screenshot not_enough_stars.png
close-view NotEnoughStarsDialog
wait 1
show-view SpecialImagesDialog
wait 1
check-texts
screenshot special_images.png
close-view SpecialImagesDialog
wait 1
show-view WheelLoader
wait 1
check-texts
quit
)";

class TextFit : public ::testing::TestWithParam<Screen> {
  protected:
    testsupport::TempDir dir{"peekaboo-text-fit"};

    // With PEEKABOO_TEST_SHOTS naming a folder, the screenshots are kept there, named by language and size.
    void TearDown() override {
        const char* keep = std::getenv("PEEKABOO_TEST_SHOTS");
        if (keep == nullptr) {
            return;
        }
        const std::string prefix = std::string(GetParam().language) + "_" + GetParam().size + "_";
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            if (entry.path().extension() == ".png") {
                std::filesystem::create_directories(keep);
                std::filesystem::copy_file(
                    entry.path(), std::filesystem::path(keep) / (prefix + entry.path().filename().string()),
                    std::filesystem::copy_options::overwrite_existing);
            }
        }
    }
};

TEST_P(TextFit, NoLabelBreaksInsideAWordOrOverflowsItsBoxInAnyView) {
    GameSession session(dir.Path());
    session.SetExtraArgs({"--size", GetParam().size, "--language", GetParam().language});
    // Screenshots land in the test's folder.
    std::string script = kWalk;
    const std::string verb = "screenshot ";
    for (std::size_t at = script.find(verb); at != std::string::npos;
         at = script.find(verb, at + verb.size())) {
        script.insert(at + verb.size(), dir.Path().string() + "/");
    }
    auto r = session.Play(script, 400);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out.find("text fault"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("does not fit its"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(BothLanguagesBothPhones, TextFit,
                         ::testing::Values(Screen{"English", "540x960"}, Screen{"English", "1170x2532"},
                                           Screen{"Russian", "540x960"}, Screen{"Russian", "1170x2532"}),
                         [](const ::testing::TestParamInfo<Screen>& p) {
                             std::string size = p.param.size;
                             size[size.find('x')] = '_';
                             return std::string(p.param.language) + "_" + size;
                         });

}  // namespace
