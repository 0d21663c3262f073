/*
 * Checks the fade overlay that is built from a template: how it covers the rendered screen at
 * several opacities, and that registering it does not replace a template already registered under
 * its name.
 */
#include "core/services/scene_loader/scene_fade_template.h"

#include <gtest/gtest.h>

#include "engine/scene/runtime.h"
#include "engine/ui/opacity_group.h"
#include "engine/ui/ui_test_support.h"

namespace {

using Vant::Games::Core::Services::SceneFadeTemplate;

class SceneFadeTemplateTest : public testsupport::UIRenderTest {};

// The fade covers every pixel, over a canvas of the game, in proportion to its opacity.
TEST_F(SceneFadeTemplateTest, CoversTheWholeScreenByItsOpacity) {
    MakeCamera(5, engine::Color::White());
    MakeCanvas(100, "GameCanvas");
    SceneFadeTemplate::RegisterIn(Rt().GetTemplates());
    engine::SceneObject* fade = Rt().GetTemplates().Instantiate(SceneFadeTemplate::NAME);
    ASSERT_NE(fade, nullptr);
    auto* opacity = fade->GetComponent<engine::OpacityGroup>();
    ASSERT_NE(opacity, nullptr);
    // A new fade starts fully transparent, so creating it does not change the picture.
    EXPECT_EQ(opacity->Opacity(), 0.0f);

    struct Case {
        float opacity;
        engine::Color expected;
    };
    // Black over white at opacity o leaves 1 - o in each channel, so 0.5 gives mid grey.
    for (const Case& c : {Case{0, engine::Color::White()}, Case{0.5f, engine::Color{0.5f, 0.5f, 0.5f, 1}},
                          Case{1, engine::Color::Black()}}) {
        opacity->SetOpacity(c.opacity);
        StepFrame();
        // Two opposite corners and the centre stand for the whole screen; the last pixel is at
        // size minus one.
        for (auto [x, y] :
             {std::pair{0, 0}, std::pair{kWidth - 1, kHeight - 1}, std::pair{kWidth / 2, kHeight / 2}}) {
            EXPECT_TRUE(testsupport::ColorNear(Pixel(x, y), c.expected, 3))
                << c.opacity << " at " << x << "," << y;
        }
    }
}

TEST_F(SceneFadeTemplateTest, AGamesOwnTemplateOfTheSameNameIsKept) {
    bool own = false;
    Rt().GetTemplates().Register(SceneFadeTemplate::NAME, [&own](engine::SceneObject&) { own = true; });
    // Runs after the game's own registration; had it replaced that one, the flag would stay false.
    SceneFadeTemplate::RegisterIn(Rt().GetTemplates());
    Rt().GetTemplates().Instantiate(SceneFadeTemplate::NAME);
    EXPECT_TRUE(own);
}

}  // namespace
