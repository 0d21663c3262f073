/*
 * Copies components, creates, wraps and unwraps nodes, walks child trees and sets single transform
 * values. CopyComponent looks up a copier in a table keyed by exact type, and that copier both
 * adds the new component and fills it. Where a node changes parent, the position needed is read
 * first and written after the move, because a local position has meaning only within its parent.
 * Missing targets end a call early, while CopyComponent and ParseId throw on arguments they cannot
 * use.
 */
#include "game/util/scene_object_utils.h"

#include <charconv>
#include <stdexcept>

#include "engine/base/log.h"
#include "engine/base/type_name.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/runtime.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"

using engine::SceneObject;
using engine::Vector3;

namespace {

// The part that images and labels share; both copiers call it first and then add their own values.
void CopyGraphic(const engine::Graphic& s, engine::Graphic& d) {
    d.SetColor(s.GetColor());
    d.SetRaycastTarget(s.RaycastTarget());
    d.SetTintMultiplier(s.TintMultiplier());
}

// The engine's own components, registered once before the first lookup.
void RegisterEngineCopiers() {
    // Each function here receives a component that Register's wrapper has just added to the
    // destination, so it only has to set values.
    ComponentCopiers::Register<engine::Image>([](const engine::Image& s, engine::Image& d) {
        CopyGraphic(s, d);
        d.SetSprite(s.GetSprite());
        d.SetFillMethod(s.GetFillMethod());
        d.SetFillAmount(s.FillAmount());
        d.SetFillFromEnd(s.FillFromEnd());
        d.SetFillClockwise(s.FillClockwise());
    });
    ComponentCopiers::Register<engine::Text>([](const engine::Text& s, engine::Text& d) {
        CopyGraphic(s, d);
        d.SetText(s.GetText());
        d.SetFontSize(s.FontSize());
        d.SetFont(s.GetFont());
        d.SetBold(s.Bold());
        d.SetAlignment(s.GetHorizontalAlign(), s.GetVerticalAlign());
        d.SetWrap(s.Wrap());
        d.SetRichTextEnabled(s.RichTextEnabled());
        d.SetLineSpacing(s.LineSpacing());
    });
    ComponentCopiers::Register<engine::UIRect>([](const engine::UIRect& s, engine::UIRect& d) {
        d.SetAnchors(s.AnchorMin(), s.AnchorMax());
        d.SetPivot(s.Pivot());
        d.SetSizeDelta(s.SizeDelta());
        d.SetAnchoredPosition(const_cast<engine::UIRect&>(s).AnchoredPosition());
    });
    ComponentCopiers::Register<engine::SpriteRenderer>(
        [](const engine::SpriteRenderer& s, engine::SpriteRenderer& d) {
            d.SetSprite(s.GetSprite());
            d.SetColor(s.GetColor());
            d.SetSortingOrder(s.SortingOrder());
            d.SetFlipX(s.FlipX());
            d.SetFlipY(s.FlipY());
            d.SetSharedMaterial(s.SharedMaterial());
            d.SetFallbackSize(s.FallbackSize());
        });
}

}  // namespace

std::unordered_map<std::type_index, ComponentCopiers::Copier>& ComponentCopiers::Table() {
    // A function-local static is built on first use, so Register can be called from static
    // initialisers elsewhere, whatever order they run in.
    static std::unordered_map<std::type_index, Copier> table;
    return table;
}

const ComponentCopiers::Copier* ComponentCopiers::Find(std::type_index type) {
    // The initialiser runs once, at the first lookup. Register overwrites an existing entry, so a
    // game's own copier for one of these engine types holds only when registered after that
    // lookup.
    static const bool registered = (RegisterEngineCopiers(), true);
    (void)registered;
    auto it = Table().find(type);
    return it == Table().end() ? nullptr : &it->second;
}

engine::Component* SceneObjectUtils::CopyComponent(const engine::Component* source,
                                                   SceneObject& destination) {
    if (source == nullptr) {
        throw std::invalid_argument("Original object is null");
    }
    // typeid on the dereferenced pointer gives the dynamic type. A class derived from
    // engine::Image therefore does not find the Image copier and needs one of its own.
    const ComponentCopiers::Copier* copier = ComponentCopiers::Find(std::type_index(typeid(*source)));
    if (copier == nullptr) {
        throw std::invalid_argument("No component copier for " + engine::TypeNameOf(*source));
    }
    return &(*copier)(*source, destination);
}

SceneObject* SceneObjectUtils::CreateSceneObject(const std::string& templateName, SceneObject* parent) {
    SceneObject* made = engine::Runtime::Current().GetTemplates().Instantiate(templateName);
    if (made == nullptr) {
        engine::Log::Error("CreateSceneObject: no template \"" + templateName + "\"");
        return nullptr;
    }
    // Read while the object is still at the top level; after SetParent the world position would
    // depend on the parent.
    Vector3 world = made->GetTransform().Position();
    if (parent != nullptr) {
        made->SetParent(parent, false);
    }
    // A template placed at x = 10 gets local x = 10, so under an unscaled, unrotated parent at x =
    // 100 it appears at x = 110. Without a parent the position stays as it was.
    made->GetTransform().SetLocalPosition(world);
    return made;
}

