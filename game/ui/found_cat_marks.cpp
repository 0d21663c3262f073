/*
 * Adds a check badge to the collected items of the current level picture and shows or hides the
 * badges with the option. LateTick polls the picture instead of waiting for a signal, so items
 * already collected when it appears are handled too. The set of marked ids prevents a second badge
 * on an item and starts afresh with a new picture.
 */
#include "game/ui/found_cat_marks.h"

#include <algorithm>

#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_object.h"
#include "game/game_look.h"
#include "game/level_item.h"

void FoundCatMarks::OnAppInitialized() {
    if (_playerPrefsService != nullptr) {
        _enabled = FoundMarksOption::Get(*_playerPrefsService);
    }
    Subscribe<FoundMarksChanged>(
        Vant::Games::Core::Action<FoundMarksChanged>::Bind<&FoundCatMarks::OnFoundMarksChanged>(this));
}

void FoundCatMarks::OnFoundMarksChanged(const FoundMarksChanged& signal) {
    _enabled = signal.Enabled;
    LevelImage* image = _image.Get();
    if (image == nullptr) {
        return;
    }
    for (LevelItem* item : image->levelItems) {
        if (item == nullptr) {
            continue;
        }
        // Items not yet marked have no such child and are passed over.
        if (engine::SceneObject* mark = item->Object().Find(MARK_NAME)) {
            mark->SetActive(_enabled);
        }
    }
}

void FoundCatMarks::LateTick() {
    LevelImage* image = _gamePlayDataService != nullptr ? _gamePlayDataService->LevelImage() : nullptr;
    if (image != _image.Get()) {
        _image = image;
        // Left in place, ids from the last picture would keep items with the same ids here from
        // being marked.
        _marked.clear();
    }
    if (image == nullptr) {
        return;
    }
    for (LevelItem* item : image->levelItems) {
        if (item != nullptr && item->collected && _marked.count(item->id) == 0) {
            Mark(*item);
            _marked.insert(item->id);
        }
    }
}

void FoundCatMarks::Mark(LevelItem& item) {
    engine::SpriteRenderer* cat = item.spriteRenderer;
    if (cat == nullptr) {
        return;
    }
    engine::Rect bounds = cat->Bounds();
    // A cat of 1 by 2 units gets a badge of 0.6; one of 3 by 2 would get 1.2 and is held to 0.9.
    float side = std::min(MARK_MAX, std::min(bounds.width, bounds.height) * MARK_SHARE);
    if (side <= 0) {
        return;
    }
    auto& mark = item.Object().CreateChild(MARK_NAME);
    mark.SetLayer(item.Object().Layer());
    auto& renderer = mark.AddComponent<engine::SpriteRenderer>();
    auto sprite = GameLook::CheckBadgeSprite();
    renderer.SetSprite(sprite);
    // Above the found cat, which itself draws above the rest of the picture.
    renderer.SetSortingOrder(cat->SortingOrder() + 1);
    float spriteSide = renderer.LocalRect().width;
    float scale = spriteSide > 0 ? side / spriteSide : 1;
    engine::Vector3 parentScale = item.GetTransform().LossyScale();
    // Divided by the parent's scale so the badge keeps its world size: a wanted scale of 0.5 under
    // a parent scaled by 2 becomes 0.25.
    mark.GetTransform().SetLocalScale({scale / (parentScale.x != 0 ? parentScale.x : 1),
                                       scale / (parentScale.y != 0 ? parentScale.y : 1), 1});
    // At the picture's top-right corner, a little inside, so it never covers the cat's face.
    engine::Vector3 at = item.GetTransform().Position();
    mark.GetTransform().SetPosition(
        {bounds.x + bounds.width - side * 0.2f, bounds.y + bounds.height - side * 0.2f, at.z});
    // Created even with the option off, so switching it on later only has to activate the child.
    mark.SetActive(_enabled);
}
