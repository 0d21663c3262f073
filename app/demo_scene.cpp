/*
 * Builds a scene whose textures, gradient shader and objects are all made in code. The helpers in
 * the unnamed namespace return finished pixels, a shader or a placed UI rectangle, and
 * BuildDemoScene calls them from top to bottom: the world first, then the canvas and its children.
 * What stays active after it returns is the button's listener, which holds the tap count and
 * reaches the counter text and progress fill through weak references.
 */
#include "app/demo_scene.h"

#include <cmath>
#include <memory>

#include "engine/base/format.h"
#include "engine/input/polygon_hit_shape.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/opacity_group.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"

using namespace engine;

namespace {
// A soft-edged head with two pointed ears: a cat stand-in.
std::shared_ptr<Texture> CatTexture(int size, Color color) {
    auto t = Texture::Solid(size, size, Color::Clear());
    float s = static_cast<float>(size);
    Vector2 centre{0.5f * s, 0.6f * s};  // rows run from the top
    float r = 0.38f * s;
    auto inEar = [s](Vector2 p, float side) {
        // A triangle from the head's top edge up to a tip, mirrored for the right ear.
        float x = side < 0 ? p.x : s - p.x;
        // Corners b and c lie inside the head's disc and the tip a sticks out, so no gap shows
        // between ear and head.
        Vector2 a{0.14f * s, 0.04f * s}, b{0.16f * s, 0.5f * s}, c{0.48f * s, 0.3f * s};
        auto cross = [](Vector2 o, Vector2 u, Vector2 v) {
            return (u.x - o.x) * (v.y - o.y) - (u.y - o.y) * (v.x - o.x);
        };
        Vector2 q{x, p.y};
        float d1 = cross(a, b, q), d2 = cross(b, c, q), d3 = cross(c, a, q);
        // Inside the triangle the cross products share a sign, whichever way the corners wind; a
        // zero, on an edge, counts as inside.
        bool neg = d1 < 0 || d2 < 0 || d3 < 0;
        bool pos = d1 > 0 || d2 > 0 || d3 > 0;
        return !(neg && pos);
    };
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Vector2 p{x + 0.5f, y + 0.5f};
            // The difference is the depth inside the circle in pixels: 0.3 deep gives alpha 0.3, 1
            // or deeper is opaque, and outside clamps to 0.
            float a = Clamp01(r - Vector2::Distance(p, centre));
            if (inEar(p, -1) || inEar(p, 1)) {
                a = 1;
            }
            t->SetPixel(x, y, color.WithAlpha(a * color.a));
        }
    }
    t->MarkChanged();
    return t;
}

// With 256 pixels and 8 cells a cell is 32 pixels, so pixel (40, 0) has the odd sum 1 + 0 and
// takes colour b. `cells` must be from 1 to `size`, or the cell size could not be divided by.
std::shared_ptr<Texture> CheckerTexture(int size, int cells, Color a, Color b) {
    auto t = Texture::Solid(size, size, a);
    int cell = size / cells;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (((x / cell) + (y / cell)) % 2 == 1) {
                t->SetPixel(x, y, b);
            }
        }
    }
    t->MarkChanged();
    return t;
}

std::shared_ptr<const Shader> BackdropShader() {
    auto s = std::make_shared<Shader>();
    s->name = "Demo/VerticalGradient";
    // One column is enough because the colour changes with height alone: _Bottom at uv.y 0, _Top
    // at 1. A material using this shader has to set both.
    s->gridColumns = 1;
    s->gridRows = 8;
    s->vertex = [](Vector2 uv, const Material& m) {
        return Color::Lerp(m.GetColor("_Bottom"), m.GetColor("_Top"), uv.y);
    };
    return s;
}

// `pos` and `size` are relative to the anchors: where these span the parent, a width of -80 means
// 80 less than the parent's; where they meet in a point, it is the rectangle's own width.
UIRect& AddRect(SceneObject& o, Vector2 anchorMin, Vector2 anchorMax, Vector2 pos, Vector2 size) {
    auto& r = o.AddComponent<UIRect>();
    r.SetAnchors(anchorMin, anchorMax);
    r.SetSizeDelta(size);
    r.SetAnchoredPosition(pos);
    return r;
}
}  // namespace

