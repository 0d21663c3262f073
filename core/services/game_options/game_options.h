#pragma once
// The player's options, stored under "game_options" as compact JSON with the fields in this order:
//   {"Sound":true,"Music":true,"Vibration":true,"DarkMode":false}

#include <optional>
#include <string>
#include <string_view>

namespace Vant::Games::Core::Services {

struct GameOptions {
    bool Sound = false;
    bool Music = false;
    bool Vibration = false;
    bool DarkMode = false;

    std::string ToJson() const;
    // A field missing from the text reads as false. None when the text is not a JSON object or a field
    // is present but not a boolean.
    static std::optional<GameOptions> FromJson(std::string_view text, std::string* error = nullptr);

    bool operator==(const GameOptions&) const = default;
};

}  // namespace Vant::Games::Core::Services
