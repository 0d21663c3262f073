// Hints on a real data service and broker: every hint ends its own blocking operation, also when a second
// one is asked for while the first is flying, and the hinted cat keeps its ring until it is found.

#include "game/level_hints.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/ui/ui_signals.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_object.h"
#include "game/game_look.h"
#include "game/i_game_play_data_service.h"
#include "game/level_analytics.h"
#include "game/level_image.h"
#include "game/level_item.h"
#include "game/ui/menu_fixture.h"

namespace {

using namespace menutest;
using engine::SceneObject;

class LevelHintsTest : public MenuTest {
  protected:
    // A picture of `count` items, the current level's.
    LevelImage& Picture(int count) {
        auto& root = SceneObject::Create("Items");
        auto& image = root.AddComponent<LevelImage>();
        for (int i = 0; i < count; ++i) {
            auto& o = root.CreateChild("cat_" + std::to_string(i + 1));
            o.GetTransform().SetPosition({static_cast<float>(i) * 3, 0, 0});
            auto& sprite = o.AddComponent<engine::SpriteRenderer>();
            sprite.SetSprite(engine::Sprite::Create(GameLook::SolidTexture(), 4));
            auto& item = o.AddComponent<LevelItem>();
            item.id = i + 1;
            item.spriteRenderer = &sprite;
            image.levelItems.push_back(&item);
        }
        // Loading the progress takes no id, so the level id must be set before it.
        auto& data = Get<IGamePlayDataService>();
        data.SetLevelId(1);
        data.LoadCurrentLevelProgress();
        data.SetLevelImage(&image);
        return image;
    }
    // Counts the items that carry a ring, not the rings: an item with two would still add one.
    int Rings(const LevelImage& image) {
        int n = 0;
        for (LevelItem* item : image.levelItems) {
            n += item->Object().Find(LevelItem::HINT_RING) != nullptr;
        }
        return n;
    }

  public:
    // The handlers are public because the test body, a class derived from this one, names them as
    // &LevelHintsTest::OnStart; C++ does not let a derived class form that pointer to a protected
    // member of its base.
    int starts = 0, ends = 0;
    void OnStart(const UiBlockingOperationStart&) { ++starts; }
    void OnEnd(const UiBlockingOperationEnd&) { ++ends; }
};

TEST_F(LevelHintsTest, EveryHintEndsItsOwnBlockingOperationWhateverOverlapsAndLeavesARingTillTheFind) {
    Start();
    Broker().Subscribe<UiBlockingOperationStart>(
        Action<UiBlockingOperationStart>::Bind<&LevelHintsTest::OnStart>(this));
    Broker().Subscribe<UiBlockingOperationEnd>(
        Action<UiBlockingOperationEnd>::Bind<&LevelHintsTest::OnEnd>(this));
    LevelImage& image = Picture(3);
    auto& data = Get<IGamePlayDataService>();
    LevelAnalytics analytics(Analytics(), data);
    // Declared after analytics, which it is given, so it is destroyed first.
    auto hints = std::make_unique<LevelHints>(Broker(), data, analytics);

    // With 5 frames between, the second hint starts in mid-flight of the first; with 0, both are
    // asked for before a frame runs. The cases share one LevelHints and one picture, so whatever
    // one leaves behind meets the next.
    struct Case {
        const char* what;
        int shows;
        int framesBetween;
    } cases[] = {{"one hint", 1, 0}, {"a second while the first flies", 2, 5}, {"two in one frame", 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        starts = ends = 0;
        for (int i = 0; i < c.shows; ++i) {
            hints->Show({});
            StepFrames(static_cast<std::uint64_t>(c.framesBetween));
        }
        EXPECT_TRUE(hints->Running());
        StepFrames(120);  // two seconds: every flight is over
        EXPECT_FALSE(hints->Running());
        EXPECT_EQ(starts, c.shows);
        EXPECT_EQ(ends, c.shows) << "a blocking operation was left open: the UI would stay locked";
        // No locker root at all counts as unlocked, just like an empty one.
        EXPECT_TRUE(Ui().GetLockerRoot() == nullptr || Ui().GetLockerRoot()->ChildCount() == 0);
        for (LevelItem* item : image.levelItems) {
            EXPECT_EQ(item->spriteRenderer->GetColor(), engine::Color(1, 1, 1, 1)) << "a flash left its tint";
        }
    }
    // The use count runs on across the cases: 1 + 2 + 2 shows.
    EXPECT_EQ(data.CurrentLevelProgress().hintShowUse, 5);

    // The rings stay on the cats shown, one each, until they are found.
    const int rings = Rings(image);
    // The test does not fix which cats are picked, so five hints may fall on one, two or all three
    // of them.
    EXPECT_GE(rings, 1);
    EXPECT_LE(rings, 3);
    // One more second at the same frame rate: a ring must not time out by itself.
    StepFrames(60);
    EXPECT_EQ(Rings(image), rings);
    for (LevelItem* item : image.levelItems) {
        item->Collect();
    }
    // The rings are counted after a frame has run, which leaves room for a removal that is
    // completed at the end of the frame.
    StepFrame();
    EXPECT_EQ(Rings(image), 0);

    // Binding the same method and object again names the subscription to drop. Left in place, it
    // would keep a pointer to this test object after its end.
    Broker().Unsubscribe<UiBlockingOperationStart>(
        Action<UiBlockingOperationStart>::Bind<&LevelHintsTest::OnStart>(this));
    Broker().Unsubscribe<UiBlockingOperationEnd>(
        Action<UiBlockingOperationEnd>::Bind<&LevelHintsTest::OnEnd>(this));
}

}  // namespace
