// The UI service driven through its signals on a booted host, frames stepped on the controlled clock.

#include "core/ui/ui_service.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/ui/ui_fixture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_input.h"

namespace uitest {
namespace {

using engine::LogLevel;
using engine::SceneObject;

class UIServiceTest : public UITest {};

// Takes one dialog through its whole life. The log is compared only after the close, which also
// shows that opening writes no info line.
TEST_F(UIServiceTest, CreatesADialogOverItsShroudAndForgetsItWhenClosed) {
    Start();
    TestView* view = Show("TestDialog", ViewCreationOptions::None, std::any(7));
    ASSERT_NE(view, nullptr);
    SceneObject& object = ObjectOf(view);
    // The view and its object are gone after the close, so only this weak handle may be asked
    // about them from then on.
    engine::Weak<SceneObject> handle(&object);
    EXPECT_EQ(view->ViewUID(), "0");
    EXPECT_EQ(view->ViewName(), "TestDialog");
    EXPECT_EQ(object.Name(), "TestDialog_id:0");
    // The shroud entered the dialogs root first, so the view draws above it.
    SceneObject* dialogs = Ui().GetDialogsRoot();
    ASSERT_EQ(dialogs->ChildCount(), 2u);
    EXPECT_EQ(dialogs->Child(0)->Name(), "Shroud_TestDialog_id:0");
    EXPECT_EQ(dialogs->Child(1), &object);
    ASSERT_EQ(view->payloads.size(), 1u);
    EXPECT_EQ(std::any_cast<int>(view->payloads[0]), 7);
    EXPECT_TRUE(Ui().IsDisplayingDialog());
    EXPECT_EQ(Ui().GetOpenedDialogByViewName("TestDialog"), view);
    // Names are matched with case.
    EXPECT_EQ(Ui().GetOpenedDialogByViewName("testdialog"), nullptr);
    // Curve-driven: at inCurve(0) when the signal returns, fully shown after inDuration.
    EXPECT_FLOAT_EQ(Opacity(view), 0);
    EXPECT_FLOAT_EQ(Scale(view), 0);
    // Past the 0.5 s opening with room for frame rounding.
    Driver().AdvanceSeconds(0.6);
    EXPECT_FLOAT_EQ(Opacity(view), 1);
    EXPECT_FLOAT_EQ(Scale(view), 1);
    EXPECT_TRUE(view->ViewGroup()->Interactable());
    EXPECT_TRUE(InfoLines().empty());

    Broker().Dispatch(CloseView{false, "TestDialog"});
    // An animated close only begins within the dispatch; the object lives on until the 0.25 s
    // outDuration has run, which the 0.3 s below covers.
    EXPECT_TRUE(handle);
    Driver().AdvanceSeconds(0.3);
    EXPECT_FALSE(handle);
    // The first line repeats what the caller asked for, here the name; the second has the id alone
    // and the third has both.
    EXPECT_EQ(InfoLines(),
              (std::vector<std::string>{std::string(kPrefix) + "Closing dialog: TestDialog",
                                        std::string(kPrefix) + "Dialog 0 started to close",
                                        std::string(kPrefix) + "Dialog closed: TestDialog. Id = 0"}));
    EXPECT_FALSE(Ui().IsDisplayingDialog());
    EXPECT_EQ(Ui().GetLastDialog(), nullptr);
    EXPECT_EQ(Ui().GetOpenedDialogByViewName("TestDialog"), nullptr);
    StepFrame();
    EXPECT_EQ(dialogs->ChildCount(), 0u);  // the shroud faded out over the same OutDuration

    Logs().Clear();
    // Closing by an unknown name only logs, whereas CloseDialog with an unknown id throws.
    Broker().Dispatch(CloseView{false, "TestDialog"});
    EXPECT_EQ(InfoLines(), (std::vector<std::string>{std::string(kPrefix) + "Closing dialog: TestDialog",
                                                     "Can't find dialog TestDialog to close"}));
}

// The views pile up through this test: the bare dialog stays open under the instant one, and the
// screen is shown last.
TEST_F(UIServiceTest, CreationOptionsAndViewKinds) {
    Start();
    // NoShroud: no shroud even for a dialog.
    TestView* bare = Show("TestDialog", ViewCreationOptions::NoShroud);
    EXPECT_EQ(Ui().GetShroud(bare), nullptr);
    EXPECT_EQ(Ui().GetDialogsRoot()->ChildCount(), 1u);

    // DisplayWithoutAnimation: fully shown and interactive at once, while the shroud still fades in.
    TestView* instant = Show("TestDialog", ViewCreationOptions::DisplayWithoutAnimation);
    EXPECT_FLOAT_EQ(Opacity(instant), 1);
    EXPECT_FLOAT_EQ(Scale(instant), 1);
    EXPECT_TRUE(instant->ViewGroup()->Interactable());
    EXPECT_TRUE(instant->ViewGroup()->BlocksInput());
    Shroud* shroud = Ui().GetShroud(instant);
    ASSERT_NE(shroud, nullptr);
    EXPECT_FALSE(shroud->IsInteractable());
    EXPECT_LT(shroud->shroudImage->GetColor().a, 0.85f);
    // Just past the 0.5 s fade-in. The shroud takes input only once that has ended, although its
    // dialog took input from the start.
    Driver().AdvanceSeconds(0.55);
    EXPECT_TRUE(shroud->IsInteractable());

    // Screens never animate and never get a shroud, whatever the options; they close at once.
    TestView* screen = Show("TestScreen");
    EXPECT_FLOAT_EQ(Opacity(screen), 1);
    EXPECT_FLOAT_EQ(Scale(screen), 1);
    EXPECT_EQ(Ui().GetShroud(screen), nullptr);
    EXPECT_EQ(ObjectOf(screen).Parent(), Ui().GetScreensRoot());
    SceneObject& screenObject = ObjectOf(screen);
    // Asks for an animated close, yet the object is destroyed before the call returns. It is
    // checked before another frame is stepped.
    screen->CloseDialog(false);
    EXPECT_TRUE(screenObject.IsDestroyed());
    // With the screen gone the newest remaining view is the last dialog again, ahead of the bare
    // one opened earlier.
    EXPECT_EQ(Ui().GetLastDialog(), instant);
}

// Follows the id counter: the first dialog takes 0, "Missing" takes nothing, "Broken" uses up 1,
// so the next dialog gets 2.
TEST_F(UIServiceTest, IdsCountEveryCreationIncludingFailedOnes) {
    Start();
    EXPECT_EQ(Ui().CreateDialog("TestDialog", ViewCreationOptions::None)->ViewUID(), "0");
    try {
        Ui().CreateDialog("Missing", ViewCreationOptions::None);
        FAIL() << "no error for a name without a template";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "The view Missing has no linked template");
    }
    // A name without a template fails before it takes an id; a template without a controller after.
    EXPECT_EQ(Ui().ViewIdsCounter(), 1);
    try {
        Ui().CreateDialog("Broken", ViewCreationOptions::None);
        FAIL() << "no error for a template without a view controller";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "The dialog Broken does not have BaseDialogController attached");
    }
    bool kept = false;
    // The failed view is looked for among the host's root objects, not under the dialogs root: it
    // already had its name and id when creation threw.
    for (SceneObject* root : Rt().Roots()) {
        kept = kept || root->Name() == "Broken_id:1";
    }
    EXPECT_TRUE(kept);  // not taken back
    EXPECT_EQ(Ui().CreateDialog("TestDialog", ViewCreationOptions::None)->ViewUID(), "2");
    // Through a signal the error reaches the dispatcher.
    EXPECT_THROW(Broker().Dispatch(ShowView{{}, ViewCreationOptions::None, "Missing"}), std::runtime_error);
    try {
        Ui().CloseDialog("42");
        FAIL() << "no error for an unknown id";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Can't find dialog 42 to close");
    }
}

