#pragma once
// The contract through which the UI service drives a view (a screen, widget, dialog or loader).

#include <any>
#include <string>

#include "engine/base/event.h"
#include "engine/loop/routine.h"

namespace engine {
class OpacityGroup;
}

namespace Vant::Games::Core {

class IViewController {
  public:
    virtual ~IViewController() = default;

    // Raised once when the view has finished closing, just before it is destroyed.
    virtual engine::Event<IViewController*>& onClosed() = 0;
    // Raised each time a close starts.
    virtual engine::Event<IViewController*>& onClosingBegin() = 0;

    virtual engine::OpacityGroup* ViewGroup() const = 0;
    virtual void SetViewGroup(engine::OpacityGroup* group) = 0;
    virtual const std::string& ViewName() const = 0;
    virtual void SetViewName(std::string name) = 0;
    virtual const std::string& ViewUID() const = 0;
    virtual void SetViewUID(std::string id) = 0;
    // Seconds; never below 0.01.
    virtual float InDuration() const = 0;
    virtual bool IsAnimating() const = 0;
    virtual void SetIsAnimating(bool animating) = 0;
    virtual bool IsCloseEnable() const = 0;
    virtual void SetIsCloseEnable(bool enable) = 0;
    virtual float OutDuration() const = 0;

    // Destroys the view's scene object at once, raising no event.
    virtual void Destroy() = 0;
    virtual void GetDialogData() = 0;
    virtual void InitWithData(const std::any& data) = 0;
    virtual void OnShroudClicked() = 0;
    virtual void CloseDialog(bool instant) = 0;
    virtual engine::Routine Open(bool instant) = 0;
    virtual void SetButtonListeners() = 0;
    virtual void SetDialogData() = 0;
    virtual void StartDisplay(bool instant) = 0;
    virtual void StartHide(bool instant) = 0;
};

}  // namespace Vant::Games::Core
