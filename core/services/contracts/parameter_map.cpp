/*
 * Keeps event parameters in a plain vector and searches it linearly by key, which preserves
 * insertion order. Uniqueness rests on Add and Set looking for the key before they append.
 */
#include "core/services/contracts/parameter_map.h"

#include <algorithm>

#include "engine/base/format.h"

namespace Vant::Games::Core::Services {

ParameterMap::ParameterMap(std::initializer_list<Entry> entries) {
    for (const auto& e : entries) {
        // The result is ignored, so of two entries with the same key the first one wins.
        Add(e.first, e.second);
    }
}

bool ParameterMap::Add(std::string key, ParameterValue value) {
    if (ContainsKey(key)) {
        return false;
    }
    _entries.emplace_back(std::move(key), std::move(value));
    return true;
}

void ParameterMap::Set(std::string key, ParameterValue value) {
    for (auto& e : _entries) {
        if (e.first == key) {
            // Only the value changes, so the key keeps its place: setting a to 3 in {a:1, b:2}
            // gives {a:3, b:2}.
            e.second = std::move(value);
            return;
        }
    }
    _entries.emplace_back(std::move(key), std::move(value));
}

bool ParameterMap::Remove(std::string_view key) {
    auto it = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.first == key; });
    if (it == _entries.end()) {
        return false;
    }
    _entries.erase(it);
    return true;
}

const ParameterValue* ParameterMap::Find(std::string_view key) const {
    for (const auto& e : _entries) {
        if (e.first == key) {
            // Points into the vector, so adding or removing an entry can leave it dangling.
            return &e.second;
        }
    }
    return nullptr;
}

std::string ParameterMap::ToText(const ParameterValue& value) {
    return std::visit([](const auto& v) { return engine::ToText(v); }, value);
}

}  // namespace Vant::Games::Core::Services
