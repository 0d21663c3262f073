#pragma once
// The ad SDK's stand-in: it serves the game's own house ads. A load completes after a set latency and
// fills at a set rate. A shown ad is a full-screen overlay drawn above every view (its own top canvas): a
// card with a countdown; when the countdown ends a rewarded video grants its reward and a close button
// appears; tapping the card counts as a click, the close button hides the ad. The banner is a strip at the
// bottom centre (or top centre) of the screen. Headless runs, where nobody can tap, close an ad by
// themselves when its countdown ends.
//
// Its clock is the game clock of the frames it sees: a persistent object "HouseAds" made in the current
// runtime on first use carries the driver and the canvases, and every event is raised from its frame step.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/weak.h"
#include "sdk/ads/ad_sdk.h"

namespace engine {
class SceneObject;
class Text;
class Image;
}  // namespace engine

namespace sdk::ads {

// The words of the house ads; the program gives them in the player's language. "{0}" in a countdown stands
// for the whole seconds left.
struct HouseAdTexts {
    std::string header = "Advertisement";
    std::string rewardedHeader = "Rewarded video";
    std::string closesIn = "Closes in {0} s";
    std::string rewardIn = "Reward in {0} s";
    std::string rewardGranted = "Reward granted!";
    std::string canClose = "You can close the ad now";
    std::string soundOff = "Sound off";
    std::string learnMore = "Tap the card to learn more";
};

struct HouseAdsOptions {
    double initializationLatency = 0.5;  // seconds
    double loadLatency = 1.0;            // seconds
    float fillRate = 1;                  // share of loads that fill, 0..1
    double interstitialSeconds = 5;      // countdown of an interstitial
    double rewardedSeconds = 15;         // countdown of a rewarded video; the reward comes at its end
    double bannerRefreshSeconds = 60;    // a loaded banner loads a fresh creative this often; 0: never
    std::optional<bool> autoClose;       // close at the countdown's end; none: only when headless
    std::uint32_t seed = 1;              // for the fill draws
    HouseAdTexts texts;
};

// What a house ad shows: the program's own advert, handed in by the program (SetCreative); a neutral one
// until then. Texts are drawn as given ('\n' breaks a line).
struct HouseAdCreative {
    std::string art = ":-)";  // large on the picture panel
    std::string artCaption;   // under it, on the panel
    std::string title = "More games";
    std::string tagline = "From the makers of this one.";
    std::string bannerText = "More games from the makers of this one";
};

enum class HouseAdKind { Interstitial, Rewarded };

class HouseAdSdk;

// Steps the SDK once a frame; lives on the "HouseAds" object.
class HouseAdsDriver : public engine::Component {
  public:
    HouseAdSdk* sdk = nullptr;

  protected:
    void Tick() override;
};

class HouseAdSdk final : public IAdSdk {
  public:
    static constexpr int OVERLAY_SORTING_ORDER = 32000;  // above every view's canvas
    static constexpr int BANNER_SORTING_ORDER = 31000;

    explicit HouseAdSdk(HouseAdsOptions options = {});

    // The creative every house ad of this process shows from its next build on.
    static void SetCreative(HouseAdCreative creative);
    static const HouseAdCreative& Creative();
    ~HouseAdSdk() override;

    void SetSdkKey(const std::string& sdkKey) override { _sdkKey = sdkKey; }
    void SetHasUserConsent(bool hasUserConsent) override { _consent = hasUserConsent; }
    void InitializeSdk() override;
    bool IsInitialized() const override { return _initialized; }
    void SetMuted(bool muted) override;
    bool IsMuted() const override { return _muted; }