// A name may belong to several open views, and CloseView then picks the newest. Counter a watches
// the older view and b the newer one.
TEST_F(UIServiceTest, TwoViewsWithOneNameCloseLastFirst) {
    Start();
    TestView* first = Show("TestDialog", ViewCreationOptions::DisplayWithoutAnimation);
    TestView* second = Show("TestDialog", ViewCreationOptions::DisplayWithoutAnimation);
    EventCounter a, b;
    a.Watch(first);
    b.Watch(second);
    // Closing with animation keeps the second view registered, which lets the next CloseView find
    // it again instead of moving on to the first.
    Broker().Dispatch(CloseView{false, "TestDialog"});
    EXPECT_EQ(b.closingBegin, 1);
    // Still closing: the next CloseView reaches the same view again.
    Broker().Dispatch(CloseView{false, "TestDialog"});
    EXPECT_EQ(b.closingBegin, 2);
    EXPECT_EQ(a.closingBegin, 0);
    Driver().AdvanceSeconds(0.3);
    EXPECT_EQ(b.closed, 1);
    EXPECT_EQ(Ui().GetLastDialog(), first);
    // By now the second view is gone, so the same name reaches the first.
    Broker().Dispatch(CloseView{true, "TestDialog"});
    EXPECT_EQ(a.closingBegin, 1);
    EXPECT_EQ(a.closed, 1);  // instant: closed within the call
    EXPECT_FALSE(Ui().IsDisplayingDialog());
    EXPECT_EQ(Ui().GetLastDialog(), nullptr);
}

