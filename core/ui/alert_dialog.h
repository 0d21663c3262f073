#pragma once
// The framework's generic message box: a title, a body and one OK button, a positive/negative pair, or no
// buttons and a busy wheel. Shown by ShowAlert under the view name "AlertDialog"; the caller hears the
// answer through its AlertCloseHandler with its own payload back. Each alert answers at most once: the
// answer buttons are unwired before the callback runs.

#include <any>
#include <string>

#include "core/ui/alert_types.h"
#include "core/ui/base_view_controller.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace Vant::Games::Core {

class AlertDialog : public BaseViewController {
  public:
    AlertDialog& SetType(AlertDialogType type);
    AlertDialog& SetTitle(std::string title);
    AlertDialog& SetTitleAlignment(TextAlignmentOptions option);
    AlertDialog& SetBody(std::string body);
    AlertDialog& SetBodyAlignment(TextAlignmentOptions option);
    // The OK and positive labels get the positive text, the negative label the negative one.
    AlertDialog& SetButtonsText(const std::string& positiveButtonText, const std::string& negativeButtonText);
    AlertDialog& SetCloseDelegate(AlertCloseHandler closeDelegate);
    AlertDialog& SetPayload(std::any payload);

    void OnPositiveClick();
    void OnNegativeClick();
    // Bound by the template to the close button.
    void OnCloseButtonClick();
    // A shroud tap answers negatively, except on a busy alert (type None), which ignores it.
    void OnShroudClicked() override;
    // Drops the answer buttons' handlers and makes the close button non-interactable.
    void RemoveButtonsListeners();

    AlertDialogType Type() const { return _type; }
    const std::string& Title() const { return _title; }
    const std::string& Body() const { return _body; }

    // Authored; each may be missing.
    TextAlignmentOptions bodyAlignmentOptions;
    engine::Weak<engine::Text> bodyTextField;
    engine::Weak<engine::Button> closeButton;
    engine::Weak<engine::Button> negativeButton;
    engine::Weak<engine::SceneObject> negativeButtonContainer;
    engine::Weak<engine::Text> negativeButtonText;
    engine::Weak<engine::Button> positiveButton;
    engine::Weak<engine::SceneObject> positiveButtonContainer;
    engine::Weak<engine::Text> positiveButtonText;
    engine::Weak<engine::Button> singleOkButton;
    engine::Weak<engine::SceneObject> singleOkButtonContainer;
    engine::Weak<engine::Text> singleOkButtonText;
    TextAlignmentOptions titleAlignmentOptions;
    engine::Weak<engine::Text> titleTextField;
    engine::Weak<engine::SceneObject> wheel;

  protected:
    // The base creation step, then the answer buttons are wired.
    void OnCreate() override;

  private:
    void Answer(AlertDialogCloseResult result);

    std::string _body;
    std::string _title;
    AlertCloseHandler _closeDelegate;
    std::any _payload;
    AlertDialogType _type = AlertDialogType::Ok;
};

}  // namespace Vant::Games::Core
