#pragma once
// One dot on the field: a coloured disc that a tap selects through the touch layer (its tap-selectable
// marker and round hit shape). Tapped in time it plays the "pop" sound, dispatches DotTapped, swells and
// fades; left alone for its lifetime it shrinks away. Either way it destroys itself.
//
// Built from the "Dot" template, then placed and given its colour, size and lifetime with Setup before
// its first frame.

#include "core/di_behaviour.h"
#include "core/injection/inject.h"
#include "core/services/contracts/i_audio_service.h"
#include "engine/base/math.h"
#include "engine/input/tap_selectable.h"

namespace engine {
class Templates;
}

namespace TapDots {

class Dot : public Vant::Games::Core::DIBehaviour {
    VANT_INJECT(Dot, DIBehaviour, &Dot::_audioService);

  public:
    static constexpr const char* TEMPLATE = "Dot";
    static constexpr const char* POP_SOUND = "pop";
    static constexpr float POP_SECONDS = 0.18f;     // swell and fade after a tap
    static constexpr float EXPIRE_SECONDS = 0.25f;  // shrink when nobody tapped it

    // Registers the "Dot" template: a disc of diameter 1 (world units) with its hit shape.
    static void RegisterTemplate(engine::Templates& templates);

    void Setup(engine::Vector2 position, float radius, engine::Color color, float lifetime);
    bool Popped() const { return _popped; }
    // Not yet tapped and not on its way out.
    bool Tappable() const { return !_popped && !_expiring; }
    float Radius() const { return _radius; }

  protected:
    void OnAppInitialized() override;
    void OnStart() override;

  private:
    void OnSelected(engine::TapSelectable& selectable);
    engine::Routine Expire();

    Vant::Games::Core::Services::IAudioService* _audioService = nullptr;
    float _radius = 0.5f;
    float _lifetime = 1.0f;
    bool _popped = false;
    bool _expiring = false;
};

}  // namespace TapDots
