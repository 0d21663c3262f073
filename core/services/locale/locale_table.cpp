/*
 * Converts between a language table's JSON text and a map from id to text. Reading rejects the
 * whole text if it is malformed or not an array, but drops bad entries one by one; writing builds
 * the array by hand to get one entry a line.
 */
#include "core/services/locale/locale_table.h"

#include <nlohmann/json.hpp>

namespace Vant::Games::Core::Services {
namespace {

constexpr const char* ID_KEY = "id";
constexpr const char* TEXT_KEY = "text";
constexpr const char* NO_TEXT = " ";

}  // namespace

std::optional<LocaleTable> ReadLocaleTable(std::string_view text, std::string& error) {
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // The parser's message gives the line and column.
        error = std::string("malformed JSON: ") + e.what();
        return std::nullopt;
    }
    if (!json.is_array()) {
        error = "not a JSON array";
        return std::nullopt;
    }
    LocaleTable table;
    for (const auto& element : json) {
        if (!element.is_object()) {
            ++table.leftOut;
            continue;
        }
        auto id = element.find(ID_KEY);
        auto entry = element.find(TEXT_KEY);
        // Tested before the shape check, so {"text":5} is skipped uncounted while {"id":7} adds to
        // leftOut. The is_string test must precede get_ref, which throws on another type.
        if (id == element.end() || (id->is_string() && id->get_ref<const std::string&>().empty())) {
            continue;  // names nothing
        }
        if (!id->is_string() || (entry != element.end() && !entry->is_string())) {
            ++table.leftOut;
            continue;
        }
        // Assignment through the index lets a later duplicate replace an earlier one.
        table.texts[id->get<std::string>()] = entry == element.end() ? NO_TEXT : entry->get<std::string>();
    }
    return table;
}

// Text that is not UTF-8 (set by code, never read from a table) is written with replacement characters.
std::string WriteLocaleTable(const std::map<std::string, std::string>& texts) {
    std::string out = "[";
    // Only the first entry follows a bare newline; later ones get the comma. An empty map gives
    // "[", a newline and "]", still a valid array.
    const char* separator = "\n";
    for (const auto& [id, text] : texts) {
        out += separator;
        // An indent of -1 keeps each object on one line. The default error handler would throw on
        // invalid UTF-8.
        out += "  " + nlohmann::json{{ID_KEY, id}, {TEXT_KEY, text}}.dump(
                          -1, ' ', false, nlohmann::json::error_handler_t::replace);
        separator = ",\n";
    }
    out += "\n]\n";
    return out;
}

}  // namespace Vant::Games::Core::Services
