/*
 * Plays a parsed script on the running game, from a hook at the end of each frame. OnEndOfFrame
 * starts the current command with Begin and, if it needs more frames, calls Step once a frame
 * until it reports that it is done; commands that finish at once follow one another within the
 * same frame. Taps, drags and pinches are pushed as touch events, which the game handles in the
 * next frame like a player's fingers. Items, level completion and view switching come through
 * callbacks the owner sets. A failure goes through Fail, which records the error and asks the loop
 * to quit.
 */
#include "app/script_runner.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "engine/backends/sdl/render_system.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/input/touch.h"
#include "engine/render/camera.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/opacity_group.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_rect.h"
#include "game/drag_pan_camera.h"
#include "game/pinch_zoom_camera.h"

using engine::Vector2;

namespace {
// Touch ids of the script's fingers; far from the mouse (-1) and from the ids a touch screen hands out.
constexpr int kFirstFinger = 9001;
constexpr int kSecondFinger = 9002;
// Below this a node counts as faded out.
constexpr float kVisibleOpacity = 0.01f;

// "Shop" matches an object named "Shop" or "Shop_id:7", but not "Shop2" or "Shop_id:" with nothing
// after the colon.
bool NameMatches(const std::string& objectName, const std::string& wanted) {
    if (objectName == wanted) {
        return true;
    }
    // A view's root is named "{view name}_id:{id}" by the UI service.
    const std::string prefix = wanted + "_id:";
    return objectName.size() > prefix.size() && objectName.compare(0, prefix.size(), prefix) == 0;
}

// Rounds to the nearest whole number, halves away from zero, so 539.5 prints as "540" with no
// decimals.
std::string Whole(float v) {
    return std::to_string(static_cast<long long>(std::lround(v)));
}

// find-hidden's moves. A cat is tapped once it lies in the middle of the screen (script pixels), well clear
// of the HUD's top row, hint button and banner; after the most drags (the camera at the end of its range)
// anywhere inside the HUD's margins that no UI covers.
constexpr float kSeekClearLeft = 108, kSeekClearRight = 972, kSeekClearTop = 290, kSeekClearBottom = 1380;
// This box contains the clear one on every side, so an item that passed the stricter test would
// pass this one too.
constexpr float kSeekEdgeLeft = 40, kSeekEdgeRight = 1040, kSeekEdgeTop = 195, kSeekEdgeBottom = 1735;
constexpr int kSeekMostDrags = 4;
constexpr double kSeekDragSeconds = 0.2;
constexpr double kSeekHoldSeconds = 0.06;  // the finger rests before it lifts, so the picture does not fling
constexpr double kSeekSettleSeconds = 0.3;
constexpr int kSeekTapFrames = 3;  // down, up, and a frame for the find to land
// The longest drag, as a share of the screen: its start stays in the screen's middle half.
constexpr float kSeekMostDragShare = 0.46f;

// Edges count as inside. Top is the smaller y, so the point must be in script pixels, not in
// screen pixels, whose y grows upwards.
bool Inside(Vector2 p, float left, float top, float right, float bottom) {
    return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
}
}  // namespace

// The stream is kept by reference, so it must outlive the runner.
ScriptRunner::ScriptRunner(engine::Runtime& runtime, std::vector<ScriptCommand> commands, std::ostream& out)
    : _runtime(runtime), _commands(std::move(commands)), _out(out) {}

ScriptRunner::~ScriptRunner() = default;

// Only connects the hook; the first command begins when the next end-of-frame stage runs. A second
// call while connected does nothing, since two hooks would step each command twice a frame.
void ScriptRunner::Start() {
    if (_hook.Connected()) {
        return;
    }
    _hook = _runtime.Loop()
                .Stage(engine::FrameStage::EndOfFrame)
                .Connect(engine::Delegate<void()>::Bind<&ScriptRunner::OnEndOfFrame>(this));
}

// Gives 0 once every command is done, which no command can have, as lines count from 1. After a
// failure it still names the failed command's line, because the index does not move on.
int ScriptRunner::CurrentLine() const {
    return _index < _commands.size() ? _commands[_index].line : 0;
}

