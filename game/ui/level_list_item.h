#pragma once
// One level picture of the level list: the preview, the level's number and its progress (found / total)
// under it, dimmed and marked with a check once the level is complete (or was ever completed: completion
// clears the record, the store remembers it apart, see CompletedLevels), or marked as the one to play next.
// Tapping it asks for that level.
// List cells are built by the list view, not by the UI service, so the item injects itself on first use.

#include <cstdint>
#include <optional>

#include "core/di_behaviour.h"
#include "core/services/contracts/i_audio_service.h"
#include "core/services/contracts/i_locale_service.h"
#include "core/storage/i_player_prefs_service.h"
#include "engine/base/delegate.h"
#include "engine/scene/weak.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "game/i_game_play_data_service.h"
#include "game/level_config.h"
#include "game/level_progress_data.h"

class LevelListItem : public Vant::Games::Core::DIBehaviour {
    VANT_INJECT(LevelListItem, Vant::Games::Core::DIBehaviour, &LevelListItem::_gamePlayDataService,
                &LevelListItem::_localeService, &LevelListItem::_audioService,
                &LevelListItem::_playerPrefsService);

  public:
    static constexpr const char* LEVEL_NUMBER_KEY = "ids_level_number";
    static constexpr float COMPLETED_PREVIEW_ALPHA = 0.5f;

    // Authored.
    engine::Weak<engine::SceneObject> content;
    engine::Weak<engine::SceneObject> background;
    engine::Weak<engine::UIRect> contentRect;
    engine::Weak<engine::Image> preview;
    engine::Weak<engine::SceneObject> lockImage;
    engine::Weak<engine::SceneObject> contentHolder;
    engine::Weak<engine::SceneObject> levelLabel;
    engine::Weak<engine::Text> levelLabelText;
    engine::Weak<engine::Text> progressText;     // "3 / 12" under the preview
    engine::Weak<engine::SceneObject> doneMark;  // a check beside the progress of a complete level
    engine::Weak<engine::SceneObject> nextMark;  // "Next" on the level the game offers next

    engine::Delegate<void(int)> OnLevelSelected;

    // None hides the item (an empty slot of the row).
    void SetData(const LevelConfig* levelConfig);
    void OnLevelImageButtonClick();
    // Shows or hides the next mark; SetData hides it.
    void SetNext(bool next);
    bool IsNext() const { return _next; }

    const LevelConfig* Level() const { return _levelConfig; }
    const std::optional<LevelProgressData>& Progress() const { return _levelProgressData; }
    bool Completed() const { return _completed; }

  protected:
    void OnDestroy() override;

  private:
    IGamePlayDataService* _gamePlayDataService = nullptr;
    Vant::Games::Core::Services::ILocaleService* _localeService = nullptr;
    Vant::Games::Core::Services::IAudioService* _audioService = nullptr;
    Vant::Games::Core::Services::IPlayerPrefsService* _playerPrefsService = nullptr;
    const LevelConfig* _levelConfig = nullptr;
    std::optional<LevelProgressData> _levelProgressData;
    bool _isLocked = false;
    bool _isOpened = false;
    bool _completed = false;
    bool _next = false;
};
