#pragma once
// One background gradient: a settings record ("class": "LevelGradientConfig"). `Id` only labels it for
// authors; gradients are used in the order GamePlaySettings lists them.

#include <cstdint>

#include "core/settings/i_settings.h"
#include "engine/base/gradient.h"

class LevelGradientConfig : public Vant::Games::Core::ISettings {
  public:
    std::int32_t Id = 0;
    engine::Gradient Gradient;
};
