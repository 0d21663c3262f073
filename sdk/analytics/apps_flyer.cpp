/*
 * Takes one SDK object through a fixed order: InitSDK stores the settings, StartSDK opens the
 * first session, and only after that do events and background changes have an effect. Events are
 * turned into JSON text and put in the analytics queue, which is asked to flush when the app is
 * paused. The launcher component drives the process's object from its own creation step and from
 * the runtime loop's background signal.
 */
#include "sdk/analytics/apps_flyer.h"

#include <chrono>

#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/scene/runtime.h"
#include "sdk/analytics/analytics_queue.h"

namespace sdk::analytics {
namespace {

// Steady rather than wall-clock time, so a change of the system clock cannot start or hold back a
// session.
double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::unique_ptr<AppsFlyer>& Slot() {
    static std::unique_ptr<AppsFlyer> sdk;
    return sdk;
}

}  // namespace

AppsFlyer& AppsFlyer::Instance() {
    auto& slot = Slot();
    if (!slot) {
        slot = std::make_unique<AppsFlyer>();
    }
    return *slot;
}

// The previous object is destroyed here, so a reference kept from an earlier Instance() call must
// not be used afterwards.
void AppsFlyer::ResetInstance(AnalyticsQueue* queue) {
    Slot() = std::make_unique<AppsFlyer>(queue);
}

AnalyticsQueue& AppsFlyer::Queue() {
    return _queue ? *_queue : AnalyticsQueue::Shared();
}

void AppsFlyer::InitSDK(const std::string& devKey, const std::string& appId, bool getConversionData) {
    // Returns before any field changes, so StartSDK then stays without effect unless an earlier
    // call had a key.
    if (devKey.empty()) {
        engine::Log::Error("AppsFlyer: no developer key; events are not sent");
        return;
    }
    _devKey = devKey;
    _appId = appId;
    _getConversionData = getConversionData;
    _initialized = true;
}

void AppsFlyer::StartSDK() {
    if (!_initialized || _started) {
        return;
    }
    _started = true;
    _sessionCount = 1;
    _lastSessionAt = SteadySeconds();
    engine::Log::Info(engine::Format("AppsFlyer: started for app '{0}'", _appId));
    if (_getConversionData) {
        // No install referrer here: every install is organic.
        engine::Log::Info("AppsFlyer: conversion data: af_status=Organic");
    }
}

void AppsFlyer::SendEvent(const std::string& eventName, const StringParams& eventValues) {
    if (!_started) {
        engine::Log::Warning(engine::Format("AppsFlyer: event '{0}' before the start is dropped", eventName));
        return;
    }
    Queue().Enqueue(AnalyticsChannel::AppsFlyer, eventName, ParamsToJson(eventValues));
}

void AppsFlyer::SetMinTimeBetweenSessions(int seconds) {
    _minTimeBetweenSessions = seconds < 0 ? 0 : seconds;
}

void AppsFlyer::OnApplicationPause(bool paused) {
    if (!_started || paused == _paused) {
        return;
    }
    _paused = paused;
    if (paused) {
        Queue().RequestFlush();
        return;
    }
    const double now = SteadySeconds();
    // Measured from the start of the last counted session, not from the pause. With a minimum of
    // 5, a session begun at 100 survives a return at 103; a return at 106 counts a new one and
    // moves the mark to 106.
    if (now - _lastSessionAt >= _minTimeBetweenSessions) {
        ++_sessionCount;
        _lastSessionAt = now;
    }
}

void AppsFlyerLauncher::OnCreate() {
    auto& sdk = AppsFlyer::Instance();
    sdk.InitSDK(devKey, appId, getConversionData);
    sdk.StartSDK();
}

void AppsFlyerLauncher::OnEnable() {
    _backgroundChanged = engine::Runtime::Current().Loop().BackgroundChanged().Connect(
        engine::Delegate<void(bool)>::Bind<&AppsFlyerLauncher::OnBackgroundChanged>(this));
}

void AppsFlyerLauncher::OnDisable() {
    _backgroundChanged.Reset();
}

void AppsFlyerLauncher::OnBackgroundChanged(bool background) {
    AppsFlyer::Instance().OnApplicationPause(background);
}

}  // namespace sdk::analytics
