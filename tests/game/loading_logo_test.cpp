/*
 * Checks the loading logo's percentage text, its bar that fills at a set speed but stops at the
 * progress allowed so far, and the wait that ends when the bar gets there. The fixture builds a
 * small UI tree by hand, and the tests set the allowed progress and advance the game clock.
 */
#include "game/loading_logo.h"

#include <gtest/gtest.h>

#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "support/engine_fixture.h"

namespace {

// 12.5 gives 12 while 13.5 gives 14, because a half goes to the even neighbour. 99.6 already shows
// as 100%, before the bar is full.
TEST(LoadingLogoText, RoundsHalvesToEven) {
    struct Case {
        float fill;
        const char* text;
    };
    for (const Case& c : {Case{0, "0%"}, Case{0.125f, "12%"}, Case{0.135f, "14%"}, Case{0.5f, "50%"},
                          Case{0.004f, "0%"}, Case{0.996f, "100%"}, Case{1, "100%"}}) {
        EXPECT_EQ(LoadingLogo::PercentText(c.fill), c.text) << c.fill;
    }
}

class LoadingLogoTest : public testsupport::EngineTest {
  protected:
    LoadingLogoTest() {
        auto& root = engine::SceneObject::Create("Logo");
        root.AddComponent<engine::Canvas>();
        root.AddComponent<engine::UIRect>();
        auto& bar = root.CreateChild("Bar");
        bar.AddComponent<engine::UIRect>();
        image = &bar.AddComponent<engine::Image>();
        image->SetFillAmount(0);
        auto& percent = root.CreateChild("Percent");
        percent.AddComponent<engine::UIRect>();
        text = &percent.AddComponent<engine::Text>();
        logo = &root.AddComponent<LoadingLogo>();
        logo->loadingProgressBar = image;
        logo->loadingPercentage = text;
        logo->loadingProgressBarSpeed = 50;  // percent per second
    }
    engine::Image* image = nullptr;
    engine::Text* text = nullptr;
    LoadingLogo* logo = nullptr;
};

TEST_F(LoadingLogoTest, TheBarRunsAtItsSpeedAndWaitsAtTheAllowedProgress) {
    logo->_loadingProgress = 0.5f;
    // Half a second at 50 percent a second fills a quarter; the tolerance allows for whole frames.
    Driver().AdvanceSeconds(0.5);
    EXPECT_NEAR(image->FillAmount(), 0.25f, 0.02f);
    Driver().AdvanceSeconds(3);
    EXPECT_FLOAT_EQ(image->FillAmount(), 0.5f);
    EXPECT_EQ(text->GetText(), "50%");  // never ahead of the allowed progress
    logo->_loadingProgress = 1;
    Driver().AdvanceSeconds(1.2);
    EXPECT_FLOAT_EQ(image->FillAmount(), 1.0f);
    EXPECT_EQ(text->GetText(), "100%");
}

// Records the game time at which the wait ended; -1 means it is still waiting.
class Waiter : public engine::Component {
  public:
    LoadingLogo* logo = nullptr;
    double doneAt = -1;
    engine::Routine Wait() {
        co_await logo->WaitForProgress();
        doneAt = engine::Runtime::Current().GetClock().GameTime();
    }
};

TEST_F(LoadingLogoTest, WaitingForProgressEndsWhenTheBarArrives) {
    logo->_loadingProgress = 0.3f;
    auto& waiter = engine::SceneObject::Create("Waiter").AddComponent<Waiter>();
    waiter.logo = logo;
    waiter.StartRoutine(waiter.Wait());
    Driver().AdvanceSeconds(0.5);
    // The bar is at about 25 percent by now, short of the allowed 30.
    EXPECT_LT(waiter.doneAt, 0);
    Driver().AdvanceSeconds(0.3);
    EXPECT_NEAR(waiter.doneAt, 0.6, 0.05);  // 30 % at 50 % a second
}

}  // namespace
