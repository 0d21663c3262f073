/*
 * Puts AppMetrica events into the persistent queue and counts sessions by the time spent in the
 * background. Activation comes first: until it succeeds, session calls and flush requests do
 * nothing and events are dropped. Ordinary events and error reports both pass through Store, which
 * checks activation and the statistics switch before queuing. PauseSession and SendEventsBuffer
 * request a flush without waiting for the whole queue to be exported.
 */
#include "sdk/analytics/app_metrica.h"

#include <chrono>

#include "engine/base/format.h"
#include "engine/base/log.h"
#include "sdk/analytics/analytics_queue.h"

namespace sdk::analytics {
namespace {

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

AnalyticsQueue& AppMetricaStandIn::Queue() {
    return _queue ? *_queue : AnalyticsQueue::Shared();
}

// An empty key leaves the object inactive, so a later call with a key can still succeed; after
// that the configuration is fixed.
void AppMetricaStandIn::ActivateWithConfiguration(const AppMetricaConfig& config) {
    if (_activated) {
        engine::Log::Warning("AppMetrica: already activated; the new configuration is ignored");
        return;
    }
    if (config.apiKey.empty()) {
        engine::Log::Error("AppMetrica: activation without an API key; events are not sent");
        return;
    }
    _config = config;
    _activated = true;
    if (_config.logs) {
        engine::Log::Info(engine::Format("AppMetrica: activated (session timeout {0} s, statistics {1})",
                                         _config.sessionTimeout, _config.statisticsSending ? "on" : "off"));
    }
}

void AppMetricaStandIn::ResumeSession() {
    if (!_activated || _sessionActive) {
        return;
    }
    const double now = SteadySeconds();
    _sessionActive = true;
    // The first resume counts whatever the clock says, since _pausedAt is not set yet. With a
    // timeout of 10 and a pause at 100 s, a return at 109 s continues the session and one at 110 s
    // starts another.
    if (_sessionCount == 0 || now - _pausedAt >= _config.sessionTimeout) {
        ++_sessionCount;
        if (_config.logs) {
            engine::Log::Info(engine::Format("AppMetrica: session {0} started", _sessionCount));
        }
    }
}

void AppMetricaStandIn::PauseSession() {
    // A repeated pause must not move _pausedAt forward, or the absence would measure too short.
    if (!_activated || !_sessionActive) {
        return;
    }
    _sessionActive = false;
    ++_pauseCount;
    _pausedAt = SteadySeconds();
    // Going to the background is the last safe moment on a phone: send what is buffered.
    Queue().RequestFlush();
}

void AppMetricaStandIn::Store(const std::string& name, const std::string& paramsJson) {
    if (!_activated) {
        engine::Log::Warning(engine::Format("AppMetrica: event '{0}' before activation is dropped", name));
        return;
    }
    if (!_config.statisticsSending) {
        return;
    }
    Queue().Enqueue(AnalyticsChannel::AppMetrica, name, paramsJson);
}

void AppMetricaStandIn::ReportEvent(const std::string& message, const EventParams& params) {
    Store(message, ParamsToJson(params));
}

void AppMetricaStandIn::SendEventsBuffer() {
    if (_activated) {
        Queue().RequestFlush();
    }
}

void AppMetricaStandIn::SetUserProfileID(const std::string& id) {
    _userProfileId = id;
}

void AppMetricaStandIn::ReportErrorFromLogCallback(const std::string& condition,
                                                   const std::string& stackTrace) {
    Store(ERROR_EVENT_NAME, ParamsToJson(EventParams{{"message", condition}, {"stack_trace", stackTrace}}));
}

}  // namespace sdk::analytics
