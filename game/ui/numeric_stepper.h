#pragma once
// A number between two bounds with a down and an up button and a label showing it with a suffix. A step
// stops at the bound; pressing at a bound changes nothing and raises nothing.

#include <string>

#include "engine/base/event.h"
#include "engine/scene/component.h"
#include "engine/scene/weak.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

class NumericStepper : public engine::Component {
  public:
    engine::Weak<engine::Button> DownNumberButton;
    engine::Weak<engine::Button> UpNumberButton;
    int MaxValue = 100;
    int MinValue = 0;
    engine::Event<> OnValueChanged;  // after every display update
    int Step = 1;
    std::string Suffix;
    int Value = 0;
    engine::Weak<engine::Text> ValueText;

    void Up();
    void Down();

  protected:
    void OnStart() override;
    void OnDestroy() override;

  private:
    void UpdateDisplay();
};
