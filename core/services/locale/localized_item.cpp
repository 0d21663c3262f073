/*
 * Copies the localised text of one id onto the object's text component, at initialisation and
 * again on each LanguageChanged.
 */
#include "core/services/locale/localized_item.h"

#include "engine/scene/scene_object.h"
#include "engine/ui/text.h"

namespace Vant::Games::Core::Services {

void LocalizedItem::OnAppInitialized() {
    DIBehaviour::OnAppInitialized();
    Subscribe<LanguageChanged>(Action<LanguageChanged>::Bind<&LocalizedItem::OnLanguageChanged>(this));
    Apply();
}

void LocalizedItem::OnLanguageChanged(const LanguageChanged&) {
    Apply();
}

void LocalizedItem::Apply() {
    // Without an id or a service the label keeps the text it already has.
    if (StringId.empty() || !_localeService) {
        return;
    }
    std::string text = _localeService->GetString(StringId);
    if (text.empty()) {
        text = StringId;
    }
    // An object without a text component is passed over.
    if (auto* label = GetComponent<engine::Text>()) {
        label->SetText(std::move(text));
    }
}

}  // namespace Vant::Games::Core::Services
