#include "game/game_play_data_service.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "game/completed_levels.h"
#include "game/game_signals.h"
#include "game/player_prefs_keys.h"

using Vant::Games::Core::Services::IPlayerPrefsService;

namespace {

// a + b kept within lowest..highest, summed wide so that neither end overflows.
std::int32_t AddWithin(std::int32_t a, std::int32_t b, std::int32_t lowest, std::int32_t highest) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(static_cast<std::int64_t>(a) + b, lowest, highest));
}

// The itemsCount a stored record names, or -1 when it names none.
std::int32_t StoredItemsCount(const std::string& text) {
    const auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (!parsed.is_object()) {
        return -1;
    }
    const auto it = parsed.find("itemsCount");
    if (it == parsed.end() || !it->is_number_integer()) {
        return -1;
    }
    const auto value = it->get<std::int64_t>();
    return value >= 0 && value <= std::numeric_limits<std::int32_t>::max() ? static_cast<std::int32_t>(value)
                                                                           : -1;
}

// The separator goes in front of a name once the text has content, so "a" and "b" give "a, b" and
// an empty list gives an empty text.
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

// Throws std::logic_error for an empty catalogue and std::out_of_range for an unknown id, so
// callers never get a null level.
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
        // With levels 1, 2 and 3 in the catalogue and 7 stored, level 1 becomes current and is
        // also written to the store. This has to precede the progress load below, which throws for
        // an unknown id.
        if (std::find(_levels.begin(), _levels.end(), _levelId) == _levels.end()) {
            LogWarning("Stored last level {0} is not in the catalogue; level {1} is current instead",
                       _levelId, _levels.front());
            SetLevelId(_levels.front());
        }
        SetCurrentLevelProgress(LoadLevelProgress(_levelId));
    }
    Service::Run();
}

std::int32_t GamePlayDataService::ReadInRange(const char* key, std::int32_t fallback, std::int32_t lowest,
                                              std::int32_t highest) {
    std::string warning;
    const std::int32_t value = _ranged.Read(Prefs(), key, fallback, lowest, highest, warning);
    if (!warning.empty()) {
        LogWarning("{0}", warning);
    }
    return value;
}

void GamePlayDataService::SetLevelId(std::int32_t value) {
    _levelId = value;
    // Logged by the store when refused; the id is also kept in memory for this run.
    static_cast<void>(Prefs().SetInt(PlayerPrefsKeys::PLAYER_LAST_LEVEL, value));
}

std::int32_t GamePlayDataService::LevelNumber() {
    return ReadInRange(PlayerPrefsKeys::PLAYER_LEVEL, 1, 1, MOST_STORED_NUMBER);
}

void GamePlayDataService::SetLevelNumber(std::int32_t value) {
    // Logged by the store when refused; inside the completion's batch its end reports the failure.
    static_cast<void>(Prefs().SetInt(PlayerPrefsKeys::PLAYER_LEVEL, value));
}

// Wraps on reading and leaves the stored value alone. With 5 gradients, a stored 4 is returned as
// it is and a stored 5 reads as 0. An empty list also gives 0, so the result is not proof that a
// gradient exists.
std::int32_t GamePlayDataService::GradientNumber() {
    const std::int32_t stored = Prefs().GetInt(PlayerPrefsKeys::PLAYER_GRADIENT, 0);
    // Negative stored values read as 0 too: they would index before the list.
    if (stored < 0 || static_cast<std::size_t>(stored) >= Settings().gradientsAll.size()) {
        return 0;
    }
    return stored;
}

void GamePlayDataService::SetGradientNumber(std::int32_t value) {
    // Logged by the store when refused; inside the completion's batch its end reports the failure.
    static_cast<void>(Prefs().SetInt(PlayerPrefsKeys::PLAYER_GRADIENT, value));
}

