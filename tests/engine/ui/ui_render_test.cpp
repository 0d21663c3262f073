// Pixel tests of the UI toolkit on frames drawn by the software renderer.

#include <gtest/gtest.h>

#include "engine/render/sprite_renderer.h"
#include "engine/ui/image.h"
#include "engine/ui/opacity_group.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_gradient.h"
#include "engine/ui/ui_test_support.h"

namespace {

using engine::Color;
using engine::Image;
using engine::OpacityGroup;
using engine::SceneObject;
using testsupport::ColorNear;

// TEST_F builds class names from the fixture's name and so cannot take a qualified one; this empty
// subclass gives the shared fixture a plain name.
class UIRenderTest : public testsupport::UIRenderTest {};

TEST_F(UIRenderTest, HalfOpaqueGroupHalvesTheAlphaOfItsImages) {
    // A blue background, so that the red left by a half transparent image can be read off as a mix
    // with blue.
    MakeCamera(10, {0, 0, 1, 1});
    auto& canvas = MakeCanvas();
    auto& group = Box(canvas.Object(), {0, 0}, {200, 400}, "group");
    group.Object().AddComponent<OpacityGroup>().SetOpacity(0.5f);
    Box(group.Object(), {10, 10}, {50, 50}, "red").Object().AddComponent<Image>().SetColor({1, 0, 0, 1});
    // A sibling of the group, not a child, so it must stay fully red.
    Box(canvas.Object(), {100, 10}, {50, 50}, "outside")
        .Object()
        .AddComponent<Image>()
        .SetColor({1, 0, 0, 1});
    StepFrame();
    // Half of the red over half of the blue. The tolerance leaves room for rounding in the blend.
    EXPECT_TRUE(ColorNear(Pixel(30, 30), {0.5f, 0, 0.5f, 1}, 3));
    EXPECT_TRUE(ColorNear(Pixel(120, 30), {1, 0, 0, 1}));
    // Nested groups multiply: 0.5 x 0.5 leaves a quarter of the red.
    auto& inner = Box(group.Object(), {10, 100}, {50, 50}, "inner");
    inner.Object().AddComponent<OpacityGroup>().SetOpacity(0.5f);
    Box(inner.Object(), {0, 0}, {50, 50}, "deep").Object().AddComponent<Image>().SetColor({1, 0, 0, 1});
    // The new boxes show up in the frame only once another one has been drawn.
    StepFrame();
    EXPECT_TRUE(ColorNear(Pixel(30, 120), {0.25f, 0, 0.75f, 1}, 3));
}

TEST_F(UIRenderTest, CanvasesDrawOverSpritesAndBySortingOrder) {
    MakeCamera(10);
    auto& so = SceneObject::Create("sprite");
    auto& sr = so.AddComponent<engine::SpriteRenderer>();
    // 4 pixels at 0.1 pixels per unit. The view is only 10 x 20 units, so the sprite fills the
    // whole frame.
    sr.SetSprite(engine::Sprite::Create(engine::Texture::Solid(4, 4, Color::White()), 0.1f));  // 40 units
    // Far above the orders 5 and 1 of the canvases, to show that sprite and canvas orders are not
    // compared with each other.
    sr.SetSortingOrder(1000);
    sr.SetColor({0, 1, 0, 1});
    // The canvas with the higher order is made first, so drawing by creation order would put the
    // wrong one in front.
    auto& top = MakeCanvas(5, "top");
    Box(top.Object(), {0, 0}, {100, 100}).Object().AddComponent<Image>().SetColor({1, 0, 0, 1});
    auto& below = MakeCanvas(1, "below");
    Box(below.Object(), {50, 50}, {100, 100}).Object().AddComponent<Image>().SetColor({0, 0, 1, 1});
    StepFrame();
    // The red box covers 0 to 100 and the blue one 50 to 150, so this point lies in the overlap.
    EXPECT_TRUE(ColorNear(Pixel(75, 75), {1, 0, 0, 1}));    // higher sorting order over the other canvas
    EXPECT_TRUE(ColorNear(Pixel(125, 125), {0, 0, 1, 1}));  // canvas over the sprite
    EXPECT_TRUE(ColorNear(Pixel(180, 300), {0, 1, 0, 1}));  // the sprite elsewhere
    // Within a canvas, later siblings draw over earlier ones.
    Box(below.Object(), {50, 50}, {20, 20}).Object().AddComponent<Image>().SetColor({1, 1, 0, 1});
    StepFrame();
    EXPECT_TRUE(ColorNear(Pixel(110, 110), {0, 0, 1, 1}));
    Box(top.Object(), {120, 120}, {10, 10}).Object().AddComponent<Image>().SetColor({1, 1, 1, 1});
    StepFrame();
    // The white box covers 120 to 130 and belongs to the higher canvas, so it replaces the blue
    // seen here before.
    EXPECT_TRUE(ColorNear(Pixel(125, 125), {1, 1, 1, 1}));
}

TEST_F(UIRenderTest, WorldSpaceCanvasDrawsInWorldUnitsAfterSpritesAndBeforeOverlays) {
    MakeCamera(10);  // 20 pixels per unit, world origin at pixel (100, 200)
    auto& so = SceneObject::Create("sprite");
    auto& sr = so.AddComponent<engine::SpriteRenderer>();
    // 10 units are 200 pixels, so the sprite covers the full width and y 100 to 300, behind all
    // points sampled below.
    sr.SetSprite(engine::Sprite::Create(engine::Texture::Solid(4, 4, Color::White()), 0.4f));  // 10 units
    sr.SetSortingOrder(1000);
    sr.SetColor({0, 1, 0, 1});
    auto& wc = SceneObject::Create("world canvas");
    wc.AddComponent<engine::Canvas>().SetRenderMode(engine::CanvasRenderMode::WorldSpace);
    auto& root = wc.AddComponent<engine::UIRect>();
    root.SetSizeDelta({4, 2});
    wc.GetTransform().SetPosition({2, 0, 0});
    wc.AddComponent<Image>().SetColor({0, 0, 1, 1});
    auto& overlay = MakeCanvas();
    // Covers x 150 to 200 and y 190 to 210, so it overlaps the right end of the world canvas,
    // which ends at 180.
    Box(overlay.Object(), {150, 190}, {50, 20}).Object().AddComponent<Image>().SetColor({1, 0, 0, 1});
    StepFrame();
    // The world canvas spans x 0..4, y -1..1: pixels 100..180, 180..220.
    EXPECT_TRUE(ColorNear(Pixel(105, 200), {0, 0, 1, 1}));  // over the sprite despite its sorting order
    EXPECT_TRUE(ColorNear(Pixel(95, 200), {0, 1, 0, 1}));   // the sprite beside it
    EXPECT_TRUE(ColorNear(Pixel(160, 200), {1, 0, 0, 1}));  // the overlay over both
    // Five pixels above the world canvas, where the sprite shows again.
    EXPECT_TRUE(ColorNear(Pixel(140, 225), {0, 1, 0, 1}));
}

TEST_F(UIRenderTest, FilledImagesCoverOnlyTheirFraction) {
    MakeCamera(10);
    auto& canvas = MakeCanvas();
    // Each case names one point that must be covered at half fill and one that must not. From the
    // left, half of 100 pixels ends at x = 50, so x = 20 is red and x = 80 is empty; filling from
    // the end swaps the two.
    struct Case {
        engine::FillMethod method;
        bool fromEnd;
        engine::Vector2 filled, empty;
    } cases[] = {
        {engine::FillMethod::Horizontal, false, {20, 50}, {80, 50}},
        {engine::FillMethod::Horizontal, true, {80, 50}, {20, 50}},
        {engine::FillMethod::Vertical, false, {50, 20}, {50, 80}},
        {engine::FillMethod::Vertical, true, {50, 80}, {50, 20}},
        {engine::FillMethod::Radial360,
         false,
         {75, 75},
         {25, 75}},  // clockwise from the top: right half first
    };
    for (const auto& c : cases) {
        auto& r = Box(canvas.Object(), {0, 0}, {100, 100});
        auto& img = r.Object().AddComponent<Image>();
        img.SetColor({1, 0, 0, 1});
        img.SetFillMethod(c.method);
        img.SetFillFromEnd(c.fromEnd);
        // Half is used for every method, so both sample points keep well clear of the edge of the
        // fill.
        img.SetFillAmount(0.5f);
        StepFrame();
        EXPECT_TRUE(
            ColorNear(Pixel(static_cast<int>(c.filled.x), static_cast<int>(c.filled.y)), {1, 0, 0, 1}))
            << static_cast<int>(c.method) << c.fromEnd;
        // An empty part is not drawn at all, so the black background shows there.
        EXPECT_TRUE(ColorNear(Pixel(static_cast<int>(c.empty.x), static_cast<int>(c.empty.y)), {0, 0, 0, 1}))
            << static_cast<int>(c.method) << c.fromEnd;
        // The next case uses the same place, so this image has to go first, or its red would show
        // through the part that should be empty. The frame stepped after it draws the canvas
        // without the image.
        SceneObject::Destroy(&r.Object());
        StepFrame();
    }
}

// Counts pixels of the frame near each colour inside a region.
struct Census {
    // The last count takes pixels that are neither background nor close to one of the three
    // colours, such as the soft edges of glyphs.
    int red = 0, purple = 0, white = 0, other = 0;
};
// The area is in pixels and its upper bounds are left out: {0, 100, 32, 100} reads x 0 to 31 and y
// 100 to 199.
Census CountColours(testsupport::RenderTest& t, engine::RenderSystem& r, engine::Rect area) {
    (void)t;
    Census c;
    for (int y = static_cast<int>(area.y); y < static_cast<int>(area.YMax()); ++y) {
        for (int x = static_cast<int>(area.x); x < static_cast<int>(area.XMax()); ++x) {
            Color p = r.PixelAt(x, y);
            // Each channel may be off by 0.06, about 15 steps of 255. Alpha is not looked at.
            auto strong = [&](Color want) {
                // Coverage can be partial at glyph edges: accept only nearly full-strength pixels.
                return std::fabs(p.r - want.r) < 0.06f && std::fabs(p.g - want.g) < 0.06f &&
                       std::fabs(p.b - want.b) < 0.06f;
            };
            // Background means nearly black, so the counts make sense only in front of a black
            // camera background.
            if (p.r < 0.05f && p.g < 0.05f && p.b < 0.05f) {
                continue;  // background
            }
            // The three colours differ by far more than the tolerance, so a pixel can match only
            // one and the order of the tests does not matter.
            if (strong({1, 0, 0, 1})) {
                ++c.red;
            } else if (strong(Color::FromBytes(0xB7, 0x91, 0xB7))) {
                ++c.purple;
            } else if (strong({1, 1, 1, 1})) {
                ++c.white;
            } else {
                ++c.other;
            }
        }
    }
    return c;
}

TEST_F(UIRenderTest, TextRendersItsColourRunsInOrder) {
    MakeCamera(10);
    auto& canvas = MakeCanvas();
    auto& r = Box(canvas.Object(), {0, 100}, {200, 100});
    auto& text = r.Object().AddComponent<engine::Text>();
    text.SetFontSize(60);
    text.SetColor({1, 1, 1, 1});
    // Left alignment puts the first glyph at x = 0, which the regions counted below rely on.
    text.SetAlignment(engine::HorizontalAlign::Left, engine::VerticalAlign::Middle);
    text.SetText("<color=#B791B7>0</color>/12");
    StepFrame();
    ASSERT_EQ(text.Runs().size(), 2u);
    // The "0" is drawn first, on the left, in the tag's colour; "/12" follows in the label's colour.
    float zeroWidth = text.TextSize().x;
    // The text must reach past x = 40, where the right-hand region starts, or there would be
    // nothing to count in it.
    EXPECT_GT(zeroWidth, 40);
    // The two regions leave out x 32 to 39, so the place where one glyph ends and the next begins
    // does not have to be exact.
    Census left = CountColours(*this, Renderer(), {0, 100, 32, 100});
    Census right = CountColours(*this, Renderer(), {40, 100, 160, 100});
    EXPECT_GT(left.purple, 50);
    // Not one pixel in the label's own colour may appear under the tagged "0", nor a purple one
    // under "/12" below.
    EXPECT_EQ(left.white, 0);
    EXPECT_GT(right.white, 50);
    EXPECT_EQ(right.purple, 0);
    // No red yet, so any red counted after the change of colour comes from that change.
    EXPECT_EQ(left.red + right.red, 0);

    // Colour change without new text: only the colour of the plain run changes.
    text.SetColor({1, 0, 0, 1});
    StepFrame();
    right = CountColours(*this, Renderer(), {40, 100, 160, 100});
    // The plain run takes the new label colour although the text was not set again.
    EXPECT_GT(right.red, 50);
    EXPECT_EQ(right.white, 0);
}

TEST_F(UIRenderTest, TextAlignsAndWraps) {
    MakeCamera(10);
    auto& canvas = MakeCanvas();
    auto& r = Box(canvas.Object(), {0, 0}, {200, 400});
    auto& text = r.Object().AddComponent<engine::Text>();
    text.SetFontSize(40);
    text.SetText("Hi");
    // Each area is a 60 x 50 pixel patch where "Hi" should land: the top left corner, the middle
    // around (100, 200) and the bottom right corner.
    struct Case {
        engine::HorizontalAlign h;
        engine::VerticalAlign v;
        engine::Rect inkArea;
    } cases[] = {
        {engine::HorizontalAlign::Left, engine::VerticalAlign::Top, {0, 350, 60, 50}},
        {engine::HorizontalAlign::Center, engine::VerticalAlign::Middle, {70, 175, 60, 50}},
        {engine::HorizontalAlign::Right, engine::VerticalAlign::Bottom, {140, 0, 60, 50}},
    };
    for (const auto& c : cases) {
        text.SetAlignment(c.h, c.v);
        StepFrame();
        Census inside = CountColours(*this, Renderer(), c.inkArea);
        Census all = CountColours(*this, Renderer(), {0, 0, 200, 400});
        // Guards the next check, which would also hold if nothing were drawn and both counts were
        // zero.
        EXPECT_GT(inside.white, 20);
        // Equal counts mean that no full-strength pixel of the text lies outside the patch.
        EXPECT_EQ(inside.white, all.white) << static_cast<int>(c.h);
    }
    // Too long for 200 pixels at this font size, so wrapping has to break it more than once.
    text.SetText("one two three four five six");
    text.SetWrap(true);
    StepFrame();
    EXPECT_GT(text.LineCount(), 2);
    // The size is that of the wrapped text, so its widest line must fit the box.
    EXPECT_LE(text.TextSize().x, 200);
    text.SetWrap(false);
    StepFrame();
    // Without wrapping the text stays on one line, even where it is wider than its box.
    EXPECT_EQ(text.LineCount(), 1);
    // A line break in the text itself still counts while wrapping is off.
    text.SetText("a\nb");
    StepFrame();
    EXPECT_EQ(text.LineCount(), 2);
}

TEST_F(UIRenderTest, GradientEffectColoursItsEndsAndMiddle) {
    MakeCamera(10);
    auto& canvas = MakeCanvas();
    auto& r = Box(canvas.Object(), {0, 0}, {200, 400});
    auto& g = r.Object().AddComponent<engine::UIGradient>();
    // The first list holds colours and the second alphas, each paired with a position from 0 to 1.
    // Here alpha is 1 at both ends, so only the colour changes.
    g.SetGradient(engine::Gradient({{{1, 0, 0, 1}, 0}, {{0, 0, 1, 1}, 1}}, {{1, 0}, {1, 1}}));
    g.SetDirection(engine::GradientDirection::Vertical);
    StepFrame();
    // The vertical direction runs upwards: position 0 is the bottom row and 1 the top.
    EXPECT_TRUE(ColorNear(Pixel(100, 0), {1, 0, 0, 1}, 4));
    EXPECT_TRUE(ColorNear(Pixel(100, 399), {0, 0, 1, 1}, 4));
    // Half way between the keys, red and blue are mixed in equal parts.
    EXPECT_TRUE(ColorNear(Pixel(100, 200), {0.5f, 0, 0.5f, 1}, 4));
    // Taken after a drawn frame, so the first build is already included.
    int builds = g.RebuildCount();
    StepFrames(3);
    EXPECT_EQ(g.RebuildCount(), builds);  // nothing changed: the mesh is reused

    // Three keys and an alpha key, left to right: the middle key's colour lands in the middle.
    g.SetGradient(
        engine::Gradient({{{1, 0, 0, 1}, 0}, {{0, 1, 0, 1}, 0.5f}, {{0, 0, 1, 1}, 1}}, {{1, 0}, {0, 1}}));
    g.SetDirection(engine::GradientDirection::Horizontal);
    StepFrame();
    // Only growth is checked: the gradient and the direction both changed, and how many rebuilds
    // that takes is left open.
    EXPECT_GT(g.RebuildCount(), builds);
    // Position 0 is now the left edge, where alpha is still 1. It falls evenly to 0 at the right
    // edge.
    EXPECT_TRUE(ColorNear(Pixel(0, 200), {1, 0, 0, 1}, 4));
    EXPECT_TRUE(ColorNear(Pixel(100, 200), {0, 0.5f, 0, 1}, 4));  // green at half alpha over black
    EXPECT_TRUE(ColorNear(Pixel(199, 200), {0, 0, 0, 1}, 4));     // blue, fully transparent
}

}  // namespace
