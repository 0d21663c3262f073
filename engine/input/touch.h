#pragma once
// The touch service of one runtime: turns pointer events into fingers once per frame (Input stage, before
// anything else runs), measures gestures and selects tapped objects.
//
// Per frame, in this order: the events pushed since the last frame are applied; then for every finger that
// went down, tap selection (when it did not start over a UI control) and FingerDown; FingerUpdate for
// every finger down this frame; FingerTap for taps; FingerUp for fingers that went up. Events carry every
// real finger; a handler that must ignore UI touches checks finger.StartedOverUI().
//
// Selection: when a real finger that did not start over a UI control is judged (at its finger-down, or
// with SelectTiming::OnTap at its tap), the TapSelectable whose hit shape contains its world point
// (selection camera, or the main camera) gets OnSelect, and then Tapped is raised once with the finger and
// that selectable, or with none when nothing was hit. One event says both what was touched and whether it
// hit, so no listener has to pair two events by their order. A selectable that its own OnSelect handler
// destroys takes its tap with it: Tapped is not raised for it.
//
// One-mouse pinch (desktop): hold Ctrl while dragging with the mouse. A second, simulated finger mirrors
// the mouse about the centre of the window, so dragging away from the centre spreads the two fingers
// (zoom in) and dragging towards it pinches them (zoom out). The simulated finger counts in filters,
// centres and pinch ratios but raises no events and never taps or selects. Releasing Ctrl or the button
// ends it.
//
// Measures over a set of fingers (usually from a FingerFilter): centre now and in the previous frame,
// screen delta of the centre, spread (mean distance from the centre) and the pinch ratio, previous spread
// / current spread: above 1 when the fingers pinch together, below 1 when they spread, 1 with fewer than
// two fingers or no change. The mouse wheel is reported by WheelDelta() only; it never pinches.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/event.h"
#include "engine/base/math.h"
#include "engine/input/finger.h"
#include "engine/input/pointer_event.h"
#include "engine/scene/runtime.h"
#include "engine/scene/weak.h"

namespace engine {

class Camera;
class TapSelectable;

// One judged tap: the finger and what it selected (nullptr: nothing; a miss for a game that counts them).
struct TapEvent {
    Finger& finger;
    TapSelectable* selected = nullptr;
};

class Touch : public RuntimeExtension<Touch> {
  public:
    enum class SelectTiming { OnDown, OnTap };

    static constexpr std::int64_t kSimulatedFingerId = -100;
    static constexpr float kDefaultTapSeconds = 0.25f;
    // Default tap movement limit as a share of the screen's shorter side.
    static constexpr float kDefaultTapMovementShare = 0.05f;

    explicit Touch(Runtime& runtime);
    ~Touch();
    Touch(const Touch&) = delete;
    Touch& operator=(const Touch&) = delete;

    // Touch::Of(runtime), Touch::Current(), Touch::CurrentOrNull(): made and hooked into the runtime's Input
    // stage on first use.

    // Input. Events are applied at the start of the next frame: first those of the backend queue
    // (PointerEvents), then those pushed here, each in the order pushed.
    void Push(const PointerEvent& event);
    void Feed(const std::vector<PointerEvent>& events);
    // Applies the pushed events now (the Input stage calls it; tests normally step a frame instead).
    void Update();

    // Asked once per finger when it goes down: is this screen position over a UI control? Set by the UI.
    void SetOverUIQuery(std::function<bool(Vector2)> query) { _overUI = std::move(query); }
    bool IsOverUI(Vector2 screen) const;
    // Window size in pixels (centre of the one-mouse pinch, tap movement limit). Unset: the main camera's
    // pixel size, else 1080 x 1920.
    void SetScreenSize(Vector2 pixels) { _screenSize = pixels; }
    Vector2 ScreenSize() const;

    // Fingers that are down, in the order they went down, the simulated one last.
    const std::vector<Finger*>& Fingers() const { return _down; }
    Finger* FindFinger(std::int64_t id) const;
    // Wheel notches received this frame.
    float WheelDelta() const { return _wheel; }
    bool SimulatingPinch() const { return _simulated != nullptr; }

    Event<Finger&>& FingerDown() { return _fingerDown; }
    Event<Finger&>& FingerUpdate() { return _fingerUpdate; }
    Event<Finger&>& FingerUp() { return _fingerUp; }
    Event<Finger&>& FingerTap() { return _fingerTap; }
    Event<const TapEvent&>& Tapped() { return _tapped; }

    void SetSelectTiming(SelectTiming timing) { _selectTiming = timing; }
    SelectTiming GetSelectTiming() const { return _selectTiming; }
    // Camera for tap selection; empty: the main camera.
    void SetSelectionCamera(Camera* camera);
    // A tap is a press no longer than TapSeconds that never moved further than TapMovement pixels.
    void SetTapSeconds(float seconds) { _tapSeconds = seconds; }
    float TapSeconds() const { return _tapSeconds; }
    void SetTapMovement(float pixels) { _tapMovement = pixels; }  // 0 or less: the default share
    float TapMovement() const;

    // The selectable a tap at `screen` would select now, or nullptr.
    TapSelectable* FindSelectable(Vector2 screen) const;

    static bool TryGetScreenCenter(const std::vector<Finger*>& fingers, Vector2& center);
    static Vector2 GetScreenCenter(const std::vector<Finger*>& fingers);      // (0, 0) for none
    static Vector2 GetLastScreenCenter(const std::vector<Finger*>& fingers);  // (0, 0) for none
    static Vector2 GetScreenDelta(const std::vector<Finger*>& fingers);
    static float GetScreenSpread(const std::vector<Finger*>& fingers);
    static float GetLastScreenSpread(const std::vector<Finger*>& fingers);
    static float GetPinchRatio(const std::vector<Finger*>& fingers);

  private:
    Finger& NewFinger();
    void Apply(const PointerEvent& e);
    void UpdateSimulation();
    void Select(Finger& finger);

    Runtime& _runtime;
    static constexpr int kRoomForFingers = 5;
    static constexpr int kRoomForEvents = 32;
    std::vector<PointerEvent> _queue;
    std::vector<PointerEvent> _work;
    std::vector<std::unique_ptr<Finger>> _fingers;  // down, or went up this frame
    std::vector<std::unique_ptr<Finger>> _pool;
    std::vector<Finger*> _down;
    std::vector<Finger*> _raise;
    std::unique_ptr<Finger> _simulatedStorage;
    Finger* _simulated = nullptr;  // the simulated finger while the one-mouse pinch runs
    const Finger* _mirrored = nullptr;
    bool _updating = false;
    bool _ctrl = false;
    float _wheel = 0;
    double _lastRealTime = 0;
    std::function<bool(Vector2)> _overUI;
    Vector2 _screenSize;
    SelectTiming _selectTiming = SelectTiming::OnDown;
    Weak<Camera> _selectionCamera;
    float _tapSeconds = kDefaultTapSeconds;
    float _tapMovement = 0;
    Event<Finger&> _fingerDown, _fingerUpdate, _fingerUp, _fingerTap;
    Event<const TapEvent&> _tapped;
};

}  // namespace engine
