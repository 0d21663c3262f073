// The alert as ShowAlert builds it from the framework's template, answered through its real buttons.

#include "core/ui/alert_dialog.h"

#include <gtest/gtest.h>

#include <any>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ui/ui_fixture.h"

namespace uitest {
namespace {

using engine::LogLevel;

// Keeps every answer in order, so a second call shows up as an extra entry. The any_cast throws if
// the payload comes back as anything but the int that was sent.
struct Answers {
    std::vector<std::pair<AlertDialogCloseResult, int>> got;
    void On(AlertDialogCloseResult result, const std::any& payload) {
        got.emplace_back(result, std::any_cast<int>(payload));
    }
};

class AlertDialogTest : public UITest {
  protected:
    // Shows the alert by dispatching the signal, as the game would, and picks up the dialog
    // directly afterwards, so the alert has to be built before Dispatch returns. The result is
    // null if the last dialog is of another kind.
    AlertDialog* ShowAlertOf(AlertDialogType type, Answers* answers, std::string positive = "Yes",
                             std::string negative = "No") {
        ShowAlert signal;
        signal.AlertType = type;
        if (answers != nullptr) {
            // The handler is bound to the caller's object through a pointer, so that object must
            // live until the alert has been answered. Without answers the delegate stays unset.
            signal.CloseDelegate = AlertCloseHandler::Bind<&Answers::On>(answers);
        }
        signal.Payload = 42;
        signal.Title = "Title";
        // Title and body differ in both directions of alignment, so mixing them up would be
        // noticed.
        signal.TitleAlignment = {engine::HorizontalAlign::Left, engine::VerticalAlign::Top};
        signal.Message = "Body";
        signal.MessageAlignment = {engine::HorizontalAlign::Right, engine::VerticalAlign::Bottom};
        signal.PositiveButtonText = std::move(positive);
        signal.NegativeButtonText = std::move(negative);
        Broker().Dispatch(signal);
        return dynamic_cast<AlertDialog*>(Ui().GetLastDialog());
    }
    static bool Shown(const engine::Weak<engine::SceneObject>& o) { return o->ActiveSelf(); }
};

TEST_F(AlertDialogTest, YesNoNegativeAnswerReachesTheCallbackOnceWithThePayload) {
    Start();
    Answers answers;
    AlertDialog* alert = ShowAlertOf(AlertDialogType::YesNo, &answers);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(InfoLines().front(), std::string(kPrefix) + "Show alert");
    EXPECT_EQ(alert->ViewName(), "AlertDialog");
    EXPECT_TRUE(Shown(alert->positiveButtonContainer));
    EXPECT_TRUE(Shown(alert->negativeButtonContainer));
    EXPECT_FALSE(Shown(alert->singleOkButtonContainer));
    EXPECT_FALSE(Shown(alert->wheel));
    EXPECT_EQ(alert->titleTextField->GetText(), "Title");
    EXPECT_EQ(alert->titleTextField->GetHorizontalAlign(), engine::HorizontalAlign::Left);
    EXPECT_EQ(alert->bodyTextField->GetText(), "Body");
    EXPECT_EQ(alert->bodyTextField->GetVerticalAlign(), engine::VerticalAlign::Bottom);
    EXPECT_EQ(alert->positiveButtonText->GetText(), "Yes");
    EXPECT_EQ(alert->negativeButtonText->GetText(), "No");
    Driver().AdvanceSeconds(0.3);
    // A weak handle turns false once the object is destroyed. The plain alert pointer must not be
    // used after that point.
    engine::Weak<engine::SceneObject> object(&alert->Object());

    // The first click decides. The next two arrive while the alert is still closing and must add
    // neither an answer nor a second tap sound.
    EXPECT_TRUE(alert->negativeButton->Click());
    alert->negativeButton->Click();
    alert->positiveButton->Click();
    EXPECT_EQ(answers.got,
              (std::vector<std::pair<AlertDialogCloseResult, int>>{{AlertDialogCloseResult::Negative, 42}}));
    EXPECT_EQ(Audio().played, (std::vector<std::string>{"tap:ui:random"}));
    EXPECT_FALSE(alert->closeButton->Interactable());
    // Closes over its outDuration (0.2 s).
    Driver().AdvanceSeconds(0.1);
    // 0.1 s is inside the closing time, so the object still exists; after another 0.15 s the total
    // of 0.25 s is past it.
    EXPECT_TRUE(object);
    Driver().AdvanceSeconds(0.15);
    EXPECT_FALSE(object);
    EXPECT_FALSE(Ui().IsDisplayingDialog());
}

TEST_F(AlertDialogTest, OkAlertShowsThePositiveTextOnItsOneButton) {
    Start();
    Answers answers;
    AlertDialog* alert = ShowAlertOf(AlertDialogType::Ok, &answers, "Fine", "Never");
    EXPECT_TRUE(Shown(alert->singleOkButtonContainer));
    EXPECT_FALSE(Shown(alert->positiveButtonContainer));
    EXPECT_FALSE(Shown(alert->negativeButtonContainer));
    // The single button takes its label from the positive text, although it is a label of its own.
    EXPECT_EQ(alert->singleOkButtonText->GetText(), "Fine");
    EXPECT_EQ(alert->negativeButtonText->GetText(), "Never");  // set on the hidden label
    Driver().AdvanceSeconds(0.3);
    // A tap on the shroud answers negatively.
    Ui().GetShroud(alert)->button->Click();
    // The shroud counts as a refusal even on an alert whose only button is OK.
    EXPECT_EQ(answers.got,
              (std::vector<std::pair<AlertDialogCloseResult, int>>{{AlertDialogCloseResult::Negative, 42}}));
}

TEST_F(AlertDialogTest, CloseButtonAnswersNegativelyAndAMissingCallbackStillCloses) {
    Start();
    Answers answers;
    AlertDialog* alert = ShowAlertOf(AlertDialogType::YesNo, &answers);
    Driver().AdvanceSeconds(0.3);
    alert->closeButton->Click();
    EXPECT_EQ(answers.got,
              (std::vector<std::pair<AlertDialogCloseResult, int>>{{AlertDialogCloseResult::Negative, 42}}));

    // No time has passed since the first alert was answered, so that one is still closing when
    // this one opens. The new alert has to be the last dialog, and with no callback set its button
    // must still close it.
    AlertDialog* silent = ShowAlertOf(AlertDialogType::Ok, nullptr);
    engine::Weak<engine::SceneObject> object(&silent->Object());
    Driver().AdvanceSeconds(0.3);
    silent->singleOkButton->Click();
    Driver().AdvanceSeconds(0.3);
    EXPECT_FALSE(object);
}

// An alert without buttons cannot be answered by the player: it stays until a signal closes it by
// view name, and that path does not call the callback.
TEST_F(AlertDialogTest, BusyAlertHasNoButtonsIgnoresShroudTapsAndClosesByName) {
    Start();
    Answers answers;
    AlertDialog* alert = ShowAlertOf(AlertDialogType::None, &answers);
    EXPECT_TRUE(Shown(alert->wheel));
    EXPECT_FALSE(Shown(alert->singleOkButtonContainer));
    EXPECT_FALSE(Shown(alert->positiveButtonContainer));
    EXPECT_FALSE(Shown(alert->negativeButtonContainer));
    Driver().AdvanceSeconds(0.3);
    // The wheel turns.
    const float before = alert->wheel->GetTransform().LocalRotation();
    StepFrames(5);
    EXPECT_NE(alert->wheel->GetTransform().LocalRotation(), before);
    Ui().GetShroud(alert)->button->Click();
    // Runs longer than a closing alert would need to disappear if the tap had been accepted, or at
    // least gives it many frames to start.
    StepFrames(30);
    EXPECT_TRUE(answers.got.empty());
    EXPECT_EQ(Ui().GetLastDialog(), alert);
    engine::Weak<engine::SceneObject> object(&alert->Object());
    Broker().Dispatch(CloseView{true, ViewNames::AlertDialog});
    // No time is advanced after the dispatch, so this close destroys the object at once instead of
    // waiting for the animation.
    EXPECT_FALSE(object);
    EXPECT_TRUE(answers.got.empty());
}

TEST_F(AlertDialogTest, AnUnknownTypeOnlyLogs) {
    Start();
    AlertDialog* alert = ShowAlertOf(AlertDialogType::YesNo, nullptr);
    // Drops what showing the alert logged, so the comparison below sees the error from SetType
    // alone.
    Logs().Clear();
    alert->SetType(static_cast<AlertDialogType>(7));
    EXPECT_EQ(Logs().Lines(LogLevel::Error),
              (std::vector<std::string>{"Not implemented alert dialog type: 7"}));
    // The unknown type leaves the earlier yes/no layout in place.
    EXPECT_TRUE(Shown(alert->positiveButtonContainer));
}

TEST_F(AlertDialogTest, AnAlertNameOfTheWrongKindIsAnError) {
    Start(R"(["AlertDialog"])", R"(["TestDialog"])");
    try {
        // The error travels from the signal's handler through Dispatch to this caller, so the cast
        // at the end of ShowAlertOf is not reached.
        ShowAlertOf(AlertDialogType::Ok, nullptr);
        FAIL() << "no error for an alert template of the wrong kind";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Could not create Alert dialog");
    }
}

}  // namespace
}  // namespace uitest
