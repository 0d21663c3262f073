#pragma once
// Typed access to the player's key/value store, with booleans stored as 0/1. Everything the program keeps
// between launches goes through this contract; nothing else touches the store.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/i_service.h"

namespace Vant::Games::Core::Services {

class IPlayerPrefsService : public virtual IService {
  public:
    virtual bool HasKey(std::string_view key) = 0;
    // Makes every write so far durable now; writes themselves do not call it.
    virtual void Save() = 0;
    virtual float GetFloat(std::string_view key, float defaultValue) = 0;
    virtual std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) = 0;
    virtual std::string GetString(std::string_view key, std::string_view defaultValue) = 0;
    // Any non-zero integer reads as true.
    virtual bool GetBool(std::string_view key, bool defaultValue) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetInt(std::string_view key, std::int32_t value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual void SetBool(std::string_view key, bool value) = 0;
    // The writes between BeginBatch() and EndBatch() are stored as one: all of them or, after a crash or a
    // failed write, none. Batches nest. EndBatch() is false when nothing was stored.
    virtual bool BeginBatch() = 0;
    virtual bool EndBatch() = 0;
};

}  // namespace Vant::Games::Core::Services
