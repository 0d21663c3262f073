/*
 * Checks the point-in-polygon test, first on bare point lists and then on a shape component in a
 * scene. The component takes its points in local space but answers for world points, so the
 * transforms of its object and the parent both enter the result.
 */
#include "engine/input/polygon_hit_shape.h"

#include <gtest/gtest.h>

#include "engine/scene/scene_object.h"
#include "support/engine_fixture.h"

namespace {

using engine::PolygonHitShape;
using engine::Vector2;

// The point (1.5, 1.5) lies inside the bounding box but in the notch of the L, so a box test alone
// would get it wrong.
TEST(PolygonContainsTest, Cases) {
    // An L shape (concave).
    std::vector<Vector2> l{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    struct Case {
        Vector2 p;
        bool inside;
    } cases[] = {
        {{0.5f, 0.5f}, true},  {{1.5f, 0.5f}, true},   {{0.5f, 1.5f}, true},
        {{1.5f, 1.5f}, false}, {{-0.1f, 0.5f}, false}, {{2, 0.5f}, true},  // on an edge
        {{1, 1}, true},                                                    // on the inner corner
        {{3, 3}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PolygonHitShape::Contains(l, c.p), c.inside) << c.p.x << "," << c.p.y;
    }
    // Two points enclose no area, so even the middle of the segment is outside.
    EXPECT_FALSE(PolygonHitShape::Contains({{0, 0}, {1, 1}}, {0.5f, 0.5f}));
}

class PolygonHitShapeTest : public testsupport::EngineTest {};

TEST_F(PolygonHitShapeTest, WorldPointTestFollowsTheTransformAndTheEnabledFlag) {
    auto& parent = engine::SceneObject::Create("parent");
    parent.GetTransform().SetPosition({10, 0, 0});
    auto& o = parent.CreateChild("item");
    o.GetTransform().SetLocalPosition({0, 5, 0});
    o.GetTransform().SetLocalRotation(90);
    o.GetTransform().SetLocalScale({2, 2, 1});
    auto& shape = o.AddComponent<PolygonHitShape>();
    shape.SetPoints({{0, 0}, {1, 0}, {1, 0.5f}, {0, 0.5f}});  // 2 x 1 after scaling, turned to 1 wide, 2 tall
    // The object stands at (10, 5) and a local (x, y) lands at (10 - 2y, 5 + 2x), so the shape
    // covers x 9 to 10 and y 5 to 7.
    EXPECT_TRUE(shape.OverlapPoint({9.5f, 6.5f}));
    EXPECT_FALSE(shape.OverlapPoint({10.5f, 6.5f}));
    EXPECT_FALSE(shape.OverlapPoint({9.5f, 7.5f}));
    engine::Rect b = shape.WorldBounds();
    EXPECT_NEAR(b.x, 9, 1e-5);
    EXPECT_NEAR(b.YMax(), 7, 1e-5);
    shape.SetEnabled(false);
    EXPECT_FALSE(shape.OverlapPoint({9.5f, 6.5f}));
    shape.SetEnabled(true);
    // Scaling to zero puts all points on (10, 5) and cannot be undone, so not even that point is a
    // hit.
    o.GetTransform().SetLocalScale({0, 0, 1});  // collapsed: contains nothing
    EXPECT_FALSE(shape.OverlapPoint({10, 5}));
}

}  // namespace
