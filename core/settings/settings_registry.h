#pragma once
// Settings records are JSON resources that carry their class name:
//   { "class": "AdsSettings", "interstitialDelay": 30, ... }
// Each record class registers a reader once; loading a resource picks the reader by that name.
//
//   VANT_SETTINGS_RECORD(AdsSettings, "AdsSettings");   // in the record's .cpp
// with `void from_json(const nlohmann::json&, AdsSettings&)` visible there (missing fields keep defaults).

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/i_settings.h"

namespace Vant::Games::Core::Settings {

class SettingsRegistry {
  public:
    using Reader = std::function<std::unique_ptr<ISettings>(const nlohmann::json&)>;

    static void Register(std::string className, Reader reader);
    static bool Has(std::string_view className);

    // Reads the record at a resource path ("Settings/AdsSettings"). None, with an error log naming the
    // path, when the resource is missing, is not an object, has no known class or does not fit its class.
    // `expectedClass` (when given) must match the record's class.
    static std::unique_ptr<ISettings> Load(std::string_view resourcePath,
                                           std::string_view expectedClass = {});
    static std::unique_ptr<ISettings> Read(const nlohmann::json& json, std::string_view origin,
                                           std::string_view expectedClass = {});
};

namespace detail {
template <typename T>
struct SettingsRecordRegistrar {
    explicit SettingsRecordRegistrar(const char* name) {
        SettingsRegistry::Register(name, [](const nlohmann::json& j) -> std::unique_ptr<ISettings> {
            auto record = std::make_unique<T>();
            from_json(j, *record);
            return record;
        });
    }
};
}  // namespace detail

}  // namespace Vant::Games::Core::Settings

#define VANT_SETTINGS_CAT2(a, b) a##b
#define VANT_SETTINGS_CAT(a, b) VANT_SETTINGS_CAT2(a, b)
#define VANT_SETTINGS_RECORD(Type, Name)                                                                 \
    static const ::Vant::Games::Core::Settings::detail::SettingsRecordRegistrar<Type> VANT_SETTINGS_CAT( \
        vantSettingsRecord_, __LINE__)(Name)
