#pragma once
// Runs the tweens of one runtime. It is made on first use and lives as long as the runtime's main loop;
// it updates in the Tick stage, after the components' Tick, so a tween started by a component this frame
// begins counting from the moment it was made.
//
// A tween counts the time of its own clock from its creation; a frame adds no allocation beyond what a
// callback does. A tween whose target is destroyed is dropped at its next update without callbacks.

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/scene/runtime.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_options.h"

namespace engine {

class Lifetime;
class TweenCore;

class TweenManager : public RuntimeExtension<TweenManager> {
  public:
    explicit TweenManager(Runtime& runtime);
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // TweenManager::Of(runtime), Current(), CurrentOrNull(): made and hooked into the loop on first use.

    // Takes a new tween into the top-level list.
    void Add(const std::shared_ptr<TweenCore>& tween);
    // One update: every top-level tween advances by the time its clock moved since its last update.
    void Update();

    // Kills every tween (top level or inside a sequence) whose target is `target`; returns how many.
    int KillAll(const Lifetime* target, bool complete = false);
    int KillAll(bool complete = false);
    bool IsTweening(const Lifetime* target) const;
    // Live top-level tweens (sequences count once).
    std::size_t ActiveCount() const;

    // The ease a new tween gets (OutQuad unless changed).
    Ease DefaultEase() const { return _defaultEase; }
    void SetDefaultEase(Ease ease) { _defaultEase = ease; }

    double Now(TweenClock clock) const;

  private:
    Runtime& _runtime;
    std::vector<std::shared_ptr<TweenCore>> _tweens;
    Ease _defaultEase = Ease::OutQuad;
};

}  // namespace engine
