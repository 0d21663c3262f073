/*
 * Spreads a slice of the levels over the items of one row and passes their taps on through the
 * row's own delegate. When the slice holds no level, the coming-soon label is shown.
 */
#include "game/ui/level_list_item_row.h"

#include "engine/scene/scene_object.h"

void LevelListItemRow::SetData(const std::vector<const LevelConfig*>& levels, int startingIndex) {
    bool any = false;
    for (int k = 0; k < NumberOfCells(); ++k) {
        LevelListItem* item = levelListItems[static_cast<std::size_t>(k)].Get();
        if (item == nullptr) {
            continue;
        }
        if (engine::UIRect* r = item->contentRect.Get()) {
            r->SetSizeDelta({CellSize, CellSize});
        }
        item->OnLevelSelected = engine::Delegate<void(int)>::Bind<&LevelListItemRow::OnItemSelected>(this);
        // With five levels and two items, a start of 4 gives the last level and a null; a start of
        // 6 gives two nulls, which turns the label on.
        int index = startingIndex + k;
        const LevelConfig* level = index >= 0 && index < static_cast<int>(levels.size())
                                       ? levels[static_cast<std::size_t>(index)]
                                       : nullptr;
        any = any || level != nullptr;
        item->SetData(level);
        // Has to follow SetData, which clears the mark.
        item->SetNext(level != nullptr && nextLevelId && level->id == *nextLevelId);
    }
    if (engine::Text* t = comingSoonText.Get()) {
        t->Object().SetActive(!any);
    }
}

void LevelListItemRow::OnItemSelected(int levelId) {
    if (OnLevelSelected) {
        OnLevelSelected(levelId);
    }
}

void LevelListItemRow::OnDestroy() {
    OnLevelSelected = {};
    // The items' delegates are bound to this row, so they are emptied before it goes.
    for (auto& item : levelListItems) {
        if (LevelListItem* i = item.Get()) {
            i->OnLevelSelected = {};
        }
    }
}