// The renderer's target size comes first; the touch input's size stands in when there is no
// renderer or its target is still empty.
Vector2 ScriptRunner::ScreenSize() const {
    if (_renderer != nullptr) {
        Vector2 s = _renderer->TargetSize();
        if (s.x > 0 && s.y > 0) {
            return s;
        }
    }
    return engine::Touch::Of(_runtime).ScreenSize();
}

// Scales script pixels to the real screen and flips y, as the script measures down from the top
// and the screen up from the bottom. On a 540x960 screen script (270, 480) becomes (135, 960 -
// 240) = (135, 720).
Vector2 ScriptRunner::ToScreen(Vector2 script) const {
    Vector2 s = ScreenSize();
    return {script.x * s.x / kScriptWidth, s.y - script.y * s.y / kScriptHeight};
}

// The inverse of ToScreen: on a 540x960 screen (135, 720) goes back to (270, 480). It divides by
// the screen size, so neither side may be 0.
Vector2 ScriptRunner::ToScript(Vector2 screen) const {
    Vector2 s = ScreenSize();
    return {screen.x * kScriptWidth / s.x, (s.y - screen.y) * kScriptHeight / s.y};
}

// Returns the first object that matches the name and passes every visibility test, or null. A
// hidden object with the same name is passed over, so it does not mask a visible one later in the
// list.
engine::SceneObject* ScriptRunner::FindVisibleNode(engine::Runtime& runtime, const std::string& name,
                                                   Vector2 screenSize) {
    const engine::Rect screen{0, 0, screenSize.x, screenSize.y};
    for (engine::SceneObject* o : runtime.AllObjects()) {
        if (!NameMatches(o->Name(), name) || !o->ActiveInHierarchy()) {
            continue;
        }
        auto* rect = o->GetComponent<engine::UIRect>();
        if (rect == nullptr || !rect->Enabled() || rect->GetCanvas() == nullptr) {
            continue;
        }
        if (engine::OpacityGroup::Effective(*o).opacity < kVisibleOpacity) {
            continue;
        }
        engine::Rect r = rect->ScreenRect();
        // Overlapping the screen in part is enough to count as visible.
        if (r.width <= 0 || r.height <= 0 || !r.Overlaps(screen)) {
            continue;
        }
        return o;
    }
    return nullptr;
}

// Applies much the same visibility tests as FindVisibleNode to every non-empty label, and collects
// all faults instead of stopping at the first.
std::vector<std::string> ScriptRunner::TextFaults(engine::Runtime& runtime, Vector2 screenSize) {
    const engine::Rect screen{0, 0, screenSize.x, screenSize.y};
    std::vector<std::string> faults;
    for (engine::SceneObject* o : runtime.AllObjects()) {
        auto* text = o->GetComponent<engine::Text>();
        if (text == nullptr || !text->Enabled() || text->GetText().empty() || !o->ActiveInHierarchy()) {
            continue;
        }
        auto* rect = o->GetComponent<engine::UIRect>();
        if (rect == nullptr || !rect->Enabled() || rect->GetCanvas() == nullptr ||
            engine::OpacityGroup::Effective(*o).opacity < kVisibleOpacity ||
            !rect->ScreenRect().Overlaps(screen)) {
            continue;
        }
        std::string fault = engine::TextLayoutFault(*text);
        if (!fault.empty()) {
            std::string path = o->Name();
            // Builds the path from the label up to its root, such as "Canvas/Panel/Title", so that
            // labels sharing a name can be told apart.
            for (engine::SceneObject* p = o->Parent(); p != nullptr; p = p->Parent()) {
                path = p->Name() + "/" + path;
            }
            faults.push_back(path + ": " + fault);
        }
    }
    return faults;
}

