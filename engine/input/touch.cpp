/*
 * Turns queued pointer events into pooled Finger objects once per frame and raises the finger and
 * selection events from them. Update() ages the fingers and shifts their positions into the
 * previous-frame fields, lets Apply() work the queued events into them, derives the mirrored
 * finger, and only then calls handlers, so a handler sees the frame's finished state. Selection
 * runs inside those event passes through Select(). The static measures keep no state and read the
 * current and previous positions of whichever fingers they are given.
 */
#include "engine/input/touch.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/base/log.h"
#include "engine/input/pointer_events.h"
#include "engine/input/tap_hit_test.h"
#include "engine/input/tap_selectable.h"
#include "engine/render/camera.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

namespace engine {

namespace {
bool Finite(Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

Vector2 Mirror(Vector2 p, Vector2 center) {
    return center * 2 - p;
}

// A handler that throws is reported and the frame goes on.
template <typename E, typename... Values>
void RaiseGuarded(const E& event, Values&... values) {
    // An exception let through here would skip the end of Update(), leaving _updating set and
    // every later Update() refused.
    try {
        event.Raise(values...);
    } catch (const std::exception& e) {
        Log::Exception(e.what());
    } catch (...) {
        Log::Exception("Touch: unknown error in an input handler");
    }
}
}  // namespace

Touch::Touch(Runtime& runtime) : _runtime(runtime), _lastRealTime(runtime.GetClock().RealTime()) {
    runtime.Loop().Stage(FrameStage::Input).Subscribe(Delegate<void()>::Bind<&Touch::Update>(this));
    // Room for a hand of fingers and a frame's events, made now: a first pinch in play allocates nothing.
    _queue.reserve(kRoomForEvents);
    _work.reserve(kRoomForEvents);
    _fingers.reserve(kRoomForFingers);
    _pool.reserve(kRoomForFingers);
    _down.reserve(kRoomForFingers + 1);  // and the simulated finger
    _raise.reserve(kRoomForFingers);
    for (int i = 0; i < kRoomForFingers; ++i) {
        _pool.push_back(std::make_unique<Finger>());
    }
}

Touch::~Touch() = default;

void Touch::Push(const PointerEvent& event) {
    _queue.push_back(event);
}

void Touch::Feed(const std::vector<PointerEvent>& events) {
    _queue.insert(_queue.end(), events.begin(), events.end());
}

bool Touch::IsOverUI(Vector2 screen) const {
    if (!_overUI) {
        return false;
    }
    try {
        return _overUI(screen);
    } catch (const std::exception& e) {
        Log::Exception(e.what());
    } catch (...) {
        Log::Exception("Touch: unknown error in the over-UI query");
    }
    // A query that throws counts as not over the UI, so the finger may select world objects.
    return false;
}

Vector2 Touch::ScreenSize() const {
    if (_screenSize.x > 0 && _screenSize.y > 0) {
        return _screenSize;
    }
    if (Camera* c = Camera::Main()) {
        if (c->PixelWidth() > 0 && c->PixelHeight() > 0) {
            return {static_cast<float>(c->PixelWidth()), static_cast<float>(c->PixelHeight())};
        }
    }
    return {1080, 1920};
}

float Touch::TapMovement() const {
    if (_tapMovement > 0) {
        return _tapMovement;
    }
    Vector2 s = ScreenSize();
    return std::min(s.x, s.y) * kDefaultTapMovementShare;
}

void Touch::SetSelectionCamera(Camera* camera) {
    _selectionCamera = camera;
}

Finger* Touch::FindFinger(std::int64_t id) const {
    if (_simulated && id == kSimulatedFingerId) {
        return _simulated;
    }
    for (const auto& f : _fingers) {
        // Lifted fingers stay in the list until the next Update(), so without the _down test an id
        // pressed again in the same frame would find the old touch.
        if (f->_down && f->_id == id) {
            return f.get();
        }
    }
    return nullptr;
}

Finger& Touch::NewFinger() {
    std::unique_ptr<Finger> f;
    if (_pool.empty()) {
        f = std::make_unique<Finger>();
    } else {
        // A recycled object must be reset, or the flags and travel of an earlier touch would carry
        // over. A Finger kept past the frame it goes up may already serve another touch.
        f = std::move(_pool.back());
        _pool.pop_back();
        *f = Finger();
    }
    _fingers.push_back(std::move(f));
    return *_fingers.back();
}

void Touch::Apply(const PointerEvent& e) {
    _ctrl = e.ctrl;
    if (e.kind == PointerKind::Wheel) {
        if (std::isfinite(e.wheel)) {
            _wheel += e.wheel;
        }
        return;
    }
    if (!Finite(e.position)) {
        Log::Error("Touch: ignored a pointer event whose position is not a number");
        return;
    }
    if (e.id == kSimulatedFingerId) {
        Log::Error("Touch: ignored a pointer event with the id reserved for the simulated finger");
        return;
    }
    if (e.id == kMousePointerId && e.button > 1 &&
        (e.kind == PointerKind::Down || e.kind == PointerKind::Up)) {
        return;  // only the left mouse button makes a finger
    }
    Finger* f = FindFinger(e.id);
    switch (e.kind) {
        case PointerKind::Down:
            if (f == nullptr) {
                Finger& n = NewFinger();
                n._id = e.id;
                n._down = true;
                n._wentDown = true;
                n._screen = n._last = n._start = e.position;
                n._startedOverUI = IsOverUI(e.position);
                // Two fingers at once are a pinch (or a palm), whatever they do: neither is a tap.
                for (auto& other : _fingers) {
                    if (other.get() != &n && other->_down) {
                        // Stays set after the other finger lifts, so the last finger of a pinch
                        // cannot end as a tap.
                        other->_shared = true;
                        n._shared = true;
                    }
                }
                return;
            }
            [[fallthrough]];  // a second down without an up: a move
        case PointerKind::Move:
        case PointerKind::Up:
            if (f == nullptr) {
                return;  // hovering, or a press that began before we were listening
            }
            f->_screen = e.position;
            // The furthest distance reached counts, not the final one: on a 1080 x 1920 screen the
            // default limit is 1080 * 0.05 = 54 pixels, so a drag of 80 pixels that returns to its
            // start is no tap.
            f->_maxMovement = std::max(f->_maxMovement, Vector2::Distance(e.position, f->_start));
            if (e.kind == PointerKind::Up) {
                f->_down = false;
                f->_wentUp = true;
                // Age grows only at the start of Update(), so a press and release delivered in one
                // frame are judged with age 0.
                f->_tap = !f->_shared && f->_age <= _tapSeconds && f->_maxMovement <= TapMovement();
            }
            return;
        case PointerKind::Wheel:
            return;
    }
}

void Touch::UpdateSimulation() {
    Finger* real = nullptr;
    int count = 0;
    for (const auto& f : _fingers) {
        if (f->_down) {
            ++count;
            real = f.get();
        }
    }
    if (!_ctrl || count != 1) {
        _simulated = nullptr;
        return;
    }
    if (!_simulatedStorage) {
        _simulatedStorage = std::make_unique<Finger>();
    }
    Finger& s = *_simulatedStorage;
    Vector2 c = ScreenSize() / 2;
    // A press that replaces the mirrored finger within one frame must also start the mirror
    // afresh; comparing _mirrored catches it, as _simulated is still set.
    bool fresh = _simulated == nullptr || _mirrored != real;
    if (fresh) {
        s = Finger();
        s._id = kSimulatedFingerId;
        s._down = true;
        s._simulated = true;
        s._wentDown = true;
        s._start = Mirror(real->_start, c);
        s._startedOverUI = real->_startedOverUI;
    } else {
        s._wentDown = false;
    }
    s._screen = Mirror(real->_screen, c);
    // The previous position is mirrored about the same centre, so the pair's centre stays put and
    // only its spread changes. With centre (540, 960), a real finger moving from (640, 960) to
    // (740, 960) has a mirror moving from (440, 960) to (340, 960): spread 100 to 200, pinch ratio
    // 0.5.
    s._last = Mirror(real->_last, c);
    s._age = real->_age;
    s._maxMovement = real->_maxMovement;
    s._shared = true;
    real->_shared = true;  // the one-mouse pinch is a pinch too
    _simulated = &s;
    _mirrored = real;
}

TapSelectable* Touch::FindSelectable(Vector2 screen) const {
    Camera* cam = _selectionCamera.Get();
    if (cam == nullptr) {
        cam = Camera::Main();
    }
    if (cam == nullptr) {
        return nullptr;
    }
    Vector2 world = cam->ScreenToWorld(screen, 0).XY();
    TapSelectable* best = nullptr;
    int bestOrder = 0;
    // Visited in place: a list of every selectable per tap was a frame's only allocation.
    _runtime.ForEachComponent<TapSelectable>([&](TapSelectable& s) {
        if (!s.HitTest(world)) {
            return;
        }
        // Relies on HitTest() being true only for an object that has a hit shape.
        int order = s.HitShape()->HitTestOrder();
        // With >= the later of equals wins: orders 5, 5, 2 in visiting order select the second.
        if (best == nullptr || order >= bestOrder) {
            best = &s;
            bestOrder = order;
        }
    });
    return best;
}

void Touch::Select(Finger& finger) {
    TapSelectable* s = FindSelectable(finger._screen);
    if (s != nullptr) {
        Weak<TapSelectable> alive(s);
        RaiseGuarded(s->OnSelect(), *s);
        // TapEvent holds a raw pointer, which would dangle if the handler destroyed the
        // selectable.
        if (!alive) {
            return;
        }
    }
    const TapEvent tap{finger, s};
    RaiseGuarded(_tapped, tap);
}

void Touch::Update() {
    // A nested run would rebuild _raise and recycle fingers while the loops below still walk them.
    if (_updating) {
        Log::Error("Touch: Update was called from an input handler; ignored");
        return;
    }
    _updating = true;
    double now = _runtime.GetClock().RealTime();
    // The real clock also moves while the app is in the background, so a press held through that
    // ages by the whole gap.
    float dt = static_cast<float>(std::max(0.0, now - _lastRealTime));
    _lastRealTime = now;

    // Fingers that went up last frame are done.
    for (auto it = _fingers.begin(); it != _fingers.end();) {
        if (!(*it)->_down) {
            _pool.push_back(std::move(*it));
            it = _fingers.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& f : _fingers) {
        // Must precede the events: afterwards _screen already holds the new position and the delta
        // would be zero.
        f->_last = f->_screen;
        f->_age += dt;
        f->_wentDown = false;
        f->_wentUp = false;
        f->_tap = false;
    }
    _wheel = 0;

    // Handlers may push more events; those wait for the next frame.
    PointerEvents::DrainInto(_work);
    // Working on a copy also keeps the loop below valid when the over-UI query pushes an event,
    // since Push() grows only _queue.
    _work.insert(_work.end(), _queue.begin(), _queue.end());
    _queue.clear();
    for (const PointerEvent& e : _work) {
        Apply(e);
    }
    _work.clear();
    // Needs the final positions and finger count, so it follows the events; it precedes the
    // filling of _down, which takes in the mirror.
    UpdateSimulation();

    _down.clear();
    _raise.clear();
    for (auto& f : _fingers) {
        _raise.push_back(f.get());
        if (f->_down) {
            _down.push_back(f.get());
        }
    }
    if (_simulated) {
        _down.push_back(_simulated);
    }

    // Separate passes finish one kind of event for all fingers before the next kind begins. A
    // finger pressed and released within one frame gets down, update, tap if it qualifies, and up,
    // in that order.
    for (Finger* f : _raise) {
        if (f->_wentDown) {
            if (_selectTiming == SelectTiming::OnDown && !f->_startedOverUI) {
                Select(*f);
            }
            RaiseGuarded(_fingerDown, *f);
        }
    }
    for (Finger* f : _raise) {
        RaiseGuarded(_fingerUpdate, *f);
    }
    for (Finger* f : _raise) {
        if (f->_tap) {
            if (_selectTiming == SelectTiming::OnTap && !f->_startedOverUI) {
                Select(*f);
            }
            RaiseGuarded(_fingerTap, *f);
        }
    }
    for (Finger* f : _raise) {
        if (f->_wentUp) {
            RaiseGuarded(_fingerUp, *f);
        }
    }
    _updating = false;
}

bool Touch::TryGetScreenCenter(const std::vector<Finger*>& fingers, Vector2& center) {
    if (fingers.empty()) {
        return false;
    }
    center = GetScreenCenter(fingers);
    return true;
}

Vector2 Touch::GetScreenCenter(const std::vector<Finger*>& fingers) {
    if (fingers.empty()) {
        return {};
    }
    Vector2 sum;
    for (const Finger* f : fingers) {
        sum += f->ScreenPosition();
    }
    return sum / static_cast<float>(fingers.size());
}

Vector2 Touch::GetLastScreenCenter(const std::vector<Finger*>& fingers) {
    if (fingers.empty()) {
        return {};
    }
    Vector2 sum;
    for (const Finger* f : fingers) {
        sum += f->LastScreenPosition();
    }
    return sum / static_cast<float>(fingers.size());
}

Vector2 Touch::GetScreenDelta(const std::vector<Finger*>& fingers) {
    // A finger that joins does not make the delta jump: it enters both centres, and its previous
    // position starts at its press point.
    return GetScreenCenter(fingers) - GetLastScreenCenter(fingers);
}

float Touch::GetScreenSpread(const std::vector<Finger*>& fingers) {
    if (fingers.empty()) {
        return 0;
    }
    Vector2 c = GetScreenCenter(fingers);
    float sum = 0;
    for (const Finger* f : fingers) {
        sum += Vector2::Distance(f->ScreenPosition(), c);
    }
    return sum / static_cast<float>(fingers.size());
}

float Touch::GetLastScreenSpread(const std::vector<Finger*>& fingers) {
    if (fingers.empty()) {
        return 0;
    }
    Vector2 c = GetLastScreenCenter(fingers);
    float sum = 0;
    for (const Finger* f : fingers) {
        sum += Vector2::Distance(f->LastScreenPosition(), c);
    }
    return sum / static_cast<float>(fingers.size());
}

float Touch::GetPinchRatio(const std::vector<Finger*>& fingers) {
    if (fingers.size() < 2) {
        return 1;
    }
    float now = GetScreenSpread(fingers);
    float before = GetLastScreenSpread(fingers);
    // Coinciding fingers have spread 0, which would divide by zero or give a ratio of 0; the
    // negated form also turns NaN away.
    if (!(now > 0) || !(before > 0)) {
        return 1;
    }
    return before / now;
}

}  // namespace engine
