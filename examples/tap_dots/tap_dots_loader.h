#pragma once
// The toy's start-up entry ("TapDotsLoader", named by the core record): once the host has every service
// running it builds the game's root with the UI roots, hands the toy's sounds to the audio service, applies
// the stored options (so the sound follows the player's choice), counts the launch, shows the score screen
// and starts the first round.

#include "core/di_behaviour.h"
#include "core/i_game_loader.h"
#include "core/injection/inject.h"
#include "core/services/contracts/i_game_options_data_service.h"
#include "core/storage/i_player_data_service.h"
#include "core/ui/i_ui_service.h"

namespace engine {
class Templates;
}

namespace TapDots {

class TapDotsLoader : public Vant::Games::Core::DIBehaviour, public Vant::Games::Core::IGameLoader {
    VANT_INJECT(TapDotsLoader, DIBehaviour, &TapDotsLoader::_uiService,
                &TapDotsLoader::_gameOptionsDataService, &TapDotsLoader::_playerDataService);

  public:
    static constexpr const char* TEMPLATE = "TapDotsLoader";
    static constexpr const char* ROOT_NAME = "TapDots";
    static constexpr const char* FIELD_NAME = "Field";

    static void RegisterTemplate(engine::Templates& templates);

    engine::SceneObject* Load() override;

  private:
    Vant::Games::Core::Services::IUIService* _uiService = nullptr;
    Vant::Games::Core::Services::IGameOptionsDataService* _gameOptionsDataService = nullptr;
    Vant::Games::Core::Services::IPlayerDataService* _playerDataService = nullptr;
};

}  // namespace TapDots
