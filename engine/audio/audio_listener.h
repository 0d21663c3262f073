#pragma once
// Where positional sound is heard from: usually on the camera's object. The first active listener counts;
// without one, sound is heard from the world origin.

#include "engine/scene/component.h"

namespace engine {

class AudioListener : public Component {
  public:
    ~AudioListener() override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    bool _registered = false;
};

}  // namespace engine