TEST_F(UIServiceTest, ClosingTwiceRaisesClosingBeginTwiceAndClosedOnce) {
    Start();
    TestView* view = Show("TestDialog", ViewCreationOptions::DisplayWithoutAnimation);
    EventCounter events;
    events.Watch(view);
    Shroud* shroud = Ui().GetShroud(view);
    engine::Weak<Shroud> shroudHandle(shroud);
    Ui().CloseDialog(view->ViewUID());
    // Three frames are 0.05 s, well inside the 0.25 s closing, so the next call meets a view that
    // is still closing.
    StepFrames(3);
    // Cleared between the two closes, so the lines expected below belong to the second call and to
    // the single end that both closes share.
    Logs().Clear();
    Ui().CloseDialog(view->ViewUID());
    EXPECT_EQ(events.closingBegin, 2);
    // The second fade-out starts from the configured colour, at full strength again.
    EXPECT_FLOAT_EQ(shroud->shroudImage->GetColor().a, 0.85f);
    // Long enough for a complete 0.25 s closing counted from the second call.
    Driver().AdvanceSeconds(0.5);
    EXPECT_EQ(events.closed, 1);
    EXPECT_FALSE(shroudHandle);
    EXPECT_EQ(InfoLines(),
              (std::vector<std::string>{std::string(kPrefix) + "Closing dialog: 0",
                                        std::string(kPrefix) + "Dialog 0 started to close",
                                        std::string(kPrefix) + "Dialog closed: TestDialog. Id = 0"}));
}

// Tries three ways to close while closing is disabled: a direct instant close, a shroud tap and
// the close button.
TEST_F(UIServiceTest, CloseEnableFalseIgnoresClosesAndShroudTaps) {
    Start();
    TestView* view = Show("TestDialog", ViewCreationOptions::DisplayWithoutAnimation);
    EventCounter events;
    events.Watch(view);
    view->SetIsCloseEnable(false);
    view->CloseDialog(true);
    view->OnShroudClicked();
    view->HandleCloseButton();
    // Thirty frames are 0.5 s, twice the closing time, so a close that was merely delayed would
    // show up here.
    StepFrames(30);
    EXPECT_EQ(events.closingBegin, 0);
    EXPECT_FALSE(ObjectOf(view).IsDestroyed());
    view->SetIsCloseEnable(true);
    view->HandleCloseButton();  // closes by id through the service
    EXPECT_EQ(events.closingBegin, 1);
}

