/*
 * Runs each frame as a fixed series of stages and books the CPU time it took. Run measures real
 * time between frames and passes it to Step, which advances the clock first, so the stages all see
 * the new time. While the app is in the background without leave to run there, Step raises no
 * stage.
 */
#include "engine/loop/main_loop.h"

#include <time.h>

#include <chrono>
#include <thread>

namespace engine {
namespace {

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

MainLoop::MainLoop() : _routines(_clock) {}

void MainLoop::RunStage(FrameStage s) {
    _stage = s;
    // The scheduler goes first, so the hooks of this stage see what the routines did in the same
    // frame.
    if (s == FrameStage::Routines) {
        _routines.RunRoutineStage();
    } else if (s == FrameStage::EndOfFrame) {
        _routines.RunEndOfFrameStage();
    }
    _stages[static_cast<int>(s)].Raise();
}

void MainLoop::Step(double dt) {
    if (_inBackground && !_runInBackground) {
        _clock.AdvanceRealOnly(dt);
        return;
    }
    _clock.AdvanceFrame(dt);
    const double cpuBefore = ThreadCpuSeconds();
    _inFrame = true;
    for (int s = 0; s < static_cast<int>(FrameStage::Count); ++s) {
        RunStage(static_cast<FrameStage>(s));
    }
    _inFrame = false;
    const double spent = ThreadCpuSeconds() - cpuBefore;
    ++_cpuStats.frames;
    _cpuStats.totalSeconds += spent;
    if (spent > _cpuStats.worstSeconds) {
        _cpuStats.worstSeconds = spent;
        _cpuStats.worstFrame = _cpuStats.frames;
    }
    if (spent > FrameCpuStats::SLOW_FRAME_SECONDS) {
        // Only the first 16 slow frames get an entry but counting goes on, so slowFrames can
        // exceed the array size and must not be used unchecked as its length.
        if (_cpuStats.slowFrames < FrameCpuStats::KEPT_SLOW_FRAMES) {
            _cpuStats.slowFrame[_cpuStats.slowFrames] = _cpuStats.frames;
            _cpuStats.slowGameTime[_cpuStats.slowFrames] = _clock.GameTime();
            _cpuStats.slowSeconds[_cpuStats.slowFrames] = spent;
        }
        ++_cpuStats.slowFrames;
    }
}

void MainLoop::SetInBackground(bool background) {
    if (background == _inBackground) {
        return;
    }
    // Set before raising, so handlers that ask InBackground() get the new state.
    _inBackground = background;
    _backgroundChanged.Raise(background);
}

void MainLoop::Run(std::uint64_t maxFrames) {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    std::uint64_t frames = 0;
    // The first frame gets the nominal step so nothing sees a zero or huge delta.
    double dt = _targetFrameRate > 0 ? 1.0 / _targetFrameRate : 1.0 / 60.0;
    while (!_quit && (maxFrames == 0 || frames < maxFrames)) {
        auto frameStart = clock::now();
        Step(dt);
        ++frames;
        if (_targetFrameRate > 0) {
            auto budget = std::chrono::duration<double>(1.0 / _targetFrameRate);
            auto spent = clock::now() - frameStart;
            if (spent < budget) {
                // The sleep falls inside the next measured step: at 60 frames per second, 5 ms of
                // work sleeps about 11.7 ms and the next dt is at least about 16.7 ms.
                std::this_thread::sleep_for(budget - spent);
            }
        }
        auto now = clock::now();
        dt = std::chrono::duration<double>(now - last).count();
        // A stall (debugger, suspended machine) must not turn into one giant step.
        if (dt > 0.25) {
            // After a 3 second stall the clocks advance 0.25 and the rest is dropped, not caught
            // up later.
            dt = 0.25;
        }
        last = now;
    }
}

}  // namespace engine
