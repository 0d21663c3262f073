#pragma once
// The UI service: builds views from the templates named in UISystemSettings, stacks dialogs over
// shrouds, closes views by id or name and covers the UI with the input locker during blocking operations.

#include <string>
#include <string_view>

#include "core/i_service.h"
#include "core/ui/i_view_controller.h"
#include "core/ui/view_type.h"

namespace engine {
class SceneObject;
}

namespace Vant::Games::Core::Services {

class IUIService : public virtual IService {
  public:
    // True from the first view's creation until the stack becomes empty.
    virtual bool IsDisplayingDialog() const = 0;
    virtual void SetIsDisplayingDialog(bool displaying) = 0;
    // Instantiates a template under the dialogs root: no id, no registration, no shroud, no animation.
    // None (with an error line) when the template is not registered.
    virtual engine::SceneObject* AddViewFromTemplate(const std::string& viewTemplate) = 0;
    // Throws when no view has that id.
    virtual void CloseDialog(const std::string& id) = 0;
    // Closes the most recently created open view with that name; only logs when there is none.
    virtual void CloseDialogByName(const std::string& viewName, bool instant) = 0;
    // Throws when the name has no template or the template has no view controller.
    virtual IViewController* CreateDialog(const std::string& viewName, ViewCreationOptions options) = 0;
    // The most recently created view, or after a close the top of the stack; none when empty.
    virtual IViewController* GetLastDialog() = 0;
    virtual IViewController* GetOpenedDialogByViewName(std::string_view viewName) = 0;

    virtual engine::SceneObject* GetScreensRoot() const = 0;
    virtual engine::SceneObject* GetWidgetsRoot() const = 0;
    virtual engine::SceneObject* GetDialogsRoot() const = 0;
    virtual engine::SceneObject* GetLoaderRoot() const = 0;
    virtual engine::SceneObject* GetLockerRoot() const = 0;
    // Each moves the children of the previous root of its kind, in order, under the new one (keeping
    // their local placement) and returns the service for chaining.
    virtual IUIService& SetScreensRoot(engine::SceneObject* root) = 0;
    virtual IUIService& SetWidgetsRoot(engine::SceneObject* root) = 0;
    virtual IUIService& SetDialogsRoot(engine::SceneObject* root) = 0;
    virtual IUIService& SetLoaderRoot(engine::SceneObject* root) = 0;
    virtual IUIService& SetLockerRoot(engine::SceneObject* root) = 0;
};

}  // namespace Vant::Games::Core::Services