TEST_F(UIServiceTest, ShroudTapsCountOnlyWhenFullyShown) {
    Start();
    TestView* view = Show("TestDialog");
    Shroud* shroud = Ui().GetShroud(view);
    const engine::Vector2 beside{60, 60};  // screen pixels, on the shroud and off the dialog's panel
    StepFrame();
    EXPECT_TRUE(engine::UIInput::Tap(beside));  // the shroud's button swallows it...
    EXPECT_EQ(view->shroudClicks, 0);           // ...but ignores it while fading in
    // Completes the 0.5 s fade-in, after which the same tap reaches the view and starts its close.
    Driver().AdvanceSeconds(0.6);
    EXPECT_FLOAT_EQ(shroud->shroudImage->GetColor().a, 0.85f);
    engine::UIInput::Tap(beside);
    EXPECT_EQ(view->shroudClicks, 1);
    // Now fading out: taps do nothing.
    engine::UIInput::Tap(beside);
    EXPECT_EQ(view->shroudClicks, 1);
    StepFrame();
    engine::UIInput::Tap(beside);
    EXPECT_EQ(view->shroudClicks, 1);
}

TEST_F(UIServiceTest, ShroudFadesAndItsOwnRules) {
    Start();
    TestView* view = Show("TestDialog");
    Shroud* shroud = Ui().GetShroud(view);
    engine::Weak<Shroud> handle(shroud);
    // A straight blend from transparent black to the colour over the dialog's InDuration (0.5 s).
    Driver().AdvanceSeconds(0.25);
    engine::Color mid = shroud->shroudImage->GetColor();
    // Half of the 0.5 s gives half of 0.85, or 0.425. The tolerance is about one frame's change,
    // 0.85 / 30 = 0.028.
    EXPECT_NEAR(mid.a, 0.85f * 0.5f, 0.03f);
    EXPECT_FLOAT_EQ(mid.r, 0);
    // Closed while still fading in: the fade-out starts from the full colour and the fade-in stops.
    Ui().CloseDialog(view->ViewUID());
    EXPECT_FLOAT_EQ(shroud->shroudImage->GetColor().a, 0.85f);
    StepFrames(2);
    // Falling, and not climbing back, although the fade-in had 0.25 s left when the close came.
    EXPECT_LT(shroud->shroudImage->GetColor().a, 0.85f);
    EXPECT_FALSE(shroud->IsInteractable());
    Driver().AdvanceSeconds(0.3);
    EXPECT_FALSE(handle);

    // Without a linked dialog a tap only logs.
    SceneObject* loose = Rt().GetTemplates().Instantiate("Shroud", Ui().GetDialogsRoot());
    auto* orphan = loose->GetComponent<Shroud>();
    // Made interactable by hand because no fade-in has run, and the click would otherwise be
    // ignored.
    orphan->shroudGroup->SetInteractable(true);
    orphan->button->Click();
    EXPECT_EQ(Logs().Lines(LogLevel::Error),
              (std::vector<std::string>{"The Shroud item does not have a dialog controller linked"}));
}

TEST_F(UIServiceTest, ClipLengthsBecomeTheDurations) {
    Start();
    TestView* view = Show("ClipDialog");
    // The clip player lacked the show clip: repaired with an error line at creation.
    EXPECT_EQ(
        Logs().Lines(LogLevel::Error),
        (std::vector<std::string>{
            "View ClipDialog of kind Dialog: its show clip 'open' is not assigned to its clip player"}));
    EXPECT_TRUE(view->dialogAnimation->HasClip("open"));
    EXPECT_FLOAT_EQ(view->InDuration(), 0.5f);
    // The opening waits exactly the clip's length.
    Driver().AdvanceSeconds(0.45);
    EXPECT_LT(Opacity(view), 1);
    Driver().AdvanceSeconds(0.1);
    EXPECT_FLOAT_EQ(Opacity(view), 1);

    // A duration of 0 reads as 0.01 s: the shroud is fully shown after one frame.
    TestView* quick = Show("TestDialog");
    // Changed after the view was created. The lower limit is applied when InDuration() is read, so
    // the field itself stays 0.
    quick->inDuration = 0;
    EXPECT_FLOAT_EQ(quick->InDuration(), 0.01f);
}

