#pragma once
// Tints one UI graphic with `darkColor` while the dark-mode option is on and `normalColor` otherwise,
// from its creation step on. The colours and the graphic are set where the view is built.

#include "core/di_behaviour.h"
#include "core/services/contracts/i_game_options_data_service.h"
#include "engine/base/math.h"
#include "engine/scene/weak.h"
#include "engine/ui/graphic.h"

namespace Vant::Games::Core::Services {

class DarkThemeColorController : public DIBehaviour {
    VANT_INJECT(DarkThemeColorController, DIBehaviour, &DarkThemeColorController::_gameOptionsDataService);

  public:
    engine::Color normalColor = engine::Color::White();
    engine::Color darkColor = engine::Color::White();
    engine::Weak<engine::Graphic> graphic;

    // Applies the theme the option names now.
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
