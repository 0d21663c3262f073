/*
 * Checks the scene helpers on small trees built by hand: changing alpha, collecting and sorting
 * children, wrapping a node in a parent and unwrapping it, walking and destroying trees, setting
 * transforms, copying components and creating objects from templates. Each test builds its own
 * nodes, calls a helper and reads the tree back directly. Null targets, malformed ids and unknown
 * templates are covered beside the normal cases, since the helpers answer them differently: by
 * doing nothing, by throwing, or by returning null.
 */
#include "game/util/scene_object_utils.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/render/sprite_renderer.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/util/image_extension.h"
#include "support/engine_fixture.h"

namespace {

using engine::Color;
using engine::Image;
using engine::SceneObject;
using engine::Vector3;

class SceneObjectUtilsTest : public testsupport::EngineTest {
  protected:
    // The position is local to the parent, so a test can shift a whole group by moving the parent.
    static Image& ImageChild(SceneObject& parent, const std::string& name, Vector3 at = {}) {
        auto& o = parent.CreateChild(name);
        o.GetTransform().SetLocalPosition(at);
        return o.AddComponent<Image>();
    }
    // Results are compared by object name, which makes a failed order readable where pointers
    // would not be.
    static std::vector<std::string> Names(const std::vector<Image*>& images) {
        std::vector<std::string> out;
        for (auto* i : images) {
            out.push_back(i->Object().Name());
        }
        return out;
    }
};

TEST_F(SceneObjectUtilsTest, SetAlphaReplacesOnlyTheAlphaOfEveryKindOfTarget) {
    auto& o = SceneObject::Create("o");
    auto& image = o.AddComponent<Image>();
    // A new Image is white, so the three ones must survive the call.
    ImageExtension::SetAlpha(&image, 0.5f);
    EXPECT_EQ(image.GetColor(), (Color{1, 1, 1, 0.5f}));

    auto& sprite = o.AddComponent<engine::SpriteRenderer>();
    sprite.SetColor({0.2f, 0.4f, 0.6f, 1});
    SpriteExtension::SetAlpha(&sprite, 0.25f);
    EXPECT_EQ(sprite.GetColor(), (Color{0.2f, 0.4f, 0.6f, 0.25f}));

    auto& text = o.CreateChild("label").AddComponent<engine::Text>();
    text.SetColor({1, 0, 0, 0.1f});
    SpriteExtension::SetAlpha(&text, 1);
    EXPECT_EQ(text.GetColor(), (Color{1, 0, 0, 1}));

    ImageExtension::SetAlpha(nullptr, 0.5f);  // nothing to do, nothing breaks
}

TEST_F(SceneObjectUtilsTest, ChildrenByIdAreSortedByTheNumberAfterTheLastUnderscore) {
    auto& parent = SceneObject::Create("parent");
    // The ids are 3, 1, none, 2 and 1. "c" has no underscore and is left out, and "x_y_1" counts
    // from its last underscore. "b_1" and "x_y_1" share id 1 and keep the order in which they were
    // created.
    for (const char* name : {"a_3", "b_1", "c", "d_2", "x_y_1"}) {
        ImageChild(parent, name);
    }
    parent.CreateChild("no_9");  // no image: skipped
    EXPECT_EQ(Names(SceneObjectUtils::GetChildsOfTypeById<Image>(&parent)),
              (std::vector<std::string>{"b_1", "x_y_1", "d_2", "a_3"}));

    // An underscore followed by something other than a number is an error, not a reason to skip:
    // one such child makes the whole call throw, unlike "c" above.
    ImageChild(parent, "e_two");
    EXPECT_THROW(SceneObjectUtils::GetChildsOfTypeById<Image>(&parent), std::invalid_argument);
    // The whole string has to be an integer. Empty text, trailing letters, a bare sign, a decimal
    // point and a leading space are refused, while a sign before digits is accepted.
    for (const char* bad : {"", "3x", "-", "1.5", " 4"}) {
        EXPECT_THROW(SceneObjectUtils::ParseId(bad), std::invalid_argument) << bad;
    }
    EXPECT_EQ(SceneObjectUtils::ParseId("-12"), -12);
    EXPECT_EQ(SceneObjectUtils::ParseId("+7"), 7);
}

TEST_F(SceneObjectUtilsTest, ChildrenOfTypeComeInReadingOrderOfTheirWorldPositions) {
    // Positions are listed in creation order and the expected names are made from the same
    // coordinates. A larger y is higher and comes first; within a row a smaller x comes first.
    struct Case {
        std::vector<Vector3> positions;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {{{0, 0, 0}, {1, 1, 0}, {-1, 1, 0}}, {"(-1,1)", "(1,1)", "(0,0)"}},
        // A row of three, then a lower row of two: top row left to right, then the lower row.
        {{{2, 5, 0}, {0, 5, 0}, {1, 0, 0}, {1, 5, 0}, {0, 0, 0}},
         {"(0,5)", "(1,5)", "(2,5)", "(0,0)", "(1,0)"}},
    };
    for (const auto& c : cases) {
        auto& parent = SceneObject::Create("parent");
        parent.GetTransform().SetLocalPosition({100, 100, 0});  // world positions, not local ones
        for (auto p : c.positions) {
            // Appended piece by piece: GCC 12's optimiser warns (-Wrestrict, falsely) on "(" + ... .
            std::string name("(");
            name.append(std::to_string(static_cast<int>(p.x))).append(",");
            name.append(std::to_string(static_cast<int>(p.y))).append(")");
            ImageChild(parent, name, p);
        }
        EXPECT_EQ(Names(SceneObjectUtils::GetChildsOfType<Image>(&parent)), c.expected);
        SceneObject::Destroy(&parent);
    }
}

TEST_F(SceneObjectUtilsTest, WrappingAndUnwrappingKeepThePlaceOfTheNode) {
    auto& root = SceneObject::Create("root");
    auto& node = root.CreateChild("node");
    node.GetTransform().SetLocalPosition({10, 20, 1});

    // The box gets the node's position plus both vectors: (10,20,1) + (1,2,0) + (5,0,0) =
    // (16,22,1). The node gets the negated first vector, (-1,-2,0), so within root it ends at
    // (15,20,1). Only the second vector moves the node itself.
    SceneObject* box = SceneObjectUtils::IncapsulateSceneObject(&node, {1, 2, 0}, {5, 0, 0});
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Parent(), &root);
    EXPECT_EQ(node.Parent(), box);
    EXPECT_EQ(box->GetTransform().LocalPosition(), (Vector3{16, 22, 1}));
    EXPECT_EQ(node.GetTransform().LocalPosition(), (Vector3{-1, -2, 0}));

