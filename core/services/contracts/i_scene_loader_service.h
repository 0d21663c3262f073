#pragma once

#include <cstdint>

#include "core/i_service.h"
#include "engine/base/event.h"
#include "engine/loop/routine.h"

namespace Vant::Games::Core::Services {

class ISceneLoaderService : public virtual IService {
  public:
    virtual engine::Event<>& OnStartLoading() = 0;
    virtual engine::Event<>& OnEndLoading() = 0;
    // Loads the scene, behind a fade unless `force` is true or no fade template is configured. The caller
    // may await the returned routine.
    virtual engine::Routine LoadScene(std::int32_t scene, bool force) = 0;
};

}  // namespace Vant::Games::Core::Services
