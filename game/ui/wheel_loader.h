#pragma once
// A loader view with a progress bar that follows OnLoadingImageProgress and a cancel button that can be
// pressed only from half a second after the loader appears until it starts to close.

#include "core/services/contracts/i_delayed_call_service.h"
#include "core/ui/base_view_controller.h"
#include "engine/base/event.h"
#include "engine/scene/weak.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/game_signals.h"

class WheelLoader : public Vant::Games::Core::BaseViewController {
    VANT_INJECT(WheelLoader, Vant::Games::Core::BaseViewController, &WheelLoader::_delayedCallService);

  public:
    engine::Weak<engine::Image> progressBar;
    engine::Weak<engine::Button> cancelButton;

    static constexpr float kCancelDelay = 0.5f;  // seconds, real time

    // Tells whoever waits (a level whose pictures are on their way) that the player stopped waiting.
    void OnCancelButtonClick() { Dispatch(LoadingCancelled{}); }

  protected:
    void OnAppInitialized() override;
    void OnDestroy() override;

  private:
    void OnProgress(const OnLoadingImageProgress& signal);
    void OnClosingStarted(Vant::Games::Core::IViewController*);
    void ShowCancel();

    engine::Subscription _closingBegin;

    Vant::Games::Core::Services::IDelayedCallService* _delayedCallService = nullptr;
    bool _closing = false;
};
