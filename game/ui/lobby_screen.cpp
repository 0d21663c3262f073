/*
 * Supplies the recycling list with rows of levels and turns taps into signals. Reload collects the
 * levels, the cell size and the next level, and only then tells the list to reload, because the
 * data source methods answer from those stored values. The cheat handlers change the saved state
 * first and then go through Reload, so the rows are filled again from the new state.
 */
#include "game/ui/lobby_screen.h"

#include <exception>
#include <string>

#include "core/services/contracts/shared_types.h"
#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "game/ui/level_list_item_row.h"

using Vant::Games::Core::Action;

void LobbyScreen::InitWithData(const std::any&) {
    // The source is set before Reload below, which makes the list ask for its cells.
    if (engine::RecyclingListView* list = levelListView.Get()) {
        list->SetDataSource(this);
    }
    if (_gamePlayDataService != nullptr && _gamePlayDataService->OpenTabReason().empty()) {
        _gamePlayDataService->SetOpenTabReason(DEFAULT_OPEN_TAB_REASON);
    }
    Reload();
    // A second call reloads the list but must not subscribe again, or one cheat signal would run
    // its handler twice.
    if (!_subscribed) {
        _subscribed = true;
        Subscribe<GameScreenCheatOpenAllLevels>(
            Action<GameScreenCheatOpenAllLevels>::Bind<&LobbyScreen::OnOpenAllLevels>(this));
        Subscribe<GameScreenCheatAddOneLevel>(
            Action<GameScreenCheatAddOneLevel>::Bind<&LobbyScreen::OnAddOneLevel>(this));
        Subscribe<GameScreenCheatCompleteAllLevels>(
            Action<GameScreenCheatCompleteAllLevels>::Bind<&LobbyScreen::OnCompleteAllLevels>(this));
    }
}

void LobbyScreen::Reload() {
    float width = 0;
    if (engine::UIRect* placeholder = scrollPlaceholder.Get()) {
        width = placeholder->Size().x;
    }
    // A placeholder 1000 wide gives rows 500 high and pictures 450 square, the last tenth being
    // the gap. The picture size is static and read by each row in SetData, so it must be set
    // before the list reloads. Without a placeholder both sizes are 0.
    _cellSize = width / 2;
    LevelListItemRow::CellSize = width / 2 * 0.9f;
    _levelsData.clear();
    _hasLevels = _gamePlaySettings != nullptr;
    if (_hasLevels) {
        // Empty entries are left out, so an index in _levelsData can be lower than the same
        // level's index in levelsAll. The pointers are borrowed from the settings, which must
        // outlive their use here.
        for (const auto& level : _gamePlaySettings->levelsAll) {
            if (level) {
                _levelsData.push_back(level.get());
            }
        }
    }
    _nextLevelId.reset();
    // The current level is asked for only when there are levels. If the search throws, no level is
    // marked and the list is not scrolled.
    if (_gamePlayDataService != nullptr && !_gamePlayDataService->Levels().empty()) {
        try {
            _nextLevelId = _gamePlayDataService->NextUnfinishedLevelId(_gamePlayDataService->LevelId(), true);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("LobbyScreen: ") + e.what());
        }
    }
    engine::RecyclingListView* list = levelListView.Get();
    if (list == nullptr) {
        return;
    }
    list->ReloadData(true);
    ScrollToNext(*list);
}

void LobbyScreen::ScrollToNext(engine::RecyclingListView& list) {
    if (!_nextLevelId) {
        return;
    }
    for (std::size_t i = 0; i < _levelsData.size(); ++i) {
        if (_levelsData[i]->id != *_nextLevelId) {
            continue;
        }
        // Index 5 is in row 2. If that row's top is at 1000, with cells of 500 and a viewport of
        // 1200, it would end at 1500 and be cut off, so the offset becomes 1000 - 125 = 875.
        const int row = static_cast<int>(i) / _numberOfCellsPerRow;
        // Left at the first row while the next level's row is whole in sight there; otherwise its row
        // comes a quarter row below the top, so that the rows before it still show.
        if (list.CellTop(row) + _cellSize > list.ViewportHeight()) {
            list.SetScrollOffset(list.CellTop(row) - _cellSize * 0.25f);
        }
        return;
    }
}

