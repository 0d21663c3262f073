#pragma once
// Views that follow the dark-mode option. DarkThemeController is the one mechanism: from its creation step
// on it listens to IGameOptionsDataService::OnDarkModeChanged and applies the option's current value; its
// subscription ends itself, and once the service is gone (it dies with the host, maybe before the view)
// nothing more is applied. The two kinds below only say what applying means:
// - DarkThemeColorController tints one UI graphic with `darkColor` while the option is on, `normalColor`
//   otherwise;
// - DarkThemeUISpriteController shows `darkSprite` in one UI image while it is on, `normalSprite` otherwise.
// The colours, pictures and the graphic are set where the view is built.

#include <memory>

#include "core/di_behaviour.h"
#include "core/services/contracts/i_game_options_data_service.h"
#include "engine/base/event.h"
#include "engine/base/math.h"
#include "engine/render/sprite.h"
#include "engine/scene/weak.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"

namespace Vant::Games::Core::Services {

class DarkThemeController : public DIBehaviour {
    VANT_INJECT(DarkThemeController, DIBehaviour, &DarkThemeController::_gameOptionsDataService);

  public:
    // Applies the theme the option names now (nothing once the service is gone).
    void ApplyTheme();

  protected:
    void OnAppInitialized() override;
    void OnDestroy() override;
    virtual void Apply(bool dark) = 0;

  private:
    // The option is read from the service, not from the event's argument, so every path shows the same.
    void OnDarkModeChanged(bool) { ApplyTheme(); }

    IGameOptionsDataService* _gameOptionsDataService = nullptr;
    engine::Subscription _darkModeChanged;
};

class DarkThemeColorController final : public DarkThemeController {
  public:
    engine::Color normalColor = engine::Color::White();
    engine::Color darkColor = engine::Color::White();
    engine::Weak<engine::Graphic> graphic;

  protected:
    void Apply(bool dark) override {
        if (graphic) {
            graphic->SetColor(dark ? darkColor : normalColor);
        }
    }
};

class DarkThemeUISpriteController final : public DarkThemeController {
  public:
    std::shared_ptr<engine::Sprite> normalSprite;
    std::shared_ptr<engine::Sprite> darkSprite;
    engine::Weak<engine::Image> graphic;

  protected:
    void Apply(bool dark) override {
        if (graphic) {
            graphic->SetSprite(dark ? darkSprite : normalSprite);
        }
    }
};

}  // namespace Vant::Games::Core::Services
