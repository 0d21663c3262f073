#pragma once
// IGamePlayDataService over the injected preferences service and the game's settings record.

#include <map>
#include <optional>
#include <string>

#include "core/injection/inject.h"
#include "core/service.h"
#include "core/storage/i_player_data_service.h"
#include "core/storage/i_player_prefs_service.h"
#include "core/storage/ranged_int_reader.h"
#include "game/game_play_settings.h"
#include "game/guarded_int.h"
#include "game/i_game_play_data_service.h"

class GamePlayDataService : public Vant::Games::Core::Service, public IGamePlayDataService {
  public:
    VANT_INJECTION_ALIAS(IGamePlayDataService);
    VANT_INJECT(GamePlayDataService, Vant::Games::Core::Service, &GamePlayDataService::_playerDataService,
                &GamePlayDataService::_gamePlaySettings, &GamePlayDataService::_playerPrefsService);

    // Builds Levels, restores LevelId and loads its record as the current one, then runs.
    void Run() override;

    std::int32_t LevelId() const override { return _levelId; }
    void SetLevelId(std::int32_t value) override;
    const std::vector<std::int32_t>& Levels() const override { return _levels; }
    void SetLevels(std::vector<std::int32_t> value) override { _levels = std::move(value); }
    std::int32_t LevelNumber() override;
    void SetLevelNumber(std::int32_t value) override;
    std::int32_t GradientNumber() override;
    void SetGradientNumber(std::int32_t value) override;
    void SetLevelItemsCount(std::int32_t levelId, std::int32_t count) override;
    std::int32_t LevelItemsCount(std::int32_t levelId) const override;
    const LevelConfig* CurrentLevelConfig() const override { return _currentLevelConfig; }
    void SetCurrentLevelConfig(const LevelConfig* value) override { _currentLevelConfig = value; }
    LevelProgressData& CurrentLevelProgress() override { return _currentLevelProgress; }
    void SetCurrentLevelProgress(LevelProgressData value) override {
        _currentLevelProgress = std::move(value);
    }
    ::LevelImage* LevelImage() const override { return _levelImage; }
    void SetLevelImage(::LevelImage* value) override { _levelImage = value; }
    std::int32_t Playtime() override;
    void SetPlaytime(std::int32_t value) override;
    std::int32_t HelpCount() override;
    void SetHelpCount(std::int32_t value) override;
    LevelProgressData LoadLevelProgress(std::int32_t levelId) override;
    void ResetLevelProgress(std::int32_t levelId) override;
    [[nodiscard]] bool CompleteCurrentLevel(std::int32_t helpsReward) override;
    const std::optional<LevelCompletion>& LastCompletion() const override { return _lastCompletion; }
    bool IsLevelCompleted(std::int32_t levelId) override;
    std::optional<std::int32_t> NextUnfinishedLevelId(std::int32_t fromLevelId, bool includeFrom) override;
    RecordedFind RecordFind(std::int32_t itemId) override;
    void RecordHintUse() override;
    void AddCurrentLevelTime(std::int32_t seconds) override;
    const std::string& OpenTabReason() const override { return _openTabReason; }
    void SetOpenTabReason(std::string value) override { _openTabReason = std::move(value); }
    [[nodiscard]] bool SaveCurrentLevelProgress() override;
    [[nodiscard]] bool SaveLevelProgress(const LevelProgressData& record) override;
    // A pause stores the current record when its last save failed.
    void Pause(bool paused) override;
    void LoadCurrentLevelProgress() override;
    std::int32_t Stars() override;
    void SetStars(std::int32_t value) override { _stars.Set(value); }
    void AddStars(std::int32_t stars, bool update) override;

  private:
    Vant::Games::Core::Services::IPlayerPrefsService& Prefs() const;
    const GamePlaySettings& Settings() const;
    // The level's definition; throws std::out_of_range (or std::logic_error for an empty catalogue).
    const LevelConfig& LevelOf(std::int32_t levelId) const;
    // The stored value when it lies in lowest..highest; else the nearest bound, stored, with one warning.
    std::int32_t ReadInRange(const char* key, std::int32_t fallback, std::int32_t lowest,
                             std::int32_t highest);
    // The level number to play after completing the current level, played as `number`;
    // `finishedCatalogue` tells whether this completion left no level unfinished.
    std::int32_t NumberAfterCompletion(std::int32_t number, bool wasCompleted, bool& finishedCatalogue);

    // These three pointers are borrowed: the class never deletes what they point to.
    Vant::Games::Core::Services::IPlayerDataService* _playerDataService = nullptr;
    const GamePlaySettings* _gamePlaySettings = nullptr;
    Vant::Games::Core::Services::IPlayerPrefsService* _playerPrefsService = nullptr;

    std::int32_t _levelId = 0;
    std::vector<std::int32_t> _levels;
    const LevelConfig* _currentLevelConfig = nullptr;
    LevelProgressData _currentLevelProgress;
    ::LevelImage* _levelImage = nullptr;
    std::string _openTabReason;
    GuardedInt _stars;
    std::optional<LevelCompletion> _lastCompletion;
    bool _currentUnsaved = false;                          // the current record's last save failed
    std::string _saveKey, _saveText;                       // SaveLevelProgress's, reused
    std::map<std::int32_t, std::int32_t> _compiledCounts;  // by level id, where it is not the record's
    Vant::Games::Core::Services::RangedIntReader _ranged;  // stored counts read into their sound ranges
};
