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
    // Makes every write so far durable now; writes themselves do not call it. False when it could not
    // (logged); what was written is kept across a crash of the program all the same.
    [[nodiscard]] virtual bool Save() = 0;
    virtual float GetFloat(std::string_view key, float defaultValue) = 0;
    virtual std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) = 0;
    virtual std::string GetString(std::string_view key, std::string_view defaultValue) = 0;
    // Any non-zero integer reads as true.
    virtual bool GetBool(std::string_view key, bool defaultValue) = 0;
    // Each is true once the value is stored (inside a batch: once it is part of the batch); a write the
    // store refused is false, with an error line.
    [[nodiscard]] virtual bool SetFloat(std::string_view key, float value) = 0;
    [[nodiscard]] virtual bool SetInt(std::string_view key, std::int32_t value) = 0;
    [[nodiscard]] virtual bool SetString(std::string_view key, std::string_view value) = 0;
    [[nodiscard]] virtual bool SetBool(std::string_view key, bool value) = 0;
    // The writes between BeginBatch() and EndBatch() are stored as one: all of them or, after a crash, a
    // batch that could not begin or a failed write, none (the batch's later writes are then refused, so
    // nothing is stored one by one). Each BeginBatch(), true or false, is closed by one EndBatch(). Batches
    // nest. EndBatch() is false when nothing was stored; a failed batch logs one error line.
    [[nodiscard]] virtual bool BeginBatch() = 0;
    [[nodiscard]] virtual bool EndBatch() = 0;
};

}  // namespace Vant::Games::Core::Services
