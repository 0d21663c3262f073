#pragma once
// Shows a list of pictures in turn on a UI image, each for at least the frame time, while on.

#include <memory>
#include <vector>

#include "engine/render/sprite.h"
#include "engine/scene/component.h"
#include "engine/scene/weak.h"
#include "engine/ui/image.h"

class UiImageAnimation : public engine::Component {
  public:
    std::vector<std::shared_ptr<engine::Sprite>> sprites;
    float frameTime = 0.66f;  // seconds
    engine::Weak<engine::Image> image;
    bool IsOn = true;

    int Index() const { return _index; }

  protected:
    void OnStart() override;
    void Tick() override;

  private:
    float _time = 0;
    int _index = 0;
};
