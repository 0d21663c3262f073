/*
 * Steps a bounded number and announces the result. Up and Down clamp the new Value and then go
 * through UpdateDisplay, which writes the label and raises OnValueChanged. OnStart takes the same
 * path, so whoever has subscribed by then also hears the starting value.
 */
#include "game/ui/numeric_stepper.h"

#include <algorithm>

void NumericStepper::OnStart() {
    UpdateDisplay();
    if (engine::Button* b = DownNumberButton.Get()) {
        b->AddListener(engine::Delegate<void()>::Bind<&NumericStepper::Down>(this));
    }
    if (engine::Button* b = UpNumberButton.Get()) {
        b->AddListener(engine::Delegate<void()>::Bind<&NumericStepper::Up>(this));
    }
}

void NumericStepper::OnDestroy() {
    if (engine::Button* b = DownNumberButton.Get()) {
        // The delegate is rebuilt from the same method and object as in OnStart, which is what
        // identifies the listener to remove.
        b->RemoveListener(engine::Delegate<void()>::Bind<&NumericStepper::Down>(this));
    }
    if (engine::Button* b = UpNumberButton.Get()) {
        b->RemoveListener(engine::Delegate<void()>::Bind<&NumericStepper::Up>(this));
    }
}

void NumericStepper::Up() {
    if (Value == MaxValue) {
        return;
    }
    // With Value 95, Step 10 and MaxValue 100, the sum 105 is cut to 100, and the next press
    // returns early.
    Value = std::min(Value + Step, MaxValue);
    UpdateDisplay();
}

void NumericStepper::Down() {
    if (Value == MinValue) {
        return;
    }
    Value = std::max(Value - Step, MinValue);
    UpdateDisplay();
}

void NumericStepper::UpdateDisplay() {
    if (engine::Text* t = ValueText.Get()) {
        t->SetText(std::to_string(Value) + Suffix);
    }
    // Raised even when the label is gone, since listeners depend on the value and not on its
    // display.
    OnValueChanged.Raise();
}
