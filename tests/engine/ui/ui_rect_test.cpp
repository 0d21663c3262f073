/*
 * Checks the arithmetic that turns anchors, pivot, anchored position and size delta into corners,
 * in screen pixels for overlay canvases and in world units for world-space ones. The fixture sets
 * the shared screen size, a canvas takes its scale from it, and child rectangles are laid out
 * against their parent's size. Corners are read back through the whole chain of parents, so a
 * change of screen, parent size or parent scale has to show in them.
 */
#include "engine/ui/ui_rect.h"

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "support/engine_fixture.h"

namespace {

using engine::Canvas;
using engine::SceneObject;
using engine::UIRect;
using engine::Vector2;

class UIRectTest : public testsupport::EngineTest {
  protected:
    UIRectTest() { engine::Screen::SetSize(1080, 1920); }
    // The screen size is static and some tests change it, so it is put back for whatever test runs
    // next.
    ~UIRectTest() override { engine::Screen::SetSize(1080, 1920); }

    UIRect& MakeCanvas() {
        auto& o = SceneObject::Create("Canvas");
        o.AddComponent<Canvas>();
        return o.AddComponent<UIRect>();
    }
    // Anchors are fractions of the parent's size. The size delta is added to the span between
    // them, and the position is the pivot's offset from the anchors.
    static UIRect& Child(UIRect& parent, Vector2 aMin, Vector2 aMax, Vector2 pivot, Vector2 pos,
                         Vector2 size) {
        auto& o = parent.Object().CreateChild("child");
        auto& r = o.AddComponent<UIRect>();
        r.SetAnchors(aMin, aMax);
        r.SetPivot(pivot);
        r.SetSizeDelta(size);
        r.SetAnchoredPosition(pos);
        return r;
    }
};

TEST_F(UIRectTest, WorldCornersOfAnchoredRectanglesInScreenPixels) {
    // In "stretched with margins" the anchors span 1080 and the delta takes off 40, so the width
    // is 1040 and x runs from 20 to 1060. In "top-right" the pivot sits at 1080 - 10 = 1070, and
    // the box extends 100 to the left of it, to 970.
    struct Case {
        const char* name;
        Vector2 aMin, aMax, pivot, pos, size;
        Vector2 bottomLeft, topRight;
    } cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {490, 935}, {590, 985}},
        {"centred, moved",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {10, -20},
         {100, 50},
         {500, 915},
         {600, 965}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {5, 6}, {10, 20}, {5, 6}, {15, 26}},
        {"top-right, pivot top-right",
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -10},
         {100, 100},
         {970, 1810},
         {1070, 1910}},
        {"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0}, {1080, 1920}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -100}, {20, 50}, {1060, 1870}},
        {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 200}, {0, 1720}, {1080, 1920}},
        {"bottom banner offset", {0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {-80, 150}, {40, 30}, {1040, 180}},
    };
    UIRect& canvas = MakeCanvas();
    for (const auto& c : cases) {
        UIRect& r = Child(canvas, c.aMin, c.aMax, c.pivot, c.pos, c.size);
        // The corners go clockwise from the bottom left, so 0 and 2 are opposite and fix the
        // rectangle.
        auto corners = r.WorldCorners();
        EXPECT_NEAR(corners[0].x, c.bottomLeft.x, 1e-3) << c.name;
        EXPECT_NEAR(corners[0].y, c.bottomLeft.y, 1e-3) << c.name;
        EXPECT_NEAR(corners[2].x, c.topRight.x, 1e-3) << c.name;
        EXPECT_NEAR(corners[2].y, c.topRight.y, 1e-3) << c.name;
        // Top-left and bottom-right complete the rectangle.
        EXPECT_NEAR(corners[1].x, c.bottomLeft.x, 1e-3) << c.name;
        EXPECT_NEAR(corners[1].y, c.topRight.y, 1e-3) << c.name;
        EXPECT_NEAR(corners[3].x, c.topRight.x, 1e-3) << c.name;
        EXPECT_NEAR(corners[3].y, c.bottomLeft.y, 1e-3) << c.name;
        // Removes the child, so that each case has the canvas to itself.
        SceneObject::Destroy(&r.Object());
    }
}

TEST_F(UIRectTest, CanvasScalesFromThePortraitReference) {
    UIRect& root = MakeCanvas();
    Canvas& canvas = *root.Object().GetComponent<Canvas>();
    // Match 0 scales by width and 1 by height. Between them the blend is geometric: at 1080 x 3840
    // the ratios are 1 and 2, and match 0.5 gives the square root of 2, not 1.5.
    struct Case {
        int w, h;
        float match, scale;
    } cases[] = {
        {1080, 1920, 0.5f, 1}, {540, 960, 0.5f, 0.5f}, {540, 960, 0, 0.5f},
        {1080, 3840, 0, 1},    {1080, 3840, 1, 2},     {1080, 3840, 0.5f, 1.41421356f},
    };
    for (const auto& c : cases) {
        engine::Screen::SetSize(c.w, c.h);
        canvas.SetMatchWidthOrHeight(c.match);
        EXPECT_NEAR(canvas.ScaleFactor(), c.scale, 1e-4) << c.w << "x" << c.h << " match " << c.match;
        // The canvas always covers the screen exactly.
        EXPECT_NEAR(root.Size().x * canvas.ScaleFactor(), c.w, 1e-2);
        EXPECT_NEAR(root.Size().y * canvas.ScaleFactor(), c.h, 1e-2);
    }
    // Children keep their reference-pixel layout, scaled: a 100-unit box at half scale is 50 pixels.
    engine::Screen::SetSize(540, 960);
    canvas.SetMatchWidthOrHeight(0.5f);
    UIRect& box = Child(root, {0, 0}, {0, 0}, {0, 0}, {100, 200}, {100, 100});
    auto corners = box.WorldCorners();
    EXPECT_NEAR(corners[0].x, 50, 1e-3);
    EXPECT_NEAR(corners[0].y, 100, 1e-3);
    // The right edge is at 200 units, which is pixel 100 at half scale.
    EXPECT_NEAR(corners[2].x, 100, 1e-3);
}

