#pragma once
// Announces the special pictures (view "SpecialImagesDialog"). Go, close and a tap on the shroud all
// dispatch SpecialLevelsDialogGoButtonClick and close the dialog at once.

#include "core/ui/base_view_controller.h"

class SpecialImagesDialog : public Vant::Games::Core::BaseViewController {
  public:
    void OnGoClick();
    void OnCloseClick();
    void OnShroudClicked() override { OnCloseClick(); }
};
