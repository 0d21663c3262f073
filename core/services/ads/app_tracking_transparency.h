#pragma once
// The tracking-authorisation step before the ad SDK starts. The facade resolves its implementation once;
// on this platform there is no prompt and the dummy answers at once, synchronously, with NotDetermined.

#include <cstdint>
#include <memory>

#include "engine/base/delegate.h"

namespace Vant::Games::Core::Services {

enum class TrackingAuthorizationStatus : std::int32_t {
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    Authorized = 3
};

using TrackingAuthorizationDelegate = engine::Delegate<void(TrackingAuthorizationStatus)>;

class IAppTrackingTransparency {
  public:
    virtual ~IAppTrackingTransparency() = default;
    virtual void RequestTrackingAuthorization(TrackingAuthorizationDelegate callback, bool forceShow) = 0;
};

class AppTrackingTransparencyDummy final : public IAppTrackingTransparency {
  public:
    void RequestTrackingAuthorization(TrackingAuthorizationDelegate callback, bool forceShow) override;
};

class AppTrackingTransparency {
  public:
    static void RequestTrackingAuthorization(TrackingAuthorizationDelegate callback, bool forceShow);
    // The resolved implementation; a platform with a prompt (or a test) installs its own.
    static IAppTrackingTransparency& Implementation();
    static void SetImplementation(std::unique_ptr<IAppTrackingTransparency> implementation);
};

}  // namespace Vant::Games::Core::Services
