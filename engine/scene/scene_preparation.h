#pragma once
// Work a scene needs before it is built, done over the frames of an asynchronous load while the loading
// screen shows, one step a frame, so that no single frame pays for all of it (a long music file, a level's
// atlas). What a step makes is kept under a name until the scene's build has run: the builder takes it
// with Scene::TakePrepared, and whatever it does not take is let go when the build ends, so a cache that
// holds its entries weakly still has them during the build. A load at once (Runtime::LoadScene) runs no
// steps: a builder makes for itself what it does not find.
//
//   runtime.RegisterScene(GAME, "Game", &BuildGame, [](ScenePreparation& p) {
//       p.Step([](ScenePreparation& p) { p.Keep("music", AudioClip::Load("Sounds/main_music")); });
//   });
//   void BuildGame(Scene& scene) {
//       auto music = scene.TakePrepared<AudioClipRef>("music");
//       AudioClipRef clip = music ? *music : AudioClip::Load("Sounds/main_music");
//       ...

#include <any>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <string>

namespace engine {

class ScenePreparation {
  public:
    using StepFn = std::function<void(ScenePreparation&)>;

    // Queues a step after the ones queued so far; a running step may queue more.
    void Step(StepFn step) { _steps.push_back(std::move(step)); }
    // Keeps a value (copyable, as std::any asks) for the build under `name`, replacing one kept before.
    template <typename T>
    void Keep(const std::string& name, T value) {
        _kept[name] = std::any(std::move(value));
    }

    // Runs the next step; false when there was none. A step that throws is logged and the others still run.
    bool RunNext();
    bool Done() const { return _steps.empty(); }
    std::size_t StepsRun() const { return _run; }
    std::size_t StepsLeft() const { return _steps.size(); }
    std::map<std::string, std::any> TakeKept() { return std::move(_kept); }

  private:
    std::deque<StepFn> _steps;
    std::map<std::string, std::any> _kept;
    std::size_t _run = 0;
};

}  // namespace engine
