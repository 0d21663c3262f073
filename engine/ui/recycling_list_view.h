#pragma once
// A vertical list that builds only the cells in sight. Its own rectangle is the viewport; the cells live
// in a content rectangle (made on creation, anchored to the viewport's top edge and stretched across it)
// that moves as the list scrolls. A data source answers how many cells there are, how high each is (in
// the viewport's units) and which cell view shows an index; it normally takes that view from
// DequeueCell, which hands back a cell of the same template that has scrolled out of sight before it
// builds a new one. A cell keeps its look while it stays in sight, so the data source is asked again only
// for cells that come into view (or for all of them after ReloadData).
//
// Scrolling: a finger that moves past a small threshold drags the content (the press on a cell's button
// is cancelled then, so a drag never taps), and lets go with the finger's speed, which decays. Past either
// end the content follows the finger at a third of its movement and springs back when released. The list
// does not clip: a cell partly out of the viewport is drawn whole, so views place their header above the
// list in draw order.
//
// The static Pointer* calls route a finger to the list under it; the program's touch layer calls them
// beside its UI presses. Offsets are in viewport units, 0 at the first cell's top, growing downwards.

#include <string>
#include <vector>

#include "engine/base/event.h"
#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/weak.h"

namespace engine {

class RecyclingListView;
class UIRect;

class IRecyclingListDataSource {
  public:
    virtual int GetNumberOfCells(RecyclingListView& list) = 0;
    virtual float GetCellSize(RecyclingListView& list, int index) = 0;
    // A cell view for the index, already filled; none leaves the place empty (and is logged).
    virtual UIRect* GetCellView(RecyclingListView& list, int index) = 0;

  protected:
    ~IRecyclingListDataSource() = default;
};

class RecyclingListView : public Component {
  public:
    // The data source must outlive the list or be cleared first (a view that is its list's data source
    // is destroyed with it).
    void SetDataSource(IRecyclingListDataSource* source) { _dataSource = source; }
    IRecyclingListDataSource* DataSource() const { return _dataSource; }

    // A cell built from the template: one that scrolled out of sight if there is one, else a new one.
    // None (with an error line) when the runtime has no such template.
    UIRect* DequeueCell(const std::string& templateName);

    // Asks the data source again for the number and sizes of cells and refills every cell in sight;
    // `scrollToStart` moves to the first cell, otherwise the offset is kept within the new range.
    void ReloadData(bool scrollToStart = true);

    int NumberOfCells() const { return static_cast<int>(_sizes.size()); }
    float ContentHeight() const { return _contentHeight; }
    float ViewportHeight() const;
    // Largest offset in range (0 when everything fits).
    float MaxScrollOffset() const;
    float ScrollOffset() const { return _offset; }
    // Jumps to an offset (clamped to the range) and stops any fling.
    void SetScrollOffset(float offset);
    // Scrolls by an amount, clamped (a mouse wheel step).
    void ScrollBy(float delta) { SetScrollOffset(_offset + delta); }
    // Top of the cell at `index` relative to the content's top.
    float CellTop(int index) const;
    // The cell view showing `index`, if it is in sight.
    UIRect* VisibleCell(int index) const;
    // Indices in sight, ascending.
    std::vector<int> VisibleIndices() const;
    // Every cell view built so far, in sight or not.
    int BuiltCellCount() const;
    UIRect* Content() const { return _content.Get(); }
    Event<float>& OnScroll() { return _onScroll; }

    float Velocity() const { return _velocity; }
    bool IsDragging() const { return _dragging; }
    // Fling speed lost per second: the speed is multiplied by this once per second of coasting.
    float DecelerationRate() const { return _decelerationRate; }
    void SetDecelerationRate(float r) { _decelerationRate = Clamp01(r); }

    // Dragging in screen pixels; the list converts to its own units.
    void BeginDrag(Vector2 screen);
    void Drag(Vector2 screen);
    void EndDrag(Vector2 screen);

    // Routing of one finger: the list whose viewport (or one of its cells) is topmost under the press
    // follows the finger once it has moved past the threshold; returns whether a list took the press.
    static bool PointerDown(Vector2 screen);
    static void PointerMove(Vector2 screen);
    static void PointerUp(Vector2 screen);
    // The list under a screen point (the topmost UI graphic there belongs to it), or none.
    static RecyclingListView* At(Vector2 screen);
    // Movement, as a share of the screen's shorter side, before a press turns into a drag.
    static constexpr float kDragThresholdShare = 0.02f;

  protected:
    void OnCreate() override;
    void LateTick() override;
    void OnDestroy() override;

  private:
    struct Cell {
        Weak<UIRect> rect;
        std::string templateName;
        int index = -1;  // -1 free, -2 handed out by DequeueCell and not yet placed
    };
    void RefreshVisible(bool refillAll);
    void Place(Cell& cell, int index);
    void Release(Cell& cell);
    void ApplyOffset();
    float ToLocalY(Vector2 screen);
    Cell* FindCell(const UIRect* rect);

    IRecyclingListDataSource* _dataSource = nullptr;
    Weak<UIRect> _viewport;
    Weak<UIRect> _content;
    std::vector<Cell> _cells;
    std::vector<float> _sizes;
    std::vector<float> _tops;
    float _contentHeight = 0;
    float _offset = 0;
    float _velocity = 0;  // units per second, positive scrolls towards later cells
    float _decelerationRate = 0.135f;
    bool _dragging = false;
    float _dragStartLocal = 0;
    float _dragStartOffset = 0;
    float _lastLocal = 0;
    double _lastDragTime = 0;
    float _laidOutViewport = -1;
    bool _reloaded = false;
    Event<float> _onScroll;
};

}  // namespace engine