std::int32_t GamePlayDataService::Playtime() {
    return ReadInRange(PlayerPrefsKeys::PLAYTIME, 0, 0, MOST_STORED_NUMBER);
}

void GamePlayDataService::SetPlaytime(std::int32_t value) {
    // A second of play time not stored is not worth more than the store's own error line.
    static_cast<void>(Prefs().SetInt(PlayerPrefsKeys::PLAYTIME, value));
}

std::int32_t GamePlayDataService::HelpCount() {
    return ReadInRange(PlayerPrefsKeys::HELP_COUNT, 0, 0, MOST_STORED_NUMBER);
}

void GamePlayDataService::SetHelpCount(std::int32_t value) {
    // Logged by the store when refused; inside the completion's batch its end reports the failure.
    static_cast<void>(Prefs().SetInt(PlayerPrefsKeys::HELP_COUNT, value));
    Dispatch(HelpCountChanged{});
}

void GamePlayDataService::SetLevelItemsCount(std::int32_t levelId, std::int32_t count) {
    const LevelConfig& config = LevelOf(levelId);
    if (count < 0 || count > LevelConfig::MAX_ITEMS_COUNT || count == config.itemsCount) {
        _compiledCounts.erase(levelId);
        return;
    }
    // Once a run: the level is started again after every completion and reset.
    if (_compiledCounts.insert_or_assign(levelId, count).second) {
        LogWarning(
            "Level {0} ({1}): its settings record names {2} items but its compiled level has {3}; "
            "played as compiled",
            levelId, config.LevelName(), config.itemsCount, count);
    }
}

std::int32_t GamePlayDataService::LevelItemsCount(std::int32_t levelId) const {
    const LevelConfig& config = LevelOf(levelId);
    const auto known = _compiledCounts.find(levelId);
    return known != _compiledCounts.end() ? known->second : config.itemsCount;
}

LevelProgressData GamePlayDataService::LoadLevelProgress(std::int32_t levelId) {
    const std::int32_t itemsCount = LevelItemsCount(levelId);
    const std::string key = PlayerPrefsKeys::LevelProgressKey(levelId);
    ProgressTextRead read = ReadLevelProgress(Prefs().GetString(key, ""), levelId, itemsCount);
    LevelProgressData record;
    switch (read.status) {
        case ProgressTextStatus::Valid:
            record = std::move(read.record);
            break;
        case ProgressTextStatus::Repaired: {
            const std::string stored = Prefs().GetString(key, "");
            const std::int32_t storedCount = StoredItemsCount(stored);
            record = std::move(read.record);
            if (read.mended.empty() && storedCount >= 0 && storedCount != itemsCount) {
                // The level changed under the record (or the record under the level): play the level as
                // it is, and leave what the player stored alone until their next find in it.
                LogWarning(
                    "Stored progress '{0}' holds {1} items but level {2} has {3} ({4}); played as the "
                    "level is, and kept as stored until the next find",
                    key, storedCount, levelId, itemsCount, read.problem);
                break;
            }
            if (read.mended.empty()) {
                LogWarning("Stored progress '{0}' did not fit level {1} ({2}); repaired", key, levelId,
                           read.problem);
            } else {
                LogWarning("Stored progress '{0}' was not whole; mended {1} ({2}); saved", key,
                           JoinNames(read.mended), read.problem);
            }
            static_cast<void>(SaveLevelProgress(record));  // logged when refused; repaired again next time
            break;
        }
        case ProgressTextStatus::Invalid:
            LogWarning("Stored progress '{0}' is not a progress record ({1}); a new record replaces it", key,
                       read.problem);
            [[fallthrough]];
        case ProgressTextStatus::Empty:
            record = LevelProgressData::Create(levelId, itemsCount);
            static_cast<void>(SaveLevelProgress(record));  // logged when refused; made again next time
            break;
    }
    if (levelId == 0) {
        // Level 0 starts over on every load. Its found items go too: the picture colours every id in
        // `sequence`, so keeping them with a zero count would leave the level impossible to complete.
        record.founded = 0;
        std::fill(record.sequence.begin(), record.sequence.end(), 0);
        std::fill(record.progress.begin(), record.progress.end(), 0);
        static_cast<void>(SaveLevelProgress(record));  // cleared again on the next load anyway
    }
    return record;
}

