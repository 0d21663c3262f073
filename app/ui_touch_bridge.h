#pragma once
// Hands UI presses to the UI toolkit: a finger that goes down over a UI control presses it and lifting the
// finger releases it (a tap when it is still over the same control). Fingers that start elsewhere belong to
// the picture and never reach the UI. A press over a list that moves past a threshold scrolls the list.
// One finger presses at a time, as on a phone's UI.

#include <cstdint>

#include "engine/base/delegate.h"

namespace engine {
class Finger;
class Touch;
}  // namespace engine

class UiTouchBridge {
  public:
    explicit UiTouchBridge(engine::Touch& touch);
    ~UiTouchBridge();
    UiTouchBridge(const UiTouchBridge&) = delete;
    UiTouchBridge& operator=(const UiTouchBridge&) = delete;

  private:
    void OnFingerDown(engine::Finger& finger);
    void OnFingerUp(engine::Finger& finger);
    void OnFingerUpdate(engine::Finger& finger);

    engine::Touch& _touch;
    engine::Delegate<void(engine::Finger&)> _down, _up, _update;
    bool _pressing = false;
    std::int64_t _pressFinger = 0;
};
