/*
 * Two view controllers that follow the dark-mode option, one by colour and one by sprite, along
 * the same path. Initialisation records how to tell whether the service is alive, subscribes to
 * its event and applies the current theme; each later event applies it again, and destruction
 * unsubscribes. The service may die before the view, so StillThere is asked before destruction or
 * ApplyTheme touches it.
 */
#include "core/services/game_options/dark_theme_color_controller.h"
#include "core/services/game_options/dark_theme_ui_sprite_controller.h"

namespace Vant::Games::Core::Services {

namespace {
using Handler = engine::Event<bool>::Handler;

// The interface itself can't be watched, so the cast looks for the engine component behind it.
// When there is one, the weak reference tells when it is gone.
void Track(IGameOptionsDataService* service, engine::Weak<engine::Component>& object, bool& isComponent) {
    auto* component = dynamic_cast<engine::Component*>(service);
    object = component;
    isComponent = component != nullptr;
}

bool StillThere(IGameOptionsDataService* service, const engine::Weak<engine::Component>& object,
                bool isComponent) {
    // A service that is not a component can't be tracked and counts as present while the pointer
    // is set; one that is a component counts only while its weak reference holds.
    return service && (!isComponent || object);
}
}  // namespace

void DarkThemeColorController::OnAppInitialized() {
    Track(_gameOptionsDataService, _serviceObject, _serviceIsComponent);
    _gameOptionsDataService->OnDarkModeChanged().Subscribe(
        Handler::Bind<&DarkThemeColorController::OnDarkModeChanged>(this));
    // The subscription reports later changes only, so the theme in force now has to be applied by
    // hand.
    ApplyTheme();
    DIBehaviour::OnAppInitialized();
}

void DarkThemeColorController::OnDestroy() {
    if (StillThere(_gameOptionsDataService, _serviceObject, _serviceIsComponent)) {
        // Binding the same method and object again names the handler to take off; left subscribed,
        // it would keep pointing at a destroyed view.
        _gameOptionsDataService->OnDarkModeChanged().Unsubscribe(
            Handler::Bind<&DarkThemeColorController::OnDarkModeChanged>(this));
    }
    DIBehaviour::OnDestroy();
}

// The option is read from the service, not from the event's argument, so every path shows the same.
void DarkThemeColorController::OnDarkModeChanged(bool) {
    ApplyTheme();
}

void DarkThemeColorController::ApplyTheme() {
    // Does nothing once the graphic or the service is gone. Before initialisation the component
    // flag is still false, so a call then relies on the service pointer alone.
    if (graphic && StillThere(_gameOptionsDataService, _serviceObject, _serviceIsComponent)) {
        graphic->SetColor(_gameOptionsDataService->DarkMode() ? darkColor : normalColor);
    }
}

void DarkThemeUISpriteController::OnAppInitialized() {
    Track(_gameOptionsDataService, _serviceObject, _serviceIsComponent);
    _gameOptionsDataService->OnDarkModeChanged().Subscribe(
        Handler::Bind<&DarkThemeUISpriteController::OnDarkModeChanged>(this));
    ApplyTheme();
    DIBehaviour::OnAppInitialized();
}

void DarkThemeUISpriteController::OnDestroy() {
    if (StillThere(_gameOptionsDataService, _serviceObject, _serviceIsComponent)) {
        _gameOptionsDataService->OnDarkModeChanged().Unsubscribe(
            Handler::Bind<&DarkThemeUISpriteController::OnDarkModeChanged>(this));
    }
    DIBehaviour::OnDestroy();
}

void DarkThemeUISpriteController::OnDarkModeChanged(bool) {
    ApplyTheme();
}

void DarkThemeUISpriteController::ApplyTheme() {
    if (graphic && StillThere(_gameOptionsDataService, _serviceObject, _serviceIsComponent)) {
        // The chosen sprite is passed on as it is, even when that pointer was never set.
        graphic->SetSprite(_gameOptionsDataService->DarkMode() ? darkSprite : normalSprite);
    }
}

}  // namespace Vant::Games::Core::Services
