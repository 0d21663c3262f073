/*
 * Keeps one reader per class name and uses it to turn a JSON record into a settings object. Load
 * fetches the resource and passes it to Read, which checks the form, the class name and the reader
 * in turn. A record that does not fit gives null and a log entry, so callers must check the
 * result. A reader must be registered before the first record that names its class is read.
 */
#include "core/settings/settings_registry.h"

#include <mutex>
#include <unordered_map>

#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/resources/resources.h"

namespace Vant::Games::Core::Settings {

namespace {
std::unordered_map<std::string, SettingsRegistry::Reader>& Readers() {
    // Built on first use, since the registrars are static objects in other source files and may
    // run before a plain static of this file would exist.
    static std::unordered_map<std::string, SettingsRegistry::Reader> readers;
    return readers;
}
}  // namespace

void SettingsRegistry::Register(std::string className, Reader reader) {
    // A second registration under the same name replaces the first.
    Readers()[std::move(className)] = std::move(reader);
}

bool SettingsRegistry::Has(std::string_view className) {
    return Readers().count(std::string(className)) != 0;
}

std::unique_ptr<ISettings> SettingsRegistry::Read(const nlohmann::json& json, std::string_view origin,
                                                  std::string_view expectedClass) {
    if (!json.is_object()) {
        engine::Log::Error(engine::Format("Settings record '{0}' is not a JSON object", origin));
        return nullptr;
    }
    auto cls = json.find("class");
    if (cls == json.end() || !cls->is_string()) {
        engine::Log::Error(engine::Format("Settings record '{0}' does not name its class", origin));
        return nullptr;
    }
    std::string name = cls->get<std::string>();
    if (!expectedClass.empty() && name != expectedClass) {
        engine::Log::Error(engine::Format("Settings record '{0}' is of class '{1}', not '{2}'", origin, name,
                                          expectedClass));
        return nullptr;
    }
    auto it = Readers().find(name);
    if (it == Readers().end()) {
        engine::Log::Error(
            engine::Format("Settings record '{0}' names an unknown class '{1}'", origin, name));
        return nullptr;
    }
    try {
        // Conversion errors from nlohmann::json and std::invalid_argument from the field readers
        // both derive from std::exception, so they end in the log below.
        return it->second(json);
    } catch (const std::exception& e) {
        engine::Log::Error(
            engine::Format("Settings record '{0}' does not fit class '{1}': {2}", origin, name, e.what()));
        return nullptr;
    }
}

std::unique_ptr<ISettings> SettingsRegistry::Load(std::string_view resourcePath,
                                                  std::string_view expectedClass) {
    auto json = engine::Resources::Shared().LoadJson(resourcePath);
    if (!json) {
        // Missing: none without a log; malformed JSON was already logged by the resources with the path.
        return nullptr;
    }
    return Read(*json, resourcePath, expectedClass);
}

}  // namespace Vant::Games::Core::Settings
