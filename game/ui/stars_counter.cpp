/*
 * Writes the star count into the label at initialisation and again on each UpdateCoinsAmount,
 * reading the balance afresh from the service and ignoring the signal's content.
 */
#include "game/ui/stars_counter.h"

#include <string>

void StarsCounter::OnAppInitialized() {
    Show();
    Subscribe<UpdateCoinsAmount>(
        Vant::Games::Core::Action<UpdateCoinsAmount>::Bind<&StarsCounter::OnUpdateCoinsAmount>(this));
}

void StarsCounter::OnUpdateCoinsAmount(const UpdateCoinsAmount&) {
    Show();
}

void StarsCounter::Show() {
    if (engine::Text* t = textField.Get(); t != nullptr && _gamePlayDataService != nullptr) {
        t->SetText(std::to_string(_gamePlayDataService->Stars()));
    }
}
