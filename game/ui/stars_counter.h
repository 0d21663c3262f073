#pragma once
// A label that shows the player's star balance and follows its changes.

#include "core/di_behaviour.h"
#include "engine/scene/weak.h"
#include "engine/ui/text.h"
#include "game/game_signals.h"
#include "game/i_game_play_data_service.h"

class StarsCounter : public Vant::Games::Core::DIBehaviour {
    VANT_INJECT(StarsCounter, Vant::Games::Core::DIBehaviour, &StarsCounter::_gamePlayDataService);

  public:
    engine::Weak<engine::Text> textField;

  protected:
    void OnAppInitialized() override;

  private:
    void OnUpdateCoinsAmount(const UpdateCoinsAmount&);
    void Show();
    IGamePlayDataService* _gamePlayDataService = nullptr;
};
