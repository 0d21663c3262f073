/*
 * Checks the audio service by calling it on a booted host and reading back the state of its
 * players after stepping frames. The fixture boots the host and runs the first frame before each
 * test body, so the service is already running with sound off and music on. Effects therefore need
 * the sound option raised first, through the options object whose events the service follows. Time
 * moves only when a test steps frames or advances, so player returns, fades and the end of
 * positional sounds are seen just after such a step. Clips are generated in memory with known
 * lengths, which the waits are chosen around.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/services/audio/audio_fixture.h"
#include "core/services/audio/audio_service.h"
#include "core/services/audio/sounds_loader_controller.h"
#include "engine/audio/audio_channel.h"
#include "engine/audio/audio_system.h"
#include "engine/scene/scene_object.h"

namespace audiotest {
namespace {

using engine::AudioClipRef;
using engine::AudioPlayer;
using engine::SceneObject;
using Vant::Games::Core::ServiceStatus;
using Vant::Games::Core::Services::SoundsLoaderController;

// Pooled and music players sit on the same object, so this count includes both and shows when the
// pool has added a player.
std::size_t PlayersOn(const SceneObject& object) {
    return object.GetComponents<AudioPlayer>().size();
}

TEST_F(AudioServiceTest, RunMakesTwoPooledPlayersAndTwoMusicPlayersOnTheServicesObject) {
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->GetStatus(), ServiceStatus::Running);
    EXPECT_EQ(audio->ClassName(), "Vant.Games.Core.Services.AudioService");
    // The order matters as well as the count: effects take players from the front, so the first
    // effect lands on FxSource1.
    ASSERT_EQ(audio->FreePlayers().size(), 2u);
    EXPECT_EQ(audio->FreePlayers()[0], audio->FxSource1());
    EXPECT_EQ(audio->FreePlayers()[1], audio->FxSource2());
    EXPECT_TRUE(audio->BusyPlayers().empty());
    EXPECT_NE(audio->MusicSourceMain(), audio->MusicSource());
    // Two pooled players plus two music players; the music ones are not in the free list.
    EXPECT_EQ(PlayersOn(audio->Object()), 4u);
    EXPECT_EQ(audio->MusicSourceMain()->OutputChannel()->Name(), "MusicBus");
    EXPECT_EQ(audio->MusicSource()->OutputChannel()->Name(), "MusicBus");
    // Until the options are applied, effects are silent and music is on.
    EXPECT_FALSE(audio->IsSoundEnabled());
    EXPECT_TRUE(audio->IsMusicEnabled());
}

TEST_F(AudioServiceTest, TheOptionsSwitchSoundAndMusic) {
    // The options already hold true for both, but the service learns of it only through the
    // events, which InitializeOptions raises even for unchanged values. Sound goes from off to on
    // here without any option changing.
    options->InitializeOptions();
    EXPECT_TRUE(audio->IsSoundEnabled());
    EXPECT_TRUE(audio->IsMusicEnabled());
    options->SetSound(false);
    options->SetMusic(false);
    EXPECT_FALSE(audio->IsSoundEnabled());
    EXPECT_FALSE(audio->IsMusicEnabled());
}

TEST_F(AudioServiceTest, ThreeEffectsInOneFrameUseBothPooledPlayersAndCreateAThird) {
    // Without this event the service still has sound off, and none of the three effects would take
    // a player.
    options->SetSound(true);
    AudioClipRef clip = Tone("meow", 0.5);
    for (int i = 0; i < 3; ++i) {
        audio->PlaySound(clip, false, false);
    }
    // No frame is stepped between the calls, so no player can come back in time: the first two
    // effects empty the pool and the third has to add a player to the same object, giving 4 + 1 =
    // 5.
    ASSERT_EQ(audio->BusyPlayers().size(), 3u);
    EXPECT_EQ(audio->BusyPlayers()[0], audio->FxSource1());
    EXPECT_EQ(audio->BusyPlayers()[1], audio->FxSource2());
    AudioPlayer* third = audio->BusyPlayers()[2];
    EXPECT_EQ(&third->Object(), &audio->Object());
    EXPECT_TRUE(audio->FreePlayers().empty());
    EXPECT_EQ(PlayersOn(audio->Object()), 5u);
    for (AudioPlayer* p : audio->BusyPlayers()) {
        EXPECT_EQ(p->Clip(), clip);
        EXPECT_TRUE(p->IsPlaying());
    }

    // The clip lasts 0.5 s: at 0.45 s the players are still held, and the further 0.1 s brings the
    // total to 0.55 s, past the end.
    Advance(0.45);
    EXPECT_EQ(audio->BusyPlayers().size(), 3u) << "busy until the clip's length has passed";
    Advance(0.1);
    EXPECT_TRUE(audio->BusyPlayers().empty());
    // The added player joins the pool for good, and the three come back in the order they were
    // taken.
    EXPECT_EQ(audio->FreePlayers(),
              (std::vector<AudioPlayer*>{audio->FxSource1(), audio->FxSource2(), third}));

    // The pool never shrinks and the next effect takes the first free player.
    audio->PlaySound(clip, false, false);
    EXPECT_EQ(audio->BusyPlayers(), std::vector<AudioPlayer*>{audio->FxSource1()});
    EXPECT_EQ(PlayersOn(audio->Object()), 5u);
}

TEST_F(AudioServiceTest, APlayerReturnsAfterTheNominalLengthWhateverItsPitch) {
    options->SetSound(true);
    // All twenty start in the same frame, so the pool grows from 2 to 20 players, each with its
    // own random pitch.
    for (int i = 0; i < 20; ++i) {
        audio->PlaySound(Tone("tap", 0.2), true, true);
    }
    // At pitch 0.9 a 0.2 s clip would sound for about 0.222 s, so some players could still be
    // sounding at 0.21 s. All are back by then because the return is timed by the clip's length,
    // not by the end of playback.
    Advance(0.21);
    EXPECT_TRUE(audio->BusyPlayers().empty());
    EXPECT_EQ(audio->FreePlayers().size(), 20u);
}

TEST_F(AudioServiceTest, ANameThatMatchesNoClipPlaysNothingAndTakesNoPlayer) {
    options->SetSound(true);
    audio->SoundClips().push_back(Tone("tap", 0.2));
    audio->PlaySound("Tap", true, false);  // names are case-sensitive
    audio->PlaySound("missing", true, false);
    audio->PlaySound(AudioClipRef(), true, false);
    EXPECT_EQ(audio->FreePlayers().size(), 2u);
    EXPECT_TRUE(audio->BusyPlayers().empty());

    audio->PlaySound("tap", true, false);
    ASSERT_EQ(audio->BusyPlayers().size(), 1u);
    EXPECT_EQ(audio->BusyPlayers()[0]->Clip()->Name(), "tap");
}

TEST_F(AudioServiceTest, WithTheSoundOptionOffNoEffectPlaysButMusicDoes) {
    options->SetSound(false);
    auto& target = SceneObject::Create("cat");
    // Counted after the target is created, so any difference later can only come from the effect
    // calls.
    const std::size_t objects = Rt().AllObjects().size();
    audio->SoundClips().push_back(Tone("meow", 0.5));
    audio->PlaySound("meow", false, true);
    audio->PlaySound(&target, "meow", false, true);
    EXPECT_EQ(audio->FreePlayers().size(), 2u);
    EXPECT_TRUE(audio->BusyPlayers().empty());
    EXPECT_EQ(Rt().AllObjects().size(), objects) << "no positional object either";

    audio->PlayMusic(Tone("theme", 10.0), true, true, 1.0f);
    EXPECT_TRUE(audio->MusicSourceMain()->IsPlaying());
}

TEST_F(AudioServiceTest, EffectsGoToTheirChannelAndRandomPitchStaysInTheConfiguredRange) {
    options->SetSound(true);
    AudioClipRef clip = Tone("tap", 0.2);
    // The first flag picks the channel, UI when true and game when false; the second asks for a
    // random pitch.
    audio->PlaySound(clip, true, false);
    audio->PlaySound(clip, false, false);
    EXPECT_EQ(audio->BusyPlayers()[0]->OutputChannel()->Name(), "UiBus");
    EXPECT_EQ(audio->BusyPlayers()[1]->OutputChannel()->Name(), "GameBus");

    std::set<float> pitches;
    for (int round = 0; round < 10; ++round) {
        // Waiting 0.25 s outlasts the 0.2 s clip, so each round begins with no busy players and
        // back() is the effect just started.
        Advance(0.25);
        audio->PlaySound(clip, true, true);
        const float pitch = audio->BusyPlayers().back()->Pitch();
        EXPECT_GE(pitch, 0.9f);
        EXPECT_LE(pitch, 1.1f);
        pitches.insert(pitch);
    }
    // More than one value in ten rounds shows that the pitch is drawn anew for each effect, not
    // once per service.
    EXPECT_GT(pitches.size(), 1u);

    // A pooled player that last played at a random pitch plays the next plain effect at the clip's own.
    Advance(0.25);
    AudioPlayer* next = audio->FreePlayers().front();
    // Makes sure the player still carries an old random pitch; otherwise the check after the next
    // effect would pass without any reset.
    EXPECT_NE(next->Pitch(), 1.0f);
    audio->PlaySound(clip, true, false);
    EXPECT_EQ(next->Pitch(), 1.0f);
}

TEST_F(AudioServiceTest, APositionalEffectPlaysOnAThrowAwayObjectWhereTheTargetIs) {
    options->SetSound(true);
    auto& parent = SceneObject::Create("picture");
    parent.GetTransform().SetPosition({10, 20, 0});
    auto& target = parent.CreateChild("cat");
    target.GetTransform().SetLocalPosition({3, 4, 0});
    target.GetTransform().SetLocalRotation(30);
    audio->SoundClips().push_back(Tone("meow", 0.5));

    // Positional effects look the clip up by name in SoundClips, as the plain ones do, but play on
    // a new object of their own.
    audio->PlaySound(&target, "meow", false, true);
    SceneObject* sound = nullptr;
    for (SceneObject* o : Rt().AllObjects()) {
        if (o->Name() == "meow (positional sound)") {
            sound = o;
        }
    }
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->Parent(), nullptr) << "placed at the target, not attached to it";
    // The target's world position, not its local one: 10 + 3 and 20 + 4, as the parent has no
    // rotation.
    EXPECT_EQ(sound->GetTransform().Position(), (engine::Vector3{13, 24, 0}));
    EXPECT_FLOAT_EQ(sound->GetTransform().Rotation(), 30);
    auto* player = sound->GetComponent<AudioPlayer>();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_FALSE(player->Loop());
    EXPECT_EQ(player->SpatialBlend(), 1.0f);
    EXPECT_EQ(player->MinDistance(), 5.0f);
    EXPECT_EQ(player->MaxDistance(), 300.0f);
    EXPECT_EQ(player->OutputChannel()->Name(), "GameBus");
    EXPECT_GE(player->Pitch(), 0.9f);
    EXPECT_LE(player->Pitch(), 1.1f);
    EXPECT_EQ(audio->FreePlayers().size(), 2u) << "the pool is not used";

    // The weak handle turns false once the object is destroyed, so it can be tested after the raw
    // pointer has become invalid.
    engine::Weak<SceneObject> handle(sound);
    SceneObject::Destroy(&parent);  // the target going away does not cut the sound short
    Advance(0.45);
    EXPECT_TRUE(handle);
    Advance(0.1);
    EXPECT_FALSE(handle);

    // Someone else destroying the object first is fine; a missing target plays nothing.
    audio->PlaySound(&SceneObject::Create("other"), "meow", false, false);
    // Removes the sound's object ahead of its normal end, while the service still expects to
    // finish with it.
    for (SceneObject* o : Rt().AllObjects()) {
        if (o->Name() == "meow (positional sound)") {
            SceneObject::Destroy(o);
        }
    }
    audio->PlaySound(nullptr, "meow", false, false);
    // Runs past the 0.5 s clip, so the end of the already destroyed sound falls due; a failure
    // there would show up as an exception in the log.
    Advance(0.6);
    EXPECT_TRUE(Logs().Lines(engine::LogLevel::Exception).empty());
}

TEST_F(AudioServiceTest, MusicFadesInATenthPerFrameToTheLastStepNotAboveTheTarget) {
    AudioClipRef theme = Tone("theme", 10.0);
    audio->MusicClips().push_back(theme);
    audio->PlayMusic("theme", true, true, 1.0f);
    AudioPlayer* main = audio->MusicSourceMain();
    EXPECT_EQ(main->Clip(), theme);
    EXPECT_TRUE(main->Loop());
    EXPECT_TRUE(main->IsPlaying());
    // Starting a fade sets the volume to zero at once; the first tenth is added in the next frame.
    EXPECT_EQ(main->Volume(), 0.0f);
    EXPECT_FALSE(audio->MusicSource()->IsPlaying());

    for (int frame = 1; frame <= 9; ++frame) {
        StepFrame();
        EXPECT_NEAR(main->Volume(), 0.1f * frame, 1e-6f) << "frame " << frame;
    }
    // The tenth step, accumulated in 32-bit floats, is 1.0000001: above the target, so it is not set.
    StepFrames(5);
    EXPECT_FLOAT_EQ(main->Volume(), 0.9f);
    EXPECT_LT(main->Volume(), 1.0f);

    audio->PlayMusic("no such music", true, false, 1.0f);
    EXPECT_FALSE(audio->MusicSource()->IsPlaying());
    // In 32-bit floats five steps of a tenth sum to 0.5, which is not above the target, so a fade
    // to 0.5 ends on it, unlike the one to 1.0.
    audio->PlayMusic(theme, false, false, 0.5f);
    StepFrames(10);
    EXPECT_TRUE(audio->MusicSource()->IsPlaying());
    EXPECT_FALSE(audio->MusicSource()->Loop());
    EXPECT_FLOAT_EQ(audio->MusicSource()->Volume(), 0.5f);
}

TEST_F(AudioServiceTest, MusicTurnedOffDuringAFadeInPausesWhileTheFadeKeepsStepping) {
    audio->PlayMusic(Tone("theme", 10.0), true, true, 1.0f);
    AudioPlayer* main = audio->MusicSourceMain();
    StepFrames(3);
    options->SetMusic(false);
    EXPECT_TRUE(main->IsPaused());
    const float at = main->Volume();
    // Three frames brought the volume to 0.3 and three more bring it to 0.6 while paused: the fade
    // does not look at the pause, so music turned on again resumes at the level the fade has
    // reached.
    StepFrames(3);
    EXPECT_TRUE(main->IsPaused());
    EXPECT_NEAR(main->Volume(), at + 0.3f, 1e-6f);

    options->SetMusic(true);
    EXPECT_TRUE(main->IsPlaying());
    EXPECT_FALSE(main->IsPaused());
}

TEST_F(AudioServiceTest, MusicStartedWhileDisabledFadesWithoutPlayingAndStartsWhenEnabled) {
    options->SetMusic(false);
    AudioClipRef theme = Tone("theme", 10.0);
    audio->PlayMusic(theme, true, true, 1.0f);
    AudioPlayer* main = audio->MusicSourceMain();
    // The clip is assigned even though music is off; that is what lets the option start it later
    // without another PlayMusic call.
    EXPECT_EQ(main->Clip(), theme);
    EXPECT_FALSE(main->IsPlaying());
    // Twelve frames are more than the nine steps that change the volume, so the fade is over
    // before music is enabled.
    StepFrames(12);
    EXPECT_FLOAT_EQ(main->Volume(), 0.9f);
    EXPECT_FALSE(main->IsPlaying());

    options->SetMusic(true);
    EXPECT_TRUE(main->IsPlaying());
    EXPECT_FALSE(audio->MusicSource()->IsPlaying()) << "a player without a clip stays silent";
}

TEST_F(AudioServiceTest, StopMusicFadesOutATenthPerFrameThenStops) {
    audio->PlayMusic(Tone("theme", 10.0), true, true, 1.0f);
    AudioPlayer* main = audio->MusicSourceMain();
    // Lets the fade-in finish, so the fade-out starts from a settled 0.9.
    StepFrames(12);
    audio->StopMusic(true);
    EXPECT_FLOAT_EQ(main->Volume(), 0.9f);
    // From 0.9000001 the ninth step is a hair above zero, so it is still set.
    for (int frame = 1; frame <= 9; ++frame) {
        StepFrame();
        EXPECT_NEAR(main->Volume(), 0.9f - 0.1f * frame, 1e-6f) << "frame " << frame;
        EXPECT_TRUE(main->IsPlaying());
    }
    // The tenth step would take the volume below zero, so it is not set and the player is stopped
    // instead.
    StepFrame();
    EXPECT_FALSE(main->IsPlaying());
    // The volume stays at the last value set.
    EXPECT_GT(main->Volume(), 0.0f);
    EXPECT_LT(main->Volume(), 1e-6f);
}

TEST_F(AudioServiceTest, ALoaderRegistersItsClipsWhileItLives) {
    AudioClipRef tap = Tone("tap", 0.1), meow = Tone("meow", 0.5), theme = Tone("theme", 5.0);
    audio->SoundClips().push_back(tap);
    auto& scene = SceneObject::Create("Sounds");
    // Of the four entries only meow is added, and once: tap is already registered, the null is
    // skipped and the second meow is a duplicate. The loader's own list keeps all four. The flags
    // tell whether sounds and music stay registered after the loader is gone.
    auto& loader = scene.AddComponent<SoundsLoaderController>(
        std::vector<AudioClipRef>{tap, nullptr, meow, meow}, false, std::vector<AudioClipRef>{theme}, true);
    EXPECT_EQ(audio->SoundClips(), (std::vector<AudioClipRef>{tap, meow})) << "present and not yet known";
    EXPECT_EQ(audio->MusicClips(), std::vector<AudioClipRef>{theme});
    EXPECT_TRUE(loader.SoundClips.size() == 4u);

    // Removal goes by the loader's list, not by who added a clip, so tap goes too. The removed
    // clips are also unloaded, which the test can still ask through its own references.
    SceneObject::Destroy(&scene);
    EXPECT_TRUE(audio->SoundClips().empty()) << "removed, the one that was there before too";
    EXPECT_FALSE(tap->IsLoaded());
    EXPECT_FALSE(meow->IsLoaded());
    EXPECT_EQ(audio->MusicClips(), std::vector<AudioClipRef>{theme}) << "kept: MusicLoadOnce";
    EXPECT_TRUE(theme->IsLoaded());
}

TEST_F(AudioServiceTest, DestroyingALoaderTakesAClipThatAnotherLoaderSharesToo) {
    AudioClipRef tap = Tone("tap", 0.1), purr = Tone("purr", 0.4);
    auto& first = SceneObject::Create("first");
    first.AddComponent<SoundsLoaderController>(std::vector<AudioClipRef>{tap}, false,
                                               std::vector<AudioClipRef>{}, false);
    auto& second = SceneObject::Create("second");
    // Adds only purr, since tap is already registered by the first loader.
    second.AddComponent<SoundsLoaderController>(std::vector<AudioClipRef>{tap, purr}, true,
                                                std::vector<AudioClipRef>{}, false);
    EXPECT_EQ(audio->SoundClips(), (std::vector<AudioClipRef>{tap, purr}));

    // Registrations are not counted per loader: tap leaves the service although the second loader
    // still lists it, and only purr remains.
    SceneObject::Destroy(&first);
    EXPECT_EQ(audio->SoundClips(), std::vector<AudioClipRef>{purr});
    SceneObject::Destroy(&second);
    EXPECT_EQ(audio->SoundClips(), std::vector<AudioClipRef>{purr}) << "SoundLoadOnce keeps its clips";
    EXPECT_TRUE(purr->IsLoaded());
}

TEST_F(AudioServiceTest, AnUnloadedClipStopsItsEffect) {
    options->SetSound(true);
    AudioClipRef meow = Tone("meow", 5.0);
    audio->PlaySound(meow, false, false);
    AudioPlayer* player = audio->BusyPlayers().front();
    ASSERT_TRUE(player->IsPlaying());
    // The clip is 5 s long and no frame is stepped, so the stop can only come from the unload,
    // which reaches the player immediately.
    meow->Unload();
    EXPECT_FALSE(player->IsPlaying());
}

}  // namespace
}  // namespace audiotest