// The three Push helpers take real screen pixels, so script positions go through ToScreen first.
// Each finger needs its down, moves and up pushed in that order under the same id.
void ScriptRunner::PushDown(int finger, Vector2 screen) {
    engine::Touch::Of(_runtime).Push(engine::MakePointerDown(finger, screen));
}
void ScriptRunner::PushMove(int finger, Vector2 screen) {
    engine::Touch::Of(_runtime).Push(engine::MakePointerMove(finger, screen));
}
void ScriptRunner::PushUp(int finger, Vector2 screen) {
    engine::Touch::Of(_runtime).Push(engine::MakePointerUp(finger, screen));
}

// Setting _finished stops OnEndOfFrame whatever Begin or Step then returns. The quit is requested
// even when _quitAtEnd is off, so a failed script always ends the run.
void ScriptRunner::Fail(const ScriptCommand& c, std::string why) {
    _error = ScriptError{c.line, c.text, std::move(why)};
    _finished = true;
    _runtime.Loop().RequestQuit();
}

// On false the script has already failed through Fail, so callers only have to return. The default
// reason covers a missing callback and one that gave no reason of its own.
bool ScriptRunner::LevelItems(const ScriptCommand& c, std::vector<ScriptItem>& items) {
    std::string why;
    if (!_items || !_items(items, why)) {
        Fail(c, why.empty() ? "no level is being played" : why);
        return false;
    }
    return true;
}

// A null result means that Fail has already been called.
engine::Camera* ScriptRunner::MainCamera(const ScriptCommand& c) {
    engine::Camera* camera = engine::Camera::Main();
    if (camera == nullptr) {
        Fail(c, "there is no main camera");
    }
    return camera;
}

// Takes the first item with the command's name, whether or not it has been found already; no match
// fails the script.
bool ScriptRunner::LookUpItem(const ScriptCommand& c, ScriptItem& found) {
    std::vector<ScriptItem> items;
    if (!LevelItems(c, items)) {
        return false;
    }
    for (ScriptItem& item : items) {
        if (item.name == c.name) {
            // Moving out of the list is fine, as it is local and dropped on return.
            found = std::move(item);
            return true;
        }
    }
    Fail(c, "the current level has no item named " + c.name);
    return false;
}

// Gives the item's place in real screen pixels. An item outside the screen is a failure here,
// since a tap there could not reach it.
bool ScriptRunner::FindItem(const ScriptCommand& c, Vector2& screen) {
    ScriptItem item;
    if (!LookUpItem(c, item)) {
        return false;
    }
    engine::Camera* camera = MainCamera(c);
    if (camera == nullptr) {
        return false;
    }
    screen = camera->WorldToScreen(item.world);
    Vector2 size = ScreenSize();
    if (screen.x < 0 || screen.y < 0 || screen.x > size.x || screen.y > size.y) {
        // Reported in script pixels, the same units as list-items prints and the script's own
        // positions use.
        Vector2 at = ToScript(screen);
        Fail(c, "item " + c.name + " is off screen (at " + Whole(at.x) + " " + Whole(at.y) + ")");
        return false;
    }
    return true;
}

bool ScriptRunner::FocusItem(const ScriptCommand& c) {
    ScriptItem item;
    if (!LookUpItem(c, item)) {
        return false;
    }
    auto* pinch = _runtime.FindFirst<PinchZoomCamera>();
    engine::Camera* camera = pinch != nullptr ? pinch->ResolveCamera() : nullptr;
    if (camera == nullptr) {
        Fail(c, "there is no zooming camera");
        return false;
    }
    // At once, as a hint's fly-to would end: no glide left in the zoom or the pan, so the next frame's
    // clamp puts the view where a player who zoomed all the way in on the item would see it.
    pinch->zoom = pinch->clampMin;
    pinch->currentZoom = pinch->clampMin;
    pinch->remainingTranslation = {};
    camera->SetOrthographicSize(pinch->clampMin);
    // The pan component is optional; without one there is no leftover movement to clear.
    if (auto* drag = camera->GetComponent<DragPanCamera>()) {
        drag->remainingDelta = {};
    }
    engine::Transform& t = camera->GetTransform();
    // Only x and y move to the item; z keeps the camera at its own depth.
    t.SetPosition({item.world.x, item.world.y, t.Position().z});
    return true;
}

