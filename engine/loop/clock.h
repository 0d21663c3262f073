#pragma once
// The frame clocks. The game clock advances only while the app runs frames in the foreground; the real
// clock also counts time spent in the background.

#include <cstdint>

namespace engine {

class Clock {
  public:
    double GameTime() const { return _gameTime; }           // seconds
    double RealTime() const { return _realTime; }           // seconds
    float DeltaTime() const { return _deltaTime; }          // seconds, game clock, this frame
    float RealDeltaTime() const { return _realDeltaTime; }  // seconds, real clock, this frame
    std::uint64_t FrameCount() const { return _frameCount; }

    // A frame that advanced both clocks by dt.
    void AdvanceFrame(double dt) {
        _gameTime += dt;
        _realTime += dt;
        _deltaTime = static_cast<float>(dt);
        _realDeltaTime = static_cast<float>(dt);
        ++_frameCount;
    }
    // Time that passed without frames (the app was in the background): only the real clock moves.
    void AdvanceRealOnly(double dt) { _realTime += dt; }

  private:
    double _gameTime = 0;
    double _realTime = 0;
    float _deltaTime = 0;
    float _realDeltaTime = 0;
    std::uint64_t _frameCount = 0;
};

}  // namespace engine
