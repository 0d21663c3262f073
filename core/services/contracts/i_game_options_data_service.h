#pragma once

#include "core/i_service.h"
#include "engine/base/event.h"

namespace Vant::Games::Core::Services {

// Persisted player options. Setting one stores it, raises its event with the new value and saves all.
class IGameOptionsDataService : public virtual IService {
  public:
    virtual bool Sound() const = 0;
    virtual void SetSound(bool value) = 0;
    virtual bool Music() const = 0;
    virtual void SetMusic(bool value) = 0;
    virtual bool Vibration() const = 0;
    virtual void SetVibration(bool value) = 0;
    virtual bool DarkMode() const = 0;
    virtual void SetDarkMode(bool value) = 0;

    virtual engine::Event<bool>& OnSoundChanged() = 0;
    virtual engine::Event<bool>& OnMusicChanged() = 0;
    virtual engine::Event<bool>& OnVibrationChanged() = 0;
    virtual engine::Event<bool>& OnDarkModeChanged() = 0;

    // Sets each option to its current value, so that all four events fire once.
    virtual void InitializeOptions() = 0;
};

}  // namespace Vant::Games::Core::Services
