#pragma once
// The main loop. One frame runs these stages in order; each stage raises its hooks in subscription order
// (the scene layer hooks its component callbacks in first):
//   Input -> Start -> Tick -> Routines -> LateTick -> Render -> EndOfFrame -> Destroy
// Fixed-step mode (`Step(dt)`) drives frames with a controlled clock for tests; `Run` paces frames to the
// target frame rate on the real clock.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/base/event.h"
#include "engine/loop/clock.h"
#include "engine/loop/routine.h"

namespace engine {

enum class FrameStage { Input, Start, Tick, Routines, LateTick, Render, EndOfFrame, Destroy, Count };

// What the frames cost the thread that ran them, in CPU seconds: a loaded machine or a paced loop does not
// inflate it, so the worst frame is the program's own.
struct FrameCpuStats {
    static constexpr double SLOW_FRAME_SECONDS = 0.050;
    std::uint64_t frames = 0;
    double totalSeconds = 0;
    double worstSeconds = 0;
    std::uint64_t worstFrame = 0;  // 1-based
    std::uint64_t slowFrames = 0;  // over SLOW_FRAME_SECONDS
    // The first slow frames: which (1-based), at what game time, and what each cost.
    static constexpr std::size_t KEPT_SLOW_FRAMES = 16;
    std::uint64_t slowFrame[KEPT_SLOW_FRAMES] = {};
    double slowGameTime[KEPT_SLOW_FRAMES] = {};
    double slowSeconds[KEPT_SLOW_FRAMES] = {};
};

class MainLoop {
  public:
    MainLoop();
    MainLoop(const MainLoop&) = delete;
    MainLoop& operator=(const MainLoop&) = delete;

    // Runs one frame of `dt` seconds. In the background (and not running in the background) no frame runs:
    // only the real clock advances.
    void Step(double dt);
    // Advances the real clock without a frame (time spent suspended).
    void PassRealTime(double dt) { _clock.AdvanceRealOnly(dt); }
    // Runs frames on the real clock, paced to the target frame rate, until a quit is requested or
    // `maxFrames` frames ran (0: no limit).
    void Run(std::uint64_t maxFrames = 0);

    Event<>& Stage(FrameStage stage) { return _stages[static_cast<int>(stage)]; }
    const Clock& GetClock() const { return _clock; }
    const FrameCpuStats& CpuStats() const { return _cpuStats; }
    RoutineScheduler& Routines() { return _routines; }

    // Background / foreground notices: raised with true when the app goes to the background.
    void SetInBackground(bool background);
    bool InBackground() const { return _inBackground; }
    Event<bool>& BackgroundChanged() { return _backgroundChanged; }
    // Focus notices are separate: losing focus alone does not stop frames.
    Event<bool>& FocusChanged() { return _focusChanged; }

    void SetRunInBackground(bool run) { _runInBackground = run; }
    bool RunInBackground() const { return _runInBackground; }
    void SetTargetFrameRate(int fps) { _targetFrameRate = fps; }
    int TargetFrameRate() const { return _targetFrameRate; }

    void RequestQuit() { _quit = true; }
    bool QuitRequested() const { return _quit; }
    bool InFrame() const { return _inFrame; }
    FrameStage CurrentStage() const { return _stage; }

  private:
    void RunStage(FrameStage s);

    Clock _clock;
    FrameCpuStats _cpuStats;
    RoutineScheduler _routines;
    Event<> _stages[static_cast<int>(FrameStage::Count)];
    Event<bool> _backgroundChanged;
    Event<bool> _focusChanged;
    bool _inBackground = false;
    bool _runInBackground = false;
    int _targetFrameRate = 60;
    std::atomic<bool> _quit{false};
    bool _inFrame = false;
    FrameStage _stage = FrameStage::Input;
};

}  // namespace engine
