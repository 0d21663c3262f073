#pragma once
// The dimming backdrop behind one dialog. The UI service makes it from the shroud template under the
// dialogs root just before the dialog, fades it in while the dialog opens and out while it closes; a tap
// on a fully shown shroud is forwarded to the dialog (OnShroudClicked). Taps during either fade do
// nothing. It destroys itself when its fade-out ends, independently of the dialog.

#include "core/ui/i_view_controller.h"
#include "engine/base/event.h"
#include "engine/base/math.h"
#include "engine/loop/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/weak.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/opacity_group.h"

namespace Vant::Games::Core {

class Shroud : public engine::Component {
  public:
    // Sets the dialog taps are forwarded to.
    Shroud& initialize(IViewController* linkedController);
    // Fade-in from transparent black to shroudColor over `duration` seconds; taps count from its end.
    engine::Routine show(float duration);
    // Fade-out from shroudColor (the configured colour, whatever the image shows now) to transparent,
    // then onClosed and destruction.
    engine::Routine hide(float duration);
    // Destroys the shroud's scene object at once.
    void destroy();

    engine::Event<Shroud*>& onClosed() { return _onClosed; }
    IViewController* LinkedController() const;
    bool IsInteractable() const { return _isInteractable; }

    // Authored.
    engine::Color shroudColor{0, 0, 0, 0.85f};
    engine::Weak<engine::Button> button;
    engine::Weak<engine::OpacityGroup> shroudGroup;
    engine::Weak<engine::Image> shroudImage;

  protected:
    void OnCreate() override;

  private:
    void OnButtonClick();
    void SetImageColor(engine::Color color);

    bool _isInteractable = true;
    IViewController* _linkedController = nullptr;
    engine::Weak<engine::Component> _linkedLife;  // the controller as a component, to see it destroyed
    // Counts fade-outs begun: a fade-in still running when one begins stops, so that its end cannot make
    // a closing shroud tappable again.
    int _hideCount = 0;
    engine::Event<Shroud*> _onClosed;
};

}  // namespace Vant::Games::Core
