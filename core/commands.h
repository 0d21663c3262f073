#pragma once
// Chains of asynchronous commands. A command finishes, at once or later, by calling DispatchComplete; a
// sequence runs its commands in order, stops at the first failure and removes itself when done.
//
//   class Boot : public SequenceCommand {
//     public:
//       Boot() { AddCommand(std::make_shared<LoadProfile>()); AddCommand(std::make_shared<ShowLobby>()); }
//   };
//   SequenceCommand::Create<Boot>();

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/di_behaviour.h"
#include "engine/base/event.h"
#include "engine/scene/scene_object.h"

namespace Vant::Games::Core {

class BaseCommand {
  public:
    virtual ~BaseCommand() = default;
    engine::Event<bool> Complete;

    virtual void DispatchComplete(bool success) { Complete.Raise(success); }
    virtual void Execute() {}
    // The text form used in the sequence's log: the dotted class name unless a command says otherwise.
    virtual std::string ToString() const;
};

class SequenceCommand : public DIBehaviour {
  public:
    template <typename T>
    static void Create() {
        static_assert(std::is_base_of_v<SequenceCommand, T>);
        engine::SceneObject::Create("SequenceCommand").AddComponent<T>();
    }

    void AddCommand(std::shared_ptr<BaseCommand> command) { _commands.push_back(std::move(command)); }
    void Execute() { NextCommand(); }

  protected:
    void OnAppInitialized() override;
    void OnDestroy() override;

  private:
    void NextCommand();
    void OnCommandComplete(bool success);

    std::deque<std::shared_ptr<BaseCommand>> _commands;
    // Commands already started stay alive until the sequence goes: their completion may still be running.
    std::deque<std::shared_ptr<BaseCommand>> _started;
    // This sequence in the started commands' Complete events; a command kept alive elsewhere must not call
    // back into a sequence that is gone.
    std::vector<engine::Subscription> _completions;
};

}  // namespace Vant::Games::Core
