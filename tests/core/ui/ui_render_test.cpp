// The framework's templates drawn by the software renderer: an alert over a screen, with its shroud.
// Set UI_SCREENSHOT_DIR to keep the frames as PNG files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/ui/alert_dialog.h"
#include "core/ui/ui_fixture.h"
#include "engine/backends/sdl/render_system.h"
#include "engine/render/render_test_support.h"
#include "engine/render/screen.h"
#include "engine/ui/text.h"

namespace uitest {
namespace {

using engine::Color;
using testsupport::ColorNear;

constexpr int kWidth = 540;
constexpr int kHeight = 960;
const Color kScreenColor{0.95f, 0.75f, 0.30f, 1};
const Color kPanelColor{0.99f, 0.97f, 0.93f, 1};

class UIRenderTest : public UITest {
  protected:
    UIRenderTest() : _renderer(engine::RenderSystem::ForSurface(kWidth, kHeight)) {
        engine::Screen::SetSize(kWidth, kHeight);
        _renderer->Install(Rt().Loop());
        Rt().GetTemplates().Register("ColourScreen", [](engine::SceneObject& root) {
            BuildTestView(root, ViewType::Screen);
            root.Find("Panel")->GetComponent<engine::Image>()->SetColor({0.3f, 0.5f, 0.9f, 1});
            auto& backdrop = root.CreateChild("Backdrop");
            backdrop.AddComponent<engine::UIRect>().Stretch();
            backdrop.AddComponent<engine::Image>().SetColor(kScreenColor);
            backdrop.SetSiblingIndex(0);
            auto& label = root.CreateChild("Label");
            auto& r = label.AddComponent<engine::UIRect>();
            r.SetAnchors({0, 1}, {1, 1});
            r.SetSizeDelta({0, 160});
            r.SetAnchoredPosition({0, -120});
            auto& text = label.AddComponent<engine::Text>();
            text.SetFontSize(72);
            text.SetBold(true);
            text.SetAlignment(engine::HorizontalAlign::Center, engine::VerticalAlign::Middle);
            text.SetText("Level <color=#3050E0>3</color>");
        });
    }
    ~UIRenderTest() override {
        _renderer->Uninstall();
        engine::Screen::SetSize(1080, 1920);
    }
    Color Pixel(int x, int y) { return _renderer->PixelAt(x, y); }
    void Keep(const char* name) {
        if (const char* dir = std::getenv("UI_SCREENSHOT_DIR")) {
            std::filesystem::create_directories(dir);
            EXPECT_TRUE(_renderer->SaveScreenshot((std::filesystem::path(dir) / name).string()));
        }
    }

  private:
    std::unique_ptr<engine::RenderSystem> _renderer;
};

TEST_F(UIRenderTest, AnAlertDrawsOverItsShroudOverTheScreen) {
    Start(R"(["ColourScreen","AlertDialog"])", R"(["ColourScreen","AlertDialog"])");
    Broker().Dispatch(ShowView{{}, ViewCreationOptions::None, "ColourScreen"});
    StepFrame();
    EXPECT_TRUE(ColorNear(Pixel(10, 10), kScreenColor));
    ShowAlert alert;
    alert.AlertType = AlertDialogType::YesNo;
    alert.Title = "Restart level?";
    alert.Message = "Every cat you found in this picture will hide again.";
    alert.PositiveButtonText = "Restart";
    alert.NegativeButtonText = "Cancel";
    Broker().Dispatch(alert);

    // Half-way through the fade-in (0.25 s): the screen shows through a half-strength shroud.
    Driver().AdvanceSeconds(0.125);
    Keep("alert-mid-fade.png");
    const Color mid = Pixel(10, 10);
    EXPECT_LT(mid.r, kScreenColor.r * 0.85f);
    EXPECT_GT(mid.r, kScreenColor.r * 0.25f);

    Driver().AdvanceSeconds(0.3);
    Keep("alert-open.png");
    // The shroud: black at 85 % over the screen.
    EXPECT_TRUE(ColorNear(Pixel(10, 10), kScreenColor * 0.15f + Color{0, 0, 0, 0.85f}, 3));
    // The panel (880 x 720 reference units, centred) over it, beside the body text.
    EXPECT_TRUE(ColorNear(Pixel(60, kHeight / 2), kPanelColor, 3));
    // The buttons near the bottom of the panel, beside their labels: negative on the left, positive on the
    // right.
    const Color negative = Pixel(90, 360);
    const Color positive = Pixel(450, 360);
    EXPECT_GT(negative.r, negative.g);
    EXPECT_GT(positive.g, positive.r);

    // Answered: the alert and its shroud go, the screen is as it was.
    auto* dialog = dynamic_cast<AlertDialog*>(Ui().GetLastDialog());
    ASSERT_NE(dialog, nullptr);
    dialog->negativeButton->Click();
    Driver().AdvanceSeconds(0.3);
    EXPECT_TRUE(ColorNear(Pixel(10, 10), kScreenColor));
    EXPECT_TRUE(ColorNear(Pixel(60, kHeight / 2), kScreenColor));
}

}  // namespace
}  // namespace uitest
