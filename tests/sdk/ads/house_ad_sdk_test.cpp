// The house-ads stand-in SDK: latency and fill, events raised in later frames, the full-screen overlay
// (countdown, reward, close button, clicks, above every other canvas), the banner strip, and a frame of
// the overlay drawn by the software renderer.

#include "sdk/ads/house_ad_sdk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/backends/sdl/render_system.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_rect.h"
#include "support/engine_fixture.h"

namespace {

using engine::Color;
using engine::SceneObject;
using sdk::ads::AdErrorCode;
using sdk::ads::HouseAdKind;
using sdk::ads::HouseAdSdk;
using sdk::ads::HouseAdsOptions;

// Short, fixed times that the tests step just past: 0.55 s for the 0.5 s initialisation, 1.05 s
// for the 1 s load. With autoClose off, an ad whose countdown has ended waits for its close
// button.
HouseAdsOptions Options(bool autoClose) {
    HouseAdsOptions o;
    o.initializationLatency = 0.5;
    o.loadLatency = 1;
    o.interstitialSeconds = 5;
    o.rewardedSeconds = 15;
    o.bannerRefreshSeconds = 30;
    o.autoClose = autoClose;
    return o;
}

// Make builds the SDK and turns its events into strings in one list, so a test can compare kinds,
// ad units, error codes and order at once. Initialize and LoadRewarded then bring the SDK to a
// known state and empty the list, leaving only what the test itself causes. Make must come first,
// because the other helpers use the SDK it creates.
class HouseAdsTest : public testsupport::EngineTest {
  protected:
    // Positions in the tests rely on this size: its centre is {540, 960}.
    HouseAdsTest() { engine::Screen::SetSize(1080, 1920); }
    // A second call replaces the SDK of the first. A fill rate of 1 lets loads succeed, and 0
    // makes them fail with NO_FILL.
    void Make(bool autoClose, float fillRate = 1) {
        auto o = Options(autoClose);
        o.fillRate = fillRate;
        _sdk = std::make_unique<HouseAdSdk>(o);
        auto& e = _sdk->Events();
        e.SdkInitialized.Subscribe([this] { events.push_back("initialized"); });
        e.InterstitialLoaded.Subscribe([this](const std::string& u) { events.push_back("i.loaded " + u); });
        e.InterstitialLoadFailed.Subscribe([this](const std::string& u, int c) {
            events.push_back("i.loadFailed " + u + " " + std::to_string(c));
        });
        e.InterstitialFailedToDisplay.Subscribe([this](const std::string& u, int c) {
            events.push_back("i.displayFailed " + u + " " + std::to_string(c));
        });
        e.InterstitialDisplayed.Subscribe(
            [this](const std::string& u) { events.push_back("i.displayed " + u); });
        e.InterstitialClicked.Subscribe([this](const std::string& u) { events.push_back("i.clicked " + u); });
        e.InterstitialHidden.Subscribe([this](const std::string& u) { events.push_back("i.hidden " + u); });
        e.RewardedLoaded.Subscribe([this](const std::string& u) { events.push_back("r.loaded " + u); });
        e.RewardedDisplayed.Subscribe([this](const std::string& u) { events.push_back("r.displayed " + u); });
        e.RewardedClicked.Subscribe([this](const std::string& u) { events.push_back("r.clicked " + u); });
        e.RewardedHidden.Subscribe([this](const std::string& u) { events.push_back("r.hidden " + u); });
        e.RewardedReceivedReward.Subscribe(
            [this](const std::string& u) { events.push_back("r.reward " + u); });
        e.BannerLoaded.Subscribe([this](const std::string& u) { events.push_back("b.loaded " + u); });
        e.BannerLoadFailed.Subscribe([this](const std::string& u, int c) {
            events.push_back("b.loadFailed " + u + " " + std::to_string(c));
        });
    }
    // Returns void because it uses ASSERT. A failure in here leaves this helper only; the calling
    // test goes on.
    void Initialize() {
        _sdk->InitializeSdk();
        Driver().AdvanceSeconds(0.55);
        ASSERT_TRUE(_sdk->IsInitialized());
        events.clear();
    }
    void LoadRewarded() {
        _sdk->LoadRewardedAd("reward");
        Driver().AdvanceSeconds(1.05);
        ASSERT_TRUE(_sdk->IsRewardedAdReady("reward"));
        events.clear();
    }
    HouseAdSdk& Sdk() { return *_sdk; }
    // Declared before _sdk and so destroyed after it: the subscribed lambdas write to this list,
    // which must live as long as the SDK.
    std::vector<std::string> events;

