#pragma once
// The first analytics SDK as this program knows it: activation with a configuration, sessions, events
// with a parameter map (kept as the SDK's JSON form), sending the buffer now, the user profile id and
// error reports taken from log messages. `AppMetricaStandIn` keeps its events in the persistent queue
// (AnalyticsQueue, channel AppMetrica), whose export file plays the vendor's servers; `AppMetricaDummy`
// does nothing, for builds without a queue.

#include <cstdint>
#include <string>

#include "sdk/analytics/event_params.h"

namespace sdk::analytics {

class AnalyticsQueue;

struct AppMetricaConfig {
    std::string apiKey;
    std::uint32_t sessionTimeout = 10;  // seconds in the background before a return starts a new session
    bool logs = true;
    bool handleFirstActivationAsUpdate = false;
    bool statisticsSending = true;  // false: events are dropped, nothing is sent
    bool locationTracking = true;
};

class IAppMetrica {
  public:
    virtual ~IAppMetrica() = default;
    virtual void ActivateWithConfiguration(const AppMetricaConfig& config) = 0;
    virtual void ResumeSession() = 0;
    virtual void PauseSession() = 0;
    virtual void ReportEvent(const std::string& message, const EventParams& params) = 0;
    // Sends the buffered events at once (does not wait for them to go out).
    virtual void SendEventsBuffer() = 0;
    virtual void SetUserProfileID(const std::string& id) = 0;
    virtual void ReportErrorFromLogCallback(const std::string& condition, const std::string& stackTrace) = 0;
};

class AppMetricaDummy final : public IAppMetrica {
  public:
    void ActivateWithConfiguration(const AppMetricaConfig&) override {}
    void ResumeSession() override {}
    void PauseSession() override {}
    void ReportEvent(const std::string&, const EventParams&) override {}
    void SendEventsBuffer() override {}
    void SetUserProfileID(const std::string&) override {}
    void ReportErrorFromLogCallback(const std::string&, const std::string&) override {}
};

class AppMetricaStandIn final : public IAppMetrica {
  public:
    // Error reports are queued as events under this name, with "message" and "stack_trace".
    static constexpr const char* ERROR_EVENT_NAME = "$error";

    // Events go to `queue`, or to the process's shared queue when none is given.
    explicit AppMetricaStandIn(AnalyticsQueue* queue = nullptr) : _queue(queue) {}

    void ActivateWithConfiguration(const AppMetricaConfig& config) override;
    void ResumeSession() override;
    void PauseSession() override;
    void ReportEvent(const std::string& message, const EventParams& params) override;
    void SendEventsBuffer() override;
    void SetUserProfileID(const std::string& id) override;
    void ReportErrorFromLogCallback(const std::string& condition, const std::string& stackTrace) override;

    bool IsActivated() const { return _activated; }
    const AppMetricaConfig& Config() const { return _config; }
    bool IsSessionActive() const { return _sessionActive; }
    int SessionCount() const { return _sessionCount; }
    int PauseCount() const { return _pauseCount; }
    const std::string& UserProfileId() const { return _userProfileId; }

  private:
    AnalyticsQueue& Queue();
    void Store(const std::string& name, const std::string& paramsJson);

    AnalyticsQueue* _queue;
    AppMetricaConfig _config;
    bool _activated = false;
    bool _sessionActive = false;
    int _sessionCount = 0;
    int _pauseCount = 0;
    double _pausedAt = 0;  // steady-clock seconds of the last pause
    std::string _userProfileId;
};

}  // namespace sdk::analytics