void GamePlayDataService::ResetLevelProgress(std::int32_t levelId) {
    LevelProgressData record = LoadLevelProgress(levelId);
    const std::int32_t itemsCount = LevelItemsCount(levelId);
    record.id = levelId;
    record.itemsCount = itemsCount;
    record.founded = 0;
    record.progress.assign(static_cast<std::size_t>(itemsCount), 0);
    record.sequence.assign(static_cast<std::size_t>(itemsCount), 0);
    record.hintShowUse = 0;
    record.isPreviewDirty = true;
    if (_levelId == record.id) {
        SetCurrentLevelProgress(record);
    }
    // Logged when refused; inside the completion's batch its end reports the failure.
    static_cast<void>(SaveLevelProgress(record));
}

bool GamePlayDataService::CompleteCurrentLevel(std::int32_t helpsReward) {
    if (!Prefs().BeginBatch()) {
        // Nothing of the completion is written, in the store or in memory: the level stays as it is.
        static_cast<void>(Prefs().EndBatch());
        LogError("The completion of level {0} could not be stored; it is played again on the next start",
                 _levelId);
        return false;
    }
    const LevelProgressData before = _currentLevelProgress;
    const std::int32_t number = LevelNumber();
    // The mark alone: the record being completed holds every item found.
    const bool wasCompleted = CompletedLevels::Has(Prefs(), _levelId);
    ResetLevelProgress(_levelId);
    // Inside the batch: a refused write fails the batch, which its end reports.
    static_cast<void>(CompletedLevels::Mark(Prefs(), _levelId));
    // The counts are read in range, so one more cannot overflow.
    static_cast<void>(
        _playerDataService->SetLevelCompletedCount(_playerDataService->LevelCompletedCount() + 1));
    bool finishedCatalogue = false;
    SetLevelNumber(NumberAfterCompletion(number, wasCompleted, finishedCatalogue));
    SetGradientNumber(GradientNumber() + 1);
    SetHelpCount(AddWithin(HelpCount(), helpsReward, 0, MOST_STORED_NUMBER));
    if (!Prefs().EndBatch()) {
        // The store holds the level as it was before: so does the game, so that it is completed again.
        if (_levelId == before.id) {
            _currentLevelProgress = before;
        }
        LogError("The completion of level {0} could not be stored; it is played again on the next start",
                 _levelId);
        return false;
    }
    _lastCompletion = LevelCompletion{_levelId, number, finishedCatalogue};
    return true;
}

std::int32_t GamePlayDataService::NumberAfterCompletion(std::int32_t number, bool wasCompleted,
                                                        bool& finishedCatalogue) {
    finishedCatalogue = false;
    const auto count = static_cast<std::int32_t>(_levels.size());
    const auto at = std::find(_levels.begin(), _levels.end(), _levelId);
    if (count == 0 || at == _levels.end()) {
        return number + 1;
    }
    // Steps forward from the number played, so the count of rounds through the catalogue is kept (the
    // number is read within MOST_STORED_NUMBER, so adding at most the level count cannot overflow).
    const auto index = static_cast<std::int32_t>(at - _levels.begin());
    std::int32_t step = 1;
    if (const auto next = NextUnfinishedLevelId(_levelId, false)) {
        const auto nextIndex =
            static_cast<std::int32_t>(std::find(_levels.begin(), _levels.end(), *next) - _levels.begin());
        step = (nextIndex - index + count) % count;
    } else if (!wasCompleted) {
        // The last picture still to be done: the catalogue starts again from its first.
        finishedCatalogue = true;
        step = count - index;
    }
    return number + step;
}

