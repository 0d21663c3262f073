/*
 * Converts a level description to and from JSON. FromJson calls small readers that each check one
 * value and throw an exception naming the field; it turns the first failure into an error text and
 * an empty result, so a caller never gets a half-filled level. ToJson writes the same keys that
 * FromJson requires, so a change to one needs the matching change in the other.
 */
#include "game/compiled_level.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/base/format.h"

using nlohmann::json;

namespace {
// A finite number that fits a float (converting a larger double to float is undefined).
float Finite(const json& v, const char* field) {
    // A value of another type becomes NAN, so the isfinite test below rejects wrong types and
    // non-finite numbers alike.
    const double d = v.is_number() ? v.get<double>() : NAN;
    // A float ends near 3.4e38, so 1e39, a valid double, is refused here before the cast.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
        throw std::invalid_argument(engine::Format("{0} is not a finite number", field));
    }
    return static_cast<float>(d);
}

engine::Vector2 ReadPair(const json& j, const char* field) {
    if (!j.is_array() || j.size() != 2) {
        throw std::invalid_argument(engine::Format("{0} is not [x, y]", field));
    }
    return {Finite(j[0], field), Finite(j[1], field)};
}

// Returns a reference into `j`, so `j` must outlive it. On a value that is not an object, find
// gives end(), so an item written as a plain number is reported as having a missing field.
const json& Field(const json& j, const char* field) {
    auto it = j.find(field);
    if (it == j.end()) {
        throw std::invalid_argument(engine::Format("{0} is missing", field));
    }
    return *it;
}

std::string Text(const json& j, const char* field) {
    const json& v = Field(j, field);
    if (!v.is_string()) {
        throw std::invalid_argument(engine::Format("{0} is not text", field));
    }
    return v.get<std::string>();
}

float Number(const json& j, const char* field) {
    return Finite(Field(j, field), field);
}

// A whole number in the 32-bit range, checked before any conversion.
std::int32_t Whole(const json& v, const char* field) {
    const double d = v.is_number() ? v.get<double>() : NAN;
    // A double holds every 32-bit integer exactly, so nothing is lost by testing in this type: 3.0
    // passes, 2.5 and 2147483648 throw.
    if (!std::isfinite(d) || d != std::trunc(d) || d < INT32_MIN || d > INT32_MAX) {
        throw std::invalid_argument(engine::Format("{0} is not a whole number", field));
    }
    return static_cast<std::int32_t>(d);
}
}  // namespace

json CompiledLevel::ToJson() const {
    // Starting from an array makes a level without items write [] rather than null, which FromJson
    // would reject.
    json items_ = json::array();
    for (const auto& it : items) {
        json poly = json::array();
        for (auto p : it.polygon) {
            // The braces hold two numbers, not a text key and a value, so each point becomes an
            // array [x, y].
            poly.push_back({p.x, p.y});
        }
        items_.push_back(
            {{"name", it.name},
             {"id", it.id},
             {"position", {it.position.x, it.position.y}},
             {"size", {it.size.x, it.size.y}},
             {"atlasRect", {it.atlasRect.x, it.atlasRect.y, it.atlasRect.width, it.atlasRect.height}},
             {"polygon", poly}});
    }
    return {{"format", FORMAT},
            {"version", VERSION},
            {"name", name},
            {"pixelsPerUnit", pixelsPerUnit},
            {"backgroundTemplate", backgroundTemplate},
            {"itemsTemplate", itemsTemplate},
            {"background", background},
            {"atlas", atlas},
            {"pictureSize", {pictureSize.x, pictureSize.y}},
            {"lineWidth", lineWidth},
            {"items", items_}};
}

std::optional<CompiledLevel> CompiledLevel::FromJson(const json& j, std::string& error) {
    try {
        if (!j.is_object()) {
            throw std::invalid_argument("it is not an object");
        }
        // Each contains test must come before its lookup: operator[] on a const object requires
        // the key to exist.
        if (!j.contains("format") || j["format"] != FORMAT || !j.contains("version") ||
            j["version"] != VERSION) {
            throw std::invalid_argument(
                engine::Format("it is not a {0} version {1} description", FORMAT, VERSION));
        }
        CompiledLevel l;
        l.name = Text(j, "name");
        l.pixelsPerUnit = Number(j, "pixelsPerUnit");
        // Number accepts any finite value, so zero and negative scales are refused separately.
        if (l.pixelsPerUnit <= 0) {
            throw std::invalid_argument("pixelsPerUnit is not above 0");
        }
        l.backgroundTemplate = Text(j, "backgroundTemplate");
        l.itemsTemplate = Text(j, "itemsTemplate");
        l.background = Text(j, "background");
        l.atlas = Text(j, "atlas");
        l.pictureSize = ReadPair(Field(j, "pictureSize"), "pictureSize");
        l.lineWidth = Number(j, "lineWidth");
        const json& items = Field(j, "items");
        if (!items.is_array()) {
            throw std::invalid_argument("items is not a list");
        }
        for (const json& e : items) {
            CompiledItem it;
            it.name = Text(e, "name");
            it.id = Whole(Field(e, "id"), "id");
            // Ids count from 1 in list order. With two items already read the next id must be 3,
            // so a gap, a duplicate or a swapped pair fails. The check relies on push_back coming
            // at the end of the loop.
            if (it.id != static_cast<std::int32_t>(l.items.size()) + 1) {
                throw std::invalid_argument(engine::Format("item '{0}' has id {1}, not its place {2}",
                                                           it.name, it.id, l.items.size() + 1));
            }
            it.position = ReadPair(Field(e, "position"), "position");
            it.size = ReadPair(Field(e, "size"), "size");
            const json& r = Field(e, "atlasRect");
            if (!r.is_array() || r.size() != 4) {
                throw std::invalid_argument("atlasRect is not [x, y, w, h]");
            }
            it.atlasRect = {Finite(r[0], "atlasRect"), Finite(r[1], "atlasRect"), Finite(r[2], "atlasRect"),
                            Finite(r[3], "atlasRect")};
            const json& poly = Field(e, "polygon");
            if (!poly.is_array() || poly.size() < 3) {
                throw std::invalid_argument(
                    engine::Format("item '{0}' has no polygon of three points", it.name));
            }
            for (const json& p : poly) {
                it.polygon.push_back(ReadPair(p, "polygon point"));
            }
            l.items.push_back(std::move(it));
        }
        return l;
    } catch (const std::exception& e) {
        // `error` is written only on failure, so after a success it still holds whatever the
        // caller had in it. Exceptions thrown by the JSON library end here too.
        error = e.what();
        return std::nullopt;
    }
}
