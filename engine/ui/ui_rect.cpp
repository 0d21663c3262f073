/*
 * Works out where an anchored rectangle lies and maps it to world and screen space. The setters
 * store a value and lay out at once; a layout turns anchors, pivot and anchored position into the
 * transform's local x and y, taking the parent's size from its local rectangle. The mapping calls
 * first lay out the chain of ancestors, then multiply local matrices up to the canvas root, and
 * corners, bounds and hit tests build on them. The last position written to the transform is
 * remembered, so a later layout can tell when something else has moved it.
 */
#include "engine/ui/ui_rect.h"

#include <vector>

#include "engine/render/camera.h"
#include "engine/render/camera_matrix.h"
#include "engine/render/screen.h"
#include "engine/render/transform_matrix.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"

namespace engine {

namespace {
// The canvas that roots the tree: the topmost enabled canvas on the way up.
Canvas* RootCanvas(const SceneObject& object) {
    Canvas* root = nullptr;
    for (const SceneObject* o = &object; o != nullptr; o = o->Parent()) {
        if (auto* c = o->GetComponent<Canvas>()) {
            // Each find replaces the one before, so the canvas nearest the top of the tree wins
            // and a nested canvas never counts as the root.
            root = c;
        }
    }
    return root;
}
}  // namespace

void UIRect::SetAnchorMin(Vector2 a) {
    _anchorMin = a;
    Layout();
}
void UIRect::SetAnchorMax(Vector2 a) {
    _anchorMax = a;
    Layout();
}
void UIRect::SetAnchors(Vector2 min, Vector2 max) {
    _anchorMin = min;
    _anchorMax = max;
    Layout();
}
void UIRect::SetPivot(Vector2 p) {
    _pivot = p;
    Layout();
}
void UIRect::SetSizeDelta(Vector2 s) {
    _sizeDelta = s;
    Layout();
}
void UIRect::Stretch() {
    _anchorMin = {0, 0};
    _anchorMax = {1, 1};
    _sizeDelta = {0, 0};
    _anchoredPosition = {0, 0};
    // Without this, a direct move of the transform not yet adopted would be added to the zero
    // position set above.
    _hasWritten = false;
    Layout();
}

Vector2 UIRect::AnchoredPosition() {
    // Counts in any direct move of the transform made since the last layout before the value is
    // read.
    Layout();
    return _anchoredPosition;
}

void UIRect::SetAnchoredPosition(Vector2 p) {
    Layout();  // adopt any direct transform move first, so it is replaced rather than added
    _anchoredPosition = p;
    _hasWritten = false;
    Layout();
}

Canvas* UIRect::GetCanvas() const {
    return Object().GetComponentInParent<Canvas>();
}

UIRect* UIRect::ParentRect() const {
    SceneObject* p = Object().Parent();
    return p ? p->GetComponent<UIRect>() : nullptr;
}

// An overlay root takes the screen size in canvas units: 1080 pixels at scale factor 2 give 540. A
// rectangle with a parent rectangle takes its anchored share plus the size delta: parent width
// 400, anchors 0 to 0.5 and delta -60 give 140. Otherwise the size delta is the size. Only sizes
// are read up the chain, not positions, so no layout is needed first.
Rect UIRect::LocalRect() const {
    Vector2 size = _sizeDelta;
    Canvas* own = Object().GetComponent<Canvas>();
    bool isRoot = own != nullptr && RootCanvas(Object()) == own;
    if (isRoot && !own->IsWorldSpace()) {
        float sf = own->ScaleFactor();
        size = Screen::Size() / (sf > 0 ? sf : 1);
    } else if (!isRoot) {
        if (UIRect* parent = ParentRect()) {
            Vector2 ps = parent->LocalRect().Size();
            size = {ps.x * (_anchorMax.x - _anchorMin.x) + _sizeDelta.x,
                    ps.y * (_anchorMax.y - _anchorMin.y) + _sizeDelta.y};
        }
    }
    // Offsets the corner so that the pivot is the origin: width 100 with pivot 0.5 runs from -50
    // to 50.
    return {-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
}

void UIRect::Layout() {
    if (Object().GetComponent<Canvas>() != nullptr &&
        RootCanvas(Object()) == Object().GetComponent<Canvas>()) {
        return;  // a canvas root is placed by its canvas (overlay) or by its own transform (world space)
    }
    UIRect* parent = ParentRect();
    // With no parent rectangle there is nothing to anchor to, so the transform stays as it is.
    if (parent == nullptr) {
        return;
    }
    Transform& t = GetTransform();
    Vector3 local = t.LocalPosition();
    // The transform no longer holds what the last layout wrote, so the difference becomes part of
    // the anchored position: written x 30, found at 45, adds 15. On the first layout there is
    // nothing to compare with.
    if (_hasWritten && (local.x != _written.x || local.y != _written.y)) {
        _anchoredPosition += Vector2{local.x, local.y} - _written;
    }
    Rect pr = parent->LocalRect();
    // The reference point lies between the anchors at the pivot's fraction, so anchors 0 and 1
    // with pivot 0.5 give 0.5. In a parent 400 wide with its own pivot centred, an anchored x of
    // 10 then gives -200 + 200 + 10 = 10.
    Vector2 ref{_anchorMin.x + (_anchorMax.x - _anchorMin.x) * _pivot.x,
                _anchorMin.y + (_anchorMax.y - _anchorMin.y) * _pivot.y};
    Vector2 pos{pr.x + pr.width * ref.x + _anchoredPosition.x,
                pr.y + pr.height * ref.y + _anchoredPosition.y};
    t.SetLocalPosition({pos.x, pos.y, local.z});
    _written = pos;
    _hasWritten = true;
}

namespace {
// Outermost first, by recursion rather than a list: this runs for rectangles every frame.
void LayoutDownTo(SceneObject* o) {
    if (o == nullptr) {
        return;
    }
    LayoutDownTo(o->Parent());
    if (auto* r = o->GetComponent<UIRect>()) {
        r->Layout();
    }
}
}  // namespace

// LocalToWorld reads the transforms of the ancestors too, so their rectangles must be laid out as
// well as this one.
void UIRect::LayoutChain() {
    LayoutDownTo(&Object());
}

Affine2D UIRect::LocalToWorld() {
    LayoutChain();
    Canvas* root = RootCanvas(Object());
    // Compose from this object up to the canvas root, whose own mapping depends on its mode.
    Affine2D m = Affine2D::Identity();
    for (SceneObject* o = &Object(); o != nullptr; o = o->Parent()) {
        Canvas* c = o->GetComponent<Canvas>();
        if (c != nullptr && c == root) {
            if (c->IsWorldSpace()) {
                // The root's world matrix already covers everything above it, so the walk ends
                // here.
                return WorldMatrix(o->GetTransform()) * m;
            }
            float sf = c->ScaleFactor();
            Vector2 pivot{0.5f, 0.5f};
            Vector2 size = Screen::Size() / (sf > 0 ? sf : 1);
            if (auto* r = o->GetComponent<UIRect>()) {
                pivot = r->Pivot();
            }
            // An overlay root ignores its own transform. At 1080 pixels and scale factor 2 its
            // width is 540; with pivot 0.5 the origin moves to pixel 540, and local -270 to 270
            // lands on 0 to 1080.
            Affine2D rootMap = Affine2D::Translation({pivot.x * size.x * sf, pivot.y * size.y * sf}) *
                               Affine2D::Scaling({sf, sf});
            return rootMap * m;
        }
        // The parent's matrix goes on the left, so a point passes through the innermost transform
        // first.
        m = LocalMatrix(o->GetTransform()) * m;
    }
    return m;  // not under a canvas: plain world placement
}

Affine2D UIRect::LocalToScreen() {
    Affine2D m = LocalToWorld();
    Canvas* root = RootCanvas(Object());
    // Overlay coordinates are pixels already; only the other cases need the camera.
    if (root == nullptr || root->IsWorldSpace()) {
        if (Camera* cam = Camera::Main()) {
            return WorldToScreenMatrix(*cam) * m;
        }
    }
    return m;
}

std::array<Vector3, 4> UIRect::WorldCorners() {
    Affine2D m = LocalToWorld();
    Rect r = LocalRect();
    Vector2 c[4] = {r.Min(), {r.XMin(), r.YMax()}, r.Max(), {r.XMax(), r.YMin()}};
    // The 2D mapping carries no depth, so all four corners take this object's own z.
    float z = GetTransform().Position().z;
    std::array<Vector3, 4> out;
    for (int i = 0; i < 4; ++i) {
        Vector2 w = m.Apply(c[i]);
        out[static_cast<std::size_t>(i)] = {w.x, w.y, z};
    }
    return out;
}

void UIRect::GetWorldCorners(Vector3 out[4]) {
    auto c = WorldCorners();
    for (int i = 0; i < 4; ++i) {
        out[i] = c[static_cast<std::size_t>(i)];
    }
}

Rect UIRect::ScreenRect() {
    Affine2D m = LocalToScreen();
    // For a turned rectangle these bounds are larger than the shape itself, so they do not serve
    // as an exact hit test.
    return m.ApplyBounds(LocalRect());
}

bool UIRect::ContainsScreenPoint(Vector2 screen) {
    Affine2D m = LocalToScreen();
    // A rectangle scaled to nothing has no inverse mapping and contains no point.
    if (m.Determinant() == 0) {
        return false;
    }
    // Taking the point into local space keeps the test exact when the rectangle is rotated.
    return LocalRect().Contains(m.Inverse().Apply(screen));
}

}  // namespace engine
