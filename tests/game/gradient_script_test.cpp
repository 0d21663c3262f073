/*
 * Exercises a component that draws a sprite through a gradient material, together with the shading
 * math behind that material. GradientScript joins an object that already has a SpriteRenderer,
 * puts its material on it, and on a frame step copies its fields into named material properties,
 * which the shader functions read. The shader tests call those functions directly, without a
 * scene. The last test renders a quad and reads pixels back, which covers the path from the fields
 * to the screen.
 */
#include "game/gradient_script.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/backends/sdl/render_system.h"
#include "engine/render/camera.h"
#include "engine/render/render_test_support.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_object.h"
#include "game/gradient_shader.h"
#include "support/engine_fixture.h"

namespace {

using engine::Color;
using engine::SceneObject;

// The second list holds alpha keys as value and time, so alpha falls from 1 at the start to 0.5 at
// the end.
engine::Gradient RedToBlue() {
    return engine::Gradient({{Color(1, 0, 0, 1), 0}, {Color(0, 0, 1, 1), 1}}, {{1, 0}, {0.5f, 1}});
}

class GradientScriptTest : public testsupport::EngineTest {
  protected:
    GradientScriptTest() : _object(SceneObject::Create("Gradient")) {
        _renderer = &_object.AddComponent<engine::SpriteRenderer>();
    }
    SceneObject& _object;
    engine::SpriteRenderer* _renderer = nullptr;
};

TEST_F(GradientScriptTest, SettersDoNothingWithoutAGradientMaterial) {
    GradientScript script;  // never created: no material yet
    script.SetIntensityGradient(0.7f);
    script.SetGradientMode(GradientModeEnum::Circle);
    script.SetAngleGradient(90);
    script.SetColorPicture(Color(1, 0, 0, 1));
    script.SetGradientColor(std::make_shared<engine::Gradient>(RedToBlue()));
    // The getters still give the defaults, so a value set before the material exists is lost, not
    // stored for later.
    EXPECT_FLOAT_EQ(script.IntensityGradient(), 0);
    EXPECT_EQ(script.GradientMode(), GradientModeEnum::Line);
    EXPECT_FLOAT_EQ(script.AngleGradient(), 0);
    EXPECT_EQ(script.ColorPicture(), Color::White());
    EXPECT_EQ(*script.GradientColor(), engine::Gradient());
}

TEST_F(GradientScriptTest, TheRendererDrawsWithTheGradientMaterialAndAPlainOneWhileDisabled) {
    auto& script = _object.AddComponent<GradientScript>();
    ASSERT_TRUE(script._material);
    EXPECT_EQ(script._material->ShaderName(), GradientShader::GRADIENT_SHADER_NAME);
    EXPECT_EQ(_renderer->SharedMaterial(), script._material);
    EXPECT_TRUE(script._flagValidationRequirement);
    // Disabling leaves the gradient material in _material and gives the renderer the one in
    // _oldMaterial; enabling hands _material back to the renderer. Both swaps take effect without
    // a frame step.
    script.SetEnabled(false);
    EXPECT_TRUE(script._flagDisable);
    ASSERT_TRUE(script._oldMaterial);
    EXPECT_EQ(script._oldMaterial->ShaderName(), "Standard");
    EXPECT_EQ(_renderer->SharedMaterial(), script._oldMaterial);
    script.SetEnabled(true);
    EXPECT_FALSE(script._flagDisable);
    EXPECT_EQ(_renderer->SharedMaterial(), script._material);
}

TEST_F(GradientScriptTest, EveryFramePushesTheFieldsUnderTheShadersNames) {
    auto& script = _object.AddComponent<GradientScript>();
    script._gradientColor = std::make_shared<engine::Gradient>(RedToBlue());
    script._intensityGradient = 0.8f;
    script._reflectGradient = true;
    script._gradientMode = GradientModeEnum::Rhombus;
    script._gradientBlendMode = GradientBlendModeEnum::Multiplication;
    script._angleGradient = 180;
    script._colorPicture = Color(0.5f, 0.5f, 0.5f, 1);
    StepFrame();
    const engine::Material& m = *script._material;
    EXPECT_EQ(m.GetInt("_flagUpdateGradient"), 1);
    EXPECT_FLOAT_EQ(m.GetFloat("_CountColors"), 2);
    EXPECT_EQ(m.GetColor("_GradientColor0"), Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(m.GetFloat("_GradientColorTime1"), 1);
    EXPECT_FLOAT_EQ(m.GetFloat("_CountAlpha"), 2);
    EXPECT_FLOAT_EQ(m.GetFloat("_GradientAlpha1"), 0.5f);
    EXPECT_FLOAT_EQ(m.GetFloat("_GradientAlphaTime1"), 1);
    EXPECT_FLOAT_EQ(m.GetFloat("_IntensityGradient"), 0.8f);
    EXPECT_EQ(m.GetInt("_ReflectGradient"), 1);
    EXPECT_EQ(m.GetInt("_GradientMode"), 4);
    EXPECT_EQ(m.GetInt("_GradientBlendMode"), 1);
    // The field is in degrees and the property in radians, so 180 becomes pi.
    EXPECT_FLOAT_EQ(m.GetFloat("_AngleGradient"), 3.1415927f);
    EXPECT_EQ(m.GetColor("_Color"), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(GradientShader::ReadGradient(m), RedToBlue());
    // Unchanged values are not written again, so the shader's image is not redrawn every frame.
    auto version = m.Version();
    StepFrames(3);
    EXPECT_EQ(m.Version(), version);
    // The setter writes to the material at once: the version changes with no frame step in
    // between.
    script.SetIntensityGradient(0.2f);
    EXPECT_NE(m.Version(), version);
}

TEST_F(GradientScriptTest, ANullGradientIsIgnored) {
    auto& script = _object.AddComponent<GradientScript>();
    StepFrame();
    auto before = script.GradientColor();
    script.SetGradientColor(nullptr);
    EXPECT_EQ(script.GradientColor(), before);
}

TEST(GradientShaderTest, ShapesPlaceTheGradientAcrossTheQuad) {
    // Positions run from 0 to 1 across the quad, with the centre at 0.5. The point (1, 0.5) is 0.5
    // and 0 away from the centre: the rectangle gives 1, twice the larger offset, and the rhombus
    // gives 0.5, the sum of both. Reflection folds the line so that it peaks in the middle: 0.5
    // becomes 1, and 1 becomes 0.
    struct Case {
        const char* what;
        engine::Vector2 uv;
        int mode;
        float angle;
        bool reflect;
        float t;
    } cases[] = {
        {"line, left edge", {0, 0.5f}, 0, 0, false, 0},
        {"line, right edge", {1, 0.5f}, 0, 0, false, 1},
        {"line upwards, top", {0.5f, 1}, 0, 3.1415927f / 2, false, 1},
        {"line, reflected middle", {0.5f, 0.5f}, 0, 0, true, 1},
        {"line, reflected edge", {1, 0.5f}, 0, 0, true, 0},
        {"circle, centre", {0.5f, 0.5f}, 1, 0, false, 0},
        {"circle, corner", {1, 1}, 1, 0, false, 1},
        {"cross, on the centre line", {0.5f, 0.9f}, 2, 0, false, 0},
        {"cross, corner", {0, 0}, 2, 0, false, 1},
        {"rectangle, edge middle", {1, 0.5f}, 3, 0, false, 1},
        {"rhombus, edge middle", {1, 0.5f}, 4, 0, false, 0.5f},
        {"rhombus, corner", {1, 1}, 4, 0, false, 1},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(GradientShader::GradientTime(c.uv, c.mode, c.angle, c.reflect), c.t, 1e-4) << c.what;
    }
}

TEST(GradientShaderTest, BlendModesAddOrMultiplyTheGradientOverThePicture) {
    auto m = engine::Material::Create(GradientShader::GRADIENT_SHADER_NAME);
    // With one colour key and one alpha key there is nothing to interpolate between, so the
    // expected numbers depend on blending alone.
    m->SetFloat("_CountColors", 1);
    m->SetColor("_GradientColor0", Color(0.5f, 0.25f, 0, 1));
    m->SetFloat("_CountAlpha", 1);
    m->SetFloat("_GradientAlpha0", 1);
    m->SetFloat("_IntensityGradient", 1);
    m->SetInt("_GradientBlendMode", 0);
    // Red becomes 0.25 + 0.5 = 0.75. Alpha is not added: it stays at the picture's 0.5 although
    // the gradient's alpha is 1.
    Color added = GradientShader::Shade({0.5f, 0.5f}, Color(0.25f, 0.25f, 0.25f, 0.5f), *m);
    EXPECT_NEAR(added.r, 0.75f, 1e-4);
    EXPECT_NEAR(added.g, 0.5f, 1e-4);
    EXPECT_NEAR(added.b, 0.25f, 1e-4);
    EXPECT_NEAR(added.a, 0.5f, 1e-4);
    m->SetInt("_GradientBlendMode", 1);
    m->SetFloat("_IntensityGradient", 0.5f);
    Color multiplied = GradientShader::Shade({0.5f, 0.5f}, Color(1, 1, 1, 1), *m);
    EXPECT_NEAR(multiplied.r, 0.75f, 1e-4);  // halfway from white to the gradient
    EXPECT_NEAR(multiplied.g, 0.625f, 1e-4);
    EXPECT_NEAR(multiplied.b, 0.5f, 1e-4);
}

}  // namespace

namespace {

TEST_F(GradientScriptTest, ADrawnQuadShowsTheGradientOverItsPicture) {
    auto renderer = engine::RenderSystem::ForSurface(100, 100);
    renderer->Install(Rt().Loop());
    auto& cam = SceneObject::Create("Camera");
    cam.GetTransform().SetPosition({0, 0, -10});
    auto& camera = cam.AddComponent<engine::Camera>();
    // An orthographic size of 1 shows 2 units of height, so the 2 by 2 quad fills the square
    // surface and pixel column x lies at a gradient time of about x / 100.
    camera.SetOrthographicSize(1);
    camera.SetMain();
    _renderer->SetFallbackSize({2, 2});
    auto& script = _object.AddComponent<GradientScript>();
    script._gradientColor = std::make_shared<engine::Gradient>(
        engine::Gradient({{Color(1, 0, 0, 1), 0}, {Color(0, 0, 1, 1), 1}}, {{1, 0}}));
    script._intensityGradient = 1;
    script._gradientBlendMode = GradientBlendModeEnum::Multiplication;
    StepFrame();
    StepFrame();
    // The outer columns lie slightly inside the edges, at times near 0.025 and 0.975, where the
    // colour is about 6 of 255 away from the end key. The tolerance of 12 leaves room for that.
    EXPECT_TRUE(testsupport::ColorNear(renderer->PixelAt(2, 50), Color(1, 0, 0, 1), 12));
    EXPECT_TRUE(testsupport::ColorNear(renderer->PixelAt(97, 50), Color(0, 0, 1, 1), 12));
    EXPECT_TRUE(testsupport::ColorNear(renderer->PixelAt(50, 50), Color(0.5f, 0, 0.5f, 1), 12));
    renderer->Uninstall();
}

}  // namespace
