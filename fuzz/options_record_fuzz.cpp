// Arbitrary bytes as the stored options record ("game_options"): the reader must never crash, a refusal
// says why, an accepted record holds exactly the booleans the text gives (missing ones false), and its
// stored form reads back the same and is stable.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/services/game_options/game_options.h"
#include "fuzz/fuzz_support.h"

using Vant::Games::Core::Services::GameOptions;

namespace {

void Require(bool condition, const char* what) {
    fuzz::Require("options record", condition, what);
}

bool FieldOf(const nlohmann::json& j, const char* name) {
    auto it = j.find(name);
    return it != j.end() && it->get<bool>();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto options = GameOptions::FromJson(text, &error);
    if (!options) {
        Require(!error.empty(), "a refusal says why");
        return 0;
    }
    // Accepted text is a JSON object whose four fields, where present, are booleans.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    Require(j.is_object(), "only a JSON object is accepted");
    Require(options->Sound == FieldOf(j, "Sound") && options->Music == FieldOf(j, "Music") &&
                options->Vibration == FieldOf(j, "Vibration") && options->DarkMode == FieldOf(j, "DarkMode"),
            "the fields are the text's booleans");
    const std::string stored = options->ToJson();
    auto again = GameOptions::FromJson(stored);
    Require(again.has_value() && *again == *options, "the stored form reads back the same");
    Require(again->ToJson() == stored, "the stored form is stable");
    return 0;
}
