#pragma once
// The executable's run of the game: the framework's Program over the game's scenes and services
// (game/program/game_scenes.h, game/program/game_services.h), plus what the executable's own flags ask for: a
// script played on it and the frame statistics printed at exit.

#include "app/options.h"

// Returns the process's exit status: 0, 1 when no window opens, 3 for a script that failed or could not be
// read. In a browser it returns at once; the page's frames run the game.
int RunGame(const Options& options);
