#pragma once
// The hint: one of the remaining items is shown, not found. The camera zooms fully in and flies to it, the
// item flashes to the level's items colour and back, and the UI stays blocked until the flight ends; a
// soft ring stays on the item until it is found (or the picture goes). The hint's use is stored in the
// level's record before its "hint_use" event goes out. A hint asked for while one is flying takes the
// camera over: the earlier flight stops there and ends its own blocking operation, so every start has its
// end.

#include "core/i_signals_broker.h"
#include "engine/base/math.h"
#include "engine/scene/weak.h"
#include "engine/tween/tween_handle.h"

namespace engine {
class Camera;
class Lifetime;
class SceneObject;
}  // namespace engine

class IGamePlayDataService;
class LevelConfig;
class LevelItem;
class LevelAnalytics;
class PinchZoomCamera;

class LevelHints {
  public:
    static constexpr float HINT_CAMERA_MOVE = 0.66f;  // seconds
    static constexpr float HINT_FLASH_TIME = 0.33f;   // seconds, each way
    static constexpr float RING_SIZE = 1.5f;          // times the item's larger side
    static constexpr int RING_SORTING_RAISE = 5;      // above the item

    // Where the flight happens. `owner` ends the flight when it dies; `cameraZ` is the camera's resting
    // depth.
    struct Stage {
        engine::Weak<engine::Camera> camera;  // none: the main camera
        engine::Weak<PinchZoomCamera> pinch;
        float cameraZ = -10;
        engine::Weak<engine::Lifetime> owner;
    };

    LevelHints(Vant::Games::Core::ISignalsBroker& broker, IGamePlayDataService& data,
               LevelAnalytics& analytics);
    LevelHints(const LevelHints&) = delete;
    LevelHints& operator=(const LevelHints&) = delete;

    void Show(const Stage& stage);
    // Ends a flight in progress and the blocking operation it holds (the controller is going away).
    void Cancel();
    bool Running() const { return _running; }

  private:
    void OnShown();
    // Stops the flight in progress, puts its item's colour back and ends its blocking operation.
    void EndFlight();
    static void PutRing(LevelItem& item, const LevelConfig* level);

    Vant::Games::Core::ISignalsBroker& _broker;
    IGamePlayDataService& _data;
    LevelAnalytics& _analytics;
    // A hint's camera flight holds a blocking operation until it ends.
    bool _running = false;
    engine::SequenceHandle _sequence;
    engine::Weak<engine::SceneObject> _flashing;  // the item of the flight in progress
};
