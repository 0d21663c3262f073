/*
 * Keeps a scrolling list filled from a pool of reused cells. ReloadData turns the data source's
 * sizes into running tops; after a change of offset the content rectangle is moved and
 * RefreshVisible swaps the cells that left the viewport for those that entered. The offset is
 * changed by dragging, by SetScrollOffset and by LateTick, which runs the fling and the spring.
 * One shared press state links the static pointer calls to the list under the finger.
 */
#include "engine/ui/recycling_list_view.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/render/screen.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_rect.h"

namespace engine {

namespace {

constexpr float kOverscrollFollow = 1.0f / 3;  // share of the finger's movement followed past an end
constexpr float kSpringTime = 0.12f;           // seconds, how quickly an overscrolled list returns
constexpr float kStopSpeed = 1;                // units per second below which a fling stops
constexpr double kStillSeconds = 0.08;         // a finger held this long before lifting throws nothing

// The finger a list may take over: pressed over it, not yet moved past the threshold.
struct ListPressState : RuntimeExtension<ListPressState> {
    explicit ListPressState(Runtime&) {}
    Weak<RecyclingListView> candidate;
    Vector2 start;
    bool dragging = false;
};

// A critically damped spring towards `target` (no overshoot).
float SpringTo(float current, float target, float& velocity, float dt) {
    // Here omega is about 16.7 per second. The polynomial stands in for exp(x), so decay stays
    // between 0 and 1 however long the frame is.
    float omega = 2.0f / kSpringTime;
    float x = omega * dt;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float next = target + (change + temp) * decay;
    // A change of side means the step crossed the target, so it lands there and the speed is
    // dropped.
    if ((change > 0) != (next - target > 0)) {
        velocity = 0;
        return target;
    }
    return next;
}

}  // namespace

// Also called from DequeueCell when the content is missing, so each part is made only if it is not
// there yet.
void RecyclingListView::OnCreate() {
    _viewport = GetComponent<UIRect>();
    if (!_viewport) {
        _viewport = &Object().AddComponent<UIRect>();
    }
    if (!_content) {
        auto& content = Object().CreateChild("Content");
        auto& rect = content.AddComponent<UIRect>();
        rect.SetAnchors({0, 1}, {1, 1});
        rect.SetPivot({0.5f, 1});
        rect.SetSizeDelta({0, 0});
        rect.SetAnchoredPosition({0, 0});
        _content = &rect;
    }
}

void RecyclingListView::OnDestroy() {
    _dataSource = nullptr;
    if (ListPressState* s = ListPressState::CurrentOrNull(); s != nullptr && s->candidate.Get() == this) {
        s->candidate.Reset();
        s->dragging = false;
    }
}

float RecyclingListView::ViewportHeight() const {
    return _viewport ? _viewport->Size().y : 0;
}

float RecyclingListView::MaxScrollOffset() const {
    return std::max(0.0f, _contentHeight - ViewportHeight());
}

float RecyclingListView::CellTop(int index) const {
    if (index < 0 || index >= static_cast<int>(_tops.size())) {
        return 0;
    }
    return _tops[static_cast<std::size_t>(index)];
}

// Reuses a free cell of the same template before building one. Marking it -2 at once stops a
// second call in the same refresh from handing out the same view; Place later gives it a real
// index, or RefreshVisible frees it.
UIRect* RecyclingListView::DequeueCell(const std::string& templateName) {
    for (auto& cell : _cells) {
        if (cell.index == -1 && cell.templateName == templateName && cell.rect) {
            cell.index = -2;
            return cell.rect.Get();
        }
    }
    if (!_content) {
        OnCreate();
    }
    SceneObject* object = Runtime::Current().GetTemplates().Instantiate(templateName, &_content->Object());
    if (object == nullptr) {
        Log::Error("RecyclingListView " + Object().Name() + ": no cell template \"" + templateName + "\"");
        return nullptr;
    }
    auto* rect = object->GetComponent<UIRect>();
    if (rect == nullptr) {
        rect = &object->AddComponent<UIRect>();
    }
    _cells.push_back({rect, templateName, -2});
    return rect;
}

// Heights 50, 30 and 40 give tops 0, 50 and 80 and a content height of 120. Negative sizes count
// as 0, which keeps the tops ascending as the binary searches in RefreshVisible require. Without a
// data source the list becomes empty.
void RecyclingListView::ReloadData(bool scrollToStart) {
    _sizes.clear();
    _tops.clear();
    _contentHeight = 0;
    int count = _dataSource != nullptr ? _dataSource->GetNumberOfCells(*this) : 0;
    for (int i = 0; i < count; ++i) {
        float h = std::max(0.0f, _dataSource->GetCellSize(*this, i));
        _tops.push_back(_contentHeight);
        _sizes.push_back(h);
        _contentHeight += h;
    }
    for (auto& cell : _cells) {
        Release(cell);
    }
    _velocity = 0;
    // Must follow the loop above, since MaxScrollOffset reads the new content height.
    _offset = scrollToStart ? 0 : std::clamp(_offset, 0.0f, MaxScrollOffset());
    _reloaded = true;
    if (_content) {
        _content->SetSizeDelta({0, _contentHeight});
    }
    ApplyOffset();
    RefreshVisible(true);
}

void RecyclingListView::SetScrollOffset(float offset) {
    _velocity = 0;
    float next = std::clamp(offset, 0.0f, MaxScrollOffset());
    if (next == _offset) {
        return;
    }
    _offset = next;
    ApplyOffset();
    RefreshVisible(false);
    _onScroll.Raise(_offset);
}

UIRect* RecyclingListView::VisibleCell(int index) const {
    for (const auto& cell : _cells) {
        if (cell.index == index && cell.rect) {
            return cell.rect.Get();
        }
    }
    return nullptr;
}

std::vector<int> RecyclingListView::VisibleIndices() const {
    std::vector<int> out;
    for (const auto& cell : _cells) {
        if (cell.index >= 0 && cell.rect) {
            out.push_back(cell.index);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

int RecyclingListView::BuiltCellCount() const {
    return static_cast<int>(
        std::count_if(_cells.begin(), _cells.end(), [](const Cell& c) { return c.rect; }));
}

// The result points into _cells, so it is valid only until that vector grows or is pruned.
RecyclingListView::Cell* RecyclingListView::FindCell(const UIRect* rect) {
    for (auto& cell : _cells) {
        if (cell.rect.Get() == rect) {
            return &cell;
        }
    }
    return nullptr;
}

void RecyclingListView::Release(Cell& cell) {
    cell.index = -1;
    if (UIRect* r = cell.rect.Get()) {
        r->Object().SetActive(false);
    }
}

// Needs a live view and content and an index within _sizes. The top is negated because tops grow
// downwards while the rectangle's y grows upwards.
void RecyclingListView::Place(Cell& cell, int index) {
    UIRect* r = cell.rect.Get();
    auto i = static_cast<std::size_t>(index);
    if (r->Object().Parent() != &_content->Object()) {
        r->Object().SetParent(&_content->Object(), false);
    }
    r->SetAnchors({0, 1}, {1, 1});
    r->SetPivot({0.5f, 1});
    r->SetSizeDelta({0, _sizes[i]});
    r->SetAnchoredPosition({0, -_tops[i]});
    r->Object().SetActive(true);
    cell.index = index;
}

// Brings the cells in line with the offset. Views already showing an index in sight are left alone
// unless refillAll is set, which frees them all first so that those in sight are asked for again.
void RecyclingListView::RefreshVisible(bool refillAll) {
    _cells.erase(std::remove_if(_cells.begin(), _cells.end(), [](const Cell& c) { return !c.rect; }),
                 _cells.end());
    if (!_content || !_viewport) {
        return;
    }
    float h = ViewportHeight();
    _laidOutViewport = h;
    float top = _offset;
    float bottom = _offset + h;
    int count = NumberOfCells();
    // First cell whose bottom is below the viewport's top, last whose top is above its bottom.
    auto firstIt = std::upper_bound(_tops.begin(), _tops.end(), top);
    // With tops 0, 50 and 80, offset 60 and a viewport of 40, upper_bound gives 2, so first is 1;
    // below, lower_bound for 100 gives 3, so last is 2. A negative offset gives -1, raised to 0.
    int first = std::max(0, static_cast<int>(firstIt - _tops.begin()) - 1);
    // Moves on only when the offset is at or past the end of the last cell; first then equals
    // count and nothing is shown.
    while (first < count &&
           _tops[static_cast<std::size_t>(first)] + _sizes[static_cast<std::size_t>(first)] <= top) {
        ++first;
    }
    int last = static_cast<int>(std::lower_bound(_tops.begin(), _tops.end(), bottom) - _tops.begin()) - 1;
    if (h <= 0) {
        last = first - 1;
    }

    // Freeing comes before the requests below, which lets DequeueCell hand these views out again
    // at once.
    for (auto& cell : _cells) {
        if (cell.index >= 0 && (refillAll || cell.index < first || cell.index > last)) {
            Release(cell);
        }
    }
    if (_dataSource == nullptr) {
        return;
    }
    for (int i = first; i <= last && i < count; ++i) {
        if (VisibleCell(i) != nullptr) {
            continue;
        }
        UIRect* view = _dataSource->GetCellView(*this, i);
        if (view == nullptr) {
            Log::Error("RecyclingListView " + Object().Name() + ": the data source gave no cell for index " +
                       std::to_string(i));
            continue;
        }
        // Looked up only after GetCellView, because DequeueCell may have grown _cells and moved
        // its elements.
        Cell* cell = FindCell(view);
        if (cell == nullptr) {
            // A view the data source built without DequeueCell is recorded here, so it too is
            // hidden when it leaves the viewport.
            _cells.push_back({view, std::string(), -2});
            cell = &_cells.back();
        }
        Place(*cell, i);
    }
    // A cell handed out but not returned as a view goes back to the pool.
    for (auto& cell : _cells) {
        if (cell.index == -2) {
            Release(cell);
        }
    }
}

void RecyclingListView::ApplyOffset() {
    if (_content) {
        _content->SetAnchoredPosition({0, _offset});
    }
}

float RecyclingListView::ToLocalY(Vector2 screen) {
    if (!_viewport) {
        return screen.y;
    }
    Affine2D m = _viewport->LocalToScreen();
    // A viewport scaled to nothing has no inverse, so the raw screen y is used instead.
    if (m.Determinant() == 0) {
        return screen.y;
    }
    return m.Inverse().Apply(screen).y;
}

void RecyclingListView::BeginDrag(Vector2 screen) {
    _dragging = true;
    _velocity = 0;
    _dragStartLocal = ToLocalY(screen);
    _lastLocal = _dragStartLocal;
    _dragStartOffset = _offset;
    _lastDragTime = Runtime::Current().GetClock().RealTime();
}

void RecyclingListView::Drag(Vector2 screen) {
    if (!_dragging) {
        BeginDrag(screen);
    }
    float local = ToLocalY(screen);
    double now = Runtime::Current().GetClock().RealTime();
    auto dt = static_cast<float>(now - _lastDragTime);
    // Without elapsed time there is nothing to divide by and the old speed stays. Otherwise a
    // speed of 100 and an instant speed of 600 blend to 500.
    if (dt > 0) {
        float instant = (local - _lastLocal) / dt;
        // Smoothed so one uneven frame does not decide the throw.
        _velocity = _velocity * 0.2f + instant * 0.8f;
        _lastDragTime = now;
    }
    _lastLocal = local;

    // Measured from the start of the drag, not from the last call, so the damping past an end is
    // not applied on top of itself. With a maximum of 300, a wanted 360 becomes 320.
    float wanted = _dragStartOffset + (local - _dragStartLocal);
    float maxOffset = MaxScrollOffset();
    if (wanted < 0) {
        wanted *= kOverscrollFollow;
    } else if (wanted > maxOffset) {
        wanted = maxOffset + (wanted - maxOffset) * kOverscrollFollow;
    }
    if (wanted != _offset) {
        _offset = wanted;
        ApplyOffset();
        RefreshVisible(false);
        _onScroll.Raise(_offset);
    }
}

void RecyclingListView::EndDrag(Vector2 screen) {
    if (!_dragging) {
        return;
    }
    Drag(screen);
    _dragging = false;
    if (Runtime::Current().GetClock().RealTime() - _lastDragTime > kStillSeconds) {
        _velocity = 0;
    }
}

// Lays the cells out again after the viewport's height changed, then moves a list no finger is
// dragging: an offset out of range springs back, otherwise any remaining speed carries it on.
void RecyclingListView::LateTick() {
    if (_viewport && ViewportHeight() != _laidOutViewport) {
        if (!_reloaded) {
            return;  // nothing to show before the first ReloadData
        }
        _offset = std::clamp(_offset, 0.0f, MaxScrollOffset());
        ApplyOffset();
        RefreshVisible(false);
    }
    if (_dragging) {
        return;
    }
    float dt = Runtime::Current().GetClock().RealDeltaTime();
    if (dt <= 0) {
        return;
    }
    float maxOffset = MaxScrollOffset();
    float before = _offset;
    float bound = std::clamp(_offset, 0.0f, maxOffset);
    if (_offset != bound) {
        _offset = SpringTo(_offset, bound, _velocity, dt);
        // The spring only creeps up on its target, so the last half unit is closed at once to end
        // the motion.
        if (std::fabs(_offset - bound) < 0.5f) {
            _offset = bound;
            _velocity = 0;
        }
    } else if (_velocity != 0) {
        _offset += _velocity * dt;
        // Raising the rate to dt makes the loss independent of frame length: at 0.135, half a
        // second leaves about 37 percent.
        _velocity *= std::pow(_decelerationRate, dt);
        if (std::fabs(_velocity) < kStopSpeed) {
            _velocity = 0;
        }
        // Running past an end keeps the remaining speed for the spring, which brings it back.
    }
    if (_offset != before) {
        ApplyOffset();
        RefreshVisible(false);
        _onScroll.Raise(_offset);
    }
}

// Climbs from the topmost graphic, so one that covers the list without belonging to it hides the
// list. A disabled list is passed over in favour of an outer one.
RecyclingListView* RecyclingListView::At(Vector2 screen) {
    UIHit hit = UIInput::TopmostAt(screen);
    if (!hit) {
        return nullptr;
    }
    for (SceneObject* o = &hit.graphic->Object(); o != nullptr; o = o->Parent()) {
        if (auto* list = o->GetComponent<RecyclingListView>();
            list != nullptr && list->IsActiveAndEnabled()) {
            return list;
        }
    }
    return nullptr;
}

bool RecyclingListView::PointerDown(Vector2 screen) {
    if (!Runtime::HasCurrent()) {
        return false;
    }
    auto& state = ListPressState::Current();
    // A drag still open from an earlier press is ended first, or its list would stay in the
    // dragging state.
    if (RecyclingListView* previous = state.candidate.Get(); previous != nullptr && state.dragging) {
        previous->EndDrag(screen);
    }
    state.candidate = At(screen);
    state.start = screen;
    state.dragging = false;
    if (RecyclingListView* list = state.candidate.Get()) {
        list->_velocity = 0;  // a finger on a coasting list stops it
        return true;
    }
    return false;
}

void RecyclingListView::PointerMove(Vector2 screen) {
    ListPressState* state = ListPressState::CurrentOrNull();
    if (state == nullptr) {
        return;
    }
    RecyclingListView* list = state->candidate.Get();
    if (list == nullptr) {
        return;
    }
    if (!state->dragging) {
        float threshold = std::min(Screen::Size().x, Screen::Size().y) * kDragThresholdShare;
        if ((screen - state->start).Length() < threshold) {
            return;
        }
        state->dragging = true;
        UIInput::CancelPress();  // the finger scrolls, so the cell it started on is not tapped
        // Starts from the press point, so the distance spent reaching the threshold is scrolled as
        // well.
        list->BeginDrag(state->start);
    }
    list->Drag(screen);
}

void RecyclingListView::PointerUp(Vector2 screen) {
    ListPressState* state = ListPressState::CurrentOrNull();
    if (state == nullptr) {
        return;
    }
    RecyclingListView* list = state->candidate.Get();
    if (list != nullptr && state->dragging) {
        list->EndDrag(screen);
    }
    state->candidate.Reset();
    state->dragging = false;
}

}  // namespace engine
