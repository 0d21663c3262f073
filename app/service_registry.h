#pragma once
// The game's services, in the host's fixed order. One list in one place: it grows as services are built.

#include <vector>

#include "core/app.h"

std::vector<Vant::Games::Core::ServiceRegistration> GameServiceRegistry();
