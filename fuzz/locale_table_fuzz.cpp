// Arbitrary bytes as a language's text table: the reader must never crash; a refusal says why and comes
// exactly when the text is not a JSON array; an accepted table maps every id it names (non-empty) to the
// text of that id's last well-formed entry, counts each misshapen entry once, and its written form reads
// back to the same texts and is stable.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/services/locale/locale_table.h"
#include "fuzz/fuzz_support.h"

using Vant::Games::Core::Services::ReadLocaleTable;
using Vant::Games::Core::Services::WriteLocaleTable;

namespace {

void Require(bool condition, const char* what) {
    fuzz::Require("locale table", condition, what);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto table = ReadLocaleTable(text, error);
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!table) {
        Require(!error.empty(), "a refusal says why");
        Require(j.is_discarded() || !j.is_array(), "only what is not a JSON array is refused");
        return 0;
    }
    Require(!j.is_discarded() && j.is_array(), "only a JSON array is accepted");

    // What the entries say, taken element by element: the last well-formed entry of an id wins.
    std::map<std::string, std::string> expected;
    std::size_t misshapen = 0;
    for (const auto& e : j) {
        if (!e.is_object()) {
            ++misshapen;
            continue;
        }
        if (!e.contains("id") || e["id"] == "") {
            continue;
        }
        const bool textOk = !e.contains("text") || e["text"].is_string();
        if (!e["id"].is_string() || !textOk) {
            ++misshapen;
            continue;
        }
        expected[e["id"].get<std::string>()] = e.contains("text") ? e["text"].get<std::string>() : " ";
    }
    Require(table->leftOut == misshapen, "each misshapen entry is counted once");
    Require(table->texts == expected, "every id maps to its last entry's text");
    for (const auto& [id, entry] : table->texts) {
        Require(!id.empty(), "no entry of an empty id");
    }

    const std::string written = WriteLocaleTable(table->texts);
    std::string againError;
    auto again = ReadLocaleTable(written, againError);
    Require(again.has_value(), "the written form reads");
    Require(again->texts == table->texts && again->leftOut == 0, "the written form reads back the same");
    Require(WriteLocaleTable(again->texts) == written, "the written form is stable");
    return 0;
}