TEST_F(UIServiceTest, ZeroInDurationShroudFadesInOverOneHundredth) {
    Start();
    // Registering the name again replaces the fixture's template for this test. It has to happen
    // before Show, which builds the view from it.
    Rt().GetTemplates().Register("TestDialog", [](SceneObject& root) {
        BuildTestView(root, ViewType::Dialog);
        root.GetComponent<TestView>()->inDuration = 0;
    });
    TestView* view = Show("TestDialog");
    Shroud* shroud = Ui().GetShroud(view);
    EXPECT_FALSE(shroud->IsInteractable());
    // One frame lasts 1/60 s, about 0.017 s, which is longer than the 0.01 s minimum, so a single
    // step finishes the fade.
    StepFrame();
    EXPECT_TRUE(shroud->IsInteractable());
    EXPECT_FLOAT_EQ(Opacity(view), 1);  // the curve is past its end at once
}

// The service counts operations and does not pair them by description: the locker appears with the
// first start, is shared by the second and goes when the count returns to 0.
TEST_F(UIServiceTest, BlockingOperationsKeepOneLockerWhileAnyRuns) {
    Start();
    Broker().Dispatch(UiBlockingOperationStart{"load"});
    UILocker* locker = Ui().GetUILocker();
    ASSERT_NE(locker, nullptr);
    EXPECT_EQ(locker->Object().Parent(), Ui().GetLockerRoot());
    engine::Weak<UILocker> handle(locker);
    Broker().Dispatch(UiBlockingOperationStart{});
    EXPECT_EQ(Ui().GetUILocker(), locker);
    // The locker swallows taps meant for what lies beneath.
    TestView* view = Show("TestDialog", ViewCreationOptions::DisplayWithoutAnimation);
    // Lets the shroud finish fading in, so that it would accept the tap. That it gets none is then
    // the locker's doing.
    Driver().AdvanceSeconds(0.6);
    engine::UIInput::Tap({60, 60});
    EXPECT_EQ(view->shroudClicks, 0);
    Broker().Dispatch(UiBlockingOperationEnd{"load"});
    EXPECT_TRUE(handle);
    Broker().Dispatch(UiBlockingOperationEnd{});
    EXPECT_FALSE(handle);
    EXPECT_EQ(Ui().GetUILocker(), nullptr);
    // An end without a start is still logged, but the count stays at 0 and does not go below it.
    Broker().Dispatch(UiBlockingOperationEnd{"late"});
    EXPECT_EQ(Ui().BlockingOperationsCount(), 0u);
    // The same point as before now reaches the shroud. The tap also closes the dialog, which is
    // where the last expected log line comes from.
    engine::UIInput::Tap({60, 60});
    EXPECT_EQ(view->shroudClicks, 1);
    const std::string p = kPrefix;
    // Each signal logs its own name without the prefix, followed by the service's line with the
    // count after the change. An empty description is written as UNKNOWN.
    EXPECT_EQ(InfoLines(), (std::vector<std::string>{
                               "UiBlockingOperationStart",
                               p + "Added operation. Description: load. Blocking operations count: 1",
                               "UiBlockingOperationStart",
                               p + "Added operation. Description: UNKNOWN. Blocking operations count: 2",
                               "UiBlockingOperationEnd",
                               p + "Removed operation. Description: load. Blocking operations count: 1",
                               "UiBlockingOperationEnd",
                               p + "Removed operation. Description: UNKNOWN. Blocking operations count: 0",
                               "UiBlockingOperationEnd",
                               p + "Removed operation. Description: late. Blocking operations count: 0",
                               p + "Dialog 0 started to close",
                           }));
    // A view's helpers dispatch the same signals.
    view = Show("TestDialog");
    view->StartBlockingOperation("busy");
    EXPECT_EQ(Ui().BlockingOperationsCount(), 1u);
}

