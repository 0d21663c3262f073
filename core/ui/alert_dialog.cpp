/*
 * Fills and runs a message box whose setters return the dialog, so a caller can chain type, texts,
 * handler and payload. Button presses and shroud taps meet in Answer(), which disarms the buttons,
 * plays the tap sound, calls the close handler with the payload and then asks the base class to
 * close. Scene parts are held weakly, and a missing one is skipped.
 */
#include "core/ui/alert_dialog.h"

#include "core/app.h"
#include "core/services/contracts/shared_types.h"
#include "engine/base/type_name.h"

ENGINE_TYPE_NAME(Vant::Games::Core::AlertDialog, "Vant.Games.Core.AlertDialog");

namespace Vant::Games::Core {

namespace {
// A weak reference gives null once its object is gone or if none was assigned, so an incomplete
// template simply shows less.
void Show(const engine::Weak<engine::SceneObject>& container, bool shown) {
    if (engine::SceneObject* o = container.Get()) {
        o->SetActive(shown);
    }
}
void SetLabel(const engine::Weak<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.Get()) {
        t->SetText(text);
    }
}
void Align(const engine::Weak<engine::Text>& label, TextAlignmentOptions option) {
    if (engine::Text* t = label.Get()) {
        t->SetAlignment(option.horizontal, option.vertical);
    }
}
}  // namespace

void AlertDialog::OnCreate() {
    // The base step runs before any button is wired to this dialog.
    BaseViewController::OnCreate();
    // The single OK button and the positive button share one handler, so both report Positive; the
    // type decides which of them is visible.
    const auto positive = engine::Delegate<void()>::Bind<&AlertDialog::OnPositiveClick>(this);
    if (engine::Button* b = singleOkButton.Get()) {
        b->AddListener(positive);
    }
    if (engine::Button* b = positiveButton.Get()) {
        b->AddListener(positive);
    }
    if (engine::Button* b = negativeButton.Get()) {
        b->AddListener(engine::Delegate<void()>::Bind<&AlertDialog::OnNegativeClick>(this));
    }
}

AlertDialog& AlertDialog::SetType(AlertDialogType type) {
    _type = type;
    // Each case sets all four parts, so a dialog can change type without leftovers from the
    // previous one.
    switch (type) {
        case AlertDialogType::Ok:
            Show(positiveButtonContainer, false);
            Show(negativeButtonContainer, false);
            Show(singleOkButtonContainer, true);
            Show(wheel, false);
            break;
        case AlertDialogType::YesNo:
            Show(positiveButtonContainer, true);
            Show(negativeButtonContainer, true);
            Show(singleOkButtonContainer, false);
            Show(wheel, false);
            break;
        case AlertDialogType::None:
            Show(positiveButtonContainer, false);
            Show(negativeButtonContainer, false);
            Show(singleOkButtonContainer, false);
            Show(wheel, true);
            break;
        default:
            // An unknown value is logged and leaves the visible parts as they were, though _type
            // already holds it.
            App::LogError("Not implemented alert dialog type: {0}", static_cast<std::int32_t>(type));
            break;
    }
    return *this;
}

AlertDialog& AlertDialog::SetTitle(std::string title) {
    // The text is kept even when its label is missing, so Title() still returns it.
    _title = std::move(title);
    SetLabel(titleTextField, _title);
    return *this;
}

AlertDialog& AlertDialog::SetTitleAlignment(TextAlignmentOptions option) {
    titleAlignmentOptions = option;
    Align(titleTextField, option);
    return *this;
}

AlertDialog& AlertDialog::SetBody(std::string body) {
    _body = std::move(body);
    SetLabel(bodyTextField, _body);
    return *this;
}

AlertDialog& AlertDialog::SetBodyAlignment(TextAlignmentOptions option) {
    bodyAlignmentOptions = option;
    Align(bodyTextField, option);
    return *this;
}

AlertDialog& AlertDialog::SetButtonsText(const std::string& positiveText, const std::string& negativeText) {
    // One positive text serves two labels, so the order of SetType and SetButtonsText does not
    // matter. The texts are not kept in the dialog, only handed to the labels.
    SetLabel(singleOkButtonText, positiveText);
    SetLabel(positiveButtonText, positiveText);
    SetLabel(negativeButtonText, negativeText);
    return *this;
}

AlertDialog& AlertDialog::SetCloseDelegate(AlertCloseHandler closeDelegate) {
    _closeDelegate = std::move(closeDelegate);
    return *this;
}

AlertDialog& AlertDialog::SetPayload(std::any payload) {
    _payload = std::move(payload);
    return *this;
}

void AlertDialog::RemoveButtonsListeners() {
    // Iterates over the members' addresses, which avoids copying the weak references.
    for (const auto* button : {&singleOkButton, &positiveButton, &negativeButton}) {
        if (engine::Button* b = button->Get()) {
            // Drops every listener of the button, including any added by code outside this class.
            b->RemoveAllListeners();
        }
    }
    if (engine::Button* b = closeButton.Get()) {
        // The close button is bound by the template, not in OnCreate, so it is blocked instead of
        // unwired.
        b->SetInteractable(false);
    }
}

void AlertDialog::Answer(AlertDialogCloseResult result) {
    // Comes first so that a second press during the callback or the closing animation cannot
    // answer again.
    RemoveButtonsListeners();
    if (_audioService != nullptr) {
        _audioService->PlaySound(Services::Sounds::Tap, true, true);
    }
    if (_closeDelegate) {
        // A copy: the callback may replace the dialog's own while it runs.
        AlertCloseHandler callback = _closeDelegate;
        callback(result, _payload);
    }
    // The handler has returned before closing is requested, so it still sees the dialog's content.
    CloseDialog(false);
}

void AlertDialog::OnPositiveClick() {
    Answer(AlertDialogCloseResult::Positive);
}

void AlertDialog::OnNegativeClick() {
    Answer(AlertDialogCloseResult::Negative);
}

void AlertDialog::OnCloseButtonClick() {
    RemoveButtonsListeners();
    if (IsCloseEnable()) {
        OnNegativeClick();
    }
}

void AlertDialog::OnShroudClicked() {
    // Goes through the negative answer instead of the base behaviour, which would close without
    // telling the handler.
    if (_type != AlertDialogType::None && IsCloseEnable()) {
        OnNegativeClick();
    }
}

}  // namespace Vant::Games::Core
