#pragma once
// Shows `darkSprite` in one UI image while the dark-mode option is on and `normalSprite` otherwise, from
// its creation step on. The pictures and the image are set where the view is built.

#include <memory>

#include "core/di_behaviour.h"
#include "core/services/contracts/i_game_options_data_service.h"
#include "engine/render/sprite.h"
#include "engine/scene/weak.h"
#include "engine/ui/image.h"

namespace Vant::Games::Core::Services {

class DarkThemeUISpriteController : public DIBehaviour {
    VANT_INJECT(DarkThemeUISpriteController, DIBehaviour,
                &DarkThemeUISpriteController::_gameOptionsDataService);

  public:
    std::shared_ptr<engine::Sprite> normalSprite;
    std::shared_ptr<engine::Sprite> darkSprite;
    engine::Weak<engine::Image> graphic;

    void ApplyTheme();

  protected:
    void OnAppInitialized() override;
    void OnDestroy() override;

  private:
    void OnDarkModeChanged(bool value);

    IGameOptionsDataService* _gameOptionsDataService = nullptr;
    // The service dies with the host; a view destroyed after it must not reach into it.
    engine::Weak<engine::Component> _serviceObject;
    bool _serviceIsComponent = false;
};

}  // namespace Vant::Games::Core::Services
