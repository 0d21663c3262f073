#pragma once
// Base of every screen, dialog and loader view. The UI service creates a view from its template, names
// it and drives it through IViewController; this base supplies the opening and closing animations (an
// authored clip on the view's clip player, or a curve-driven fade and scale), the closing events the
// service listens to, the shroud-click and close-permission rules, and the hooks subclasses fill in.
//
// Authored values (viewType, viewGroup, clips, curves, durations) are set by the view's template.
// Routines that touch the view after a wait check first that it still exists: the opening routines run
// on the service and outlive a destroyed view.

#include <any>
#include <optional>
#include <string>

#include "core/di_behaviour.h"
#include "core/services/contracts/i_audio_service.h"
#include "core/ui/i_ui_service.h"
#include "core/ui/i_view_controller.h"
#include "core/ui/view_type.h"
#include "engine/scene/weak.h"
#include "engine/ui/animation_clip.h"
#include "engine/ui/clip_player.h"
#include "engine/ui/easing_curve.h"
#include "engine/ui/opacity_group.h"

namespace Vant::Games::Core {

class BaseViewController : public DIBehaviour, public IViewController {
    VANT_INJECT(BaseViewController, DIBehaviour, &BaseViewController::_iuiService,
                &BaseViewController::_audioService);

  public:
    // IViewController members subclasses cannot replace.
    engine::Event<IViewController*>& onClosed() final { return _onClosed; }
    engine::Event<IViewController*>& onClosingBegin() final { return _onClosingBegin; }
    engine::OpacityGroup* ViewGroup() const final { return viewGroup.Get(); }
    void SetViewGroup(engine::OpacityGroup* group) final { viewGroup = group; }
    const std::string& ViewName() const final { return _viewName; }
    void SetViewName(std::string name) final { _viewName = std::move(name); }
    const std::string& ViewUID() const final { return _viewUID; }
    void SetViewUID(std::string id) final { _viewUID = std::move(id); }
    float InDuration() const final { return inDuration > 0 ? inDuration : kMinimumDuration; }
    float OutDuration() const final { return outDuration > 0 ? outDuration : kMinimumDuration; }
    bool IsAnimating() const final { return _isAnimating; }
    void SetIsAnimating(bool animating) final { _isAnimating = animating; }
    void Destroy() final;
    engine::Routine Open(bool instant) final;

    // Overridable operations.
    bool IsCloseEnable() const override { return _isCloseEnable; }
    void SetIsCloseEnable(bool enable) override { _isCloseEnable = enable; }
    void GetDialogData() override {}
    // Started by the service right after naming: hides a view that has no show clip until it opens, and
    // ends once the creation step has finished.
    virtual engine::Routine InitializeDialog();
    void InitWithData(const std::any& data) override;
    void OnShroudClicked() override;
    void CloseDialog(bool instant) override;
    void SetButtonListeners() override {}
    // Adopts the clips' lengths as the durations; repairs a clip missing from the clip player.
    void SetDialogData() override;
    void StartDisplay(bool instant) override;
    void StartHide(bool instant) override;

    // Authored.
    ViewType viewType = ViewType::Screen;
    engine::Weak<engine::OpacityGroup> viewGroup;
    engine::Weak<engine::ClipPlayer> dialogAnimation;
    std::optional<engine::AnimationClip> showClip;
    std::optional<engine::AnimationClip> hideClip;
    engine::EasingCurve inCurve = engine::EasingCurve::EaseInOut(0, 0, 1, 1);
    float inDuration = 0.33f;  // seconds
    engine::EasingCurve outCurve = engine::EasingCurve::EaseInOut(0, 0, 1, 1);
    float outDuration = 0.33f;  // seconds
    bool animAlpha = true;
    bool animScale = true;

    static constexpr float kMinimumDuration = 0.01f;  // seconds

  protected:
    void OnAppInitialized() override;
    void OnDisable() override;

    virtual engine::Routine display_co();
    virtual engine::Routine hide_co();
    // Raises onClosed with the view.
    virtual void onClosedInternal();

    // Dispatch UiBlockingOperationStart / End with the description.
    void StartBlockingOperation(std::optional<std::string> description);
    void EndBlockingOperation(std::optional<std::string> description);
    // Asks the UI service to close this view by id, not instantly, when closing is enabled.
    void HandleCloseButton();

    Services::IUIService* _iuiService = nullptr;
    Services::IAudioService* _audioService = nullptr;
    bool _isCloseEnable = true;

  private:
    engine::Routine Close(bool instant);
    // One pass of the curve-driven opening or closing at time t; false once the curve has reached 1.
    bool OpenStep(float t);
    bool CloseStep(float t, bool checkGroup);
    void SetOpacity(float opacity);
    void SetScale(float scale);
    void SetGroupInput(bool enabled);

    engine::Event<IViewController*> _onClosed;
    engine::Event<IViewController*> _onClosingBegin;
    std::string _viewName;
    std::string _viewUID;
    bool _isAnimating = false;
};

// The readable name of a view kind ("Dialog"); the number for a value outside the enumeration.
std::string ViewTypeName(ViewType type);

}  // namespace Vant::Games::Core
