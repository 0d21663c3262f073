#pragma once
// The analytics vocabulary's fifteen operations, written once. Each row:
//   X(Operation, AdapterOperation, EventName, SentAtOnce, LogLine)
// Operation is IAnalyticService's (and the facade's); AdapterOperation is the adapters' name for it (the
// adapters' contract spells one differently); EventName is the SDK event's name (AnalyticEvents);
// SentAtOnce asks the SDK to send its buffer right after the event; LogLine is the facade's log line.
// The interface, the facade and the adapters expand it, so an operation is added in this one place.
// CustomEvent (a name of the caller's, `instant` its choice) is the sixteenth and written out by each.

#define VANT_ANALYTIC_OPERATIONS(X)                                                                         \
    X(VideoAdsAvailable, VideoAdsAvailable, VIDEO_ADS_AVAILABLE, false, "[ANALYTICS] -> VideoAdsAvailable") \
    X(VideoAdsStarted, VideoAdsStared, VIDEO_ADS_STARTED, false, "[ANALYTICS] -> VideoAdsStarted")          \
    X(VideoAdsWatch, VideoAdsWatch, VIDEO_ADS_WATCH, false, "[ANALYTICS] -> try VideoAdsWatch")             \
    X(RateUs, RateUs, RATE_US, false, "[ANALYTICS] -> RateUs")                                              \
    X(LevelStart, LevelStart, LEVEL_START, true, "[ANALYTICS] -> LevelStart")                               \
    X(LevelFinish, LevelFinish, LEVEL_FINISH, true, "[ANALYTICS] -> LevelFinish")                           \
    X(StageStart, StageStart, STAGE_START, true, "[ANALYTICS] -> StageStart")                               \
    X(StageFinish, StageFinish, STAGE_FINISH, true, "[ANALYTICS] -> StageFinish")                           \
    X(Tutorial, Tutorial, TUTORIAL, true, "[ANALYTICS] -> Tutorial")                                        \
    X(Technical, Technical, TECHNICAL, true, "[ANALYTICS] -> Technical")                                    \
    X(LevelUp, LevelUp, LEVEL_UP, false, "[ANALYTICS] -> LevelUp")                                          \
    X(Errors, Errors, ERRORS, true, "[ANALYTICS] -> Errors")                                                \
    X(SkinUnlock, SkinUnlock, SKIN_UNLOCK, false, "[ANALYTICS] -> SkinUnlock")                              \
    X(AbGroup, AbGroup, AB_GROUP, true, "[ANALYTICS] -> AbGroup")
