#pragma once
// What the game gives the framework's Program besides its scenes (game_scenes.h): its name, window title,
// data folder and device-id salt, and its services in the host's fixed order.

#include <vector>

#include "core/app.h"
#include "core/program.h"

// Changing the data folder would lose every player's store, changing the salt every player's device id.
Vant::Games::Core::ProgramInfo GameProgramInfo();
std::vector<Vant::Games::Core::ServiceRegistration> GameServiceRegistry();
