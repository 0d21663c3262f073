#pragma once
// The round: for `roundSeconds` it keeps up to `maxDots` dots on the field, a new one every
// `spawnInterval` at a free random place below the score bar; each tapped dot scores a point. When the
// time is up the dots go, a higher score is stored as the best (through the preferences service, saved at
// once) and the framework's alert shows the score with a "Play again" button, whose answer starts the next
// round.

#include <cstdint>
#include <random>
#include <string>

#include "core/di_behaviour.h"
#include "core/injection/inject.h"
#include "core/storage/i_player_prefs_service.h"
#include "core/ui/alert_types.h"
#include "engine/base/math.h"
#include "engine/loop/routine.h"
#include "examples/tap_dots/tap_dots_settings.h"
#include "examples/tap_dots/tap_dots_signals.h"

namespace TapDots {

class Dot;

// The toy's keys in the player's store.
struct TapDotsKeys {
    static constexpr const char* BEST_SCORE = "tap_dots_best_score";
    static constexpr const char* ROUNDS_PLAYED = "tap_dots_rounds_played";
};

class DotsRound : public Vant::Games::Core::DIBehaviour {
    VANT_INJECT(DotsRound, DIBehaviour, &DotsRound::_playerPrefsService, &DotsRound::_settings);

  public:
    static constexpr const char* ALERT_TITLE = "Time's up!";
    static constexpr const char* PLAY_AGAIN = "Play again";

    void StartRound();
    bool Running() const { return _running; }
    int Score() const { return _score; }
    int Best() const { return _best; }
    // Dots on the field that can still be tapped.
    int LiveDots() const;
    // The message of the alert at the end of a round.
    static std::string ResultText(int score, int best, bool newBest);

  protected:
    void OnAppInitialized() override;

  private:
    void OnDotTapped(const DotTapped& signal);
    void OnAlertClosed(Vant::Games::Core::AlertDialogCloseResult result, const std::any& payload);
    engine::Routine Spawner();
    engine::Routine Clock();
    void Spawn();
    void Finish();
    // The world rectangle where dot centres may go: the main camera's view less the score bar and a
    // radius of margin.
    engine::Rect Field(float radius) const;

    Vant::Games::Core::Services::IPlayerPrefsService* _playerPrefsService = nullptr;
    TapDotsSettings* _settings = nullptr;
    std::mt19937 _random;
    engine::RoutineHandle _spawner;
    engine::RoutineHandle _clock;
    int _score = 0;
    int _best = 0;
    int _spawned = 0;
    bool _running = false;
};

}  // namespace TapDots
