/*
 * Serves ads from inside the game by turning each SDK call into state plus a queue of timed
 * actions. Calls such as a load or an initialisation put an action in the queue, and the per-frame
 * Update moves the clock, runs what has come due, steps the countdown of a shown ad and then the
 * banner's timer. A load marks its unit ready, a show uses that mark up and opens the overlay, and
 * closing it clears the shown ad and reports it hidden. The scene objects are held weakly and made
 * on demand, so code that touches them first tests that they still exist.
 */
#include "sdk/ads/house_ad_sdk.h"

#include <SDL.h>

#include <cmath>
#include <cstring>

#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_rect.h"

namespace sdk::ads {
namespace {

using engine::Color;
using engine::SceneObject;
using engine::UIRect;
using engine::Vector2;

constexpr Color BACKDROP{0.04f, 0.05f, 0.09f, 0.94f};
constexpr Color CARD{0.99f, 0.96f, 0.89f, 1};
constexpr Color HEADER{0.96f, 0.55f, 0.18f, 1};
constexpr Color INK{0.16f, 0.13f, 0.2f, 1};
constexpr Color SOFT_INK{0.45f, 0.41f, 0.47f, 1};
constexpr Color ART{0.36f, 0.62f, 0.75f, 1};
constexpr Color BAR{0.85f, 0.8f, 0.72f, 1};
constexpr Color BAR_FILL{0.96f, 0.55f, 0.18f, 1};
constexpr Color CLOSE{0.16f, 0.13f, 0.2f, 0.9f};
constexpr Color BANNER{0.13f, 0.2f, 0.36f, 1};

using engine::ui_build::PlacedChild;
using engine::ui_build::Plain;

// Anchor at the parent's centre; positions given with it are offsets from there, with y growing
// upwards.
constexpr Vector2 MIDDLE{0.5f, 0.5f};

// A label that lets taps through to the card beneath.
engine::Text& Label(SceneObject& parent, const char* name, Vector2 position, Vector2 size,
                    const std::string& text, float fontSize, Color color, bool bold) {
    auto& label = engine::ui_build::Label(PlacedChild(parent, name, MIDDLE, position, size), fontSize, bold,
                                          color, text);
    label.SetRaycastTarget(false);
    return label;
}

// A flat rectangle inside the card that lets taps through to it.
engine::Image& Flat(SceneObject& parent, const char* name, Vector2 position, Vector2 size, Color color) {
    auto& image = Plain(PlacedChild(parent, name, MIDDLE, position, size), color);
    image.SetRaycastTarget(false);
    return image;
}

// Makes a full-size child with its own canvas. The sorting orders passed in put the ad overlay
// (32000) above the banner (31000), so a shown ad also covers the banner.
SceneObject& TopCanvas(SceneObject& parent, const char* name, int sortingOrder) {
    auto& object = parent.CreateChild(name);
    auto& canvas = object.AddComponent<engine::Canvas>();
    canvas.SetSortingOrder(sortingOrder);
    object.AddComponent<UIRect>().Stretch();
    return object;
}

// Rounds up, so 4.2 seconds left reads "5" and "0" appears only when no time is left. Negative
// input counts as zero.
std::string Whole(double seconds) {
    return std::to_string(static_cast<int>(std::ceil(std::max(0.0, seconds))));
}

const char* KindName(HouseAdKind kind) {
    return kind == HouseAdKind::Rewarded ? "rewarded video" : "interstitial";
}

}  // namespace

// The pointer is null once the SDK has been destroyed, and the step is then skipped.
void HouseAdsDriver::Tick() {
    if (sdk) {
        sdk->Update(engine::Runtime::Current().GetClock().DeltaTime());
    }
}

// Seeding from the options makes the sequence of fill draws repeatable for a given seed.
HouseAdSdk::HouseAdSdk(HouseAdsOptions options) : _options(options), _random(options.seed) {}

namespace {
// A function-local static is built on first use, so a creative can be set before any SDK object
// exists. It is shared by all instances.
HouseAdCreative& CreativeSlot() {
    static HouseAdCreative creative;
    return creative;
}
}  // namespace

void HouseAdSdk::SetCreative(HouseAdCreative creative) {
    CreativeSlot() = std::move(creative);
}

const HouseAdCreative& HouseAdSdk::Creative() {
    return CreativeSlot();
}

// The root outlives scene changes, so it has to be destroyed here. The driver's pointer is cleared
// first, so a Tick that still comes before the object is gone does not reach a dead SDK.
HouseAdSdk::~HouseAdSdk() {
    if (auto* root = _root.Get()) {
        if (auto* driver = root->GetComponent<HouseAdsDriver>()) {
            driver->sdk = nullptr;
        }
        SceneObject::Destroy(root);
    }
}

// An explicit option wins over the check for a headless run.
bool HouseAdSdk::AutoCloses() const {
    if (_options.autoClose) {
        return *_options.autoClose;
    }
    // No window to tap in: SDL's video is off, or it draws offscreen.
    const char* driver = SDL_GetCurrentVideoDriver();
    // The null test must stay first, because strcmp needs a valid string.
    return driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

// Does nothing while the root lives or when there is no runtime to create it in. In the second
// case queued actions are kept, and a later call tries again.
void HouseAdSdk::EnsureRoot() {
    if (_root || !engine::Runtime::HasCurrent()) {
        return;
    }
    // A new runtime (or the first use): the objects of an earlier one are gone with it.
    _overlay.Reset();
    _banner.Reset();
    auto& root = SceneObject::Create("HouseAds");
    root.SetSurviveSceneChange(true);
    root.AddComponent<HouseAdsDriver>().sdk = this;
    _root = &root;
}

// Due times are measured on _now, which only Update advances. At _now 10 a delay of 1 is due at
// 11; a delay of 0 is due at the next Update, never inside the calling method.
void HouseAdSdk::Later(double delay, std::function<void()> action) {
    EnsureRoot();
    _pending.push_back({_now + delay, std::move(action)});
}

// Rates at or beyond the ends are answered without a draw, so they do not advance the random
// sequence. In between, a rate of 0.3 fills on a draw of 0.29 and misses on 0.3.
bool HouseAdSdk::Fills() {
    if (_options.fillRate >= 1) {
        return true;
    }
    if (_options.fillRate <= 0) {
        return false;
    }
    return std::uniform_real_distribution<float>(0, 1)(_random) < _options.fillRate;
}

// A repeated call, during or after initialisation, is ignored, so SdkInitialized is raised once
// per instance.
void HouseAdSdk::InitializeSdk() {
    if (_initialized || _initializing) {
        return;
    }
    _initializing = true;
    if (_sdkKey.empty()) {
        engine::Log::Warning("HouseAds: initialising without an SDK key");
    }
    Later(_options.initializationLatency, [this] {
        // Both flags change before the event is raised, so a handler can start loading ads
        // straight away.
        _initializing = false;
        _initialized = true;
        _events.SdkInitialized.Raise();
        // A banner created before initialisation has had no load yet. If a handler of the event
        // above has already started one, LoadBanner sees its loading flag and returns.
        if (_bannerState && !_bannerState->loaded) {
            LoadBanner();
        }
    });
}

void HouseAdSdk::SetMuted(bool muted) {
    _muted = muted;
    RefreshOverlay();
}

// A unit goes from idle to loading, then to ready on a fill or back to idle on a miss. The result
// is reported from a queued action.
void HouseAdSdk::Load(HouseAdKind kind, const std::string& unit) {
    auto& events = _events;
    if (!_initialized) {
        Later(0, [&events, kind, unit] {
            (kind == HouseAdKind::Rewarded ? events.RewardedLoadFailed : events.InterstitialLoadFailed)
                .Raise(unit, AdErrorCode::NOT_INITIALIZED);
        });
        return;
    }
    Unit& u = Units(kind)[unit];
    // A request for a unit that is already ready or on its way is dropped without any event.
    if (u.ready || u.loading) {
        return;
    }
    u.loading = true;
    Later(_options.loadLatency, [this, kind, unit] {
        Unit& loaded = Units(kind)[unit];
        // Cleared before the result is raised, so that a failure handler can call Load again at
        // once.
        loaded.loading = false;
        if (Fills()) {
            loaded.ready = true;
            (kind == HouseAdKind::Rewarded ? _events.RewardedLoaded : _events.InterstitialLoaded).Raise(unit);
        } else {
            (kind == HouseAdKind::Rewarded ? _events.RewardedLoadFailed : _events.InterstitialLoadFailed)
                .Raise(unit, AdErrorCode::NO_FILL);
        }
    });
}

// Uses find rather than the index operator, so asking about an unknown unit adds no entry.
bool HouseAdSdk::IsReady(HouseAdKind kind, const std::string& unit) const {
    const auto& units = kind == HouseAdKind::Rewarded ? _rewarded : _interstitials;
    auto it = units.find(unit);
    return it != units.end() && it->second.ready;
}

// The refusals are tested in order: not initialised, another ad on screen, unit not ready. Each is
// reported by a queued event, and none of them changes the ad on screen.
void HouseAdSdk::Show(HouseAdKind kind, const std::string& unit) {
    auto failed = [this, kind, unit](int code) {
        Later(0, [this, kind, unit, code] {
            (kind == HouseAdKind::Rewarded ? _events.RewardedFailedToDisplay
                                           : _events.InterstitialFailedToDisplay)
                .Raise(unit, code);
        });
    };
    if (!_initialized) {
        failed(AdErrorCode::NOT_INITIALIZED);
        return;
    }
    if (_showing) {
        failed(AdErrorCode::ALREADY_SHOWING);
        return;
    }
    Unit& u = Units(kind)[unit];
    if (!u.ready) {
        failed(AdErrorCode::NOT_READY);
        return;
    }
    // Showing uses the fill up; the unit must be loaded again before its next show.
    u.ready = false;
    const double seconds =
        kind == HouseAdKind::Rewarded ? _options.rewardedSeconds : _options.interstitialSeconds;
    // Must be set before RefreshOverlay, which returns at once when no ad is showing.
    _showing = Showing{kind, unit, seconds, seconds, false};
    EnsureRoot();
    // The overlay is built once and then reused for both kinds of ad, until SetOptions discards it
    // or its objects are gone.
    if (!_overlay) {
        BuildOverlay();
    }
    if (auto* overlay = _overlay.Get()) {
        overlay->SetActive(true);
    }
    RefreshOverlay();
    engine::Log::Info(engine::Format("HouseAds: showing a {0} for {1} s", KindName(kind), Whole(seconds)));
    Later(0, [this, kind, unit] {
        (kind == HouseAdKind::Rewarded ? _events.RewardedDisplayed : _events.InterstitialDisplayed)
            .Raise(unit);
    });
}

// A click is reported directly from the tap and leaves the countdown running and the ad open.
void HouseAdSdk::OnCardTap() {
    if (!_showing) {
        return;
    }
    auto& clicked =
        _showing->kind == HouseAdKind::Rewarded ? _events.RewardedClicked : _events.InterstitialClicked;
    clicked.Raise(_showing->unit);
}

void HouseAdSdk::OnCloseTap() {
    if (_showing && _showing->finished) {
        Close();
    }
}

// The shown ad is copied and cleared before the hidden event, so a handler finds nothing showing
// and may show the next ad, while the unit name it receives stays valid.
void HouseAdSdk::Close() {
    if (!_showing) {
        return;
    }
    Showing done = *_showing;
    _showing.reset();
    if (auto* overlay = _overlay.Get()) {
        overlay->SetActive(false);
    }
    (done.kind == HouseAdKind::Rewarded ? _events.RewardedHidden : _events.InterstitialHidden)
        .Raise(done.unit);
}

// The order matters: the clock first, then due actions, then the countdown. A load due in this
// frame is thus reported before the countdown moves.
void HouseAdSdk::Update(double dt) {
    _now += dt;
    // Take what is due first: actions may schedule more, which wait for a later frame.
    std::vector<Pending> due;
    // Due actions keep the order in which they were queued, not that of their due times. Moving
    // them out first also lets an action call Later without disturbing this loop.
    for (auto it = _pending.begin(); it != _pending.end();) {
        if (it->due <= _now) {
            due.push_back(std::move(*it));
            it = _pending.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& p : due) {
        p.action();
    }
    if (_showing && !_showing->finished) {
        _showing->remaining -= dt;
        // A frame may overshoot the end: 0.01 s left minus a 0.016 s step gives -0.006, which is
        // set to 0.
        if (_showing->remaining <= 0) {
            _showing->remaining = 0;
            _showing->finished = true;
            // A copy, so the name stays valid whatever the reward's handlers do to the shown ad.
            const std::string unit = _showing->unit;
            if (_showing->kind == HouseAdKind::Rewarded) {
                _events.RewardedReceivedReward.Raise(unit);
            }
            // The reward has been raised by now, so it comes before the hidden event. The ad is
            // tested again because handlers ran in between.
            if (_showing && AutoCloses()) {
                Close();
            }
        }
        RefreshOverlay();
    }
    // The timer runs for a loaded banner even while it is hidden. The next time is counted from
    // now, so a long frame gives one event, not a burst: with 60 s, a refresh due at 61 but seen
    // at 200 is next due at 260.
    if (_bannerState && _bannerState->loaded && _options.bannerRefreshSeconds > 0 &&
        _now >= _bannerState->refreshAt) {
        _bannerState->refreshAt = _now + _options.bannerRefreshSeconds;
        _events.BannerLoaded.Raise(_bannerState->unit);
    }
}

// Replaces any earlier banner along with its state, so the new one stays hidden until ShowBanner
// is called for it. Before initialisation only the objects are made, and the load follows when
// initialisation completes.
void HouseAdSdk::CreateBanner(const std::string& adUnitId, BannerPosition position) {
    _bannerState = BannerState{adUnitId, position};
    EnsureRoot();
    if (auto* banner = _banner.Get()) {
        SceneObject::Destroy(banner);
        _banner.Reset();
    }
    BuildBanner();
    if (_initialized) {
        LoadBanner();
    }
    RefreshBanner();
}

void HouseAdSdk::LoadBanner() {
    if (!_bannerState || _bannerState->loading) {
        return;
    }
    _bannerState->loading = true;
    const std::string unit = _bannerState->unit;
    Later(_options.loadLatency, [this, unit] {
        // An answer for a banner that has since been replaced by one of another unit is dropped.
        if (!_bannerState || _bannerState->unit != unit) {
            return;
        }
        _bannerState->loading = false;
        if (!Fills()) {
            _events.BannerLoadFailed.Raise(unit, AdErrorCode::NO_FILL);
            return;
        }
        _bannerState->loaded = true;
        _bannerState->refreshAt = _now + _options.bannerRefreshSeconds;
        // The strip is updated before the event, so a handler that asks IsBannerVisible gets the
        // new state.
        RefreshBanner();
        _events.BannerLoaded.Raise(unit);
    });
}

// The wish is remembered even before the banner has loaded, and takes effect when it does. Calls
// for a unit other than the current one are ignored.
void HouseAdSdk::ShowBanner(const std::string& adUnitId) {
    if (_bannerState && _bannerState->unit == adUnitId) {
        _bannerState->wanted = true;
        RefreshBanner();
    }
}

void HouseAdSdk::HideBanner(const std::string& adUnitId) {
    if (_bannerState && _bannerState->unit == adUnitId) {
        // The loaded mark stays, so a later ShowBanner brings the strip back without a new load.
        _bannerState->wanted = false;
        RefreshBanner();
    }
}

bool HouseAdSdk::IsBannerVisible() const {
    auto* banner = _banner.Get();
    return banner && banner->ActiveSelf();
}

// Gives the zero vector when there is no card, so callers should check that an overlay exists
// first.
Vector2 HouseAdSdk::CardCentre() const {
    auto* card = _card.Get();
    auto* rect = card ? card->GetComponent<UIRect>() : nullptr;
    return rect ? rect->ScreenRect().Center() : Vector2{};
}

Vector2 HouseAdSdk::CloseButtonCentre() const {
    auto* close = _closeButton.Get();
    auto* rect = close ? close->GetComponent<UIRect>() : nullptr;
    return rect ? rect->ScreenRect().Center() : Vector2{};
}

// The overlay, in reference units of a 1080 x 1920 portrait screen:
//   backdrop (catches every tap beneath) > card (a button: a tap is a click) > header, art, title,
//   tagline, countdown bar and text, the muted note, and the close button in the card's top-right corner.
void HouseAdSdk::BuildOverlay() {
    auto* root = _root.Get();
    if (!root) {
        return;
    }
    auto& overlay = TopCanvas(*root, "HouseAdOverlay", OVERLAY_SORTING_ORDER);
    auto& backdropObject = overlay.CreateChild("Backdrop");
    engine::ui_build::Stretched(backdropObject);
    Plain(backdropObject, BACKDROP);

    auto& card = PlacedChild(overlay, "Card", MIDDLE, {0, 0}, {900, 1360});
    Plain(card, CARD);
    auto& cardButton = card.AddComponent<engine::Button>();
    cardButton.SetPressedTint(Color{0.92f, 0.92f, 0.92f, 1});
    // The button keeps a pointer to this object, one more reason why the destructor must take the
    // root and its children down.
    cardButton.AddListener(engine::Delegate<void()>::Bind<&HouseAdSdk::OnCardTap>(this));

    // The card is 1360 high, so its top edge lies at 680; a header 140 high centred at 610 spans
    // 540 to 680 and meets that edge.
    auto& header = Flat(card, "Header", {0, 610}, {900, 140}, HEADER);
    const HouseAdTexts& texts = _options.texts;
    _headerText = &Label(header.Object(), "HeaderText", {0, 0}, {860, 120}, texts.header, 52, CARD, true);

    auto& art = Flat(card, "Art", {0, 250}, {760, 480}, ART);
    const HouseAdCreative& creative = Creative();
    Label(art.Object(), "Face", {0, 30}, {740, 260}, creative.art, 170, CARD, true);
    Label(art.Object(), "Whiskers", {0, -160}, {740, 90}, creative.artCaption, 56, CARD, false);

    Label(card, "Title", {0, -70}, {860, 120}, creative.title, 88, INK, true);
    Label(card, "Tagline", {0, -200}, {820, 130}, creative.tagline, 44, SOFT_INK, false);

    Flat(card, "ProgressBar", {0, -370}, {760, 28}, BAR);
    // Has the same place and size as the bar, so a growing fill amount gradually covers it.
    auto& fill = Flat(card, "ProgressFill", {0, -370}, {760, 28}, BAR_FILL);
    fill.SetFillMethod(engine::FillMethod::Horizontal);
    _progressFill = &fill;
    // Left empty here, because RefreshOverlay writes the text for each ad.
    _countdownText = &Label(card, "Countdown", {0, -450}, {820, 90}, "", 48, INK, true);
    _mutedText = &Label(card, "Muted", {0, -530}, {820, 60}, texts.soundOff, 36, SOFT_INK, false);
    Label(card, "Hint", {0, -610}, {820, 60}, texts.learnMore, 36, SOFT_INK, false);

    auto& close = PlacedChild(card, "Close", {1, 1}, {-70, -70}, {110, 110});
    Plain(close, CLOSE);
    close.AddComponent<engine::Button>().AddListener(
        engine::Delegate<void()>::Bind<&HouseAdSdk::OnCloseTap>(this));
    // The label ignores taps, so a tap on the sign reaches the close button under it.
    Label(close, "X", {0, 4}, {110, 110}, "\xC3\x97", 84, CARD, true);  // U+00D7, the multiplication sign
    close.SetActive(false);

    _overlay = &overlay;
    _card = &card;
    _closeButton = &close;
    overlay.SetActive(false);
}

// Brings the overlay in line with the ad on screen. It runs on each countdown step, on a show and
// on a mute change, and sets everything that differs between ads, since one overlay serves them
// all.
void HouseAdSdk::RefreshOverlay() {
    if (!_showing) {
        return;
    }
    const bool rewarded = _showing->kind == HouseAdKind::Rewarded;
    if (auto* header = _headerText.Get()) {
        header->SetText(rewarded ? _options.texts.rewardedHeader : _options.texts.header);
    }
    if (auto* countdown = _countdownText.Get()) {
        if (_showing->finished) {
            countdown->SetText(rewarded ? _options.texts.rewardGranted : _options.texts.canClose);
        } else {
            countdown->SetText(engine::Format(rewarded ? _options.texts.rewardIn : _options.texts.closesIn,
                                              Whole(_showing->remaining)));
        }
    }
    if (auto* fill = _progressFill.Get()) {
        // With 15 s in total and 6 s left the bar is 0.6 full. A total of zero counts as full,
        // which avoids dividing by zero.
        fill->SetFillAmount(
            _showing->total > 0 ? static_cast<float>(1 - _showing->remaining / _showing->total) : 1);
    }
    if (auto* muted = _mutedText.Get()) {
        muted->Object().SetActive(_muted);
    }
    if (auto* close = _closeButton.Get()) {
        // Also hides the button again when the overlay is reused for a new countdown.
        close->SetActive(_showing->finished);
    }
}

// Takes effect for what starts from now on: a running countdown keeps its length, queued actions
// keep their due times, and the random generator is not seeded again.
void HouseAdSdk::SetOptions(const HouseAdsOptions& options) {
    _options = options;
    if (auto* text = _bannerText.Get()) {
        text->SetText(Creative().bannerText);
    }
    // The overlay is made again, in the new words, when next shown.
    if (auto* overlay = _overlay.Get(); overlay != nullptr && !_showing) {
        SceneObject::Destroy(overlay);
        _overlay.Reset();
    }
}

void HouseAdSdk::BuildBanner() {
    auto* root = _root.Get();
    if (!root || !_bannerState) {
        return;
    }
    auto& banner = TopCanvas(*root, "HouseBanner", BANNER_SORTING_ORDER);
    const bool top = _bannerState->position == BannerPosition::TopCenter;
    // Pins the strip to the middle of the screen's top edge (y 1) or bottom edge (y 0).
    const Vector2 edge{0.5f, top ? 1.0f : 0.0f};
    auto& strip = PlacedChild(banner, "Strip", edge, {0, 0}, {1000, 150}, edge);
    Plain(strip, BANNER);
    _bannerText = &Label(strip, "Text", {0, 0}, {960, 130}, Creative().bannerText, 44, CARD, true);
    _banner = &banner;
    _bannerStrip = &strip;
    banner.SetActive(false);
}

// The banner is visible only when it is both loaded and wanted, so loading and ShowBanner may come
// in either order.
void HouseAdSdk::RefreshBanner() {
    auto* banner = _banner.Get();
    if (!banner || !_bannerState) {
        return;
    }
    banner->SetActive(_bannerState->loaded && _bannerState->wanted);
}

}  // namespace sdk::ads
