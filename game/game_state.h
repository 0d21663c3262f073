/*
 * Names the four game states and fixes their integer values.
 */
#pragma once

#include <cstdint>

enum class GameStateEnum : std::int32_t { Loader = 0, Lobby = 1, Game = 2, Finish = 3 };