// Starts with empty view lists and no roots, so the service has to make a locker root when the
// first operation needs one.
TEST_F(UIServiceTest, LockerWithoutRootGetsADefaultOneAndADoubleDestroyOnlyLogs) {
    Start("[]", "[]", false);
    Broker().Dispatch(UiBlockingOperationStart{});
    SceneObject* root = Ui().GetLockerRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name(), "Default Locker Root");
    EXPECT_EQ(root->Parent(), nullptr);
    UILocker* locker = Ui().GetUILocker();
    locker->destroy();
    // Called again with no frame in between; the repeat must leave an error line and do nothing
    // more.
    locker->destroy();
    EXPECT_EQ(Logs().Lines(LogLevel::Error),
              (std::vector<std::string>{"Trying to destroy already destroyed object"}));
}

TEST_F(UIServiceTest, ReplacingARootMovesItsViewsInOrder) {
    Start();
    // Without shrouds the root holds exactly the three views, which keeps the child indexes below
    // simple.
    TestView* a = Show("TestDialog", ViewCreationOptions::NoShroud);
    TestView* b = Show("TestDialog", ViewCreationOptions::NoShroud);
    TestView* c = Show("TestDialog", ViewCreationOptions::NoShroud);
    SceneObject& replacement = Roots()->CreateChild("NewDialogs");
    replacement.AddComponent<engine::UIRect>().Stretch();
    Services::IUIService& chained = Ui().SetDialogsRoot(&replacement);
    EXPECT_EQ(&chained, &Ui());
    EXPECT_EQ(Ui().GetDialogsRoot(), &replacement);
    ASSERT_EQ(replacement.ChildCount(), 3u);
    // The order of siblings is the order of drawing, so a move that changed it would put an older
    // dialog above a newer one.
    EXPECT_EQ(replacement.Child(0), &ObjectOf(a));
    EXPECT_EQ(replacement.Child(1), &ObjectOf(b));
    EXPECT_EQ(replacement.Child(2), &ObjectOf(c));
    EXPECT_EQ(Roots()->Find(UIRootNames::Dialogs)->ChildCount(), 0u);
}

TEST_F(UIServiceTest, AViewDestroyedWithoutClosingIsForgotten) {
    Start();
    TestView* first = Show("TestDialog");
    TestView* second = Show("TestDialog");
    // Destroys the view directly, bypassing CloseDialog. The service must drop it all the same, or
    // its last dialog would be a view that no longer exists.
    second->Destroy();
    EXPECT_EQ(Ui().GetLastDialog(), first);
    EXPECT_EQ(Ui().OpenViewCount(), 1u);
    // The second view had id 1, which is now as unknown as one that was never given out.
    EXPECT_THROW(Ui().CloseDialog("1"), std::runtime_error);
    first->Destroy();
    EXPECT_EQ(Ui().GetLastDialog(), nullptr);
    EXPECT_FALSE(Ui().IsDisplayingDialog());
}

