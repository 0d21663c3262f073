#pragma once
// "Tap the Dots": a small program on the framework and the engine, and the model for a new game.
// Coloured dots appear; tapping one scores a point with a sound; when the round's time is up the
// framework's alert shows the score and the best score, which the player's store keeps between launches.
//
// What a program gives the framework, all here: its name and data folder (Info), its services in the
// host's order (Services), its templates and scenes (Register). main.cpp puts them together with
// Vant::Games::Core::Program.

#include <vector>

#include "core/app.h"
#include "core/program.h"

namespace engine {
class Runtime;
}

namespace TapDots {

// Name, window title, data folder, device-id salt and assets root ($TAP_DOTS_ASSETS when set, else the
// toy's assets folder in the source tree).
Vant::Games::Core::ProgramInfo Info();
// UIService, AudioService, GameOptionsDataService, PlayerDataService, PlayerPrefsService.
std::vector<Vant::Games::Core::ServiceRegistration> Services();
// The framework's UI templates, the toy's ("TapDotsLoader", "ScoreScreen", "Dot") and its one scene
// (build index 0, "Dots": the camera over the field).
void Register(engine::Runtime& runtime);

}  // namespace TapDots
