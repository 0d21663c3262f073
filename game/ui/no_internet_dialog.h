#pragma once
// Tells the player there is no connection (view "NoInternetDialog"). Retry and close both ask for a new
// connection check under a blocking operation that ends when the dialog has closed; a showing starts at
// most one such operation however often its buttons are tapped.

#include "core/ui/base_view_controller.h"

class NoInternetDialog : public Vant::Games::Core::BaseViewController {
  public:
    void OnRetryClick() { Retry(); }
    void OnCloseClick() { Retry(); }

  protected:
    void onClosedInternal() override;

  private:
    void Retry();
    bool _blocking = false;
};
