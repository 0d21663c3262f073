/*
 * Gives services their default life cycle and signal access. Initialize stores the broker and
 * makes the service ready, Run marks it running, and the signal calls go on to the stored broker
 * or are dropped while it is null.
 */
#include "core/service.h"

#include "engine/base/log.h"
#include "engine/base/type_name.h"

namespace Vant::Games::Core {

void Service::DispatchErased(const SignalType& type, const void* message) {
    if (_signalsBroker) {
        _signalsBroker->DispatchErased(type, message);
    }
}

void Service::SubscribeErased(const SignalType& type, const INotifier& entry) {
    if (_signalsBroker) {
        _signalsBroker->SubscribeErased(type, entry);
    }
}

void Service::UnsubscribeErased(const SignalType& type, const INotifier& entry) {
    if (_signalsBroker) {
        _signalsBroker->UnsubscribeErased(type, entry);
    }
}

void Service::Initialize(ISignalsBroker* signalsBroker) {
    _signalsBroker = signalsBroker;
    _status = ServiceStatus::Ready;
}

void Service::Pause(bool paused) {
    SetIsPaused(paused);
}

void Service::Run() {
    _status = ServiceStatus::Running;
}

std::string Service::ClassName() const {
    // typeid on a polymorphic object gives its derived class, so each service logs under its own
    // name.
    return engine::TypeNames::Of(typeid(*this));
}

void Service::Write(engine::LogLevel level, const std::string& message) const {
    engine::Log::Write(level, engine::Format("[{0}] {1}", ClassName(), message));
}

}  // namespace Vant::Games::Core
