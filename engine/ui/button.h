#pragma once
// A push button: a tap raises its click listeners in the order they were added.

#include "engine/base/event.h"
#include "engine/ui/ui_control.h"

namespace engine {

class Button : public UIControl {
  public:
    Event<>& OnClick() { return _onClick; }
    void AddListener(const Delegate<void()>& listener) { _onClick.Subscribe(listener); }
    void RemoveListener(const Delegate<void()>& listener) { _onClick.Unsubscribe(listener); }
    void RemoveAllListeners() { _onClick.Clear(); }
    // Raises the listeners when the button is interactable; returns whether it did.
    bool Click();
    void OnTap() override { Click(); }

  private:
    Event<> _onClick;
};

}  // namespace engine
