#include "game/ui/rate_us_dialog.h"

#include "core/services/contracts/shared_types.h"
#include "core/time_utils.h"
#include "game/game_signals.h"

using Vant::Games::Core::Services::AnalyticSendType;
using Vant::Games::Core::Services::Callback;
using Vant::Games::Core::Services::ParameterMap;
using Vant::Games::Core::Services::Sounds;

void RateUsDialog::InitWithData(const std::any& data) {
    // Text or none; anything else is the caller's mistake.
    _reason = data.has_value() ? std::any_cast<std::string>(data) : std::string();
    if (auto* later = buttonMaybeLater.Get()) {
        later->SetActive(false);
    }
    _delayedCallService->DelayedCall(MAYBE_LATER_DELAY, Callback::Bind<&RateUsDialog::ShowMaybeLater>(this));
    _rateUsService->SetIsNeedToShowRateUsDialog(false);
    _rateUsService->SetShowRateUsTimeStamp(Vant::Games::Core::TimeUtils::GetTimestamp("s"));
    _rateUsService->SetShowRateUsCount(_rateUsService->ShowRateUsCount() + 1);
    _currentRate = -1;
    ParameterMap map{{"pop_up_id", std::string("rate_us_dialog")},
                     {"show_reason", std::string("time_to_show")},
                     {"result", std::string("showed")}};
    _analyticService->CustomEvent("pop_up", map, false, AnalyticSendType::AppMetrica);
    OnStarClick(-1);
}

void RateUsDialog::ShowMaybeLater() {
    if (auto* later = buttonMaybeLater.Get()) {
        later->SetActive(true);
    }
}

void RateUsDialog::OnStarClick(int starIndex) {
    if (auto* b = buttonRate.Get()) {
        b->SetActive(starIndex >= 0);
    }
    if (auto* b = buttonRateDisabled.Get()) {
        b->SetActive(starIndex < 0);
    }
    _currentRate = starIndex;
    for (std::size_t k = 0; k < stars.size(); ++k) {
        if (auto* star = stars[k].Get()) {
            star->SetActive(static_cast<int>(k) <= starIndex);
        }
    }
}

void RateUsDialog::SendRateUs(int result) {
    ParameterMap map{{"show_reason", _reason}, {"rate_result", result}};
    _analyticService->RateUs(map, AnalyticSendType::AppMetrica);
}

void RateUsDialog::OnRateUsClick() {
    _audioService->PlaySound(Sounds::Tap, true, true);
    SendRateUs(_currentRate + 1);
    _rateUsService->SetIsGameRated(true);
    StartRoutine(StoreRedirect());
    CloseDialog(false);
}

engine::Routine RateUsDialog::StoreRedirect() {
    co_await engine::NextFrame();
    if (_currentRate > STORE_ABOVE) {
        _rateUsService->GotoStore();
    }
}

void RateUsDialog::OnExitClick() {
    _audioService->PlaySound(Sounds::Tap, true, true);
    CloseDialog(false);
}

void RateUsDialog::OnShroudClicked() {
    const bool enabled = IsCloseEnable();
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
        _delayedCallService->RemoveDelayedCallsTo(Callback::Bind<&RateUsDialog::ShowMaybeLater>(this));
    }
    BaseViewController::OnDestroy();
}
