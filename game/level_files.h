#pragma once
// The level the player is about to play, where the platform hands its pictures over only when asked (a
// browser fetches each level's part by part, coarse first): while what the level needs to open is on its
// way, the wheel loader shows how far it has come; once it is here, the level opens. While a level is
// played its finer pictures keep arriving, then the next level's are fetched behind them. A fetch that
// fails is logged and tried again, a little later each time; the player's progress is never touched.
// On the desktop every file is there and nothing of this shows.

#include <functional>
#include <string>

#include "engine/loop/routine.h"
#include "game/game_signals.h"

namespace Vant::Games::Core {
class DIBehaviour;
}

class LevelFiles {
  public:
    static constexpr double FIRST_RETRY = 2.0;  // seconds after a first failure
    static constexpr double LAST_RETRY = 30.0;  // at most, after many
    // The view shown meanwhile: the wheel loader, with its progress bar (registered by the game's menus).
    static constexpr const char* LOADER_VIEW = "WheelLoader";
    // Seconds to wait after the `failures`-th failure in a row: doubling from FIRST_RETRY up to LAST_RETRY.
    static double RetryDelay(int failures);

    // When the level of `itemsTemplate` cannot open yet: asks for its files before anything else, shows
    // the wheel loader on `host` until they are here and then calls `open`; true. False when it can open
    // now. Asking again for the same level while it waits changes nothing; another level replaces it.
    // The loader's cancel button ends the wait and calls `cancelled` (the files keep arriving).
    bool OpenWhenHere(Vant::Games::Core::DIBehaviour& host, const std::string& itemsTemplate,
                      std::function<void()> open, std::function<void()> cancelled);
    // The level of `itemsTemplate` is open: the rest of its files arrive, then the ones of `nextTemplate`
    // (may be empty), each tried again after a failure.
    void Stream(Vant::Games::Core::DIBehaviour& host, const std::string& itemsTemplate,
                const std::string& nextTemplate);
    // Whether the wheel loader is up for a level on its way.
    bool Waiting() const { return _waiting.IsRunning(); }

  private:
    void OnCancelled(const LoadingCancelled&);
    engine::Routine Wait(Vant::Games::Core::DIBehaviour* host, std::string itemsTemplate,
                         std::function<void()> open);
    static engine::Routine Keep(std::string itemsTemplate, std::string nextTemplate);

    Vant::Games::Core::DIBehaviour* _host = nullptr;  // subscribed to the loader's cancel
    std::function<void()> _cancelled;
    engine::RoutineHandle _waiting;
    std::string _waitingFor;
    engine::RoutineHandle _streaming;
};
