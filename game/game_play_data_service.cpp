#include "game/game_play_data_service.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "game/game_signals.h"
#include "game/player_prefs_keys.h"

using Vant::Games::Core::Services::IPlayerPrefsService;

namespace {

std::string JoinNames(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& name : names) {
        out += out.empty() ? name : ", " + name;
    }
    return out;
}

}  // namespace

IPlayerPrefsService& GamePlayDataService::Prefs() const {
    if (_playerPrefsService == nullptr) {
        throw std::logic_error("GamePlayDataService is used before its IPlayerPrefsService was injected");
    }
    return *_playerPrefsService;
}

const GamePlaySettings& GamePlayDataService::Settings() const {
    if (_gamePlaySettings == nullptr) {
        throw std::logic_error("GamePlayDataService is used before its GamePlaySettings was injected");
    }
    return *_gamePlaySettings;
}

const LevelConfig& GamePlayDataService::LevelOf(std::int32_t levelId) const {
    const GamePlaySettings& settings = Settings();
    if (settings.levelsAll.empty()) {
        throw std::logic_error("GamePlaySettings.levelsAll is empty: there is no level to play");
    }
    const LevelConfig* config = settings.GetLevelConfigByLevelId(levelId);
    if (config == nullptr) {
        throw std::out_of_range(engine::Format("No level has id {0} in GamePlaySettings.levelsAll", levelId));
    }
    return *config;
}

void GamePlayDataService::Run() {
    std::vector<std::int32_t> levels;
    for (const auto& level : Settings().levelsAll) {
        levels.push_back(level->id);
    }
    SetLevels(std::move(levels));
    SetLevelId(Prefs().GetInt(PlayerPrefsKeys::PLAYER_LAST_LEVEL, 1));
    // The stored id is outside input: a catalogue that changed since it was written must not stop the
    // start. The controller maps the level number to a level before play anyway.
    if (_levels.empty()) {
        LogError("GamePlaySettings.levelsAll is empty: there is no level to play");
    } else {
        if (std::find(_levels.begin(), _levels.end(), _levelId) == _levels.end()) {
            LogWarning("Stored last level {0} is not in the catalogue; level {1} is current instead",
                       _levelId, _levels.front());
            SetLevelId(_levels.front());
        }
        SetCurrentLevelProgress(LoadLevelProgress(_levelId));
    }
    Service::Run();
}

void GamePlayDataService::SetLevelId(std::int32_t value) {
    _levelId = value;
    Prefs().SetInt(PlayerPrefsKeys::PLAYER_LAST_LEVEL, value);
}

std::int32_t GamePlayDataService::LevelNumber() {
    return Prefs().GetInt(PlayerPrefsKeys::PLAYER_LEVEL, 1);
}

void GamePlayDataService::SetLevelNumber(std::int32_t value) {
    Prefs().SetInt(PlayerPrefsKeys::PLAYER_LEVEL, value);
}

std::int32_t GamePlayDataService::GradientNumber() {
    const std::int32_t stored = Prefs().GetInt(PlayerPrefsKeys::PLAYER_GRADIENT, 0);
    // Negative stored values read as 0 too: they would index before the list.
    if (stored < 0 || static_cast<std::size_t>(stored) >= Settings().gradientsAll.size()) {
        return 0;
    }
    return stored;
}

void GamePlayDataService::SetGradientNumber(std::int32_t value) {
    Prefs().SetInt(PlayerPrefsKeys::PLAYER_GRADIENT, value);
}

std::int32_t GamePlayDataService::Playtime() {
    return Prefs().GetInt(PlayerPrefsKeys::PLAYTIME, 0);
}

void GamePlayDataService::SetPlaytime(std::int32_t value) {
    Prefs().SetInt(PlayerPrefsKeys::PLAYTIME, value);
}

std::int32_t GamePlayDataService::HelpCount() {
    return Prefs().GetInt(PlayerPrefsKeys::HELP_COUNT, 0);
}

void GamePlayDataService::SetHelpCount(std::int32_t value) {
    Prefs().SetInt(PlayerPrefsKeys::HELP_COUNT, value);
    Dispatch(HelpCountChanged{});
}

