/*
 * Builds the score bar in code and keeps it current from the round's signals. The template creates
 * the tree of widgets and gives the view pointers to the two texts and the time bar, which the
 * handlers and the tick write to. The start signal fixes the game time at which the round ends;
 * each tick shrinks the bar towards that moment, and the finish signal stops it. Nothing here
 * calls the round directly.
 */
#include "examples/tap_dots/score_screen.h"

#include <algorithm>

#include "engine/base/format.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/templates.h"
#include "engine/ui/opacity_group.h"
#include "engine/ui/ui_rect.h"

namespace TapDots {

namespace {
using engine::Color;
using engine::SceneObject;
using engine::Vector2;

const Color kBarColor = Color::FromBytes(20, 24, 44, 235);
const Color kTimeColor = Color::FromBytes(112, 193, 179);
const Color kLabelColor = Color::FromBytes(245, 245, 250);
const Color kBestColor = Color::FromBytes(255, 224, 102);

// The size is added to the area between the anchors: where they span the parent a negative value
// is an inset, and where they meet it is the plain size.
engine::UIRect& Rect(SceneObject& o, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 position,
                     Vector2 size) {
    auto& r = o.AddComponent<engine::UIRect>();
    r.SetAnchors(anchorMin, anchorMax);
    r.SetPivot(pivot);
    r.SetSizeDelta(size);
    r.SetAnchoredPosition(position);
    return r;
}

engine::Text& Label(SceneObject& o, float size, engine::HorizontalAlign align, Color color) {
    auto& t = o.AddComponent<engine::Text>();
    t.SetFontSize(size);
    t.SetBold(true);
    t.SetColor(color);
    t.SetAlignment(align, engine::VerticalAlign::Middle);
    return t;
}
}  // namespace

std::string ScoreScreen::ScoreText(int score) {
    return engine::Format("Score {0}", score);
}

std::string ScoreScreen::BestText(int best) {
    return engine::Format("Best {0}", best);
}

void ScoreScreen::RegisterTemplate(engine::Templates& templates) {
    templates.Register(VIEW_NAME, [](SceneObject& root) {
        root.AddComponent<engine::UIRect>().Stretch();
        auto& group = root.AddComponent<engine::OpacityGroup>();
        auto& view = root.AddComponent<ScoreScreen>();
        view.viewType = Vant::Games::Core::ViewType::Screen;
        view.viewGroup = &group;

        auto& bar = root.CreateChild("Bar");
        // Both anchors sit on the top edge and so does the pivot: the bar spans the parent's width
        // and hangs down by BAR_HEIGHT.
        Rect(bar, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, BAR_HEIGHT});
        bar.AddComponent<engine::Image>().SetColor(kBarColor);

        auto& score = bar.CreateChild("Score");
        // Fills the left half from 60 in to the middle: the width is half the bar less 60,
        // starting at 60. Taking 40 off the height and moving up 10 leaves 30 below and 10 above,
        // clear of the 16-high time bar.
        Rect(score, {0, 0}, {0.5f, 1}, {0, 0.5f}, {60, 10}, {-60, -40});
        view.scoreText = &Label(score, 84, engine::HorizontalAlign::Left, kLabelColor);
        view.scoreText->SetText(ScoreText(0));

        auto& best = bar.CreateChild("Best");
        // The mirror image: with the pivot on the right edge, the text ends 60 short of the bar's
        // right side and begins at the middle.
        Rect(best, {0.5f, 0}, {1, 1}, {1, 0.5f}, {-60, 10}, {-60, -40});
        view.bestText = &Label(best, 84, engine::HorizontalAlign::Right, kBestColor);
        view.bestText->SetText(BestText(0));

        auto& time = bar.CreateChild("Time");
        Rect(time, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 16});
        auto& fill = time.AddComponent<engine::Image>();
        fill.SetColor(kTimeColor);
        fill.SetFillMethod(engine::FillMethod::Horizontal);
        fill.SetFillAmount(1);
        // The view keeps plain pointers into its own child objects; the handlers test them before
        // use.
        view.timeBar = &fill;
    });
}

void ScoreScreen::OnAppInitialized() {
    BaseViewController::OnAppInitialized();
    using Vant::Games::Core::Action;
    Subscribe<RoundStarted>(Action<RoundStarted>::Bind<&ScoreScreen::OnRoundStarted>(this));
    Subscribe<ScoreChanged>(Action<ScoreChanged>::Bind<&ScoreScreen::OnScoreChanged>(this));
    Subscribe<RoundFinished>(Action<RoundFinished>::Bind<&ScoreScreen::OnRoundFinished>(this));
}

void ScoreScreen::Tick() {
    if (!_running || !timeBar) {
        return;
    }
    const double now = engine::Runtime::Current().GetClock().GameTime();
    // A tick can come after the end time but before the finish signal, so the remainder is held at
    // zero.
    const double left = std::max(0.0, _roundEnds - now);
    // With 7.5 of 30 seconds left the bar is filled to 0.25. A round of no length shows an empty
    // bar instead of dividing by zero.
    timeBar->SetFillAmount(_roundSeconds > 0 ? static_cast<float>(left / _roundSeconds) : 0.0f);
}

void ScoreScreen::OnRoundStarted(const RoundStarted& signal) {
    _roundSeconds = signal.Seconds;
    // Taken from the same game clock that Tick reads, so the two times can be compared.
    _roundEnds = engine::Runtime::Current().GetClock().GameTime() + signal.Seconds;
    _running = true;
    if (timeBar) {
        timeBar->SetFillAmount(1);
    }
    if (bestText) {
        bestText->SetText(BestText(signal.Best));
    }
}

void ScoreScreen::OnScoreChanged(const ScoreChanged& signal) {
    if (scoreText) {
        scoreText->SetText(ScoreText(signal.Score));
    }
    if (bestText) {
        bestText->SetText(BestText(signal.Best));
    }
}

void ScoreScreen::OnRoundFinished(const RoundFinished& signal) {
    // Stops Tick from writing to the bar after it is emptied below.
    _running = false;
    if (timeBar) {
        timeBar->SetFillAmount(0);
    }
    // Shows the final figures through the same path as a score change; the best already includes a
    // record stored by this round.
    OnScoreChanged({signal.Score, signal.Best});
}

}  // namespace TapDots