// Picks the unfound item on screen that lies nearest the centre. Items off screen are skipped
// rather than reported, and the script fails only when none is left.
bool ScriptRunner::FindHiddenItem(const ScriptCommand& c, Vector2& screen) {
    std::vector<ScriptItem> items;
    if (!LevelItems(c, items)) {
        return false;
    }
    engine::Camera* camera = MainCamera(c);
    if (camera == nullptr) {
        return false;
    }
    const Vector2 size = ScreenSize();
    const Vector2 centre = size * 0.5f;
    bool any = false;
    float nearest = 0;
    for (const ScriptItem& item : items) {
        const Vector2 at = camera->WorldToScreen(item.world);
        if (item.found || at.x < 0 || at.y < 0 || at.x > size.x || at.y > size.y) {
            continue;
        }
        const float distance = Vector2::Distance(at, centre);
        // The strict comparison keeps the earlier item when two are equally near.
        if (!any || distance < nearest) {
            any = true;
            nearest = distance;
            screen = at;
        }
    }
    if (!any) {
        Fail(c, "no hidden item is on screen");
    }
    return any;
}

// Looks at where the item is now and starts either a tap or one more drag towards it. True means a
// gesture has begun and StepSeek must carry on; false means there is nothing left to do or the
// script has failed.
bool ScriptRunner::SeekNext(const ScriptCommand& c) {
    std::vector<ScriptItem> items;
    if (!LevelItems(c, items)) {
        return false;
    }
    engine::Camera* camera = MainCamera(c);
    if (camera == nullptr) {
        return false;
    }
    const Vector2 size = ScreenSize();
    const Vector2 centre = size * 0.5f;
    const ScriptItem* target = nullptr;
    float nearest = 0;
    for (const ScriptItem& item : items) {
        if (item.found) {
            continue;
        }
        // Once a first round has chosen an item, later rounds follow it by name. Choosing the
        // nearest again after a drag could switch to another item halfway.
        if (item.name == _seekName) {
            target = &item;
            break;
        }
        const float distance = Vector2::Distance(camera->WorldToScreen(item.world), centre);
        // Distance decides only in the first round, while _seekName is empty; later, an item with
        // another name is never taken.
        if (_seekName.empty() && (target == nullptr || distance < nearest)) {
            target = &item;
            nearest = distance;
        }
    }
    if (target == nullptr) {
        return false;  // its item found, or every item found: nothing more to do
    }
    _seekName = target->name;
    const Vector2 at = camera->WorldToScreen(target->world);
    const Vector2 script = ToScript(at);
    // The box is tested in script pixels, but IsOverUI is given the real screen position.
    bool clear = Inside(script, kSeekClearLeft, kSeekClearTop, kSeekClearRight, kSeekClearBottom) &&
                 !engine::UIInput::IsOverUI(at);
    // With the drags used up, the wider margins are accepted. If the item is outside those too, or
    // under UI, the script fails instead of dragging for ever.
    if (!clear && _seekDrags >= kSeekMostDrags) {
        clear = Inside(script, kSeekEdgeLeft, kSeekEdgeTop, kSeekEdgeRight, kSeekEdgeBottom) &&
                !engine::UIInput::IsOverUI(at);
        if (!clear) {
            Fail(c, "item " + _seekName + " cannot be brought clear of the HUD (at " + Whole(script.x) + " " +
                        Whole(script.y) + ")");
            return false;
        }
    }
    // Both marks restart with each gesture: a drag is timed in seconds, a tap in frames.
    _phaseTime = _runtime.GetClock().GameTime();
    _phaseFrame = _frame;
    if (clear) {
        _from = at;
        PushDown(kFirstFinger, _from);
        _seekPhase = SeekPhase::Tap;
        return true;
    }
    // The picture follows the finger: a drag by (centre − item) brings the item to the centre.
    Vector2 delta = centre - at;
    // Limits one drag to 46% of the screen each way. On a 1080 wide screen an item at x = 1500
    // needs 540 - 1500 = -960, cut to -496.8; the next round drags the rest.
    delta.x = std::clamp(delta.x, -size.x * kSeekMostDragShare, size.x * kSeekMostDragShare);
    delta.y = std::clamp(delta.y, -size.y * kSeekMostDragShare, size.y * kSeekMostDragShare);
    // The drag is laid evenly about the centre, so both ends stay within 23% of it. With -496.8
    // the finger goes from 788.4 to 291.6.
    _from = centre - delta * 0.5f;
    _to = _from + delta;
    PushDown(kFirstFinger, _from);
    _seekPhase = SeekPhase::Drag;
    ++_seekDrags;
    return true;
}