int LobbyScreen::GetNumberOfCells(engine::RecyclingListView&) {
    if (!_hasLevels) {
        return 0;
    }
    int levels = static_cast<int>(_levelsData.size());
    // The division rounds up: five levels need three rows, plus one makes 4. With settings but no
    // levels, the coming-soon row alone remains.
    return (levels + _numberOfCellsPerRow - 1) / _numberOfCellsPerRow + 1;  // the coming-soon row last
}

float LobbyScreen::GetCellSize(engine::RecyclingListView&, int) {
    return _cellSize;
}

engine::UIRect* LobbyScreen::GetCellView(engine::RecyclingListView& list, int index) {
    engine::UIRect* view = list.DequeueCell(levelList2ItemRowTemplate);
    if (view == nullptr) {
        return nullptr;
    }
    // A reused cell still has the values of its former row, so all of them are set again.
    // nextLevelId goes before SetData, which reads it to place the mark. Row 2 starts at level
    // index 4, and the last row starts past the end and so gets no level.
    if (auto* row = view->Object().GetComponent<LevelListItemRow>()) {
        row->OnLevelSelected = engine::Delegate<void(int)>::Bind<&LobbyScreen::OnLevelSelected>(this);
        row->nextLevelId = _nextLevelId;
        row->SetData(_levelsData, index * _numberOfCellsPerRow);
    }
    return view;
}

void LobbyScreen::OnSettingsButtonClick() {
    if (_audioService != nullptr) {
        _audioService->PlaySound(Vant::Games::Core::Services::Sounds::Tap, true, true);
    }
    Dispatch(OpenSettingsDialog{SETTINGS_REASON});
}

void LobbyScreen::OnLevelSelected(int levelId) {
    Dispatch(LevelListLevelStart{levelId});
}

void LobbyScreen::OnOpenAllLevels(const GameScreenCheatOpenAllLevels&) {
    if (_gamePlayDataService != nullptr) {
        _gamePlayDataService->SetLevelNumber(static_cast<std::int32_t>(_levelsData.size()));
    }
    Reload();
}

void LobbyScreen::OnAddOneLevel(const GameScreenCheatAddOneLevel&) {
    if (_gamePlayDataService != nullptr) {
        auto count = static_cast<std::int32_t>(_levelsData.size());
        // Capped at the number of levels: with 10 of them, 9 becomes 10 and 10 stays 10.
        _gamePlayDataService->SetLevelNumber(std::min(_gamePlayDataService->LevelNumber() + 1, count));
    }
    Reload();
}

void LobbyScreen::OnCompleteAllLevels(const GameScreenCheatCompleteAllLevels&) {
    if (_gamePlayDataService != nullptr) {
        _gamePlayDataService->SetLevelNumber(static_cast<std::int32_t>(_levelsData.size()));
        for (const LevelConfig* level : _levelsData) {
            LevelProgressData record = _gamePlayDataService->LoadLevelProgress(level->id);
            record.isPreviewDirty = true;
            // Makes the record look fully played: with 3 items, founded is 3, progress is 1, 1, 1
            // and the sequence is 1, 2, 3. A negative count is taken as 0 for the size, since the
            // cast would turn it into a huge one.
            record.founded = record.itemsCount;
            record.progress.assign(static_cast<std::size_t>(std::max(0, record.itemsCount)), 1);
            record.sequence.clear();
            for (std::int32_t i = 1; i <= record.itemsCount; ++i) {
                record.sequence.push_back(i);
            }
            static_cast<void>(
                _gamePlayDataService->SaveLevelProgress(record));  // a developer's cheat; logged
        }
    }
    Reload();
}

void LobbyScreen::OnDestroy() {
    // The list was given a pointer to this screen, so it is cleared before the screen is torn
    // down.
    if (engine::RecyclingListView* list = levelListView.Get()) {
        list->SetDataSource(nullptr);
    }
    BaseViewController::OnDestroy();
}
