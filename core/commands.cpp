/*
 * Runs queued commands one at a time, each successful completion starting the next, until the
 * queue is empty or a command fails and the sequence's scene object is destroyed.
 */
#include "core/commands.h"

#include "engine/base/log.h"
#include "engine/base/type_name.h"

namespace Vant::Games::Core {

std::string BaseCommand::ToString() const {
    return engine::TypeNames::Of(typeid(*this));
}

void SequenceCommand::OnAppInitialized() {
    Object().SetSurviveSceneChange(true);
    NextCommand();
}

void SequenceCommand::OnDestroy() {
    _completions.clear();
    DIBehaviour::OnDestroy();
}

void SequenceCommand::NextCommand() {
    if (_commands.empty()) {
        _commands.clear();
        engine::SceneObject::Destroy(&Object());
        return;
    }
    std::shared_ptr<BaseCommand> command = _commands.front();
    engine::Log::Info("Next command => " + command->ToString());
    _commands.pop_front();
    _started.push_back(command);
    // Connected before Execute because a command may complete inside it; connecting afterwards
    // would miss that event and the sequence would never advance.
    _completions.push_back(command->Complete.Connect(
        engine::Delegate<void(bool)>::Bind<&SequenceCommand::OnCommandComplete>(this)));
    command->Execute();
}

void SequenceCommand::OnCommandComplete(bool success) {
    if (success) {
        NextCommand();
    } else {
        _commands.clear();
        engine::SceneObject::Destroy(&Object());
    }
}

}  // namespace Vant::Games::Core