// Moves the current seek gesture on by one frame. The phases run drag, settle, then through
// SeekNext another drag or the tap; true means the command is over.
bool ScriptRunner::StepSeek(const ScriptCommand& c) {
    const double elapsed = _runtime.GetClock().GameTime() - _phaseTime;
    switch (_seekPhase) {
        case SeekPhase::Drag: {
            const float t = static_cast<float>(std::min(1.0, elapsed / kSeekDragSeconds));
            const Vector2 at = Vector2::Lerp(_from, _to, t);
            // The finger reaches its end after 0.2 s and keeps sending that same point until 0.26
            // s, when it lifts.
            if (elapsed >= kSeekDragSeconds + kSeekHoldSeconds) {
                PushUp(kFirstFinger, at);
                _seekPhase = SeekPhase::Settle;
                // Settling is timed from the lift, so the clock mark is taken again here.
                _phaseTime = _runtime.GetClock().GameTime();
            } else {
                PushMove(kFirstFinger, at);
            }
            return false;
        }
        case SeekPhase::Settle:
            // The small tolerance keeps a rounding error in the summed time from costing an extra
            // frame.
            if (elapsed + 1e-9 < kSeekSettleSeconds) {
                return false;
            }
            // The item's position is measured afresh after the picture has come to rest. SeekNext
            // returns true when it started something, hence the negation.
            return !SeekNext(c);
        case SeekPhase::Tap:
            // The down went out at _phaseFrame; the up follows one frame later and the command
            // ends two frames after that.
            if (_frame == _phaseFrame + 1) {
                PushUp(kFirstFinger, _from);
            }
            return _frame >= _phaseFrame + kSeekTapFrames;
    }
    return true;
}

// Prints lines such as "item NAME hidden 540 960", in script pixels. Items off screen are listed
// too, with positions beyond 1080x1920, and without a main camera each position is 0 0.
void ScriptRunner::ListItems(const ScriptCommand& c) {
    std::vector<ScriptItem> items;
    if (!LevelItems(c, items)) {
        return;
    }
    engine::Camera* camera = engine::Camera::Main();
    for (const ScriptItem& item : items) {
        Vector2 at = camera != nullptr ? ToScript(camera->WorldToScreen(item.world)) : Vector2{};
        _out << "item " << item.name << ' ' << (item.found ? "found" : "hidden") << ' ' << Whole(at.x) << ' '
             << Whole(at.y) << '\n';
    }
    // Flushed at once, so a program reading the output sees the list while the game is still
    // running.
    _out.flush();
}

