/*
 * Runs one showing of the star-rating prompt. InitWithData stores the show reason, records the
 * showing with the rating service, sends an analytics event and resets the stars. Star taps then
 * move _currentRate, which OnRateUsClick reports as a one-based rating and StoreRedirect reads
 * again a frame later. A missing service or view object only skips its own step. The delayed call
 * that reveals the later button is bound to this object, so OnDestroy has to remove it.
 */
#include "game/ui/rate_us_dialog.h"

#include "core/services/contracts/shared_types.h"
#include "core/time_utils.h"
#include "engine/loop/routine.h"
#include "engine/scene/scene_object.h"
#include "game/game_signals.h"

using Vant::Games::Core::Services::AnalyticSendType;
using Vant::Games::Core::Services::ParameterMap;

namespace {
void Show(const engine::Weak<engine::SceneObject>& o, bool shown) {
    if (engine::SceneObject* s = o.Get()) {
        s->SetActive(shown);
    }
}
}  // namespace

void RateUsDialog::InitWithData(const std::any& data) {
    // The payload is the show reason: text or nothing; anything else is a caller's error.
    if (!data.has_value()) {
        _reason.clear();
    } else if (const auto* text = std::any_cast<std::string>(&data)) {
        _reason = *text;
    } else if (const auto* chars = std::any_cast<const char*>(&data)) {
        // A null pointer becomes an empty reason, since building a std::string from null is
        // undefined.
        _reason = *chars != nullptr ? *chars : "";
    } else {
        // Thrown before the showing is counted, so a wrong payload leaves the rating service
        // untouched.
        throw std::bad_any_cast();
    }

    Show(buttonMaybeLater, false);
    if (_delayedCallService != nullptr) {
        _delayedCallService->DelayedCall(MAYBE_LATER_DELAY,
                                         engine::Delegate<void()>::Bind<&RateUsDialog::ShowMaybeLater>(this));
    }
    if (_rateUsService != nullptr) {
        // Recorded on opening, not on an answer, so a dismissed prompt counts as a showing too.
        _rateUsService->SetIsNeedToShowRateUsDialog(false);
        _rateUsService->SetShowRateUsTimeStamp(Vant::Games::Core::TimeUtils::GetTimestamp("s"));
        _rateUsService->SetShowRateUsCount(_rateUsService->ShowRateUsCount() + 1);
    }
    _currentRate = -1;
    if (_analyticService != nullptr) {
        ParameterMap params;
        params.Set("pop_up_id", std::string("rate_us_dialog"));
        params.Set("show_reason", std::string("time_to_show"));
        params.Set("result", std::string("showed"));
        _analyticService->CustomEvent("pop_up", params, false, AnalyticSendType::AppMetrica);
    }
    OnStarClick(-1);
}

void RateUsDialog::ShowMaybeLater() {
    if (!IsDestroyed()) {
        Show(buttonMaybeLater, true);
    }
}

void RateUsDialog::OnStarClick(int starIndex) {
    Show(buttonRate, starIndex >= 0);
    Show(buttonRateDisabled, starIndex < 0);
    _currentRate = starIndex;
    // Index 2 lights stars 0, 1 and 2; -1 lights none. The cast keeps the comparison signed:
    // against an unsigned k, -1 would turn into a huge value and light every star.
    for (std::size_t k = 0; k < stars.size(); ++k) {
        Show(stars[k], static_cast<int>(k) <= starIndex);
    }
}

void RateUsDialog::SendRateUs(std::int32_t result) {
    if (_analyticService == nullptr) {
        return;
    }
    ParameterMap params;
    params.Set("show_reason", _reason);
    params.Set("rate_result", result);
    _analyticService->RateUs(params, AnalyticSendType::AppMetrica);
}

void RateUsDialog::OnRateUsClick() {
    if (_audioService != nullptr) {
        _audioService->PlaySound(Vant::Games::Core::Services::Sounds::Tap, true, true);
    }
    // The index is zero-based, so a tap on the fifth star, index 4, is reported as 5.
    SendRateUs(_currentRate + 1);
    if (_rateUsService != nullptr) {
        _rateUsService->SetIsGameRated(true);
    }
    StartRoutine(StoreRedirect());
    CloseDialog(false);
}

engine::Routine RateUsDialog::StoreRedirect() {
    co_await engine::NextFrame();
    // Index 4 passes the threshold of 3; index 3, a rating of 4, does not.
    if (_currentRate > STORE_THRESHOLD && _rateUsService != nullptr) {
        _rateUsService->GotoStore();
    }
}

void RateUsDialog::OnExitClick() {
    if (_audioService != nullptr) {
        _audioService->PlaySound(Vant::Games::Core::Services::Sounds::Tap, true, true);
    }
    CloseDialog(false);
}

// Closing is allowed from the shroud whether or not the view's close permission is on; after a level the
// prompt stands between the player and the next picture, so a stray tap beside it must not dismiss it:
// only its buttons close it there.
void RateUsDialog::OnShroudClicked() {
    if (_reason == LEVEL_END_REASON) {
        return;
    }
    // The permission is lifted only around the close call and then put back as it was.
    bool enabled = IsCloseEnable();
    SetIsCloseEnable(true);
    CloseDialog(false);
    SetIsCloseEnable(enabled);
}

void RateUsDialog::onClosedInternal() {
    SendRateUs(0);
    Dispatch(RateUsDialogClosed{});
    BaseViewController::onClosedInternal();
}

void RateUsDialog::OnDestroy() {
    if (_delayedCallService != nullptr) {
        _delayedCallService->RemoveDelayedCallsTo(
            engine::Delegate<void()>::Bind<&RateUsDialog::ShowMaybeLater>(this));
    }
    BaseViewController::OnDestroy();
}