// Hiding differs from closing: the object is deactivated and not destroyed, so the same view can
// be displayed again.
TEST_F(UIServiceTest, StartHideAndStartDisplay) {
    Start();
    TestView* view = Show("TestDialog", ViewCreationOptions::DisplayWithoutAnimation);
    EventCounter events;
    events.Watch(view);
    view->StartHide(false);
    EXPECT_EQ(events.closed, 1);  // raised as the hide begins; the service forgets the view
    EXPECT_EQ(Ui().GetLastDialog(), nullptr);
    EXPECT_TRUE(view->IsAnimating());
    // Past the 0.25 s outDuration, so the hide animation has ended.
    Driver().AdvanceSeconds(0.3);
    EXPECT_FALSE(ObjectOf(view).ActiveSelf());
    EXPECT_FALSE(view->IsAnimating());
    // Without animation the view is active, opaque and interactive when the call returns, with no
    // frame stepped.
    view->StartDisplay(true);
    EXPECT_TRUE(ObjectOf(view).ActiveSelf());
    EXPECT_FLOAT_EQ(Opacity(view), 1);
    EXPECT_TRUE(view->ViewGroup()->Interactable());
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

TEST_F(UIServiceTest, TheRootsSitOnOneScreenCanvasInDrawOrder) {
    Start();
    auto* canvas = Roots()->GetComponent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->RenderMode(), engine::CanvasRenderMode::ScreenSpaceOverlay);
    // Later kinds are later siblings, so they draw above the earlier ones.
    std::vector<SceneObject*> expected{Ui().GetScreensRoot(), Ui().GetWidgetsRoot(), Ui().GetDialogsRoot(),
                                       Ui().GetLoaderRoot(), Ui().GetLockerRoot()};
    // Compares the complete list of children, so an additional root or a changed order fails.
    EXPECT_EQ(Roots()->Children(), expected);
    Broker().Dispatch(UiBlockingOperationStart{});
    EXPECT_EQ(Ui().GetUILocker()->Object().Parent(), Ui().GetLockerRoot());
    TestView* screen = Show("TestScreen");
    EXPECT_EQ(ObjectOf(screen).Parent(), Ui().GetScreensRoot());
    // A plain instance under the dialogs root: no id, no stack entry, no shroud.
    SceneObject* plain = Ui().AddViewFromTemplate("TestDialog");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Parent(), Ui().GetDialogsRoot());
    // The one id and the one open view belong to the screen shown above; the plain instance added
    // to neither count.
    EXPECT_EQ(Ui().ViewIdsCounter(), 1);
    EXPECT_EQ(Ui().OpenViewCount(), 1u);
    EXPECT_EQ(Ui().GetDialogsRoot()->ChildCount(), 1u);
    // An unregistered name gives null and an error line here, where CreateDialog throws.
    EXPECT_EQ(Ui().AddViewFromTemplate("Nope"), nullptr);
    EXPECT_EQ(Logs().Lines(LogLevel::Error),
              (std::vector<std::string>{std::string(kPrefix) + "Template Nope is not registered"}));
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

// Drives a shroud's two routines directly, with no dialog or service timing involved.
TEST_F(UIServiceTest, AFadeOutStopsTheFadeInSoTheShroudStaysUntappable) {
    Start();
    SceneObject* object = Rt().GetTemplates().Instantiate("Shroud", Ui().GetDialogsRoot());
    auto* shroud = object->GetComponent<Shroud>();
    shroud->StartRoutine(shroud->show(0.5f));
    // Six frames are 0.1 s, so the fade-in still has 0.4 s to go when the fade-out starts.
    StepFrames(6);
    shroud->StartRoutine(shroud->hide(1.0f));
    Driver().AdvanceSeconds(0.6);  // past the fade-in's end
    // If the fade-in were still running it would have ended by now, 0.7 s after it began, and made
    // the shroud interactable.
    EXPECT_FALSE(shroud->IsInteractable());
    // After 0.6 s of a 1 s fade-out a straight blend would be at 0.85 * 0.4 = 0.34, below the
    // 0.425 limit.
    EXPECT_LT(shroud->shroudImage->GetColor().a, 0.85f * 0.5f);
}

// The opening ends by time and not by the curve's value, and its end sets the final state itself.
TEST_F(UIServiceTest, ACurveThatNeverReachesOneStillEndsTheOpening) {
    Start();
    Rt().GetTemplates().Register("TestDialog", [](SceneObject& root) {
        BuildTestView(root, ViewType::Dialog);
        root.GetComponent<TestView>()->inCurve = engine::EasingCurve::Constant(0.5f);
        // Turned off in the template, so that finding it on at the end proves the opening did it.
        root.GetComponent<engine::OpacityGroup>()->SetInteractable(false);
    });
    TestView* view = Show("TestDialog");
    Driver().AdvanceSeconds(0.45);
    EXPECT_FLOAT_EQ(Opacity(view), 0.5f);
    EXPECT_FALSE(view->ViewGroup()->Interactable());
    // At 0.55 s the 0.5 s opening is over: opacity jumps from the curve's 0.5 to 1, so the dialog
    // is not left half transparent.
    Driver().AdvanceSeconds(0.1);
    EXPECT_FLOAT_EQ(Opacity(view), 1);
    EXPECT_TRUE(view->ViewGroup()->Interactable());
}

}  // namespace
}  // namespace uitest
