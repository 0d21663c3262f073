/*
 * Runs rounds in a loop driven by two routines and an alert. StartRound resets the score and
 * starts Spawner, which adds dots, and Clock, which waits out the round and calls Finish. Finish
 * clears the field, stores the result and raises the alert, whose close handler calls StartRound
 * again. `_running` ties these together: it blocks a second start, ends the spawning loop and
 * drops late taps. Without injected settings, the defaults of TapDotsSettings apply.
 */
#include "examples/tap_dots/dots_round.h"

#include <algorithm>
#include <cmath>

#include "core/ui/ui_signals.h"
#include "engine/base/format.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/templates.h"
#include "examples/tap_dots/dot.h"
#include "examples/tap_dots/score_screen.h"

namespace TapDots {

namespace {
constexpr int kPlacementTries = 12;
constexpr float kDotGap = 0.25f;  // world units between two dots
// The layout the UI is drawn for; the canvas scales it to the screen.
constexpr float kReferenceWidth = 1080, kReferenceHeight = 1920;  // pixels
}  // namespace

void DotsRound::OnAppInitialized() {
    using Vant::Games::Core::Action;
    Subscribe<DotTapped>(Action<DotTapped>::Bind<&DotsRound::OnDotTapped>(this));
}

// A popped or expiring dot stays a child until it is destroyed but is not counted here, so its
// replacement may appear while it fades. Spawn still keeps clear of it.
int DotsRound::LiveDots() const {
    int count = 0;
    for (auto* child : Object().Children()) {
        if (auto* dot = child->GetComponent<Dot>(); dot != nullptr && dot->Tappable()) {
            ++count;
        }
    }
    return count;
}

std::string DotsRound::ResultText(int score, int best, bool newBest) {
    if (newBest) {
        return engine::Format("You scored {0}: a new best!", score);
    }
    return engine::Format("You scored {0}.\nYour best is {1}.", score, best);
}

void DotsRound::StartRound() {
    if (_running) {
        return;
    }
    const TapDotsSettings defaults;
    const TapDotsSettings& settings = _settings ? *_settings : defaults;
    // A nonzero seed gives the same sequence of random numbers each round; 0 draws a fresh seed.
    _random.seed(settings.seed != 0 ? settings.seed : std::random_device{}());
    _score = 0;
    _spawned = 0;
    _best = _playerPrefsService ? _playerPrefsService->GetInt(TapDotsKeys::BEST_SCORE, 0) : 0;
    // Must be set before Spawner starts, as its loop ends once this is false.
    _running = true;
    Dispatch(RoundStarted{settings.roundSeconds, _best});
    Dispatch(ScoreChanged{_score, _best});
    _spawner = StartRoutine(Spawner());
    _clock = StartRoutine(Clock());
}

void DotsRound::OnDotTapped(const DotTapped& signal) {
    if (!_running) {
        return;
    }
    _score += signal.Points;
    // Listeners see the best rise with the score, but `_best` keeps the old value so that Finish
    // can still tell a new best. With a best of 10 and a score of 11, the signal carries 11 while
    // `_best` stays 10.
    Dispatch(ScoreChanged{_score, std::max(_score, _best)});
}

engine::Routine DotsRound::Spawner() {
    // Lives in the coroutine's frame, so the reference below stays valid across each wait.
    const TapDotsSettings defaults;
    const TapDotsSettings& settings = _settings ? *_settings : defaults;
    while (_running) {
        if (LiveDots() < settings.maxDots) {
            Spawn();
        }
        // The wait comes after the spawn, so the first dot does not wait for an interval. On a
        // full field the turn passes and the count is checked again an interval later.
        co_await engine::Seconds(settings.spawnInterval);
    }
}

engine::Routine DotsRound::Clock() {
    const float seconds = _settings ? _settings->roundSeconds : TapDotsSettings{}.roundSeconds;
    co_await engine::Seconds(seconds);
    Finish();
}

engine::Rect DotsRound::Field(float radius) const {
    engine::Camera* camera = engine::Camera::Main();
    if (camera == nullptr) {
        return {};
    }
    const engine::Vector2 screen = engine::Screen::Size();
    // The geometric mean of the width and height ratios. A 2160 x 3840 screen gives sqrt(2 * 2) =
    // 2, so the 220 pixel bar takes 440 pixels off the top.
    const float scale = std::sqrt(screen.x / kReferenceWidth * (screen.y / kReferenceHeight));
    const float barPixels = ScoreScreen::BAR_HEIGHT * scale;
    engine::Vector3 low = camera->ScreenToWorld({0, 0});
    engine::Vector3 high = camera->ScreenToWorld({screen.x, screen.y - barPixels});
    const float margin = radius + kDotGap;
    // In a view too small for the margins, the upper edge falls back to the lower one, since the
    // distributions in Spawn need a minimum no greater than the maximum.
    return engine::Rect::MinMax(low.x + margin, low.y + margin, std::max(low.x + margin, high.x - margin),
                                std::max(low.y + margin, high.y - margin));
}

void DotsRound::Spawn() {
    const TapDotsSettings defaults;
    const TapDotsSettings& settings = _settings ? *_settings : defaults;
    const engine::Rect field = Field(settings.dotRadius);
    std::uniform_real_distribution<float> across(field.XMin(), field.XMax());
    std::uniform_real_distribution<float> up(field.YMin(), field.YMax());
    // A place clear of every dot still on the field; a crowded field simply skips this turn.
    for (int attempt = 0; attempt < kPlacementTries; ++attempt) {
        const engine::Vector2 at{across(_random), up(_random)};
        bool clear = true;
        for (auto* child : Object().Children()) {
            const auto* dot = child->GetComponent<Dot>();
            if (dot == nullptr) {
                continue;
            }
            const auto p = child->GetTransform().Position();
            // Least distance between centres: two dots of radius 0.5 need 0.5 + 0.5 + 0.25 = 1.25.
            const float reach = dot->Radius() + settings.dotRadius + kDotGap;
            if (engine::Vector2::Distance({p.x, p.y}, at) < reach) {
                clear = false;
                break;
            }
        }
        if (!clear) {
            continue;
        }
        engine::SceneObject* object =
            engine::Runtime::Current().GetTemplates().Instantiate(Dot::TEMPLATE, &Object());
        if (object == nullptr) {
            return;
        }
        // Counted only once the object exists, so a failed instantiation uses up no number or
        // colour.
        object->SetName(engine::Format("Dot {0}", ++_spawned));
        // Colours repeat in order, starting from the first in each round: with three colours, dot
        // 4 gives 3 % 3 = 0, the first again. The list must not be empty.
        const engine::Color color =
            settings.colors[static_cast<std::size_t>(_spawned - 1) % settings.colors.size()];
        object->GetComponent<Dot>()->Setup(at, settings.dotRadius, color, settings.dotLifetime);
        return;
    }
}

void DotsRound::Finish() {
    if (!_running) {
        return;
    }
    // Cleared before anything is dispatched, because StartRound does nothing while this is set and
    // the alert's answer has to be able to start a round.
    _running = false;
    StopRoutine(_spawner);
    for (auto* child : Object().Children()) {
        engine::SceneObject::Destroy(child);
    }
    // Compared before `_best` is overwritten below; equalling the best is not a new best.
    const bool newBest = _score > _best;
    if (_playerPrefsService) {
        if (newBest) {
            _best = _score;
            // Refused writes are logged by the store; the round's result is shown all the same.
            static_cast<void>(_playerPrefsService->SetInt(TapDotsKeys::BEST_SCORE, _best));
        }
        // Counts each finished round, new best or not. The single Save after it covers both
        // values.
        static_cast<void>(_playerPrefsService->SetInt(
            TapDotsKeys::ROUNDS_PLAYED, _playerPrefsService->GetInt(TapDotsKeys::ROUNDS_PLAYED, 0) + 1));
        static_cast<void>(_playerPrefsService->Save());
    }
    Dispatch(RoundFinished{_score, _best, newBest});

    Vant::Games::Core::ShowAlert alert;
    alert.AlertType = Vant::Games::Core::AlertDialogType::Ok;
    alert.CloseDelegate = Vant::Games::Core::AlertCloseHandler::Bind<&DotsRound::OnAlertClosed>(this);
    alert.Title = ALERT_TITLE;
    alert.Message = ResultText(_score, _best, newBest);
    alert.PositiveButtonText = PLAY_AGAIN;
    alert.NegativeButtonText = PLAY_AGAIN;
    Dispatch(alert);
}

void DotsRound::OnAlertClosed(Vant::Games::Core::AlertDialogCloseResult, const std::any&) {
    // Any answer (the button, the close cross, a tap beside the dialog) means another round.
    StartRound();
}

}  // namespace TapDots