// Starts a command. True means it is finished in this same frame; false means Step takes over from
// the next frame. After a failure the result does not matter, as OnEndOfFrame looks at _finished
// first.
bool ScriptRunner::Begin(const ScriptCommand& c) {
    // Cleared for each command, so Step counts its frames and seconds from here and not from the
    // script's start.
    _frame = 0;
    _lifted = false;
    _startTime = _runtime.GetClock().GameTime();
    const auto& n = c.numbers;
    switch (c.verb) {
        case ScriptVerb::Wait:
            return n[0] <= 0;
        case ScriptVerb::Frames:
            return n[0] <= 0;
        case ScriptVerb::Tap:
            _from = ToScreen({static_cast<float>(n[0]), static_cast<float>(n[1])});
            PushDown(kFirstFinger, _from);
            return false;
        case ScriptVerb::TapNode: {
            engine::SceneObject* node = FindVisibleNode(_runtime, c.name, ScreenSize());
            if (node == nullptr) {
                Fail(c, "no active, visible node named " + c.name);
                return true;
            }
            // FindVisibleNode returns only objects that have a UIRect, so the component is not
            // null here.
            _from = node->GetComponent<engine::UIRect>()->ScreenRect().Center();
            PushDown(kFirstFinger, _from);
            return false;
        }
        case ScriptVerb::TapItem:
            if (!FindItem(c, _from)) {
                return true;
            }
            PushDown(kFirstFinger, _from);
            return false;
        case ScriptVerb::TapHidden:
            if (!FindHiddenItem(c, _from)) {
                return true;
            }
            PushDown(kFirstFinger, _from);
            return false;
        case ScriptVerb::FocusItem:
            // Done after the next frame, whose camera updates clamp the view into the picture.
            return !FocusItem(c);
        case ScriptVerb::Drag:
            _from = ToScreen({static_cast<float>(n[0]), static_cast<float>(n[1])});
            _to = ToScreen({static_cast<float>(n[2]), static_cast<float>(n[3])});
            PushDown(kFirstFinger, _from);
            return false;
        case ScriptVerb::Pinch: {
            _from = ToScreen({static_cast<float>(n[0]), static_cast<float>(n[1])});
            // Fingers side by side about the centre; the distance is measured in script pixels across.
            float half = static_cast<float>(n[2]) * 0.5f * ScreenSize().x / kScriptWidth;
            // For "pinch 540 960 200 600 1" on a 1080 wide screen half is 100, so the fingers go
            // down at x = 440 and x = 640.
            PushDown(kFirstFinger, _from - Vector2{half, 0});
            PushDown(kSecondFinger, _from + Vector2{half, 0});
            return false;
        }
        case ScriptVerb::FindHidden:
            // An empty name makes SeekNext choose the nearest item again; a name left from an
            // earlier find-hidden would tie this one to that item.
            _seekName.clear();
            _seekDrags = 0;
            return !SeekNext(c);
        case ScriptVerb::ListItems:
            ListItems(c);
            return true;
        case ScriptVerb::ExpectNode:
            // Looks once, at the current frame, and does not wait for the node. A view that takes
            // time to appear needs a wait or frames command before this one.
            if (FindVisibleNode(_runtime, c.name, ScreenSize()) == nullptr) {
                Fail(c, "no active, visible node named " + c.name);
            }
            return true;
        case ScriptVerb::ExpectNoNode:
            // The error gives the object's own name, which may carry the "_id:" ending that the
            // script left out.
            if (engine::SceneObject* o = FindVisibleNode(_runtime, c.name, ScreenSize())) {
                Fail(c, "node " + o->Name() + " is active and visible");
            }
            return true;
        case ScriptVerb::Screenshot:
            if (_renderer == nullptr) {
                Fail(c, "there is no renderer to take a screenshot from");
                return true;
            }
            _renderer->RequestCapture();  // read back while the next frame is drawn
            return false;
        case ScriptVerb::CheckTexts: {
            std::vector<std::string> faults = TextFaults(_runtime, ScreenSize());
            // Every fault is printed, while the error below carries only the count and the first
            // one.
            for (const std::string& f : faults) {
                _out << "text fault " << f << '\n';
            }
            _out.flush();
            if (!faults.empty()) {
                Fail(c, std::to_string(faults.size()) +
                            " label(s) break inside a word or overflow: " + faults[0]);
            }
            return true;
        }
        case ScriptVerb::CompleteLevel: {
            std::string why;
            // A missing callback fails the script too, so the command cannot pass without having
            // done anything.
            if (!_completeLevel || !_completeLevel(why)) {
                Fail(c, why.empty() ? "no level is being played" : why);
            }
            return true;
        }
        case ScriptVerb::ShowView:
        case ScriptVerb::CloseView: {
            std::string why;
            // One callback serves both verbs; its second argument is true to show the view and
            // false to close it.
            if (!_views || !_views(c.name, c.verb == ScriptVerb::ShowView, why)) {
                Fail(c, why.empty() ? "views cannot be switched here" : why);
            }
            return true;
        }
        case ScriptVerb::Quit:
            // Ends the script without an error, so commands after it are not run. It asks the loop
            // to quit whatever _quitAtEnd says.
            _finished = true;
            _runtime.Loop().RequestQuit();
            return true;
    }
    return true;
}

