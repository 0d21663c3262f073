#pragma once
// The framework's authored templates, built with the engine's UI toolkit:
//   "Shroud"     full-screen image and button that dims what lies beneath a dialog (black at 85 %)
//   "UILocker"   full-screen transparent cover on its own top canvas that swallows every tap
//   "AlertDialog" a panel with title, body, one OK button or a negative/positive pair, a close button
//                and a turning busy wheel
//   "UIRoots"    the views container: a screen-space canvas holding the screens, widgets, dialogs,
//                loader and locker roots in that order, so later kinds draw above earlier ones
// UISystemSettings names them; the game may register its own look under the same names first.

namespace engine {
class SceneObject;
class Templates;
}  // namespace engine

namespace Vant::Games::Core {

namespace Services {
class IUIService;
}

struct UITemplateNames {
    static constexpr const char* Shroud = "Shroud";
    static constexpr const char* UILocker = "UILocker";
    static constexpr const char* AlertDialog = "AlertDialog";
    static constexpr const char* UIRoots = "UIRoots";
};

// Names of the five roots inside "UIRoots".
struct UIRootNames {
    static constexpr const char* Screens = "ScreensRoot";
    static constexpr const char* Widgets = "WidgetsRoot";
    static constexpr const char* Dialogs = "DialogsRoot";
    static constexpr const char* Loader = "LoaderRoot";
    static constexpr const char* Locker = "LockerRoot";
};

// With `replace` false, names that are already registered keep their builders.
void RegisterUITemplates(engine::Templates& templates, bool replace = true);

// Instantiates "UIRoots" (under `parent`, or at the top level) and hands its five roots to the service,
// chaining the setters in the order screens, widgets, dialogs, loader, locker. Returns the container.
engine::SceneObject& CreateUIRoots(Services::IUIService& ui, engine::SceneObject* parent = nullptr);

}  // namespace Vant::Games::Core
