#pragma once
// The analytics of play: which events a level sends and what they carry. Every event goes to the first SDK
// (AppMetrica); parameters are added in a fixed order, {level_number, level_name} first. The caller sends
// an event after the write it reports, so a crash between the two loses the event, never the write; a find
// whose write failed is held back and sent when a later save stores it, and dropped when the level starts
// again from what is stored (the find is then not stored, and a new find of that cat sends its own event).

#include <cstdint>
#include <string>
#include <vector>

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
    // The level's start; `startType` is kept for the finish events. Finds held back are dropped.
    void LevelStarted(std::string startType);
    const std::string& StartType() const { return _startType; }
    // "find_item": `secondsSincePreviousFind` as the data service's RecordFind returned it. Sent (after the
    // finds held back) when `stored`; else held back, with what it reports now, until FindsStored().
    void ItemFound(const LevelItem& item, std::int32_t secondsSincePreviousFind, bool stored);
    // The finds held back are stored now: their events go out, in order.
    void FindsStored();
    bool HasFindsHeldBack() const { return !_heldBack.empty(); }
    // "missclick" at world point `at`, at most one per MISSCLICK_SPACING seconds of `now`.
    void Missed(engine::Vector3 at, double now);
    // "hint_use" for the hinted item (still among the remaining ones).
    void HintUsed(const LevelItem& item);
    // The level's finish with `result` ("win", "leave").
    void LevelFinished(const char* result);
    // The parameters of LevelFinished as the record stands now, to send later with SendLevelFinish (a win
    // goes out once the completion that clears the record is stored).
    Vant::Games::Core::Services::ParameterMap LevelFinishParams(const char* result) const;
    void SendLevelFinish(Vant::Games::Core::Services::ParameterMap params);

  private:
    Vant::Games::Core::Services::ParameterMap LevelParams() const;
    // Adds time, remaining_items_count and remaining_items_ids.
    void AddProgressParams(Vant::Games::Core::Services::ParameterMap& map, std::int32_t time) const;
    std::int32_t SecondsSinceLastFind() const;

    Vant::Games::Core::Services::IAnalyticService& _analytics;
    IGamePlayDataService& _data;
    std::string _startType;
    double _missclickSentTimestamp = 0;
    std::vector<Vant::Games::Core::Services::ParameterMap> _heldBack;  // "find_item" events not yet stored
};
