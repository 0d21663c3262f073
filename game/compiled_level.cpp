#include "game/compiled_level.h"

#include <cmath>
#include <stdexcept>

#include "engine/base/format.h"

using nlohmann::json;

namespace {
engine::Vector2 ReadPair(const json& j, const char* field) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) {
        throw std::invalid_argument(engine::Format("{0} is not [x, y]", field));
    }
    engine::Vector2 v{j[0].get<float>(), j[1].get<float>()};
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
        throw std::invalid_argument(engine::Format("{0} is not finite", field));
    }
    return v;
}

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
    const json& v = Field(j, field);
    if (!v.is_number() || !std::isfinite(v.get<float>())) {
        throw std::invalid_argument(engine::Format("{0} is not a number", field));
    }
    return v.get<float>();
}
}  // namespace

json CompiledLevel::ToJson() const {
    json items_ = json::array();
    for (const auto& it : items) {
        json poly = json::array();
        for (auto p : it.polygon) {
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
        if (j.value("format", std::string()) != FORMAT || j.value("version", 0) != VERSION) {
            throw std::invalid_argument(
                engine::Format("it is not a {0} version {1} description", FORMAT, VERSION));
        }
        CompiledLevel l;
        l.name = Text(j, "name");
        l.pixelsPerUnit = Number(j, "pixelsPerUnit");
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
            it.id = static_cast<std::int32_t>(Number(e, "id"));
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
            it.atlasRect = {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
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
        error = e.what();
        return std::nullopt;
    }
}
