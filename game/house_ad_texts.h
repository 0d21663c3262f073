#pragma once
// The house ads' words from the locale tables: the stand-in ad SDK draws the banner strip and its videos
// itself, so it is told them in the player's language once the language is known.

namespace Vant::Games::Core::Services {
class ILocaleService;
}

struct HouseAdTextsFromLocale {
    // Hands the texts to the process's ad SDK when it is the house one; any other SDK brings its own.
    static void Apply(Vant::Games::Core::Services::ILocaleService& locale);
};