    // Unwrapping gives the node the box's own local position and drops the (-1,-2,0) it had
    // inside. The box leaves root, so root is back to one child.
    SceneObject* back = SceneObjectUtils::DecapsulateSceneObject(box);
    EXPECT_EQ(back, &node);
    EXPECT_EQ(node.Parent(), &root);
    EXPECT_EQ(node.GetTransform().LocalPosition(), (Vector3{16, 22, 1}));
    EXPECT_EQ(root.ChildCount(), 1u);
    EXPECT_EQ(SceneObjectUtils::DecapsulateSceneObject(&node), nullptr) << "no child: nothing changes";
    EXPECT_FALSE(node.IsDestroyed());
}

TEST_F(SceneObjectUtilsTest, WalksLayersAndChildDestructionCoverTheWholeTree) {
    auto& root = SceneObject::Create("root");
    auto& a = root.CreateChild("a");
    auto& a1 = a.CreateChild("a1");
    auto& b = root.CreateChild("b");
    // Made inactive so that the walks below prove they do not skip inactive nodes.
    b.SetActive(false);
    std::vector<std::string> order;
    // The walk visits the root first, then each child with its whole subtree before the next
    // sibling. GetAllChildren, in contrast, returns direct children only, so a1 is missing from
    // its result.
    SceneObjectUtils::DoWithAllChilds(&root, [&order](SceneObject& o) { order.push_back(o.Name()); });
    EXPECT_EQ(order, (std::vector<std::string>{"root", "a", "a1", "b"}));
    EXPECT_EQ(SceneObjectUtils::GetAllChildren(&root), (std::vector<SceneObject*>{&a, &b}));

    NodeUtils::SetLayerAllChildren(&root, 5);
    for (SceneObject* o : {&root, &a, &a1, &b}) {
        EXPECT_EQ(o->Layer(), 5) << o->Name();
    }
    NodeUtils::DestroyChildren(&root);
    // The children are gone from the parent as soon as the call returns, before a frame has run,
    // and the destruction reaches the grandchild a1 as well.
    EXPECT_EQ(root.ChildCount(), 0u);
    EXPECT_TRUE(a1.IsDestroyed());
    StepFrame();
}