void BuildDemoScene(const std::string& heading) {
    auto& camObj = SceneObject::Create("Main Camera");
    camObj.GetTransform().SetPosition({0, 0, -10});
    auto& cam = camObj.AddComponent<Camera>();
    cam.SetOrthographicSize(8);
    cam.SetBackgroundColor(Color::FromBytes(30, 24, 40));
    cam.SetMain();

    auto& backdrop = SceneObject::Create("Backdrop");
    auto& bg = backdrop.AddComponent<SpriteRenderer>();
    bg.SetFallbackSize({12, 18});
    auto material = std::make_shared<Material>(BackdropShader());
    material->SetColor("_Bottom", Color::FromBytes(255, 196, 140));
    material->SetColor("_Top", Color::FromBytes(120, 90, 200));
    bg.SetSharedMaterial(material);
    // Sorting orders stack the world: backdrop -100, floor -50, then the cats at 0 to 3.
    bg.SetSortingOrder(-100);

    auto& floor = SceneObject::Create("Floor");
    floor.GetTransform().SetPosition({0, -5.5f, 0});
    auto& fr = floor.AddComponent<SpriteRenderer>();
    fr.SetSprite(Sprite::Create(
        CheckerTexture(256, 8, Color::FromBytes(90, 140, 90), Color::FromBytes(70, 120, 70)), 40));
    fr.SetSortingOrder(-50);

    const Color colours[] = {Color::FromBytes(240, 160, 60), Color::FromBytes(90, 90, 90),
                             Color::FromBytes(250, 250, 250), Color::FromBytes(200, 120, 80)};
    for (int i = 0; i < 4; ++i) {
        auto& cat = SceneObject::Create(Format("Cat {0}", i + 1));
        cat.GetTransform().SetPosition({-3.0f + 2.0f * i, -3.5f + (i % 2) * 2.5f, 0});
        cat.GetTransform().SetLocalRotation(i == 3 ? 20.0f : 0.0f);
        auto& sr = cat.AddComponent<SpriteRenderer>();
        sr.SetSprite(Sprite::Create(CatTexture(128, colours[i]), 80));
        sr.SetSortingOrder(i);
        auto& hit = cat.AddComponent<PolygonHitShape>();
        // The 128-pixel texture at 80 pixels per unit is 1.6 units wide, so this square covers the
        // whole sprite, its transparent corners included.
        hit.SetPoints({{-0.8f, -0.8f}, {0.8f, -0.8f}, {0.8f, 0.8f}, {-0.8f, 0.8f}});
    }

    auto& ui = SceneObject::Create("UI");
    ui.AddComponent<Canvas>().SetSortingOrder(1);
    ui.AddComponent<UIRect>();

    auto& title = ui.CreateChild("Title");
    AddRect(title, {0, 1}, {1, 1}, {0, -160}, {-80, 160});
    auto& titleText = title.AddComponent<Text>();
    titleText.SetText(heading);
    titleText.SetFontSize(110);
    titleText.SetBold(true);
    titleText.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);

    auto& counter = ui.CreateChild("Counter");
    AddRect(counter, {0, 1}, {1, 1}, {0, -300}, {-80, 100});
    auto& counterText = counter.AddComponent<Text>();
    counterText.SetText("<color=#B791B7>0</color>/12");
    counterText.SetFontSize(80);
    counterText.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);

    auto& barBack = ui.CreateChild("Progress");
    AddRect(barBack, {0.5f, 1}, {0.5f, 1}, {0, -420}, {700, 40});
    barBack.AddComponent<Image>().SetColor(Color(0, 0, 0, 0.4f));
    auto& barFill = barBack.CreateChild("Fill");
    AddRect(barFill, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto& fill = barFill.AddComponent<Image>();
    // The same colour as the counter's #B791B7 markup (B7 is 183, 91 is 145), which is also
    // written in the listener below; change them together.
    fill.SetColor(Color::FromBytes(183, 145, 183));
    fill.SetFillMethod(FillMethod::Horizontal);
    fill.SetFillAmount(0.4f);

    auto& buttonObj = ui.CreateChild("Play Button");
    AddRect(buttonObj, {0.5f, 0}, {0.5f, 0}, {0, 260}, {520, 160});
    auto& buttonImage = buttonObj.AddComponent<Image>();
    buttonImage.SetColor(Color::FromBytes(80, 170, 120));
    auto& button = buttonObj.AddComponent<Button>();
    button.SetPressedTint(Color(0.8f, 0.8f, 0.8f, 1));
    auto& label = buttonObj.CreateChild("Label");
    AddRect(label, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto& labelText = label.AddComponent<Text>();
    labelText.SetText("Play");
    labelText.SetFontSize(72);
    labelText.SetBold(true);
    labelText.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);

    // Shared by the listener so that the count outlives this function. It stops at 12, which keeps
    // the fill at 1 or below: the third tap shows 3/12 and fills 0.25.
    auto taps = std::make_shared<int>(0);
    Weak<Text> counterRef(&counterText);
    Weak<Image> fillRef(&fill);
    button.AddListener([taps, counterRef, fillRef] {
        *taps = std::min(12, *taps + 1);
        if (auto* t = counterRef.Get()) {
            t->SetText(Format("<color=#B791B7>{0}</color>/12", *taps));
        }
        if (auto* f = fillRef.Get()) {
            f->SetFillAmount(*taps / 12.0f);
        }
    });
}
