#pragma once
// The second analytics SDK as this program knows it: a launcher component (developer key, app id,
// conversion data), events with a text map, and the minimum time between sessions. Events are kept in the
// persistent queue (AnalyticsQueue, channel AppsFlyer). One SDK per process, reached through
// AppsFlyer::Instance(); the launcher starts it.

#include <memory>
#include <string>

#include "engine/base/event.h"
#include "engine/scene/component.h"
#include "sdk/analytics/event_params.h"

namespace sdk::analytics {

class AnalyticsQueue;

class AppsFlyer {
  public:
    static constexpr int DEFAULT_MIN_TIME_BETWEEN_SESSIONS = 5;  // seconds

    // The process's SDK; ResetInstance gives a fresh one (tests), optionally over a queue of their own.
    static AppsFlyer& Instance();
    static void ResetInstance(AnalyticsQueue* queue = nullptr);

    explicit AppsFlyer(AnalyticsQueue* queue = nullptr) : _queue(queue) {}

    void InitSDK(const std::string& devKey, const std::string& appId, bool getConversionData);
    void StartSDK();
    void SendEvent(const std::string& eventName, const StringParams& eventValues);
    void SetMinTimeBetweenSessions(int seconds);
    // The app went to the background (true) or came back (false); a return after the minimum time starts
    // a new session.
    void OnApplicationPause(bool paused);

    bool IsInitialized() const { return _initialized; }
    bool IsStarted() const { return _started; }
    const std::string& DevKey() const { return _devKey; }
    const std::string& AppId() const { return _appId; }
    bool GetConversionData() const { return _getConversionData; }
    int MinTimeBetweenSessions() const { return _minTimeBetweenSessions; }
    int SessionCount() const { return _sessionCount; }

  private:
    AnalyticsQueue& Queue();

    AnalyticsQueue* _queue;
    std::string _devKey;
    std::string _appId;
    bool _getConversionData = false;
    bool _initialized = false;
    bool _started = false;
    bool _paused = false;
    int _minTimeBetweenSessions = DEFAULT_MIN_TIME_BETWEEN_SESSIONS;
    int _sessionCount = 0;
    double _lastSessionAt = 0;  // steady-clock seconds
};

// The SDK's launcher: set the fields, then activate its object; it initialises and starts the SDK in its
// creation step and follows the app to the background and back.
class AppsFlyerLauncher : public engine::Component {
  public:
    std::string devKey;
    std::string appId;
    bool getConversionData = false;

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void OnBackgroundChanged(bool background);

    engine::Subscription _backgroundChanged;
};

}  // namespace sdk::analytics