LevelProgressData GamePlayDataService::LoadLevelProgress(std::int32_t levelId) {
    const LevelConfig& config = LevelOf(levelId);
    const std::string key = PlayerPrefsKeys::LevelProgressKey(levelId);
    ProgressTextRead read = ReadLevelProgress(Prefs().GetString(key, ""), levelId, config.itemsCount);
    LevelProgressData record;
    switch (read.status) {
        case ProgressTextStatus::Valid:
            record = std::move(read.record);
            break;
        case ProgressTextStatus::Repaired:
            if (read.mended.empty()) {
                LogWarning("Stored progress '{0}' did not fit level {1} ({2}); repaired", key, levelId,
                           read.problem);
            } else {
                LogWarning("Stored progress '{0}' was not whole; mended {1} ({2}); saved", key,
                           JoinNames(read.mended), read.problem);
            }
            record = std::move(read.record);
            SaveLevelProgress(record);
            break;
        case ProgressTextStatus::Invalid:
            LogWarning("Stored progress '{0}' is not a progress record ({1}); a new record replaces it", key,
                       read.problem);
            [[fallthrough]];
        case ProgressTextStatus::Empty:
            record = LevelProgressData::Create(levelId, config.itemsCount);
            SaveLevelProgress(record);
            break;
    }
    if (levelId == 0) {
        // Level 0 starts over on every load. Its found items go too: the picture colours every id in
        // `sequence`, so keeping them with a zero count would leave the level impossible to complete.
        record.founded = 0;
        std::fill(record.sequence.begin(), record.sequence.end(), 0);
        std::fill(record.progress.begin(), record.progress.end(), 0);
        SaveLevelProgress(record);
    }
    return record;
}

void GamePlayDataService::ResetLevelProgress(std::int32_t levelId) {
    LevelProgressData record = LoadLevelProgress(levelId);
    const LevelConfig& config = LevelOf(levelId);
    record.id = levelId;
    record.itemsCount = config.itemsCount;
    record.founded = 0;
    record.progress.assign(static_cast<std::size_t>(config.itemsCount), 0);
    record.sequence.assign(static_cast<std::size_t>(config.itemsCount), 0);
    record.hintShowUse = 0;
    record.isPreviewDirty = true;
    if (_levelId == record.id) {
        SetCurrentLevelProgress(record);
    }
    SaveLevelProgress(record);
}

bool GamePlayDataService::CompleteCurrentLevel(std::int32_t helpsReward) {
    Prefs().BeginBatch();
    ResetLevelProgress(_levelId);
    _playerDataService->SetLevelCompletedCount(_playerDataService->LevelCompletedCount() + 1);
    SetLevelNumber(LevelNumber() + 1);
    SetGradientNumber(GradientNumber() + 1);
    SetHelpCount(HelpCount() + helpsReward);
    if (!Prefs().EndBatch()) {
        LogError("The completion of level {0} could not be stored; it is played again on the next start",
                 _levelId);
        return false;
    }
    return true;
}

std::int32_t GamePlayDataService::RecordFind(std::int32_t itemId) {
    LevelProgressData& record = _currentLevelProgress;
    const std::int32_t sincePrevious = record.time - record.lastFoundedTime;
    if (record.founded >= 0 && static_cast<std::size_t>(record.founded) < record.sequence.size()) {
        record.sequence[static_cast<std::size_t>(record.founded)] = itemId;
    }
    record.founded += 1;
    record.lastFoundedTime = record.time;
    SaveCurrentLevelProgress();
    return sincePrevious;
}

void GamePlayDataService::RecordHintUse() {
    _currentLevelProgress.hintShowUse += 1;
    SaveCurrentLevelProgress();
}

void GamePlayDataService::SaveCurrentLevelProgress() {
    SaveLevelProgress(_currentLevelProgress);
}

void GamePlayDataService::SaveLevelProgress(const LevelProgressData& record) {
    Prefs().SetString(PlayerPrefsKeys::LevelProgressKey(record.id), record.ToJson());
}

void GamePlayDataService::LoadCurrentLevelProgress() {
    SetCurrentLevelProgress(LoadLevelProgress(_levelId));
}

std::int32_t GamePlayDataService::Stars() {
    _stars.Set(Prefs().GetInt(PlayerPrefsKeys::PLAYER_COINS, 0));
    return _stars.Value();
}

void GamePlayDataService::AddStars(std::int32_t stars, bool update) {
    // Summed wide so that neither end overflows: the balance stays within 0..INT32_MAX.
    const std::int64_t sum =
        static_cast<std::int64_t>(Prefs().GetInt(PlayerPrefsKeys::PLAYER_COINS, 0)) + stars;
    const auto balance =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, 0, std::numeric_limits<std::int32_t>::max()));
    _stars.Set(balance);
    Prefs().SetInt(PlayerPrefsKeys::PLAYER_COINS, balance);
    if (update) {
        Dispatch(UpdateCoinsAmount{});
    }
}
