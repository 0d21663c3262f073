#pragma once
// Hands UI presses to the UI toolkit: a finger that goes down over a UI control presses it and lifting the
// finger releases it (a tap when it is still over the same control). Fingers that start elsewhere belong to
// the world (tap selection, pans) and never reach the UI. A press over a list that moves past a threshold
// scrolls the list. One finger presses at a time, as on a phone's UI. Every program that shows UI and takes
// touch needs one for as long as its touch layer lives (the framework's Program makes it).

#include <cstdint>

#include "engine/base/delegate.h"
#include "engine/base/event.h"

namespace engine {

class Finger;
class Touch;

class UiTouchBridge {
  public:
    explicit UiTouchBridge(Touch& touch);
    ~UiTouchBridge();
    UiTouchBridge(const UiTouchBridge&) = delete;
    UiTouchBridge& operator=(const UiTouchBridge&) = delete;

  private:
    void OnFingerDown(Finger& finger);
    void OnFingerUp(Finger& finger);
    void OnFingerUpdate(Finger& finger);

    Touch& _touch;
    Subscription _down, _up, _update;
    bool _pressing = false;
    std::int64_t _pressFinger = 0;
};

}  // namespace engine
