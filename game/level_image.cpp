/*
 * Applies a saved record to a freshly built picture and lists what is still to be found.
 * UpdateProgress marks items through LevelItem::Collect, and RemainingItems reads the `collected`
 * flag this sets, so the record has to be restored before the remaining items are asked for.
 */
#include "game/level_image.h"

#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_object.h"
#include "game/level_config.h"
#include "game/level_item.h"
#include "game/level_progress_data.h"

void LevelImage::UpdateProgress(const LevelProgressData& levelProgress) {
    if (_levelConfig == nullptr) {
        engine::Log::Error("LevelImage: UpdateProgress before Initialize; no item restored");
        return;
    }
    for (std::int32_t v : levelProgress.sequence) {
        if (v == 0) {
            continue;
        }
        // The sign is tested before the cast, which would turn a negative id into a huge index.
        // With 50 items, ids 1 to 50 pass and 51 is skipped.
        if (v < 0 || static_cast<std::size_t>(v) > levelItems.size() || levelItems[v - 1] == nullptr) {
            engine::Log::Error(
                engine::Format("LevelImage: level {0} has no item {1} (it has {2}); entry skipped",
                               _levelConfig->id, v, levelItems.size()));
            continue;
        }
        LevelItem* item = levelItems[static_cast<std::size_t>(v) - 1];
        // The colour is set before Collect gets to look the parts up, so the renderer may have to
        // be found here.
        if (item->spriteRenderer == nullptr) {
            item->spriteRenderer = item->GetComponent<engine::SpriteRenderer>();
        }
        if (item->spriteRenderer != nullptr) {
            item->spriteRenderer->SetColor(_levelConfig->itemsColor);
        }
        // An id listed twice does no harm, as the second Collect returns at once.
        item->Collect();
    }
}

std::vector<LevelItem*> LevelImage::RemainingItems(const LevelImage* image) {
    std::vector<LevelItem*> out;
    if (image == nullptr) {
        return out;
    }
    for (LevelItem* item : image->levelItems) {
        if (item != nullptr && !item->collected) {
            out.push_back(item);
        }
    }
    return out;
}
