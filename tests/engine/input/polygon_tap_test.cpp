// Tap selection end to end: a pointer event, the camera, a polygon hit shape and its sprite's order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/pointer_event.h"
#include "engine/input/polygon_hit_shape.h"
#include "engine/input/tap_selectable.h"
#include "engine/input/touch.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_object.h"
#include "support/engine_fixture.h"

namespace engine {
namespace {

using PolygonTapTest = testsupport::EngineTest;

// Builds a 2 x 2 square centred on the given point. The order is set on the sprite alone, so a
// pick between overlapping items has to take it from there.
TapSelectable& MakeItem(const std::string& name, Vector2 at, int order) {
    auto& o = SceneObject::Create(name);
    o.GetTransform().SetPosition({at.x, at.y, 0});
    o.AddComponent<SpriteRenderer>().SetSortingOrder(order);
    o.AddComponent<PolygonHitShape>().SetPoints({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});
    return o.AddComponent<TapSelectable>();
}

TEST_F(PolygonTapTest, TopmostEnabledShapeIsSelectedBeforeFingerDown) {
    auto& cam = SceneObject::Create("camera").AddComponent<Camera>();
    cam.SetOrthographicSize(10);
    cam.SetPixelSize(1080, 1920);
    cam.SetMain();
    auto& low = MakeItem("low", {0, 0}, 1);
    auto& high = MakeItem("high", {0.5f, 0}, 5);
    std::vector<std::string> order;
    // One handler serves both items and writes the name, so the log shows which was chosen as well
    // as when.
    auto onSelect = [&](TapSelectable& s) { order.push_back("select " + s.Object().Name()); };
    low.OnSelect().Subscribe(onSelect);
    high.OnSelect().Subscribe(onSelect);
    Touch::Current().FingerDown().Subscribe([&](Finger&) { order.push_back("down"); });

    // Low covers x from -1 to 1 and high from -0.5 to 1.5, so world x 0.25 lies in both. Going
    // through the camera keeps pixel numbers out of the test.
    Vector2 overlap = cam.WorldToScreen({0.25f, 0, 0});
    // Pushing only queues the event; the selection and the finger-down happen in the frame stepped
    // next.
    Touch::Current().Push(MakePointerDown(0, overlap));
    StepFrame();
    Touch::Current().Push(MakePointerUp(0, overlap));
    StepFrame();
    // Order 5 beats order 1, and only the winner is selected. Lifting the finger adds no entry.
    EXPECT_EQ(order, (std::vector<std::string>{"select high", "down"}));

    // A found item switches its shape off: the one below it is picked now.
    order.clear();
    // Only the shape is disabled; the sprite with the higher order and the selectable stay on. The
    // pick must therefore skip the item for its shape alone.
    high.GetComponent<PolygonHitShape>()->SetEnabled(false);
    Touch::Current().Push(MakePointerDown(1, overlap));
    StepFrame();
    EXPECT_EQ(order, (std::vector<std::string>{"select low", "down"}));
}

}  // namespace
}  // namespace engine
