#pragma once
// The toy's screen view ("ScoreScreen"): a bar across the top with the score, the best score and the time
// left of the round. The UI service builds it from its template and puts it under the screens root; it
// hears the round through signals only.

#include <string>

#include "core/ui/base_view_controller.h"
#include "engine/scene/weak.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "examples/tap_dots/tap_dots_signals.h"

namespace engine {
class Templates;
}

namespace TapDots {

class ScoreScreen : public Vant::Games::Core::BaseViewController {
  public:
    static constexpr const char* VIEW_NAME = "ScoreScreen";
    static constexpr float BAR_HEIGHT = 220;  // reference pixels of the 1080x1920 layout

    static void RegisterTemplate(engine::Templates& templates);

    static std::string ScoreText(int score);
    static std::string BestText(int best);

    // Authored by the template.
    engine::Weak<engine::Text> scoreText;
    engine::Weak<engine::Text> bestText;
    engine::Weak<engine::Image> timeBar;

  protected:
    void OnAppInitialized() override;
    void Tick() override;

  private:
    void OnRoundStarted(const RoundStarted& signal);
    void OnScoreChanged(const ScoreChanged& signal);
    void OnRoundFinished(const RoundFinished& signal);

    double _roundEnds = 0;  // game clock, seconds
    float _roundSeconds = 0;
    bool _running = false;
};

}  // namespace TapDots
