#pragma once
// Shows the localised text of `StringId` in the text element of its object, from its creation step on,
// and again after every language change. An id with an empty text shows the id itself.

#include <string>

#include "core/di_behaviour.h"
#include "core/services/contracts/i_locale_service.h"

namespace Vant::Games::Core::Services {

class LocalizedItem : public DIBehaviour {
    VANT_INJECT(LocalizedItem, DIBehaviour, &LocalizedItem::_localeService);

  public:
    std::string StringId;

    void Apply();

  protected:
    void OnAppInitialized() override;

  private:
    void OnLanguageChanged(const LanguageChanged&);

    ILocaleService* _localeService = nullptr;
};

}  // namespace Vant::Games::Core::Services
