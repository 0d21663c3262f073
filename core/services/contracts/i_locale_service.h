#pragma once

#include <map>
#include <string>

#include "core/i_service.h"
#include "core/services/contracts/shared_types.h"

namespace Vant::Games::Core::Services {

class ILocaleService : public virtual IService {
  public:
    // Language name -> language code, for the languages that have a text table.
    virtual std::map<std::string, std::string>& SupportedLanguages() = 0;
    virtual void SetSupportedLanguages(std::map<std::string, std::string> languages) = 0;
    virtual const std::string& CurrentLanguage() const = 0;
    virtual void SetCurrentLanguage(std::string language) = 0;

    // The localised text, or "[Error=" + id + "]" when the current table lacks it.
    virtual std::string GetString(const std::string& localeId) = 0;
    // Loads the language's table (falling back to English) and dispatches LanguageChanged.
    virtual void SetLanguage(const std::string& lang) = 0;
    virtual void SetLocale(const LocaleData& localeData) = 0;
    virtual void SetString(const std::string& localeId, const std::string& value) = 0;
};

}  // namespace Vant::Games::Core::Services
