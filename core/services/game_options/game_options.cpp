/*
 * Turns the option flags into one compact JSON object and back. Writing is plain string building,
 * while reading goes through nlohmann with exceptions off for parsing, so bad text comes back as
 * an empty optional with a reason. Text made by ToJson reads back as an equal value.
 */
#include "core/services/game_options/game_options.h"

#include <nlohmann/json.hpp>

namespace Vant::Games::Core::Services {

std::string GameOptions::ToJson() const {
    // nlohmann's objects sort their keys; the stored form keeps declaration order, so it is written here.
    auto b = [](bool v) { return v ? "true" : "false"; };
    return std::string("{\"Sound\":") + b(Sound) + ",\"Music\":" + b(Music) +
           ",\"Vibration\":" + b(Vibration) + ",\"DarkMode\":" + b(DarkMode) + "}";
}

std::optional<GameOptions> GameOptions::FromJson(std::string_view text, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<GameOptions> {
        if (error) {
            *error = std::move(why);
        }
        return std::nullopt;
    };
    // The last argument turns parse exceptions off: malformed or empty text yields a discarded
    // value, which the next test catches.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        return fail("not valid JSON");
    }
    if (!j.is_object()) {
        return fail("not a JSON object");
    }
    // Filled locally, so a bad later field drops the earlier ones too. Keys outside the list below
    // are ignored.
    GameOptions o;
    struct Field {
        const char* name;
        bool GameOptions::*member;
    };
    for (const Field& f :
         {Field{"Sound", &GameOptions::Sound}, Field{"Music", &GameOptions::Music},
          Field{"Vibration", &GameOptions::Vibration}, Field{"DarkMode", &GameOptions::DarkMode}}) {
        auto it = j.find(f.name);
        if (it == j.end()) {
            continue;
        }
        if (!it->is_boolean()) {
            return fail(std::string("\"") + f.name + "\" is not a boolean");
        }
        o.*f.member = it->get<bool>();
    }
    return o;
}

}  // namespace Vant::Games::Core::Services
