#pragma once
// The kinds of views and the flags a view is created with.

#include <cstdint>

namespace Vant::Games::Core {

// Chooses the root a view is placed under; only dialogs get a shroud, screens never animate.
enum class ViewType : std::int32_t { Screen = 0, Widget = 1, Dialog = 2, Loader = 3, Locker = 4 };

enum class ViewCreationOptions : std::int32_t {
    None = 0,
    CreateWithoutDisplaying = 1,  // carried, not acted upon
    DisplayWithoutAnimation = 2,
    NoShroud = 4,
    DontRemoveOnSceneChange = 8,  // carried, not acted upon
};

constexpr ViewCreationOptions operator|(ViewCreationOptions a, ViewCreationOptions b) {
    return static_cast<ViewCreationOptions>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
constexpr ViewCreationOptions operator&(ViewCreationOptions a, ViewCreationOptions b) {
    return static_cast<ViewCreationOptions>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}
constexpr bool HasFlag(ViewCreationOptions set, ViewCreationOptions flag) {
    return flag != ViewCreationOptions::None && (set & flag) == flag;
}

// The framework's own view names; the game's are listed with its loader.
struct ViewNames {
    static constexpr const char* TutorialDialog = "TutorialDialog";
    static constexpr const char* AlertDialog = "AlertDialog";
};

}  // namespace Vant::Games::Core
