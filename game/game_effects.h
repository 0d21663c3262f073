#pragma once
// The picture's small effects, as templates:
//   MISS_CROSS     the miss marker: a red cross sprite drawn above the picture (the controller grows,
//                  fades and destroys it)
//   FINISH_EFFECT  the level-complete burst of coloured sparks; it ends itself
//   FOUND_BURST    the small ring of sparks where a cat was found; it ends itself
// A burst's sparks fly out from its object in its local units (its scale sets the size on screen).

#include <vector>

#include "engine/base/math.h"
#include "engine/scene/component.h"

namespace engine {
class SpriteRenderer;
class Templates;
}  // namespace engine

class SparkBurst : public engine::Component {
  public:
    int sparks = 16;
    float distance = 1.0f;  // local units the sparks travel
    float sparkSize = 0.18f;
    float lifetime = 0.6f;  // seconds
    int sortingOrder = 5000;
    std::vector<engine::Color> colours;

  protected:
    void OnStart() override;
    void Tick() override;

  private:
    struct Spark {
        engine::SpriteRenderer* sprite;
        engine::Vector2 direction;
        float speedScale;
    };
    std::vector<Spark> _sparks;
    float _age = 0;
};

struct GameEffects {
    static constexpr const char* MISS_CROSS = "MissCross";
    static constexpr const char* FINISH_EFFECT = "FinishEffect";
    static constexpr const char* FOUND_BURST = "FoundBurst";
    static constexpr int MARKER_ORDER = 6000;  // above found items (raised by 1000)

    static void Register(engine::Templates& templates);
};
