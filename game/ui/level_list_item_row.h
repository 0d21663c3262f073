#pragma once
// One cell of the level list: a row of level items, or the last, empty row with the coming-soon label.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/scene/component.h"
#include "engine/scene/weak.h"
#include "engine/ui/text.h"
#include "game/level_config.h"
#include "game/ui/level_list_item.h"

class LevelListItemRow : public engine::Component {
  public:
    // Side of every item's square content, in UI units; one value for all rows.
    static inline float CellSize = 0;

    std::vector<engine::Weak<LevelListItem>> levelListItems;
    engine::Weak<engine::Text> comingSoonText;
    engine::Delegate<void(int)> OnLevelSelected;
    // The level marked as the one to play next (set by the lobby before SetData), if any.
    std::optional<std::int32_t> nextLevelId;

    int NumberOfCells() const { return static_cast<int>(levelListItems.size()); }
    // Items k = 0, 1, … show levels[startingIndex + k] (none past the end).
    void SetData(const std::vector<const LevelConfig*>& levels, int startingIndex);

  protected:
    void OnDestroy() override;

  private:
    void OnItemSelected(int levelId);
};
