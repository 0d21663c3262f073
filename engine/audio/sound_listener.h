#pragma once
// Where positional sound is heard from: usually on the camera's object. The first active listener counts;
// without one, sound is heard from the world origin.

#include "engine/scene/component.h"

namespace engine {

class AudioSystem;

class SoundListener : public Component {
  public:
    ~SoundListener() override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class AudioSystem;
    AudioSystem* _system = nullptr;  // while registered
};

}  // namespace engine
