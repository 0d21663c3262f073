#pragma once
// The root of a level's hidden items: the items in id order and the level they belong to.

#include <vector>

#include "engine/scene/component.h"

class LevelConfig;
class LevelItem;
struct LevelProgressData;

class LevelImage : public engine::Component {
  public:
    // Entry k is the item whose id is k + 1.
    std::vector<LevelItem*> levelItems;

    void Initialize(const LevelConfig& levelConfig) { _levelConfig = &levelConfig; }
    const LevelConfig* GetLevelConfig() const { return _levelConfig; }

    // Colours (itemsColor) and collects every item the record's sequence names; zero entries are free
    // slots. An entry outside 1..levelItems.size() is an authoring error: it is logged and skipped, so a
    // damaged record never crashes the picture. Needs Initialize first (else nothing happens, with an error).
    void UpdateProgress(const LevelProgressData& levelProgress);

    // The items not found yet, in list order (none for no picture).
    static std::vector<LevelItem*> RemainingItems(const LevelImage* image);

  private:
    const LevelConfig* _levelConfig = nullptr;
};
