#pragma once
// The level-selection screen (view "LobbyScreen"): every level of the catalogue, two per row, in a
// recycling list whose last row says more levels are coming. It is the list's data source. Tapping a
// level dispatches LevelListLevelStart; the settings button dispatches OpenSettingsDialog. The level the
// game offers next (the current one, or the first unfinished after it) is marked, and the list opens
// scrolled so that it is in sight.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/ui/base_view_controller.h"
#include "engine/scene/weak.h"
#include "engine/ui/recycling_list_view.h"
#include "engine/ui/ui_rect.h"
#include "game/game_play_settings.h"
#include "game/game_signals.h"
#include "game/i_game_play_data_service.h"

class LobbyScreen : public Vant::Games::Core::BaseViewController, public engine::IRecyclingListDataSource {
    VANT_INJECT(LobbyScreen, Vant::Games::Core::BaseViewController, &LobbyScreen::_gamePlaySettings,
                &LobbyScreen::_gamePlayDataService);

  public:
    static constexpr const char* DEFAULT_OPEN_TAB_REASON = "tap_pop_up";
    static constexpr const char* SETTINGS_REASON = "MainMenu";

    // Authored.
    engine::Weak<engine::RecyclingListView> levelListView;
    std::string levelList2ItemRowTemplate;
    std::string levelList3ItemRowTemplate;  // not used: rows hold two levels
    engine::Weak<engine::UIRect> scrollPlaceholder;

    void InitWithData(const std::any& data) override;
    void OnSettingsButtonClick();

    // The list's data source.
    int GetNumberOfCells(engine::RecyclingListView& list) override;
    float GetCellSize(engine::RecyclingListView& list, int index) override;
    engine::UIRect* GetCellView(engine::RecyclingListView& list, int index) override;

    float CellSize() const { return _cellSize; }
    // The level marked as next; none when every level is completed.
    const std::optional<std::int32_t>& NextLevelId() const { return _nextLevelId; }
    // Lays the list out again and shows it from its first row, or from the next level's row when that
    // would be out of sight.
    void Reload();

  protected:
    void OnDestroy() override;

  private:
    void OnLevelSelected(int levelId);
    void ScrollToNext(engine::RecyclingListView& list);
    void OnOpenAllLevels(const GameScreenCheatOpenAllLevels&);
    void OnAddOneLevel(const GameScreenCheatAddOneLevel&);
    void OnCompleteAllLevels(const GameScreenCheatCompleteAllLevels&);

    GamePlaySettings* _gamePlaySettings = nullptr;
    IGamePlayDataService* _gamePlayDataService = nullptr;
    std::vector<const LevelConfig*> _levelsData;
    bool _hasLevels = false;
    static constexpr int _numberOfCellsPerRow = 2;
    float _cellSize = 0;
    std::optional<std::int32_t> _nextLevelId;
    bool _subscribed = false;
};
