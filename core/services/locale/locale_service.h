#pragma once
// Localised texts. At start the English table is read as the fallback for blank entries, then the
// language of the device (or the one given with --language) is loaded; every load dispatches
// LanguageChanged. Tables are the JSON arrays of {"id": ..., "text": ...} at "Localization/text_" + code.
//
//   GetString("ids_level_number")   // "Level {0}", or "[Error=ids_level_number]" when the table lacks it
//
// A loaded table is merged into the current one, so ids the new language lacks keep the earlier text.

#include <map>
#include <string>

#include "core/injection/inject.h"
#include "core/service.h"
#include "core/services/contracts/i_locale_service.h"

namespace Vant::Games::Core::Services {

class LocaleService : public Service, public ILocaleService {
  public:
    VANT_INJECTION_ALIAS(ILocaleService);
    VANT_INJECT(LocaleService, Service);

    static constexpr const char* DEFAULT_LANGUAGE = "English";
    static constexpr const char* ID_KEY = "id";
    static constexpr const char* TEXT_KEY = "text";
    static constexpr const char* RESOURCE_PREFIX = "Localization/text_";

    void Run() override;

    std::map<std::string, std::string>& SupportedLanguages() override { return _supportedLanguages; }
    void SetSupportedLanguages(std::map<std::string, std::string> languages) override {
        _supportedLanguages = std::move(languages);
    }
    const std::string& CurrentLanguage() const override { return _currentLanguage; }
    void SetCurrentLanguage(std::string language) override { _currentLanguage = std::move(language); }

    std::string GetString(const std::string& localeId) override;
    void SetLanguage(const std::string& lang) override;
    void SetLocale(const LocaleData& localeData) override;
    void SetString(const std::string& localeId, const std::string& value) override;

  private:
    using Table = std::map<std::string, LocaleData>;
    static void Store(Table& table, const LocaleData& data);
    // Reads one resource into `table`; false when there is no resource at the path.
    bool ReadTable(const std::string& code, Table& table);
    std::string CodeOf(const std::string& language) const;
    void LoadDefaultLanguage();

    std::map<std::string, std::string> _supportedLanguages;
    std::string _currentLanguage;
    Table _locales;
    Table _defaultLocales;
};

}  // namespace Vant::Games::Core::Services
