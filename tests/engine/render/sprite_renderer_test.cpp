/*
 * Draws small scenes into a 200x400 memory surface and checks single pixels. Most tests place a
 * camera and coloured squares, step a frame to have them drawn, then read pixels back; a later
 * change to the scene shows only after another step. With MakeCamera(10) at the origin, world
 * point (x, y) falls on pixel (100 + 20x, 200 + 20y), which is where the sampled positions come
 * from. The last tests turn to materials: shader functions fed by named parameters, and how those
 * parameters are stored.
 */
#include "engine/render/sprite_renderer.h"

#include <gtest/gtest.h>

#include "engine/render/material.h"
#include "engine/render/render_layers.h"
#include "engine/render/render_test_support.h"

namespace {

using engine::Color;
using engine::SceneObject;
using engine::Sprite;
using engine::SpriteRenderer;
using engine::Texture;
using testsupport::ColorNear;

class SpriteRendererTest : public testsupport::RenderTest {
  protected:
    // A square sprite of `units` world units in one colour.
    SpriteRenderer& MakeSquare(const char* name, engine::Vector3 pos, float units, Color color,
                               int order = 0) {
        auto& o = SceneObject::Create(name);
        o.GetTransform().SetPosition(pos);
        auto& sr = o.AddComponent<SpriteRenderer>();
        // The 10-pixel texture at 10 / units pixels per unit comes out `units` wide: for 2, 10
        // pixels at 5 per unit. `units` must not be 0. White texels let the tint show as the exact
        // colour passed in.
        sr.SetSprite(Sprite::Create(Texture::Solid(10, 10, Color::White()), 10 / units));
        sr.SetColor(color);
        sr.SetSortingOrder(order);
        return sr;
    }
};

TEST_F(SpriteRendererTest, SpriteAtAKnownWorldPositionLandsOnTheExpectedPixels) {
    // 200x400 pixels showing 10x20 world units: 20 pixels per unit, world origin at pixel (100, 200).
    MakeCamera(10);
    MakeSquare("red", {2, 3, 0}, 1, {1, 0, 0, 1});
    StepFrame();
    // Square covers world x 1.5..2.5, y 2.5..3.5 -> pixels x 130..150, y 250..270 (origin bottom-left).
    EXPECT_TRUE(ColorNear(Pixel(131, 251), {1, 0, 0, 1}));
    EXPECT_TRUE(ColorNear(Pixel(149, 269), {1, 0, 0, 1}));
    EXPECT_TRUE(ColorNear(Pixel(140, 260), {1, 0, 0, 1}));
    // These samples lie 2 pixels outside each edge and the ones above at least 1 inside, so the
    // edge pixels themselves are left unchecked.
    EXPECT_TRUE(ColorNear(Pixel(128, 260), {0, 0, 0, 1}));
    EXPECT_TRUE(ColorNear(Pixel(152, 260), {0, 0, 0, 1}));
    EXPECT_TRUE(ColorNear(Pixel(140, 248), {0, 0, 0, 1}));
    EXPECT_TRUE(ColorNear(Pixel(140, 272), {0, 0, 0, 1}));
}

TEST_F(SpriteRendererTest, CameraPositionAndBackgroundAreHonoured) {
    auto& cam = MakeCamera(10, {0, 0, 1, 1});
    cam.GetTransform().SetPosition({2, 3, -10});
    MakeSquare("green", {2, 3, 0}, 1, {0, 1, 0, 1});
    StepFrame();
    // The square's centre matches the camera's position, so it lands in the middle of the surface,
    // not at pixel (140, 260).
    EXPECT_TRUE(ColorNear(Pixel(100, 200), {0, 1, 0, 1}));
    EXPECT_TRUE(ColorNear(Pixel(10, 10), {0, 0, 1, 1}));
}

TEST_F(SpriteRendererTest, SortingOrderDecidesOverlapWhateverTheHierarchyOrder) {
    MakeCamera(10);
    // Front covers pixels x 80..120 and back 90..130. Front is created first, so hierarchy order
    // alone would put it underneath; only its sorting order of 5 against 1 brings it on top.
    MakeSquare("front", {0, 0, 0}, 2, {1, 0, 0, 1}, 5);
    MakeSquare("back", {0.5f, 0, 0}, 2, {0, 1, 0, 1}, 1);
    StepFrame();
    EXPECT_TRUE(ColorNear(Pixel(105, 200), {1, 0, 0, 1}));  // overlap: the higher order wins
    EXPECT_TRUE(ColorNear(Pixel(125, 200), {0, 1, 0, 1}));  // only the back one
}

TEST_F(SpriteRendererTest, EqualSortingOrderKeepsHierarchyOrder) {
    MakeCamera(10);
    MakeSquare("first", {0, 0, 0}, 2, {1, 0, 0, 1});
    MakeSquare("second", {0.5f, 0, 0}, 2, {0, 1, 0, 1});
    StepFrame();
    // The same overlap as above with equal orders: the square created later is drawn later and
    // covers the first.
    EXPECT_TRUE(ColorNear(Pixel(105, 200), {0, 1, 0, 1}));
}

TEST_F(SpriteRendererTest, TintAlphaBlendsOverWhatIsBeneath) {
    MakeCamera(10, {0, 0, 1, 1});
    MakeSquare("half", {0, 0, 0}, 2, {1, 0, 0, 0.5f});
    StepFrame();
    // Half red over full blue gives 0.5 of each, and the result stays opaque.
    EXPECT_TRUE(ColorNear(Pixel(100, 200), {0.5f, 0, 0.5f, 1}, 3));
}

TEST_F(SpriteRendererTest, InactiveDisabledAndCulledSpritesAreNotDrawn) {
    auto& cam = MakeCamera(10);
    auto& a = MakeSquare("inactive", {-5, 0, 0}, 1, {1, 0, 0, 1});
    a.Object().SetActive(false);
    auto& b = MakeSquare("disabled", {0, 0, 0}, 1, {1, 0, 0, 1});
    b.SetEnabled(false);
    auto& c = MakeSquare("culled", {5, 0, 0}, 1, {1, 0, 0, 1});
    c.Object().SetLayer(engine::RenderLayers::UI);
    cam.SetCullingMask(~engine::RenderLayers::Bit(engine::RenderLayers::UI));
    StepFrame();
    // Each sample lies inside the square that would be drawn there: x of -5, 0 and 5 map to pixels
    // 0, 100 and 200. The last is one past the surface, so column 199 is read.
    EXPECT_TRUE(ColorNear(Pixel(0, 200), {0, 0, 0, 1}));
    EXPECT_TRUE(ColorNear(Pixel(100, 200), {0, 0, 0, 1}));
    EXPECT_TRUE(ColorNear(Pixel(200 - 1, 200), {0, 0, 0, 1}));
    EXPECT_EQ(c.LayerBit(), 1u << 5);
}

TEST_F(SpriteRendererTest, RotatedAndFlippedSpritesFollowTheirTransform) {
    MakeCamera(10);
    // Left half red, right half green.
    auto tex = Texture::Solid(2, 1, {1, 0, 0, 1});
    tex->SetPixel(1, 0, {0, 1, 0, 1});
    // Each texel is stretched to 40 pixels; nearest sampling keeps the halves flat instead of
    // blending red into green.
    tex->SetFilter(engine::TextureFilter::Nearest);
    auto& o = SceneObject::Create("pair");
    auto& sr = o.AddComponent<SpriteRenderer>();
    sr.SetSprite(Sprite::Create(tex, 0.5f));  // 4 x 2 world units
    StepFrame();
    EXPECT_TRUE(ColorNear(Pixel(80, 200), {1, 0, 0, 1}));
    EXPECT_TRUE(ColorNear(Pixel(120, 200), {0, 1, 0, 1}));
    sr.SetFlipX(true);
    StepFrame();
    EXPECT_TRUE(ColorNear(Pixel(80, 200), {0, 1, 0, 1}));
    EXPECT_TRUE(ColorNear(Pixel(120, 200), {1, 0, 0, 1}));
    sr.SetFlipX(false);
    o.GetTransform().SetLocalRotation(90);  // left half now at the bottom
    StepFrame();
    // The sprite covered x 60..140 and y 180..220; turned, it covers x 80..120 and y 160..240.
    // Pixel (70, 200) was inside before and must now show the background.
    EXPECT_TRUE(ColorNear(Pixel(100, 180), {1, 0, 0, 1}));
    EXPECT_TRUE(ColorNear(Pixel(100, 220), {0, 1, 0, 1}));
    EXPECT_TRUE(ColorNear(Pixel(70, 200), {0, 0, 0, 1}));
}

TEST_F(SpriteRendererTest, BoundsAreInWorldUnits) {
    auto& sr = MakeSquare("b", {2, 3, 0}, 1, Color::White());
    sr.GetTransform().SetLocalScale({2, 4, 1});
    // No camera or frame is needed. The size is 1 x 2 by 1 x 4 around the centre (2, 3), so the
    // corner is at (2 - 1, 3 - 2).
    engine::Rect b = sr.Bounds();
    EXPECT_FLOAT_EQ(b.x, 1);
    EXPECT_FLOAT_EQ(b.y, 1);
    EXPECT_FLOAT_EQ(b.width, 2);
    EXPECT_FLOAT_EQ(b.height, 4);
}

TEST_F(SpriteRendererTest, VertexShaderColoursTheQuadFromMaterialParameters) {
    MakeCamera(10);
    auto shader = std::make_shared<engine::Shader>();
    shader->name = "Test/Vertical";
    shader->gridColumns = 1;
    shader->gridRows = 1;
    shader->vertex = [](engine::Vector2 uv, const engine::Material& m) {
        return Color::Lerp(m.GetColor("_Bottom"), m.GetColor("_Top"), uv.y);
    };
    // Registered before Material::Create, which finds the shader by name and falls back to
    // Standard when there is none.
    engine::Shaders::Register(shader);
    auto mat = engine::Material::Create("Test/Vertical");
    mat->SetColor("_Bottom", {1, 0, 0, 1});
    mat->SetColor("_Top", {0, 0, 1, 1});
    auto& o = SceneObject::Create("quad");
    auto& sr = o.AddComponent<SpriteRenderer>();
    sr.SetFallbackSize({10, 20});  // the whole view
    sr.SetSharedMaterial(mat);
    StepFrame();
    // Row 1 is not quite the bottom edge: uv.y is about 1.5 / 400 there, roughly one step of 255
    // away from pure red. The tolerance of 4 leaves room for that.
    EXPECT_TRUE(ColorNear(Pixel(100, 1), {1, 0, 0, 1}, 4));
    EXPECT_TRUE(ColorNear(Pixel(100, 398), {0, 0, 1, 1}, 4));
    EXPECT_TRUE(ColorNear(Pixel(100, 200), {0.5f, 0, 0.5f, 1}, 4));
    // A parameter change shows in the next frame.
    mat->SetColor("_Bottom", {0, 1, 0, 1});
    StepFrame();
    EXPECT_TRUE(ColorNear(Pixel(100, 1), {0, 1, 0, 1}, 4));
    engine::Shaders::Unregister("Test/Vertical");
}

TEST_F(SpriteRendererTest, PixelShaderIsBakedOnceUntilTheMaterialChanges) {
    MakeCamera(10);
    int runs = 0;
    auto shader = std::make_shared<engine::Shader>();
    shader->name = "Test/Invert";
    shader->pixel = [&runs](engine::Vector2, Color texel, const engine::Material& m) {
        ++runs;
        float k = m.GetFloat("_Amount");
        return Color(engine::Lerp(texel.r, 1 - texel.r, k), engine::Lerp(texel.g, 1 - texel.g, k),
                     engine::Lerp(texel.b, 1 - texel.b, k), 1);
    };
    auto mat = std::make_shared<engine::Material>(shader);
    mat->SetFloat("_Amount", 1);
    auto& sr = MakeSquare("inv", {0, 0, 0}, 2, Color::White());
    // Replaces the 10x10 sprite before any frame is drawn, so only these 4 x 4 texels go through
    // the shader.
    sr.SetSprite(Sprite::Create(Texture::Solid(4, 4, {1, 0, 0, 1}), 2));
    sr.SetSharedMaterial(mat);
    StepFrames(3);
    EXPECT_TRUE(ColorNear(Pixel(100, 200), {0, 1, 1, 1}));
    // One run for each of the 16 texels, although three frames were drawn. The parameter change
    // below causes one more bake, hence 32.
    EXPECT_EQ(runs, 16);
    mat->SetFloat("_Amount", 0);
    StepFrame();
    EXPECT_TRUE(ColorNear(Pixel(100, 200), {1, 0, 0, 1}));
    EXPECT_EQ(runs, 32);
}

TEST(MaterialTest, NamedParametersKeepTheirTypeAndDefaults) {
    // The capture has to exist before Create, which logs the missing shader.
    engine::ScopedLogCapture logs;
    auto m = engine::Material::Create("No/Such/Shader");
    EXPECT_EQ(m->ShaderName(), "Standard");
    EXPECT_TRUE(logs.Contains("Material: shader 'No/Such/Shader' not found; using Standard"));
    auto v0 = m->Version();
    m->SetFloat("_IntensityGradient", 0.25f);
    m->SetInt("_GradientMode", 3);
    m->SetColor("_GradientColor0", {0.1f, 0.2f, 0.3f, 1});
    auto tex = Texture::Solid(1, 1, Color::White());
    m->SetMainTexture(tex);
    EXPECT_GT(m->Version(), v0);
    EXPECT_FLOAT_EQ(m->GetFloat("_IntensityGradient"), 0.25f);
    EXPECT_EQ(m->GetInt("_GradientMode"), 3);
    EXPECT_FLOAT_EQ(m->GetFloat("_GradientMode"), 3.0f);  // ints read as floats, as shaders do
    EXPECT_EQ(m->GetColor("_GradientColor0"), Color(0.1f, 0.2f, 0.3f, 1));
    EXPECT_EQ(m->MainTexture(), tex);
    // An unset parameter reads as 0 or clear, so HasProperty is what tells it from one set to that
    // value. The tint differs: unset, it is white.
    EXPECT_FALSE(m->HasProperty("_CountColors"));
    EXPECT_EQ(m->GetFloat("_CountColors"), 0.0f);
    EXPECT_EQ(m->GetColor("missing"), Color::Clear());
    EXPECT_EQ(m->GetTint(), Color::White());
}

}  // namespace
