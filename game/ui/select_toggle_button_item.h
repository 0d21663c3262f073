#pragma once
// A button with an "enabled" and a "disabled" look; its owner picks the look and hears the taps.

#include "core/di_behaviour.h"
#include "core/services/contracts/i_audio_service.h"
#include "core/services/contracts/shared_types.h"
#include "engine/scene/weak.h"

namespace engine {
class SceneObject;
}

class SelectToggleButtonItem : public Vant::Games::Core::DIBehaviour {
    VANT_INJECT(SelectToggleButtonItem, Vant::Games::Core::DIBehaviour,
                &SelectToggleButtonItem::_audioService);

  public:
    engine::Weak<engine::SceneObject> enabledState;
    engine::Weak<engine::SceneObject> disabledState;
    Vant::Games::Core::Services::Callback OnSelect;

    void OnToggleButtonClick();
    void SetEnabled();
    void SetDisabled();

  protected:
    void OnDestroy() override;

  private:
    Vant::Games::Core::Services::IAudioService* _audioService = nullptr;
};
