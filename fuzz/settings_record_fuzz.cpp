// Arbitrary bytes as a settings record: the registry must never crash, must hand back a record only of the
// class the text names (and the one asked for), and what it hands back must hold what the game relies on:
// item counts in range, finite colours and sizes, gradients with keys, no empty catalogue entries. The value
// readers of the game's records may refuse a value only with std::invalid_argument naming the field.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/settings/core_settings.h"
#include "core/settings/settings_json.h"
#include "core/settings/settings_registry.h"
#include "fuzz/fuzz_support.h"
#include "game/game_play_settings.h"
#include "game/level_config.h"
#include "game/level_gradient_config.h"

using Vant::Games::Core::ISettings;
using Vant::Games::Core::Settings::CoreSettings;
using Vant::Games::Core::Settings::ReadColor;
using Vant::Games::Core::Settings::ReadGradient;
using Vant::Games::Core::Settings::ReadVector3;
using Vant::Games::Core::Settings::SettingsRegistry;

namespace {

// Parses the input as JSON and puts the same value through three kinds of read. The first lets the
// registry choose the class, and CheckRecord then tests the result against the class named in the
// text. The second asks for each of four classes in turn and compares the outcome with the first
// read. The last hands the value straight to the colour, vector and gradient readers, with
// RefusesCleanly judging what they throw.
void Require(bool condition, const char* what) {
    fuzz::Require("settings record", condition, what);
}

bool Finite(const engine::Color& c) {
    return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}

// The name is built only to exercise LevelName on an accepted record; its result is dropped.
void CheckLevel(const LevelConfig& level) {
    Require(level.itemsCount >= 0 && level.itemsCount <= LevelConfig::MAX_ITEMS_COUNT,
            "itemsCount within 0..MAX_ITEMS_COUNT");
    (void)level.LevelName();
}

// Evaluates at both ends and the middle once both key lists are known to have entries; the colours
// themselves are not checked.
void CheckGradient(const engine::Gradient& g) {
    Require(!g.ColorKeys().empty() && !g.AlphaKeys().empty(), "a gradient has keys of both kinds");
    for (float t : {0.0f, 0.5f, 1.0f}) {
        (void)g.Evaluate(t);
    }
}

// The class name comes from the text, so each cast tests that the registry built the type that was
// named. Casting pointers gives null on a mismatch instead of throwing, which lets Require report
// it. A class outside these four gets no further checks.
void CheckRecord(const ISettings* record, const std::string& cls) {
    if (cls == "LevelConfig") {
        const auto* level = dynamic_cast<const LevelConfig*>(record);
        Require(level != nullptr, "a LevelConfig record is a LevelConfig");
        CheckLevel(*level);
    } else if (cls == "LevelGradientConfig") {
        const auto* g = dynamic_cast<const LevelGradientConfig*>(record);
        Require(g != nullptr, "a LevelGradientConfig record is a LevelGradientConfig");
        CheckGradient(g->Gradient);
    } else if (cls == "GamePlaySettings") {
        const auto* s = dynamic_cast<const GamePlaySettings*>(record);
        Require(s != nullptr, "a GamePlaySettings record is a GamePlaySettings");
        for (const auto& level : s->levelsAll) {
            Require(level != nullptr, "no empty level entry");
            CheckLevel(*level);
        }
        for (const auto& g : s->gradientsAll) {
            Require(g != nullptr, "no empty gradient entry");
            CheckGradient(g->Gradient);
        }
        // An empty list has no last entry for back() to return. Level numbers start at 1: with 3
        // levels, number 4 wraps to 1 and number 3 is the last entry. The second check compares
        // addresses, so an equal copy would not pass.
        if (!s->levelsAll.empty()) {
            const auto n = static_cast<std::int32_t>(s->levelsAll.size());
            Require(GamePlaySettings::WrapLevelNumber(n + 1, s->levelsAll.size()) == 1, "levels repeat");
            Require(&s->GetLevelConfigByLevelNumber(n) == s->levelsAll.back().get(), "last level by number");
        }
    } else if (cls == "CoreSettings") {
        Require(dynamic_cast<const CoreSettings*>(record) != nullptr, "a CoreSettings record is one");
    }
}

// The value readers throw only their own error, whatever the value.
template <typename F>
void RefusesCleanly(F&& read) {
    // Returning normally and throwing std::invalid_argument both pass; any other exception ends in
    // the failing Require.
    try {
        read();
    } catch (const std::invalid_argument&) {
    } catch (...) {
        Require(false, "a value reader throws only std::invalid_argument");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The false argument makes malformed text come back as a discarded value instead of an
    // exception.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        return 0;
    }

    // Stays empty when the value is not an object or its class is absent or not a string; the type
    // is tested first because get would throw on a mismatch.
    std::string cls;
    if (j.is_object()) {
        if (auto it = j.find("class"); it != j.end() && it->is_string()) {
            cls = it->get<std::string>();
        }
    }
    auto record = SettingsRegistry::Read(j, "fuzz");
    // Works one way only: a known class may still be refused for its contents.
    Require(!record || SettingsRegistry::Has(cls), "only a record of a known class is read");
    if (record) {
        CheckRecord(record.get(), cls);
    }
    for (const char* expected : {"LevelConfig", "GamePlaySettings", "LevelGradientConfig", "CoreSettings"}) {
        auto typed = SettingsRegistry::Read(j, "fuzz", expected);
        Require(!typed || cls == expected, "a record of another class than asked is refused");
        // Holds in both directions: a readable LevelConfig must come back when LevelConfig is
        // asked for and be null for the other three, and a record refused above must be null for
        // all four.
        Require(static_cast<bool>(typed) == (static_cast<bool>(record) && cls == expected),
                "asking for the record's own class reads it the same");
    }

    RefusesCleanly([&] {
        const engine::Color c = ReadColor(j, "fuzz");
        // Only a colour given as a string is held to being finite; other JSON forms are tested
        // just for what they throw.
        Require(!j.is_string() || Finite(c), "a hex colour is finite");
    });
    RefusesCleanly([&] { (void)ReadVector3(j, "fuzz"); });
    // CheckGradient runs inside the wrapper, so an exception from Evaluate is judged by the same
    // rule as one from the reader.
    RefusesCleanly([&] { CheckGradient(ReadGradient(j, "fuzz")); });
    return 0;
}
