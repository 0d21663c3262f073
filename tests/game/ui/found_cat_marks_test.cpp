/*
 * Checks the badges that FoundCatMarks puts on collected cats, using a hand-built picture instead
 * of a loaded level. The picture reaches the component through the game data service, and badges
 * appear or change on the next StepFrame, so each change to `collected` is followed by a frame
 * before anything is checked. The on/off switch arrives in two ways: as a FoundMarksChanged
 * signal, which acts without a frame, and as a stored option read when the component is created.
 */
#include "game/ui/found_cat_marks.h"

#include <gtest/gtest.h>

#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_object.h"
#include "game/level_item.h"
#include "game/ui/menu_fixture.h"

namespace {

using engine::SceneObject;

class FoundCatMarksTest : public menutest::MenuTest {
  protected:
    // A picture of three 1 x 1 unit cats.
    LevelImage& Picture() {
        auto& root = SceneObject::Create("Items");
        auto& image = root.AddComponent<LevelImage>();
        for (int i = 0; i < 3; ++i) {
            auto& o = root.CreateChild("cat_" + std::to_string(i + 1));
            o.GetTransform().SetLocalPosition({static_cast<float>(i) * 3, 0, 0});
            auto& sprite = o.AddComponent<engine::SpriteRenderer>();
            // The buffer holds 100 * 100 pixels of 4 bytes, which makes 40000; a change of texture
            // size has to change this number too.
            sprite.SetSprite(engine::Sprite::Create(
                engine::Texture::FromPixels(100, 100, std::vector<std::uint8_t>(40000, 255))));
            auto& item = o.AddComponent<LevelItem>();
            item.id = i + 1;
            // Set by hand because no level loader runs here; the test reads the cat's sorting
            // order through this pointer.
            item.spriteRenderer = &sprite;
            image.levelItems.push_back(&item);
        }
        return image;
    }
    // The badge is looked up by name below the cat itself, so null means that this cat has no
    // badge yet.
    static SceneObject* MarkOf(LevelItem* item) { return item->Object().Find(FoundCatMarks::MARK_NAME); }
};

TEST_F(FoundCatMarksTest, FoundCatsGetABadgeThatTheSwitchHidesAndShowsAtOnce) {
    Start();
    auto& marks = SceneObject::Create("Marks").AddComponent<FoundCatMarks>();
    LevelImage& image = Picture();
    Get<IGamePlayDataService>().SetLevelImage(&image);
    StepFrame();
    EXPECT_EQ(marks.MarkCount(), 0);

    image.levelItems[1]->collected = true;
    StepFrame();
    SceneObject* mark = MarkOf(image.levelItems[1]);
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->ActiveSelf());
    EXPECT_EQ(MarkOf(image.levelItems[0]), nullptr);
    auto* badge = mark->GetComponent<engine::SpriteRenderer>();
    // The badge has to sort above its cat, or the cat's own sprite would cover it.
    EXPECT_GT(badge->SortingOrder(), image.levelItems[1]->spriteRenderer->SortingOrder());
    engine::Rect b = badge->Bounds();
    EXPECT_NEAR(b.width, 0.6f, 0.01f) << "a share of the cat's size";
    // A second frame with the same collected cat must find the existing badge rather than add
    // another.
    StepFrame();
    EXPECT_EQ(marks.MarkCount(), 1) << "one badge per cat";

    Broker().Dispatch(FoundMarksChanged{false});
    EXPECT_FALSE(mark->ActiveSelf());
    // Collected while the switch is off: the badge is still created, only inactive, so switching
    // on later needs no new object.
    image.levelItems[2]->collected = true;
    StepFrame();
    ASSERT_NE(MarkOf(image.levelItems[2]), nullptr);
    EXPECT_FALSE(MarkOf(image.levelItems[2])->ActiveSelf()) << "made while off, hidden";
    Broker().Dispatch(FoundMarksChanged{true});
    EXPECT_TRUE(mark->ActiveSelf());
    EXPECT_TRUE(MarkOf(image.levelItems[2])->ActiveSelf());
    // The service was given the picture's address, so it is cleared before the test ends, and one
    // more frame runs with no picture set.
    Get<IGamePlayDataService>().SetLevelImage(nullptr);
    StepFrame();
}

TEST_F(FoundCatMarksTest, TheStoredOptionDecidesFromTheStart) {
    Start();
    // Stored before the component is created, since the next check reads Enabled() with no signal
    // sent and no frame run.
    FoundMarksOption::Set(Get<Vant::Games::Core::Services::IPlayerPrefsService>(), false);
    auto& marks = SceneObject::Create("Marks").AddComponent<FoundCatMarks>();
    EXPECT_FALSE(marks.Enabled());
    LevelImage& image = Picture();
    image.levelItems[0]->collected = true;
    Get<IGamePlayDataService>().SetLevelImage(&image);
    StepFrame();
    ASSERT_NE(MarkOf(image.levelItems[0]), nullptr);
    EXPECT_FALSE(MarkOf(image.levelItems[0])->ActiveSelf());
    Get<IGamePlayDataService>().SetLevelImage(nullptr);
    StepFrame();
}

}  // namespace
