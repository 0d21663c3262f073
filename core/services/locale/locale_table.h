#pragma once
// The reader of a language's text table: a JSON array of {"id": ..., "text": ...} objects. Reading is
// separate from merging, so a table that cannot be read changes nothing and one that can is merged whole.
//
//   std::string error;
//   if (auto table = ReadLocaleTable(text, error)) { ... table->texts.at("ids_loading") ... }
//
// An entry without an id (or with an empty one) names nothing and is passed over; an entry that is not an
// object, or whose id or text is not a string, is left out and counted. An entry without "text" reads as
// " ", a blank, which falls back to the English text. A later entry of the same id wins.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Vant::Games::Core::Services {

struct LocaleTable {
    std::map<std::string, std::string> texts;  // id -> text
    std::size_t leftOut = 0;                   // entries of the wrong shape
};

// The table the text holds, or nothing with `error` saying why (malformed JSON, with its line and column,
// or not an array).
std::optional<LocaleTable> ReadLocaleTable(std::string_view text, std::string& error);

// The text form ReadLocaleTable reads back to the same texts: entries in id order, one a line.
std::string WriteLocaleTable(const std::map<std::string, std::string>& texts);

}  // namespace Vant::Games::Core::Services