bool GamePlayDataService::IsLevelCompleted(std::int32_t levelId) {
    if (CompletedLevels::Has(Prefs(), levelId)) {
        return true;
    }
    // A level never opened has no record: it is not completed, and reading it must not store one.
    if (Prefs().GetString(PlayerPrefsKeys::LevelProgressKey(levelId), "").empty()) {
        return false;
    }
    return LoadLevelProgress(levelId).IsCompleted();
}

std::optional<std::int32_t> GamePlayDataService::NextUnfinishedLevelId(std::int32_t fromLevelId,
                                                                       bool includeFrom) {
    const auto count = _levels.size();
    const auto at = std::find(_levels.begin(), _levels.end(), fromLevelId);
    std::size_t start = 0;
    if (at != _levels.end()) {
        start = static_cast<std::size_t>(at - _levels.begin()) + (includeFrom ? 0 : 1);
    }
    const std::size_t tries = at != _levels.end() && !includeFrom ? count - 1 : count;
    for (std::size_t k = 0; k < tries; ++k) {
        const std::int32_t id = _levels[(start + k) % count];
        if (!IsLevelCompleted(id)) {
            return id;
        }
    }
    return std::nullopt;
}

RecordedFind GamePlayDataService::RecordFind(std::int32_t itemId) {
    LevelProgressData& record = _currentLevelProgress;
    const std::int32_t sincePrevious =
        AddWithin(record.time, -record.lastFoundedTime, 0, std::numeric_limits<std::int32_t>::max());
    if (record.founded >= 0 && static_cast<std::size_t>(record.founded) < record.sequence.size()) {
        record.sequence[static_cast<std::size_t>(record.founded)] = itemId;
    }
    record.founded += 1;
    record.lastFoundedTime = record.time;
    return RecordedFind{sincePrevious, SaveCurrentLevelProgress()};
}

void GamePlayDataService::RecordHintUse() {
    _currentLevelProgress.hintShowUse =
        AddWithin(_currentLevelProgress.hintShowUse, 1, 0, std::numeric_limits<std::int32_t>::max());
    static_cast<void>(SaveCurrentLevelProgress());  // logged when refused; stored with the next save
}

void GamePlayDataService::AddCurrentLevelTime(std::int32_t seconds) {
    _currentLevelProgress.time =
        AddWithin(_currentLevelProgress.time, seconds, 0, std::numeric_limits<std::int32_t>::max());
}

bool GamePlayDataService::SaveCurrentLevelProgress() {
    const bool stored = SaveLevelProgress(_currentLevelProgress);
    if (!stored) {
        _currentUnsaved = true;
    } else if (_currentUnsaved) {
        _currentUnsaved = false;
        Dispatch(LevelProgressStored{});
    }
    return stored;
}

bool GamePlayDataService::SaveLevelProgress(const LevelProgressData& record) {
    // Kept strings: the periodic save of the level being played makes no new text.
    PlayerPrefsKeys::WriteLevelProgressKey(record.id, _saveKey);
    record.WriteJson(_saveText);
    return Prefs().SetString(_saveKey, _saveText);
}

void GamePlayDataService::Pause(bool paused) {
    Service::Pause(paused);
    if (paused && _currentUnsaved) {
        static_cast<void>(SaveCurrentLevelProgress());  // logged when refused again
    }
}

void GamePlayDataService::LoadCurrentLevelProgress() {
    SetCurrentLevelProgress(LoadLevelProgress(_levelId));
    _currentUnsaved = false;  // the record as stored
}

// Refreshes the held balance from the store first, so the stored value wins over the one in
// memory.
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
    static_cast<void>(Prefs().SetInt(PlayerPrefsKeys::PLAYER_COINS, balance));  // logged when refused
    if (update) {
        Dispatch(UpdateCoinsAmount{});
    }
}
