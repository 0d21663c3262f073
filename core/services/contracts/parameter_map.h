#pragma once
// The parameters of one analytics event: unique string keys, each holding a string, a 32-bit integer, a
// 32-bit float or a boolean. Insertion order is kept: it is part of the form in which events are sent.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Vant::Games::Core::Services {

using ParameterValue = std::variant<std::string, std::int32_t, float, bool>;

class ParameterMap {
  public:
    using Entry = std::pair<std::string, ParameterValue>;

    ParameterMap() = default;
    ParameterMap(std::initializer_list<Entry> entries);

    // Adds a new key at the end; returns false and changes nothing when the key is already present.
    bool Add(std::string key, ParameterValue value);
    // Replaces the value of a present key in place, or adds it at the end.
    void Set(std::string key, ParameterValue value);
    bool Remove(std::string_view key);
    bool ContainsKey(std::string_view key) const { return Find(key) != nullptr; }
    const ParameterValue* Find(std::string_view key) const;
    std::size_t Count() const { return _entries.size(); }
    bool Empty() const { return _entries.empty(); }
    void Clear() { _entries.clear(); }

    const std::vector<Entry>& Entries() const { return _entries; }
    std::vector<Entry>::const_iterator begin() const { return _entries.begin(); }
    std::vector<Entry>::const_iterator end() const { return _entries.end(); }

    // The value as text: strings as they are, numbers in decimal, booleans "True"/"False".
    static std::string ToText(const ParameterValue& value);

    bool operator==(const ParameterMap&) const = default;

  private:
    std::vector<Entry> _entries;
};

}  // namespace Vant::Games::Core::Services
