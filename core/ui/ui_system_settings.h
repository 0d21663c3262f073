#pragma once
// The UI service's settings record ("class": "UISystemSettings"): the templates of the shroud and the
// input locker, and the view templates by name in two parallel lists (entry i of `templates` is the
// template of entry i of `names`). Templates are names in the runtime's template registry.
//   {"class": "UISystemSettings", "shroudTemplate": "Shroud", "uiLockerTemplate": "UILocker",
//    "names": ["AlertDialog"], "templates": ["AlertDialog"]}

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/settings/i_settings.h"

namespace Vant::Games::Core::Settings {

class UISystemSettings : public ISettings {
  public:
    static constexpr const char* RESOURCE_PATH = "Settings/UISystemSettings";

    std::string shroudTemplate;
    std::string uiLockerTemplate;
    std::vector<std::string> names;
    std::vector<std::string> templates;

    // Authoring aids; nothing at run time reads them.
    std::vector<std::string> registeredViewNames;
    bool viewNamesExpanded = false;
    bool addNewExpanded = false;
    bool viewsLinksExpanded = false;

    // The template for a view name (exact, case-sensitive), or none. The map is built on the first call,
    // from `names` and `templates` index by index; a repeated name keeps the later template.
    std::optional<std::string> GetDialogTemplateForName(std::string_view name);

  private:
    void BuildTemplateMap();

    std::optional<std::unordered_map<std::string, std::string>> _templateByName;
};

}  // namespace Vant::Games::Core::Settings
