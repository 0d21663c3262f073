/*
 * Plays a named clip on a scene object and checks that its curves drive the opacity group and the
 * transform's scale. The fixture puts both components on one object and registers a half-second
 * clip, which the tests play or replace by name. Values are checked at the start, half way, at the
 * end and after it.
 */
#include "engine/ui/clip_player.h"

#include <gtest/gtest.h>

#include "engine/scene/scene_object.h"
#include "engine/ui/opacity_group.h"
#include "support/engine_fixture.h"

namespace {

using engine::AnimationClip;
using engine::ClipPlayer;
using engine::EasingCurve;

class ClipPlayerTest : public testsupport::EngineTest {
  protected:
    ClipPlayerTest() {
        auto& o = engine::SceneObject::Create("view");
        group = &o.AddComponent<engine::OpacityGroup>();
        player = &o.AddComponent<ClipPlayer>();
        AnimationClip show;
        show.name = "show";
        show.length = 0.5f;
        // The arguments are start time, start value, end time and end value: opacity goes from 0
        // to 1 in 0.5 s, four frames of 0.125 s.
        show.opacity = EasingCurve::Linear(0, 0, 0.5f, 1);
        show.scale = EasingCurve::Linear(0, 0.5f, 0.5f, 1);
        player->AddClip(show);
        Driver().SetFrameSeconds(0.125);
    }
    engine::OpacityGroup* group;
    ClipPlayer* player;
};

TEST_F(ClipPlayerTest, PlaysCurvesOnOpacityAndScaleForTheClipsLength) {
    EXPECT_TRUE(player->HasClip("show"));
    EXPECT_FALSE(player->HasClip("hide"));
    ASSERT_TRUE(player->Play("show"));
    EXPECT_FLOAT_EQ(group->Opacity(), 0);  // first values at once
    EXPECT_FLOAT_EQ(player->GetTransform().LocalScale().x, 0.5f);
    StepFrames(2);
    EXPECT_TRUE(player->IsPlaying("show"));
    EXPECT_NEAR(group->Opacity(), 0.5f, 1e-5);
    // Half way between the scale's start of 0.5 and its end of 1.
    EXPECT_NEAR(player->GetTransform().LocalScale().y, 0.75f, 1e-5);
    StepFrames(2);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_FLOAT_EQ(group->Opacity(), 1);
    EXPECT_FLOAT_EQ(player->GetTransform().LocalScale().z, 1);
    // A finished clip leaves its last values in place.
    StepFrames(2);
    EXPECT_FLOAT_EQ(group->Opacity(), 1);
}

TEST_F(ClipPlayerTest, UnknownClipIsAnErrorAndAddClipReplacesByName) {
    EXPECT_FALSE(player->Play("hide"));
    EXPECT_TRUE(Logs().Contains("ClipPlayer on 'view': no clip named 'hide'"));
    EXPECT_FALSE(player->IsPlaying());
    AnimationClip longer;
    longer.name = "show";
    longer.length = 2;
    player->AddClip(longer);
    // The name is the key, so the second "show" takes the place of the first.
    EXPECT_EQ(player->ClipCount(), 1u);
    EXPECT_FLOAT_EQ(player->GetClip("show")->length, 2);
}

}  // namespace