// Called once a frame, from the frame after Begin, until it returns true.
bool ScriptRunner::Step(const ScriptCommand& c) {
    ++_frame;
    const auto& n = c.numbers;
    const double elapsed = _runtime.GetClock().GameTime() - _startTime;
    switch (c.verb) {
        case ScriptVerb::Wait:
            return elapsed + 1e-9 >= n[0];
        case ScriptVerb::Frames:
            // "frames 3" is done on the third call, three frames after Begin.
            return _frame >= n[0];
        case ScriptVerb::Tap:
        case ScriptVerb::TapNode:
        case ScriptVerb::TapItem:
        case ScriptVerb::TapHidden:
            // The down was seen by the frame that just ended; lift the finger in the next one.
            if (_frame == 1) {
                PushUp(kFirstFinger, _from);
                return false;
            }
            // By the second call the frame that saw the finger lift has ended, so the next command
            // starts after the tap was handled.
            return true;
        case ScriptVerb::Drag:
        case ScriptVerb::Pinch: {
            if (_lifted) {
                return true;  // the fingers were lifted in the frame that just ended
            }
            const double seconds = n[4];
            // With 0 seconds the gesture jumps to its end in one frame, which also avoids dividing
            // by zero.
            const float t = seconds <= 0 ? 1.0f : static_cast<float>(std::min(1.0, elapsed / seconds));
            if (c.verb == ScriptVerb::Drag) {
                Vector2 at = Vector2::Lerp(_from, _to, t);
                PushMove(kFirstFinger, at);
                // The lift follows the last move in the same frame and at the same point, so the
                // gesture ends where the script says.
                if (t >= 1) {
                    PushUp(kFirstFinger, at);
                }
            } else {
                // The distance changes evenly with time: from 200 to 600 in 1 s, it is 300 after
                // 0.25 s.
                const float d = static_cast<float>(n[2] + (n[3] - n[2]) * t);
                float half = d * 0.5f * ScreenSize().x / kScriptWidth;
                PushMove(kFirstFinger, _from - Vector2{half, 0});
                PushMove(kSecondFinger, _from + Vector2{half, 0});
                if (t >= 1) {
                    PushUp(kFirstFinger, _from - Vector2{half, 0});
                    PushUp(kSecondFinger, _from + Vector2{half, 0});
                }
            }
            // The command stays current for one more frame after the lift, so the next one does
            // not press the same finger id before the game has seen it go up.
            _lifted = t >= 1;
            return false;
        }
        case ScriptVerb::FindHidden:
            return StepSeek(c);
        case ScriptVerb::FocusItem:
            return true;
        case ScriptVerb::Screenshot:
            // The renderer is set here: without one, Begin has already failed the script.
            if (!_renderer->SaveScreenshot(c.name)) {
                Fail(c, "could not write " + c.name);
            }
            return true;
        default:
            return true;
    }
}

// Runs commands until one needs another frame. With "list-items" followed by "tap 540 960", the
// list is printed and the finger pressed in this same call, and then it returns to let the game
// see the touch.
void ScriptRunner::OnEndOfFrame() {
    while (!_finished) {
        // An empty script ends here on the first call. Without _quitAtEnd the game simply goes on
        // running after the last command.
        if (_index >= _commands.size()) {
            _finished = true;
            if (_quitAtEnd) {
                _runtime.Loop().RequestQuit();
            }
            return;
        }
        const ScriptCommand& c = _commands[_index];
        // The first call for a command is Begin and later ones are Step; _begun remembers which is
        // due.
        bool done = _begun ? Step(c) : Begin(c);
        _begun = true;
        // Checked before done, so the index stays on a failed command and CurrentLine can still
        // name it.
        if (_finished) {
            return;  // failed or quit
        }
        if (!done) {
            return;  // more frames needed
        }
        ++_index;
        _begun = false;
    }
}
