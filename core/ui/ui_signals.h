#pragma once
// The UI signals: asking for views, closing them by name, the generic alert, and blocking operations
// (the UI is covered by the input locker while at least one runs).

#include <any>
#include <optional>
#include <string>

#include "core/ui/alert_types.h"
#include "core/ui/view_type.h"

namespace Vant::Games::Core {

struct ShowView {
    std::any Data;  // handed to the new view's InitWithData; may be empty
    ViewCreationOptions Options = ViewCreationOptions::None;
    std::string ViewName;
};

struct CloseView {
    bool Instant = false;
    std::string ViewName;
};

struct ShowAlert {
    AlertDialogType AlertType = AlertDialogType::Ok;
    AlertCloseHandler CloseDelegate;  // may be empty
    std::any Payload;                 // handed back to CloseDelegate
    std::string Title;
    TextAlignmentOptions TitleAlignment;
    std::string Message;
    TextAlignmentOptions MessageAlignment;
    std::string PositiveButtonText;
    std::string NegativeButtonText;
};

struct UiBlockingOperationStart {
    std::optional<std::string> OperationDescription;
};

struct UiBlockingOperationEnd {
    std::optional<std::string> OperationDescription;
};

}  // namespace Vant::Games::Core
