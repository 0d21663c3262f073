#pragma once
// The level-selection screen (view "LobbyScreen"): every level of the catalogue, two per row, in a
// recycling list whose last row says more levels are coming. It is the list's data source. Tapping a
// level dispatches LevelListLevelStart; the settings button dispatches OpenSettingsDialog.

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
    // Lays the list out again and shows it from its first row.
    void Reload();

  protected:
    void OnDestroy() override;

  private:
    void OnLevelSelected(int levelId);
    void OnOpenAllLevels(const GameScreenCheatOpenAllLevels&);
    void OnAddOneLevel(const GameScreenCheatAddOneLevel&);
    void OnCompleteAllLevels(const GameScreenCheatCompleteAllLevels&);

    GamePlaySettings* _gamePlaySettings = nullptr;
    IGamePlayDataService* _gamePlayDataService = nullptr;
    std::vector<const LevelConfig*> _levelsData;
    bool _hasLevels = false;
    static constexpr int _numberOfCellsPerRow = 2;
    float _cellSize = 0;
    bool _subscribed = false;
};
