#pragma once
// Base class of scene behaviours. Its creation step injects the object (App::Inject), calls
// OnAppInitialized and marks it started; every subscription made through it is undone when it is destroyed.
//
//   class GameScreen : public DIBehaviour {
//       VANT_INJECT(GameScreen, DIBehaviour, &GameScreen::_gamePlayDataService);
//       IGamePlayDataService* _gamePlayDataService = nullptr;
//     protected:
//       void OnAppInitialized() override {
//           Subscribe<HelpCountChanged>(Action<HelpCountChanged>::Bind<&GameScreen::OnHelpCountChanged>(this));
//       }
//   };

#include <functional>
#include <memory>
#include <vector>

#include "core/i_signals_broker.h"
#include "core/injection/inject.h"
#include "engine/loop/routine.h"
#include "engine/scene/component.h"

namespace Vant::Games::Core {

class DIBehaviour : public engine::Component, public ISignalsBroker {
    // A registered root, so that behaviours injecting themselves through this base always reach the
    // nearest registered class of their own.
    VANT_INJECT(DIBehaviour, void);

  public:
    DIBehaviour();

    void DispatchErased(const SignalType& type, const void* message) final;
    void SubscribeErased(const SignalType& type, const INotifier& entry) final;
    void UnsubscribeErased(const SignalType& type, const INotifier& entry) final;

    bool HasFinishedCreation() const { return _started; }

  protected:
    void OnCreate() override;
    virtual void OnAppInitialized() {}
    void OnDestroy() override;
    // Ends once the creation step has finished.
    engine::Routine WaitForStarted();

    bool _started = false;
    ISignalsBroker* _sharedSignalsBroker = nullptr;
    std::unique_ptr<std::vector<std::function<void()>>> _unsubscribeAction;
};

}  // namespace Vant::Games::Core
