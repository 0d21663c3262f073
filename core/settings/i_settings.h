#pragma once
// Marker of settings records: authored, read-only configuration loaded with the core settings and handed
// to consumers by injection under their own class.

namespace Vant::Games::Core {

class ISettings {
  public:
    virtual ~ISettings() = default;
};

}  // namespace Vant::Games::Core
