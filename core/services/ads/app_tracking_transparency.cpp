/*
 * Forwards each authorisation request to one process-wide implementation, which is created as the
 * dummy on first use unless another was installed before.
 */
#include "core/services/ads/app_tracking_transparency.h"

namespace Vant::Games::Core::Services {
namespace {

// A function-local static is built on first call, so start-up order across source files does not
// matter.
std::unique_ptr<IAppTrackingTransparency>& Slot() {
    static std::unique_ptr<IAppTrackingTransparency> implementation;
    return implementation;
}

}  // namespace

void AppTrackingTransparencyDummy::RequestTrackingAuthorization(TrackingAuthorizationDelegate callback,
                                                                bool) {
    if (callback) {
        callback(TrackingAuthorizationStatus::NotDetermined);
    }
}

IAppTrackingTransparency& AppTrackingTransparency::Implementation() {
    auto& slot = Slot();
    if (!slot) {
        slot = std::make_unique<AppTrackingTransparencyDummy>();
    }
    return *slot;
}

// Destroys the previous implementation, so references from Implementation() must not be kept
// across this call. After a null, the next request creates the dummy again.
void AppTrackingTransparency::SetImplementation(std::unique_ptr<IAppTrackingTransparency> implementation) {
    Slot() = std::move(implementation);
}

void AppTrackingTransparency::RequestTrackingAuthorization(TrackingAuthorizationDelegate callback,
                                                           bool forceShow) {
    Implementation().RequestTrackingAuthorization(std::move(callback), forceShow);
}

}  // namespace Vant::Games::Core::Services
