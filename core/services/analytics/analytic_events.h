/*
 * Holds the fixed texts under which analytics events and their parameters are reported, as
 * compile-time constants with no state. AppMetricaAdapter reaches an event's text by member name:
 * its macro puts the EventName column of the operations table after AnalyticEvents::, so each name
 * in that column must exist here or the adapter does not compile. Parameter keys travel beside the
 * event name, inside the event's ParameterMap.
 */
#pragma once
// Event names and parameter keys of the analytics vocabulary.

namespace Vant::Games::Core::Services {

// The adapter passes these texts to the SDK unchanged. Editing a string therefore makes later
// events arrive under another name, while renaming a member shows up at compile time wherever it
// is used.
struct AnalyticEvents {
    static constexpr const char* VIDEO_ADS_AVAILABLE = "video_ads_available";
    static constexpr const char* VIDEO_ADS_STARTED = "video_ads_started";
    static constexpr const char* VIDEO_ADS_WATCH = "video_ads_watch";
    static constexpr const char* RATE_US = "rate_us";
    static constexpr const char* LEVEL_START = "level_start";
    static constexpr const char* LEVEL_FINISH = "level_finish";
    static constexpr const char* STAGE_START = "stage_start";
    static constexpr const char* STAGE_FINISH = "stage_finish";
    static constexpr const char* TUTORIAL = "tutorial";
    static constexpr const char* TECHNICAL = "technical";
    static constexpr const char* LEVEL_UP = "level_up";
    static constexpr const char* ERRORS = "errors";
    static constexpr const char* SKIN_UNLOCK = "skin_unlock";
    static constexpr const char* AB_GROUP = "ab_group";
};

struct AnalyticParams {
    static constexpr const char* AD_TYPE = "ad_type";
    static constexpr const char* PLACEMENT = "placement";
    static constexpr const char* RESULT = "result";
    static constexpr const char* CONNECTION = "connection";
    static constexpr const char* SHOW_REASON = "show_reason";
    static constexpr const char* RATE_RESULT = "rate_result";
    static constexpr const char* GAME_MODE = "game_mode";
    static constexpr const char* TIME = "time";
    static constexpr const char* PROGRESS = "progress";
    static constexpr const char* CONTINUE = "continue";
    static constexpr const char* STEP_NAME = "step_name";
    static constexpr const char* FIRST_START = "first_start";
    static constexpr const char* LEVEL = "level";
    static constexpr const char* TYPE = "type";
    static constexpr const char* PLACE = "place";
    static constexpr const char* ERROR_NAME = "error_name";
    static constexpr const char* SKIN_TYPE = "skin_type";
    static constexpr const char* SKIN_NAME = "skin_name";
    static constexpr const char* SKIN_RARITY = "skin_rarity";
    static constexpr const char* UNLOCK_TYPE = "unlock_type";
    static constexpr const char* ACTION = "action";
    static constexpr const char* AB_GROUP_NAME = "ab_group_name";
    // Same text as the event AnalyticEvents::AB_GROUP, but used as a key; the suffix keeps the two
    // constants apart in code.
    static constexpr const char* AB_GROUP_PARAM = "ab_group";
};

}  // namespace Vant::Games::Core::Services