TEST_F(UIRectTest, NestedRectanglesFollowTheirParentsSizeAndScale) {
    UIRect& root = MakeCanvas();
    UIRect& panel = Child(root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200});
    UIRect& inner = Child(panel, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20});
    EXPECT_EQ(inner.Size(), Vector2(380, 180));
    // The inner size is read straight after this, with no frame or layout call between, so it must
    // follow the parent on demand: 600 - 20 = 580 and 300 - 20 = 280.
    panel.SetSizeDelta({600, 300});
    EXPECT_EQ(inner.Size(), Vector2(580, 280));
    // Scaling the panel leaves inner's own size at 580 x 280 but halves it on screen to 290 x 140,
    // which is 145 and 70 on either side of the centre (540, 960).
    panel.GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    auto c = inner.WorldCorners();
    EXPECT_NEAR(c[0].x, 540 - 145, 1e-3);
    EXPECT_NEAR(c[2].y, 960 + 70, 1e-3);
    EXPECT_EQ(inner.ScreenRect(), engine::Rect(395, 890, 290, 140));
    EXPECT_TRUE(inner.ContainsScreenPoint({400, 900}));
    // x = 390 is five pixels left of inner's edge at 395.
    EXPECT_FALSE(inner.ContainsScreenPoint({390, 900}));
}

TEST_F(UIRectTest, DirectTransformMovesBecomeTheAnchoredPosition) {
    UIRect& root = MakeCanvas();
    UIRect& r = Child(root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {50, 50});
    EXPECT_EQ(r.GetTransform().LocalPosition(), engine::Vector3(10, 20, 0));
    // Writes the transform behind the rectangle's back. The anchored position must pick this up,
    // or the next layout would undo the move.
    r.GetTransform().SetLocalPosition({30, 25, 0});
    EXPECT_EQ(r.AnchoredPosition(), Vector2(30, 25));
    r.SetAnchoredPosition({-5, 0});
    EXPECT_EQ(r.GetTransform().LocalPosition(), engine::Vector3(-5, 0, 0));
    // Changing the parent's size keeps the anchored position and moves the transform.
    UIRect& pinned = Child(root, {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {20, 20});
    engine::Screen::SetSize(540, 960);  // canvas shrinks to 1080 x 1920 at scale 0.5: same units
    engine::Screen::SetSize(1080, 2400);
    // No frame is stepped here, so the layout for the taller screen is asked for directly.
    pinned.Layout();
    EXPECT_EQ(pinned.AnchoredPosition(), Vector2(-10, -10));
}

TEST_F(UIRectTest, WorldSpaceCanvasIsSizedInWorldUnitsAndPlacedByItsTransform) {
    auto& o = SceneObject::Create("Backdrop");
    o.AddComponent<Canvas>().SetRenderMode(engine::CanvasRenderMode::WorldSpace);
    auto& root = o.AddComponent<UIRect>();
    // The root is centred on its transform, so 40 x 30 units at x = 5 span -15 to 25 across and
    // -15 to 15 up.
    root.SetSizeDelta({40, 30});
    o.GetTransform().SetLocalPosition({5, 0, 0});
    auto c = root.WorldCorners();
    EXPECT_NEAR(c[0].x, -15, 1e-4);
    EXPECT_NEAR(c[0].y, -15, 1e-4);
    EXPECT_NEAR(c[2].x, 25, 1e-4);
    EXPECT_NEAR(c[2].y, 15, 1e-4);
    // Seen through a camera: 1080 x 1920 pixels over 30 x ~53 units.
    auto& camObj = SceneObject::Create("cam");
    auto& cam = camObj.AddComponent<engine::Camera>();
    // This is half the view's height. It makes the view 30 units wide, so 1080 pixels come to 36
    // per unit.
    cam.SetOrthographicSize(15 * 1920.0f / 1080.0f);
    cam.SetPixelSize(1080, 1920);
    cam.SetMain();
    engine::Rect s = root.ScreenRect();
    EXPECT_NEAR(s.x, 540 + (-15) * 36, 1e-2);
    // 1440 pixels is wider than the screen: the rectangle is not clipped to it.
    EXPECT_NEAR(s.width, 40 * 36, 1e-2);
}

}  // namespace
