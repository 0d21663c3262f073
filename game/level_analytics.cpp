/*
 * Turns play events into analytics events, reading level and progress from the data service as
 * each is built. LevelStarted comes first: it keeps the start type that the finish event repeats.
 * Finds take a detour through a held-back list and go out once the record holding them is stored,
 * while misses and hints are sent directly.
 */
#include "game/level_analytics.h"

#include <cmath>
#include <vector>

#include "engine/base/format.h"
#include "engine/scene/scene_object.h"
#include "game/i_game_play_data_service.h"
#include "game/level_image.h"
#include "game/level_item.h"

using Vant::Games::Core::Services::ParameterMap;

LevelAnalytics::LevelAnalytics(Vant::Games::Core::Services::IAnalyticService& analytics,
                               IGamePlayDataService& data)
    : _analytics(analytics), _data(data) {}

void LevelAnalytics::GameStarted(bool firstStart) {
    ParameterMap start{{"step_name", std::string("06_StartGame")}, {"first_start", firstStart}};
    _analytics.Technical(start, SEND_TYPE);
}

void LevelAnalytics::LevelStarted(std::string startType) {
    // Finds still waiting from the level before are dropped here, not sent under the new one.
    _heldBack.clear();
    _startType = std::move(startType);
    ParameterMap map = LevelParams();
    map.Add("start_type", _startType);
    _analytics.LevelStart(map, SEND_TYPE);
}

void LevelAnalytics::ItemFound(const LevelItem& item, std::int32_t secondsSincePreviousFind, bool stored) {
    ParameterMap map = LevelParams();
    map.Add("item_id", item.Object().Name());
    AddProgressParams(map, secondsSincePreviousFind);
    // The parameters are fixed at the moment of the find, so an event sent later still reports the
    // level and remaining items as they were then.
    _heldBack.push_back(std::move(map));
    if (stored) {
        FindsStored();  // a stored record holds every find before this one too
    }
}

void LevelAnalytics::FindsStored() {
    std::vector<ParameterMap> events;
    // Emptied before sending, so a find added during a send waits in the fresh list and no event
    // goes out twice.
    events.swap(_heldBack);
    for (ParameterMap& map : events) {
        _analytics.CustomEvent("find_item", map, false, SEND_TYPE);
    }
}

void LevelAnalytics::Missed(engine::Vector3 at, double now) {
    // A miss dropped here leaves the timestamp alone, so steady missing still sends an event once
    // the spacing has passed.
    if (now - _missclickSentTimestamp <= MISSCLICK_SPACING) {
        return;
    }
    _missclickSentTimestamp = now;
    ParameterMap map = LevelParams();
    // Truncates toward zero: (-3.7, 12.2) becomes "-3/12".
    map.Add("coordinates", engine::Format("{0}/{1}", static_cast<int>(std::trunc(at.x)),
                                          static_cast<int>(std::trunc(at.y))));
    AddProgressParams(map, SecondsSinceLastFind());
    _analytics.CustomEvent("missclick", map, false, SEND_TYPE);
}

void LevelAnalytics::HintUsed(const LevelItem& item) {
    ParameterMap map = LevelParams();
    map.Add("hint_name", std::string("show_item"));
    map.Add("item_id", item.Object().Name());
    AddProgressParams(map, SecondsSinceLastFind());
    _analytics.CustomEvent("hint_use", map, false, SEND_TYPE);
}

void LevelAnalytics::LevelFinished(const char* result) {
    SendLevelFinish(LevelFinishParams(result));
}

// Separate from sending so the values can be taken before CompleteCurrentLevel, which clears the
// record and advances the level number.
ParameterMap LevelAnalytics::LevelFinishParams(const char* result) const {
    const LevelProgressData& record = _data.CurrentLevelProgress();
    ParameterMap map = LevelParams();
    map.Add("start_type", _startType);
    map.Add("result", std::string(result));
    map.Add("time", record.time);
    map.Add("progress", record.GetProgressIntPercents());
    map.Add("hint_show_use", record.hintShowUse);
    return map;
}

void LevelAnalytics::SendLevelFinish(ParameterMap params) {
    _analytics.LevelFinish(params, SEND_TYPE);
}

ParameterMap LevelAnalytics::LevelParams() const {
    const LevelConfig* config = _data.CurrentLevelConfig();
    return ParameterMap{{"level_number", _data.LevelNumber()},
                        {"level_name", config != nullptr ? config->LevelName() : std::string()}};
}

std::int32_t LevelAnalytics::SecondsSinceLastFind() const {
    const LevelProgressData& record = _data.CurrentLevelProgress();
    // RecordFind sets `lastFoundedTime` to `time`, so right after a find this is 0; that is why
    // ItemFound is handed its seconds instead.
    return record.time - record.lastFoundedTime;
}

// The ids are joined with slashes, as in "a/b/c"; with nothing left the count is 0 and the string
// empty.
void LevelAnalytics::AddProgressParams(ParameterMap& map, std::int32_t time) const {
    map.Add("time", time);
    const std::vector<LevelItem*> remaining = LevelImage::RemainingItems(_data.LevelImage());
    std::string ids;
    for (LevelItem* item : remaining) {
        if (!ids.empty()) {
            ids += '/';
        }
        ids += item->Object().Name();
    }
    map.Add("remaining_items_count", static_cast<std::int32_t>(remaining.size()));
    map.Add("remaining_items_ids", ids);
}