TEST_F(SceneObjectUtilsTest, NodeSettersReplaceOneValueAndIgnoreMissingTargets) {
    auto& o = SceneObject::Create("o");
    o.GetTransform().SetLocalPosition({1, 2, 3});
    // The form with two values sets x and y and must leave z at 3.
    NodeUtils::SetLocalPosition(&o, 7, 8);
    EXPECT_EQ(o.GetTransform().LocalPosition(), (Vector3{7, 8, 3}));
    NodeUtils::SetLocalPositionX(&o, -1);
    NodeUtils::SetLocalPositionY(&o, -2);
    NodeUtils::SetLocalPositionZ(&o, -3);
    EXPECT_EQ(o.GetTransform().LocalPosition(), (Vector3{-1, -2, -3}));
    // A new node has scale 1 on each axis, so x and z must stay 1.
    NodeUtils::SetScaleY(&o, 4);
    EXPECT_EQ(o.GetTransform().LocalScale(), (Vector3{1, 4, 1}));
    EXPECT_FLOAT_EQ(NodeUtils::GetScaleY(&o), 4);

    NodeUtils::SetLocalPosition(nullptr, 1, 1);
    NodeUtils::SetScaleY(nullptr, 1);
    SceneObjectUtils::SafeSetActive(nullptr, true);
    SceneObjectUtils::SafeSetActive(&o, false);
    EXPECT_FALSE(o.ActiveSelf());
    EXPECT_EQ(SceneObjectUtils::SafeGetSceneObject(nullptr), nullptr);
    auto& image = o.AddComponent<Image>();
    EXPECT_EQ(SceneObjectUtils::SafeGetSceneObject(&image), &o);
    SceneObject::Destroy(&image);
    // The pointer is not null, but its component has been destroyed; the helper has to treat that
    // like null.
    EXPECT_EQ(SceneObjectUtils::SafeGetSceneObject(&image), nullptr);
    StepFrame();
}

TEST_F(SceneObjectUtilsTest, CopyComponentCopiesTheAuthoredValuesOfItsExactType) {
    auto& from = SceneObject::Create("from");
    auto& to = SceneObject::Create("to");
    auto& text = from.AddComponent<engine::Text>();
    text.SetText("Level 3");
    text.SetFontSize(52);
    text.SetColor({0.1f, 0.2f, 0.3f, 1});
    text.SetAlignment(engine::HorizontalAlign::Center, engine::VerticalAlign::Bottom);

    // The copy is a new component on the target object, and the source keeps its own.
    auto* copy = SceneObjectUtils::CopyComponentAs<engine::Text>(&text, to);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(&copy->Object(), &to);
    EXPECT_EQ(copy->GetText(), "Level 3");
    EXPECT_FLOAT_EQ(copy->FontSize(), 52);
    EXPECT_EQ(copy->GetColor(), text.GetColor());
    EXPECT_EQ(copy->GetHorizontalAlign(), engine::HorizontalAlign::Center);
    EXPECT_EQ(SceneObjectUtils::CopyComponentAs<Image>(&text, to), nullptr) << "a Text is not an Image";

    // Written as try and catch because the message is checked as well as the type; FAIL covers the
    // case where nothing is thrown.
    try {
        SceneObjectUtils::CopyComponent(nullptr, to);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Original object is null");
    }
}

TEST_F(SceneObjectUtilsTest, CreateSceneObjectTurnsTheTemplatesWorldPlaceIntoItsLocalPlace) {
    Rt().GetTemplates().Register("Marker", [](SceneObject& root) {
        root.GetTransform().SetLocalPosition({3, 4, 0});
    });
    auto& parent = SceneObject::Create("parent");
    parent.GetTransform().SetLocalPosition({100, 0, 0});
    // The template's root sits at (3,4,0) with no parent, so that is its world place. Under a
    // parent at (100,0,0) the same numbers become its local place, which puts it at (103,4,0) in
    // the world.
    SceneObject* made = SceneObjectUtils::CreateSceneObject("Marker", &parent);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Parent(), &parent);
    EXPECT_EQ(made->GetTransform().LocalPosition(), (Vector3{3, 4, 0}));
    EXPECT_EQ(SceneObjectUtils::CreateSceneObject("Nothing", &parent), nullptr);
    EXPECT_TRUE(Logs().Contains("CreateSceneObject: no template \"Nothing\""));
}

}  // namespace