  private:
    std::unique_ptr<HouseAdSdk> _sdk;
};

TEST_F(HouseAdsTest, InitialisationAndLoadsCompleteAfterTheirLatencyInLaterFrames) {
    Make(true);
    Sdk().InitializeSdk();
    EXPECT_TRUE(events.empty());
    Driver().AdvanceSeconds(0.4);
    EXPECT_TRUE(events.empty());
    // 0.4 + 0.15 = 0.55 seconds in all, just past the latency of 0.5.
    Driver().AdvanceSeconds(0.15);
    EXPECT_EQ(events, std::vector<std::string>{"initialized"});
    events.clear();
    Sdk().LoadInterstitial("inter");
    Sdk().LoadInterstitial("inter");  // already loading: one load
    EXPECT_FALSE(Sdk().IsInterstitialReady("inter"));
    Driver().AdvanceSeconds(1.05);
    EXPECT_EQ(events, std::vector<std::string>{"i.loaded inter"});
    EXPECT_TRUE(Sdk().IsInterstitialReady("inter"));
    // Readiness is kept for each ad unit, so loading one says nothing about another.
    EXPECT_FALSE(Sdk().IsInterstitialReady("other"));
}

TEST_F(HouseAdsTest, NoFillAndCallsBeforeInitialisationFail) {
    Make(true, 0);
    // Both calls come before InitializeSdk. Their failures are held until the next frame and then
    // arrive in the order of the calls.
    Sdk().LoadInterstitial("inter");
    Sdk().ShowInterstitial("inter");
    EXPECT_TRUE(events.empty());  // never inside the call
    StepFrame();
    EXPECT_EQ(events, (std::vector<std::string>{
                          "i.loadFailed inter " + std::to_string(AdErrorCode::NOT_INITIALIZED),
                          "i.displayFailed inter " + std::to_string(AdErrorCode::NOT_INITIALIZED)}));
    Initialize();
    Sdk().LoadInterstitial("inter");
    Driver().AdvanceSeconds(1.05);
    // Once initialised, a load without fill reports only after the load latency, not in the next
    // frame.
    EXPECT_EQ(events, std::vector<std::string>{"i.loadFailed inter " + std::to_string(AdErrorCode::NO_FILL)});
    events.clear();
    // The failed load left nothing to show, so the error is now NOT_READY rather than
    // NOT_INITIALIZED.
    Sdk().ShowInterstitial("inter");
    StepFrame();
    EXPECT_EQ(events,
              std::vector<std::string>{"i.displayFailed inter " + std::to_string(AdErrorCode::NOT_READY)});
}

TEST_F(HouseAdsTest, ARewardedVideoCountsDownGrantsItsRewardAndClosesByItsButton) {
    Make(false);
    Initialize();
    LoadRewarded();
    // A view of the game below, with a button that must not get taps through the ad.
    auto& view = SceneObject::Create("GameView");
    view.AddComponent<engine::Canvas>().SetSortingOrder(100);
    view.AddComponent<engine::UIRect>().Stretch();
    auto& below = view.CreateChild("Button");
    below.AddComponent<engine::UIRect>().Stretch();
    below.AddComponent<engine::Image>();
    int belowTaps = 0;
    below.AddComponent<engine::Button>().AddListener([&] { ++belowTaps; });

    Sdk().ShowRewardedAd("reward");
    EXPECT_FALSE(Sdk().IsRewardedAdReady("reward"));  // a shown ad is used up
    ASSERT_TRUE(Sdk().IsShowing());
    // The SDK says it is showing as soon as the call returns, but the displayed event waits for
    // this frame.
    StepFrame();
    EXPECT_EQ(events, std::vector<std::string>{"r.displayed reward"});
    EXPECT_TRUE(Sdk().Overlay()->ActiveInHierarchy());
    EXPECT_FALSE(Sdk().IsCloseButtonVisible());

    events.clear();
    // A tap on the card counts as a click on the ad; the countdown goes on and the ad stays open.
    EXPECT_TRUE(engine::UIInput::Tap(Sdk().CardCentre()));
    EXPECT_EQ(events, std::vector<std::string>{"r.clicked reward"});
    EXPECT_TRUE(engine::UIInput::IsOverUI({20, 20}));
    EXPECT_FALSE(engine::UIInput::Tap({20, 20}));  // the backdrop swallows it, and it is no control
    EXPECT_EQ(belowTaps, 0);

    events.clear();
    // Half a second of the 15 is left. The tolerance of 0.05 covers the single frame already
    // stepped above.
    Driver().AdvanceSeconds(14.5);
    EXPECT_TRUE(events.empty());
    EXPECT_NEAR(Sdk().RemainingSeconds(), 0.5, 0.05);
    // 14.5 + 0.55 passes 15 seconds. The reward comes when the countdown ends, not when the ad is
    // closed, so the hidden event must not be in the list yet.
    Driver().AdvanceSeconds(0.55);
    EXPECT_EQ(events, std::vector<std::string>{"r.reward reward"});
    EXPECT_TRUE(Sdk().IsCloseButtonVisible());
    EXPECT_TRUE(Sdk().IsShowing());  // a window: the player closes it

    events.clear();
    EXPECT_TRUE(engine::UIInput::Tap(Sdk().CloseButtonCentre()));
    EXPECT_EQ(events, std::vector<std::string>{"r.hidden reward"});
    EXPECT_FALSE(Sdk().IsShowing());
    // The overlay object still exists after closing and is only switched off, so Overlay() can
    // still be used here.
    EXPECT_FALSE(Sdk().Overlay()->ActiveSelf());
    // The result is not checked: the point lies on the button that fills the screen, and the
    // counter shows whether the tap arrived.
    engine::UIInput::Tap({540, 960});
    EXPECT_EQ(belowTaps, 1);  // the ad is gone: taps reach the game again
}

TEST_F(HouseAdsTest, HeadlessAnAdClosesItselfWhenItsCountdownEnds) {
    Make(true);
    Initialize();
    Sdk().LoadInterstitial("inter");
    Driver().AdvanceSeconds(1.05);
    events.clear();
    Sdk().ShowInterstitial("inter");
    Sdk().ShowInterstitial("inter");  // one at a time
    // 4.9 of the 5 seconds: the ad must still be open, and the refused second call must neither
    // replace it nor restart its countdown.
    Driver().AdvanceSeconds(4.9);
    EXPECT_EQ(events, (std::vector<std::string>{
                          "i.displayed inter",
                          "i.displayFailed inter " + std::to_string(AdErrorCode::ALREADY_SHOWING)}));
    // 5.05 seconds in all. With autoClose on, the hidden event comes without any tap.
    Driver().AdvanceSeconds(0.15);
    EXPECT_EQ(events.back(), "i.hidden inter");
    EXPECT_FALSE(Sdk().IsShowing());
}

TEST_F(HouseAdsTest, TheBannerIsAStripAtTheBottomCentreShownOnceLoadedAndRefreshed) {
    Make(true);
    Initialize();
    Sdk().CreateBanner("banner", sdk::ads::BannerPosition::BottomCenter);
    // Asking before the load has finished is allowed: the request is remembered, and the banner
    // appears once it has loaded.
    Sdk().ShowBanner("banner");
    EXPECT_FALSE(Sdk().IsBannerVisible());  // not loaded yet
    Driver().AdvanceSeconds(1.05);
    EXPECT_EQ(events, std::vector<std::string>{"b.loaded banner"});
    EXPECT_TRUE(Sdk().IsBannerVisible());
    auto* strip = Sdk().Banner()->GetComponentInChildren<engine::Image>();
    ASSERT_NE(strip, nullptr);
    engine::Rect r = strip->GetRect()->ScreenRect();
    // Screen y is measured from the bottom edge, so 0 means that the strip touches it; 540 is the
    // middle of the 1080 wide screen.
    EXPECT_NEAR(r.y, 0, 0.5);
    EXPECT_NEAR(r.Center().x, 540, 0.5);
    EXPECT_GT(r.width, 900);
    // One refresh interval. The first load ended about one second after CreateBanner, so exactly
    // one more loaded event is due by now.
    Driver().AdvanceSeconds(30);
    EXPECT_EQ(events.size(), 2u);  // a fresh creative: loaded again
    Sdk().HideBanner("banner");
    EXPECT_FALSE(Sdk().IsBannerVisible());
}

TEST_F(HouseAdsTest, TheProgramsWordsReachTheBannerAtOnceAndTheVideoWhenItShows) {
    Make(false);
    Initialize();
    Sdk().CreateBanner("banner", sdk::ads::BannerPosition::BottomCenter);
    Sdk().ShowBanner("banner");
    Driver().AdvanceSeconds(1.05);
    auto texts = [](SceneObject* root) {
        std::vector<std::string> out;
        for (auto* t : root->GetComponentsInChildren<engine::Text>()) {
            out.push_back(t->GetText());
        }
        return out;
    };
    // Looks for a text equal to the whole string, not for a part of it.
    auto has = [&texts](SceneObject* root, const std::string& text) {
        auto all = texts(root);
        return std::find(all.begin(), all.end(), text) != all.end();
    };
    EXPECT_TRUE(has(Sdk().Banner(), HouseAdSdk::Creative().bannerText));
    LoadRewarded();
    Sdk().ShowRewardedAd("reward");
    StepFrame();
    EXPECT_TRUE(has(Sdk().Overlay(), "Rewarded video"));
    // Just past the 15 seconds, so the close button is there to tap. This ad must be closed before
    // the second can show, as only one runs at a time.
    Driver().AdvanceSeconds(15.1);
    EXPECT_TRUE(engine::UIInput::Tap(Sdk().CloseButtonCentre()));

    sdk::ads::HouseAdCreative creative;
    creative.bannerText = "Кошки-прятки";
    // The creative is static, shared by every SDK object in the process, while the overlay's
    // wording belongs to the options of one SDK.
    HouseAdSdk::SetCreative(creative);
    // Changes a copy of the current options, so that the latencies and countdown lengths set by
    // Make are kept.
    HouseAdsOptions o = Sdk().Options();
    o.texts.rewardedHeader = "Видео с наградой";
    o.texts.rewardIn = "Награда через {0} с";
    Sdk().SetOptions(o);
    EXPECT_TRUE(has(Sdk().Banner(), "Кошки-прятки")) << "the banner on screen takes the new words at once";
    LoadRewarded();
    Sdk().ShowRewardedAd("reward");
    StepFrame();
    EXPECT_TRUE(has(Sdk().Overlay(), "Видео с наградой"));
    // The {0} is filled with the seconds left, which right after opening still read as the full
    // 15.
    EXPECT_TRUE(has(Sdk().Overlay(), "Награда через 15 с"));
    // Puts the default creative back, because the static value would otherwise carry over into
    // tests that run later in the same process.
    HouseAdSdk::SetCreative({});
}

// The overlay as drawn, over a game view and the banner: checked by pixels and written as a PNG
// (to $PEEKABOO_SHOT_DIR when set) for people to look at.
TEST_F(HouseAdsTest, TheOverlayDrawsAboveEveryViewAndTheBanner) {
    const int w = 540, h = 960;
    Driver().SetFrameSeconds(0.25);  // software frames are slow; the countdown needs few of them
    auto renderer = engine::RenderSystem::ForSurface(w, h);
    ASSERT_NE(renderer, nullptr);
    renderer->Install(Rt().Loop());
    // The layout must have the same size as the surface drawn to, or the pixel positions below
    // would miss the strip and the card. The fixture's constructor had set 1080 by 1920.
    engine::Screen::SetSize(w, h);
    auto& camera = SceneObject::Create("Camera");
    camera.GetTransform().SetPosition({0, 0, -10});
    auto& cam = camera.AddComponent<engine::Camera>();
    cam.SetBackgroundColor({0.2f, 0.6f, 0.3f, 1});
    cam.SetMain();
    auto& view = SceneObject::Create("GameView");
    view.AddComponent<engine::Canvas>().SetSortingOrder(30000);  // even a high view stays below the ad
    view.AddComponent<engine::UIRect>().Stretch();
    auto& panel = view.CreateChild("Panel");
    panel.AddComponent<engine::UIRect>().Stretch();
    // Yellow over the camera's green, so that the view is easy to tell from the dark overlay, the
    // navy strip and the white card.
    panel.AddComponent<engine::Image>().SetColor({0.95f, 0.85f, 0.3f, 1});

    Make(false);
    Initialize();
    Sdk().CreateBanner("banner", sdk::ads::BannerPosition::BottomCenter);
    Sdk().ShowBanner("banner");
    LoadRewarded();
    StepFrame();
    const Color bannerPixel = renderer->PixelAt(w / 2, 10);
    EXPECT_LT(bannerPixel.r, 0.3f);  // the strip's navy over the yellow view
    EXPECT_GT(bannerPixel.b, 0.25f);

    Sdk().SetMuted(true);
    Sdk().ShowRewardedAd("reward");
    // A third of the countdown, so the first picture shows it still running.
    Driver().AdvanceSeconds(5);
    // The top left corner, outside the card. The yellow view would give a red of 0.95 here.
    const Color corner = renderer->PixelAt(4, h - 4);
    EXPECT_LT(corner.r, 0.2f);                        // the dark backdrop covers the view
    EXPECT_LT(renderer->PixelAt(w / 2, 10).b, 0.2f);  // and the banner
    // The point (70, 420) lies on the card. The yellow view's red of 0.95 would pass as well, so
    // it is the green check that tells them apart: the view has only 0.85.
    const Color card = renderer->PixelAt(w / 2 - 200, h / 2 - 60);
    EXPECT_GT(card.r, 0.9f);
    EXPECT_GT(card.g, 0.9f);
    std::string dir =
        std::getenv("PEEKABOO_SHOT_DIR") ? std::getenv("PEEKABOO_SHOT_DIR") : DataDir().string();
    EXPECT_TRUE(renderer->SaveScreenshot(dir + "/house_ad_rewarded.png"));
    // 5 + 10.1 seconds passes the 15, so the second picture shows the finished state with the
    // close button.
    Driver().AdvanceSeconds(10.1);
    EXPECT_TRUE(Sdk().IsCloseButtonVisible());
    EXPECT_TRUE(renderer->SaveScreenshot(dir + "/house_ad_rewarded_done.png"));
    // Install tied this local renderer to the runtime's loop, so it is taken off before it goes
    // out of scope.
    renderer->Uninstall();
    engine::Screen::SetSize(1080, 1920);
}

// The advert is the program's: what it hands in is what the card says, and a program that
// hands in nothing advertises no particular game.
TEST_F(HouseAdsTest, TheCardShowsTheCreativeTheProgramHandsIn) {
    // Finds a text by the name of its scene object. A missing node gives a marker that no creative
    // here contains, so the comparison fails instead of reading a null pointer.
    auto textOf = [](SceneObject* root, const std::string& name) {
        for (engine::Text* t : root->GetComponentsInChildren<engine::Text>(true)) {
            if (t->Object().Name() == name) {
                return t->GetText();
            }
        }
        return std::string("<none>");
    };
    const sdk::ads::HouseAdCreative neutral;
    // The first pass hands in a default creative and the second one filled with words. Both
    // compare the card with the creative, so the default texts must reach the card too.
    for (bool handedIn : {false, true}) {
        SCOPED_TRACE(handedIn ? "handed in" : "none handed in");
        sdk::ads::HouseAdCreative creative;
        if (handedIn) {
            // The values go by the order of the fields, so reordering the struct would put these
            // words into other fields.
            creative = {"[art]", "caption", "Tap the Dots", "Dots everywhere.", "Tap the Dots: play now"};
        }
        HouseAdSdk::SetCreative(creative);
        // A new SDK for each pass: the ad of the first pass is never closed, and the old SDK would
        // refuse to show another over it.
        Make(false);
        Initialize();
        LoadRewarded();
        Sdk().ShowRewardedAd("reward");
        StepFrame();
        ASSERT_NE(Sdk().Overlay(), nullptr);
        EXPECT_EQ(textOf(Sdk().Overlay(), "Title"), creative.title);
        EXPECT_EQ(textOf(Sdk().Overlay(), "Tagline"), creative.tagline);
        EXPECT_EQ(textOf(Sdk().Overlay(), "Face"), creative.art);
    }
    EXPECT_EQ(neutral.title, "More games");
    HouseAdSdk::SetCreative({});
}

}  // namespace
