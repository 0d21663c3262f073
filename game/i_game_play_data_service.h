#pragma once
// The game's data as its users see it: the player's position in the level sequence, the current level and
// its progress record, hints, play time and stars. Stored values are read from and written to the
// key/value store at once.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/i_service.h"
#include "game/level_config.h"
#include "game/level_progress_data.h"

class LevelImage;

// A find as RecordFind made it: the seconds since the previous find (for its event), and whether the record
// holding it is stored. A find not stored is stored with the record's next save that succeeds.
struct RecordedFind {
    std::int32_t secondsSincePrevious = 0;
    bool stored = false;
};

// The last completion CompleteCurrentLevel stored: which level, the number it was played as (what the
// finish dialog names), and whether it was the last level of the catalogue still to be completed.
struct LevelCompletion {
    std::int32_t levelId = 0;
    std::int32_t levelNumber = 0;
    bool finishedCatalogue = false;
};

class IGamePlayDataService : public virtual Vant::Games::Core::IService {
  public:
    // The most a stored level number, hint balance or play time is read as: far past any real play, far
    // enough from the integer's limit that adding to it cannot overflow.
    static constexpr std::int32_t MOST_STORED_NUMBER = 100'000'000;

    virtual std::int32_t LevelId() const = 0;
    // Caches the id and stores it.
    virtual void SetLevelId(std::int32_t value) = 0;
    // Ids of all levels in catalogue order.
    virtual const std::vector<std::int32_t>& Levels() const = 0;
    virtual void SetLevels(std::vector<std::int32_t> value) = 0;
    // Levels played through, from 1; grows past the number of levels (see GamePlaySettings::WrapLevelNumber).
    // Read in 1..MOST_STORED_NUMBER: a stored value outside it is repaired, with one warning.
    virtual std::int32_t LevelNumber() = 0;
    virtual void SetLevelNumber(std::int32_t value) = 0;
    // Index into GamePlaySettings.gradientsAll; a stored value outside it reads as 0, so stepping it by one
    // per level uses the gradients in turn.
    virtual std::int32_t GradientNumber() = 0;
    virtual void SetGradientNumber(std::int32_t value) = 0;
    // The number of cats a level's picture really holds (its compiled level), given before its record is
    // loaded: the level is then read, played and completed with it rather than with its settings record's
    // `itemsCount`. A count below 0 (no compiled level) keeps the record's; one warning when the two differ.
    virtual void SetLevelItemsCount(std::int32_t levelId, std::int32_t count) = 0;
    // The count given for the level, else its settings record's. Throws std::out_of_range for an unknown id.
    virtual std::int32_t LevelItemsCount(std::int32_t levelId) const = 0;
    virtual const LevelConfig* CurrentLevelConfig() const = 0;
    virtual void SetCurrentLevelConfig(const LevelConfig* value) = 0;
    // The record of the level being played. Play changes it through the operations below (RecordFind,
    // RecordHintUse, AddCurrentLevelTime, CompleteCurrentLevel), so every rule about it lives here.
    virtual LevelProgressData& CurrentLevelProgress() = 0;
    virtual void SetCurrentLevelProgress(LevelProgressData value) = 0;
    // The live picture of the current level, set by the game controller.
    virtual ::LevelImage* LevelImage() const = 0;
    virtual void SetLevelImage(::LevelImage* value) = 0;
    // Whole seconds of play over all launches, read in 0..MOST_STORED_NUMBER (repaired like the level).
    virtual std::int32_t Playtime() = 0;
    virtual void SetPlaytime(std::int32_t value) = 0;
    // Hints available, read in 0..MOST_STORED_NUMBER (repaired like the level). Setting dispatches
    // HelpCountChanged; the value is not clamped.
    virtual std::int32_t HelpCount() = 0;
    virtual void SetHelpCount(std::int32_t value) = 0;
    // The stored record of a level, made (and stored) when there is none. A new object on every call.
    // Throws std::out_of_range for an id no level has.
    virtual LevelProgressData LoadLevelProgress(std::int32_t levelId) = 0;
    // Clears the found items and hints used, keeping the time spent, and stores the record.
    virtual void ResetLevelProgress(std::int32_t levelId) = 0;
    // The current level's completion, stored as one: its record cleared, the level marked completed, the
    // completed count, the level and gradient numbers advanced, `helpsReward` hints added. The level number
    // moves on to the one that plays the next unfinished level (NextUnfinishedLevelId); when this
    // completion leaves no level unfinished, to the first level of the catalogue's next round; when every
    // level was already completed, to the next level in order. A crash or a failed write part way stores none
    // of it, so a level's finds are never cleared without the level counted as done. False when not stored.
    [[nodiscard]] virtual bool CompleteCurrentLevel(std::int32_t helpsReward) = 0;
    // What the last stored completion of this run was; none before the first.
    virtual const std::optional<LevelCompletion>& LastCompletion() const = 0;
    // Completed at least once (its mark; see CompletedLevels), or its record holds every item found.
    virtual bool IsLevelCompleted(std::int32_t levelId) = 0;
    // The first level in catalogue order after `fromLevelId` (wrapping round) that is not completed, or
    // `fromLevelId` itself when `includeFrom` and it is not; none when every level is completed. An id the
    // catalogue does not have starts the search at its first level.
    virtual std::optional<std::int32_t> NextUnfinishedLevelId(std::int32_t fromLevelId, bool includeFrom) = 0;
    // A find in the current record, stored at once: the item's id in the next free slot of `sequence`,
    // `founded` + 1, `lastFoundedTime` = `time`. Returns the seconds since the previous find (the record's
    // `time` − `lastFoundedTime` before this one), which the find's analytics event reports, and whether it
    // is stored. When it is not, the record's next save that succeeds (the next find, the periodic save, a
    // pause) dispatches LevelProgressStored.
    virtual RecordedFind RecordFind(std::int32_t itemId) = 0;
    // One more hint used on the current level, stored at once.
    virtual void RecordHintUse() = 0;
    // Seconds played on the current level; stored with the record's next save.
    virtual void AddCurrentLevelTime(std::int32_t seconds) = 0;
    virtual const std::string& OpenTabReason() const = 0;
    virtual void SetOpenTabReason(std::string value) = 0;
    // True once stored; a failure is logged by the store.
    [[nodiscard]] virtual bool SaveCurrentLevelProgress() = 0;
    [[nodiscard]] virtual bool SaveLevelProgress(const LevelProgressData& record) = 0;
    virtual void LoadCurrentLevelProgress() = 0;
    // Reads the stored balance. Setting replaces the balance in memory only.
    virtual std::int32_t Stars() = 0;
    virtual void SetStars(std::int32_t value) = 0;
    // Adds to the stored balance (never below 0) and stores it; dispatches UpdateCoinsAmount when `update`.
    virtual void AddStars(std::int32_t stars, bool update) = 0;
};
