#pragma once
// The analytics of play: which events a level sends and what they carry. Every event goes to the first SDK
// (AppMetrica); parameters are added in a fixed order, {level_number, level_name} first. The caller sends
// an event after the write it reports, so a crash between the two loses the event, never the write.

#include <cstdint>
#include <string>

#include "core/services/contracts/i_analytic_service.h"
#include "engine/base/math.h"

class IGamePlayDataService;
class LevelItem;

class LevelAnalytics {
  public:
    static constexpr Vant::Games::Core::Services::AnalyticSendType SEND_TYPE =
        Vant::Games::Core::Services::AnalyticSendType::AppMetrica;
    static constexpr double MISSCLICK_SPACING = 1.0;  // seconds

    // The remaining items of the progress events are those of the data service's live picture.
    LevelAnalytics(Vant::Games::Core::Services::IAnalyticService& analytics, IGamePlayDataService& data);

    // "06_StartGame" with whether this is the first launch.
    void GameStarted(bool firstStart);
    // The level's start; `startType` is kept for the finish events.
    void LevelStarted(std::string startType);
    const std::string& StartType() const { return _startType; }
    // "find_item": `secondsSincePreviousFind` as the data service's RecordFind returned it.
    void ItemFound(const LevelItem& item, std::int32_t secondsSincePreviousFind);
    // "missclick" at world point `at`, at most one per MISSCLICK_SPACING seconds of `now`.
    void Missed(engine::Vector3 at, double now);
    // "hint_use" for the hinted item (still among the remaining ones).
    void HintUsed(const LevelItem& item);
    // The level's finish with `result` ("win", "leave").
    void LevelFinished(const char* result);

  private:
    Vant::Games::Core::Services::ParameterMap LevelParams() const;
    // Adds time, remaining_items_count and remaining_items_ids.
    void AddProgressParams(Vant::Games::Core::Services::ParameterMap& map, std::int32_t time) const;
    std::int32_t SecondsSinceLastFind() const;

    Vant::Games::Core::Services::IAnalyticService& _analytics;
    IGamePlayDataService& _data;
    std::string _startType;
    double _missclickSentTimestamp = 0;
};
