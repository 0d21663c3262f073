#pragma once
// An overlay canvas whose reference resolution equals the test surface, so one canvas unit is one pixel.

#include "engine/render/render_test_support.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"

namespace testsupport {

class UIRenderTest : public RenderTest {
  protected:
    UIRenderTest() { engine::Screen::SetSize(kWidth, kHeight); }
    ~UIRenderTest() override { engine::Screen::SetSize(1080, 1920); }

    engine::UIRect& MakeCanvas(int sortingOrder = 0, const char* name = "Canvas") {
        auto& o = engine::SceneObject::Create(name);
        auto& c = o.AddComponent<engine::Canvas>();
        c.SetReferenceResolution({kWidth, kHeight});
        c.SetSortingOrder(sortingOrder);
        return o.AddComponent<engine::UIRect>();
    }
    // A child rectangle with its bottom-left corner at `pos` (canvas pixels) and the given size.
    static engine::UIRect& Box(engine::SceneObject& parent, engine::Vector2 pos, engine::Vector2 size,
                               const char* name = "box") {
        auto& o = parent.CreateChild(name);
        auto& r = o.AddComponent<engine::UIRect>();
        r.SetAnchors({0, 0}, {0, 0});
        r.SetPivot({0, 0});
        r.SetSizeDelta(size);
        r.SetAnchoredPosition(pos);
        return r;
    }
};

}  // namespace testsupport
