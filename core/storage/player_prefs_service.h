#pragma once
// The preferences service: IPlayerPrefsService one to one over the process's player store. It keeps no
// copy of anything, so a store installed later (tests, a reopened folder) is used from the next call on.

#include "core/injection/inject.h"
#include "core/service.h"
#include "core/storage/i_player_prefs_service.h"

namespace Vant::Games::Core::Services {

class PlayerPrefsService : public Service, public IPlayerPrefsService {
  public:
    VANT_INJECTION_ALIAS(IPlayerPrefsService);
    VANT_INJECT(PlayerPrefsService, Service);

    bool HasKey(std::string_view key) override;
    [[nodiscard]] bool Save() override;
    float GetFloat(std::string_view key, float defaultValue) override;
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) override;
    std::string GetString(std::string_view key, std::string_view defaultValue) override;
    bool GetBool(std::string_view key, bool defaultValue) override;
    [[nodiscard]] bool SetFloat(std::string_view key, float value) override;
    [[nodiscard]] bool SetInt(std::string_view key, std::int32_t value) override;
    [[nodiscard]] bool SetString(std::string_view key, std::string_view value) override;
    [[nodiscard]] bool SetBool(std::string_view key, bool value) override;
    [[nodiscard]] bool BeginBatch() override;
    [[nodiscard]] bool EndBatch() override;
};

}  // namespace Vant::Games::Core::Services