    void LoadInterstitial(const std::string& adUnitId) override { Load(HouseAdKind::Interstitial, adUnitId); }
    bool IsInterstitialReady(const std::string& adUnitId) const override {
        return IsReady(HouseAdKind::Interstitial, adUnitId);
    }
    void ShowInterstitial(const std::string& adUnitId) override { Show(HouseAdKind::Interstitial, adUnitId); }
    void LoadRewardedAd(const std::string& adUnitId) override { Load(HouseAdKind::Rewarded, adUnitId); }
    bool IsRewardedAdReady(const std::string& adUnitId) const override {
        return IsReady(HouseAdKind::Rewarded, adUnitId);
    }
    void ShowRewardedAd(const std::string& adUnitId) override { Show(HouseAdKind::Rewarded, adUnitId); }

    void CreateBanner(const std::string& adUnitId, BannerPosition position) override;
    void ShowBanner(const std::string& adUnitId) override;
    void HideBanner(const std::string& adUnitId) override;

    const HouseAdsOptions& Options() const { return _options; }
    // New texts (and a creative handed in since) reach a banner on screen at once and the overlay from its
    // next show.
    void SetOptions(const HouseAdsOptions& options);
    bool AutoCloses() const;
    const std::string& SdkKey() const { return _sdkKey; }
    bool HasUserConsent() const { return _consent; }

    // The ad on screen.
    bool IsShowing() const { return _showing.has_value(); }
    double RemainingSeconds() const { return _showing ? _showing->remaining : 0; }
    bool IsCloseButtonVisible() const { return _showing && _showing->finished; }
    bool IsBannerVisible() const;
    // The overlay's root object (none until the first show) and the banner's.
    engine::SceneObject* Overlay() const { return _overlay.Get(); }
    engine::SceneObject* Banner() const { return _banner.Get(); }
    // Screen points of the card and of the close button (screen pixels, origin bottom-left).
    engine::Vector2 CardCentre() const;
    engine::Vector2 CloseButtonCentre() const;

    // One frame of `dt` game seconds: due events, the countdown, the banner's refresh.
    void Update(double dt);

  private:
    struct Unit {
        bool loading = false;
        bool ready = false;
    };
    struct Showing {
        HouseAdKind kind;
        std::string unit;
        double total = 0;
        double remaining = 0;
        bool finished = false;
    };
    struct BannerState {
        std::string unit;
        BannerPosition position = BannerPosition::BottomCenter;
        bool loaded = false;
        bool loading = false;
        bool wanted = false;
        double refreshAt = 0;
    };
    struct Pending {
        double due;
        std::function<void()> action;
    };

    void Load(HouseAdKind kind, const std::string& unit);
    bool IsReady(HouseAdKind kind, const std::string& unit) const;
    void Show(HouseAdKind kind, const std::string& unit);
    void Later(double delay, std::function<void()> action);
    bool Fills();
    void LoadBanner();
    void EnsureRoot();
    void BuildOverlay();
    void BuildBanner();
    void RefreshOverlay();
    void RefreshBanner();
    void OnCardTap();
    void OnCloseTap();
    void Close();
    std::map<std::string, Unit>& Units(HouseAdKind kind) {
        return kind == HouseAdKind::Rewarded ? _rewarded : _interstitials;
    }

    HouseAdsOptions _options;
    std::mt19937 _random;
    std::string _sdkKey;
    bool _consent = false;
    bool _initializing = false;
    bool _initialized = false;
    bool _muted = false;
    double _now = 0;
    std::vector<Pending> _pending;
    std::map<std::string, Unit> _interstitials;
    std::map<std::string, Unit> _rewarded;
    std::optional<Showing> _showing;
    std::optional<BannerState> _bannerState;

    engine::Weak<engine::SceneObject> _root;
    engine::Weak<engine::SceneObject> _overlay;
    engine::Weak<engine::SceneObject> _card;
    engine::Weak<engine::SceneObject> _closeButton;
    engine::Weak<engine::Text> _headerText;
    engine::Weak<engine::Text> _countdownText;
    engine::Weak<engine::Text> _mutedText;
    engine::Weak<engine::Image> _progressFill;
    engine::Weak<engine::SceneObject> _banner;
    engine::Weak<engine::SceneObject> _bannerStrip;
    engine::Weak<engine::Text> _bannerText;
};

}  // namespace sdk::ads