SceneObject* SceneObjectUtils::DecapsulateSceneObject(SceneObject* object) {
    if (object == nullptr) {
        return nullptr;
    }
    // Only the first child is moved out. Both exits come before any change, so a failed call
    // leaves the tree as it was.
    SceneObject* child = object->Child(0);
    if (child == nullptr) {
        return nullptr;
    }
    // Overwrites the child's own local position below. The object's rotation and scale are not
    // carried over.
    Vector3 local = object->GetTransform().LocalPosition();
    child->SetParent(object->Parent(), false);
    child->GetTransform().SetLocalPosition(local);
    SceneObject::Destroy(object);
    return child;
}

// With node at x = 5, deltaPos 2 and deltaContPos 1, the container starts at 7 and node sits at -2
// inside it, which is still 5 for the old parent. The last step moves the container to 8 and node
// with it to 6.
SceneObject* SceneObjectUtils::IncapsulateSceneObject(SceneObject* node, Vector3 deltaPos,
                                                      Vector3 deltaContPos) {
    if (node == nullptr) {
        return nullptr;
    }
    // Created under node's present parent, so this has to come before node is moved into the
    // container.
    SceneObject& container = SceneObject::Create("Container", node->Parent());
    container.GetTransform().SetLocalPosition(node->GetTransform().LocalPosition() + deltaPos);
    node->SetParent(&container, false);
    node->GetTransform().SetLocalPosition(-deltaPos);
    container.GetTransform().SetLocalPosition(container.GetTransform().LocalPosition() + deltaContPos);
    return &container;
}

void SceneObjectUtils::DoWithAllChilds(SceneObject* parent, const std::function<void(SceneObject&)>& action) {
    // Calling an empty std::function would throw std::bad_function_call, so it is treated like a
    // missing parent.
    if (parent == nullptr || !action) {
        return;
    }
    action(*parent);
    // The child list is fetched after the action has run on the parent, so children which that
    // action adds are visited too.
    for (SceneObject* child : parent->Children()) {
        DoWithAllChilds(child, action);
    }
}

// One level deep: this is the list through which DoWithAllChilds recurses, so grandchildren are
// not in it.
std::vector<SceneObject*> SceneObjectUtils::GetAllChildren(const SceneObject* root) {
    return root == nullptr ? std::vector<SceneObject*>{} : root->Children();
}

SceneObject* SceneObjectUtils::SafeGetSceneObject(const engine::Component* component) {
    if (component == nullptr) {
        return nullptr;
    }
    try {
        // Asked through the pointer itself, so the component's memory must still exist; this
        // detects a destroyed component, not a dangling pointer.
        if (component->IsDestroyed()) {
            return nullptr;
        }
        return &component->Object();
    } catch (const std::exception& e) {
        engine::Log::Error(e.what());
        return nullptr;
    }
}

void SceneObjectUtils::SafeSetActive(SceneObject* object, bool enabled) {
    if (object != nullptr && !object->IsDestroyed()) {
        object->SetActive(enabled);
    }
}

long long SceneObjectUtils::ParseId(std::string_view text) {
    std::string_view digits = text;
    // std::from_chars accepts a leading minus but no plus, so the plus is removed first: "+7"
    // gives 7 and "-7" gives -7.
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    long long value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Parsing must use up the whole text: "12a" stops at the "a" and throws. Leading spaces, an
    // empty text and a value too large for long long throw as well.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
        throw std::invalid_argument("Input string was not in a correct format: \"" + std::string(text) +
                                    "\"");
    }
    return value;
}

void NodeUtils::SetLayerAllChildren(SceneObject* root, int layer) {
    SceneObjectUtils::DoWithAllChilds(root, [layer](SceneObject& o) { o.SetLayer(layer); });
}

void NodeUtils::DestroyChildren(SceneObject* target) {
    if (target == nullptr) {
        return;
    }
    for (SceneObject* child : target->Children()) {
        SceneObject::Destroy(child);
    }
}

// A missing target gives 0, which a caller cannot tell from a real scale of 0.
float NodeUtils::GetScaleY(const SceneObject* target) {
    return target == nullptr ? 0 : target->GetTransform().LocalScale().y;
}

// The transform takes a whole vector, so this and the setters below read the current one first and
// put back the axes they do not change.
void NodeUtils::SetLocalPosition(SceneObject* target, float x, float y) {
    if (target != nullptr) {
        Vector3 p = target->GetTransform().LocalPosition();
        target->GetTransform().SetLocalPosition({x, y, p.z});
    }
}

void NodeUtils::SetLocalPositionX(SceneObject* target, float value) {
    if (target != nullptr) {
        Vector3 p = target->GetTransform().LocalPosition();
        target->GetTransform().SetLocalPosition({value, p.y, p.z});
    }
}

void NodeUtils::SetLocalPositionY(SceneObject* target, float value) {
    if (target != nullptr) {
        Vector3 p = target->GetTransform().LocalPosition();
        target->GetTransform().SetLocalPosition({p.x, value, p.z});
    }
}

void NodeUtils::SetLocalPositionZ(SceneObject* target, float value) {
    if (target != nullptr) {
        Vector3 p = target->GetTransform().LocalPosition();
        target->GetTransform().SetLocalPosition({p.x, p.y, value});
    }
}

void NodeUtils::SetScaleY(SceneObject* target, float value) {
    if (target != nullptr) {
        Vector3 s = target->GetTransform().LocalScale();
        target->GetTransform().SetLocalScale({s.x, value, s.z});
    }
}
