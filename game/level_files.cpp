/*
 * Holds a level back until its pictures can be shown, and keeps the remaining ones coming while it
 * is played. OpenWhenHere starts the Wait routine, which polls the fetch each frame and ends by
 * closing the loader and calling `open`; OnCancelled is the other way out. Those three share
 * _waiting and _waitingFor, which describe the one wait that may run at a time. Stream and its
 * Keep routine work apart from them through _streaming, and both routines space their retries with
 * RetryDelay.
 */
#include "game/level_files.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/di_behaviour.h"
#include "core/ui/ui_signals.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "game/game_signals.h"
#include "game/level_templates.h"

using engine::Format;
using engine::Log;

double LevelFiles::RetryDelay(int failures) {
    if (failures <= 1) {
        return FIRST_RETRY;
    }
    // The delays run 2, 4, 8, 16 seconds for failures 1 to 4; the fifth would give 32 and is cut
    // to 30. Capping the exponent at 16 keeps the power small however long the failures go on.
    return std::min(LAST_RETRY, FIRST_RETRY * std::pow(2.0, std::min(failures - 1, 16)));
}

bool LevelFiles::OpenWhenHere(Vant::Games::Core::DIBehaviour& host, const std::string& itemsTemplate,
                              std::function<void()> open, std::function<void()> cancelled) {
    LevelTemplates::FetchFiles(itemsTemplate, true);
    if (!LevelTemplates::FilesHeld(itemsTemplate)) {
        // A wait may still be running although this level can open now. It is stopped without
        // calling its `open`, otherwise a level asked for earlier could open over this one.
        if (_waiting.IsRunning()) {
            host.StopRoutine(_waiting);
            host.Dispatch(Vant::Games::Core::CloseView{true, LOADER_VIEW});
        }
        return false;
    }
    if (_waiting.IsRunning()) {
        // The running wait keeps the callbacks it was started with; the ones passed now are
        // dropped.
        if (_waitingFor == itemsTemplate) {
            return true;
        }
        // The loader is already up for the level being replaced, so only the routine changes and
        // no second ShowView is sent.
        host.StopRoutine(_waiting);
    } else {
        host.Dispatch(
            Vant::Games::Core::ShowView{{}, Vant::Games::Core::ViewCreationOptions::NoShroud, LOADER_VIEW});
    }
    // Subscribing only when the host changes keeps repeated waits on one host from adding a
    // handler each time.
    if (_host != &host) {
        _host = &host;
        host.Subscribe<LoadingCancelled>(
            Vant::Games::Core::Action<LoadingCancelled>::Bind<&LevelFiles::OnCancelled>(this));
    }
    _cancelled = std::move(cancelled);
    _waitingFor = itemsTemplate;
    _waiting = host.StartRoutine(Wait(&host, itemsTemplate, std::move(open)));
    return true;
}

void LevelFiles::OnCancelled(const LoadingCancelled&) {
    if (_host == nullptr || !_waiting.IsRunning()) {
        return;
    }
    Log::Info(Format("LevelFiles: the player stopped waiting for the pictures of '{0}'", _waitingFor));
    _host->StopRoutine(_waiting);
    // The wait's state is cleared before the callback runs, so `cancelled` sees Waiting() as false
    // and may ask for a level again.
    _waiting = engine::RoutineHandle{};
    _waitingFor.clear();
    _host->Dispatch(Vant::Games::Core::CloseView{true, LOADER_VIEW});
    // Moved into a local first: if the callback calls OpenWhenHere, that assigns _cancelled, which
    // must not be the function being executed.
    if (auto cancelled = std::move(_cancelled)) {
        cancelled();
    }
}

// The template name is taken by value because the coroutine outlives the call that starts it; a
// reference could dangle after the first co_await.
engine::Routine LevelFiles::Wait(Vant::Games::Core::DIBehaviour* host, std::string itemsTemplate,
                                 std::function<void()> open) {
    Log::Info(Format("LevelFiles: waiting for the pictures of '{0}'", itemsTemplate));
    int failures = 0;
    while (LevelTemplates::FilesHeld(itemsTemplate)) {
        const engine::FetchProgress progress = LevelTemplates::FilesProgress(itemsTemplate, true);
        host->Dispatch(OnLoadingImageProgress{progress.Fraction()});
        // The count is not reset while this wait lasts, so failures with progress between them
        // still lengthen the delay.
        if (progress.failed) {
            ++failures;
            const double delay = RetryDelay(failures);
            Log::Warning(
                Format("LevelFiles: the pictures of '{0}' did not arrive ({1}); trying again in {2} s",
                       itemsTemplate, progress.error, delay));
            co_await engine::RealSeconds(delay);
            LevelTemplates::FetchFiles(itemsTemplate, true);
        }
        co_await engine::NextFrame();
    }
    host->Dispatch(OnLoadingImageProgress{1.0f});
    host->Dispatch(Vant::Games::Core::CloseView{true, LOADER_VIEW});
    // Done waiting: the level's start may ask again, and finds nothing to wait for.
    _waiting = engine::RoutineHandle{};
    _waitingFor.clear();
    if (open) {
        open();
    }
}

void LevelFiles::Stream(Vant::Games::Core::DIBehaviour& host, const std::string& itemsTemplate,
                        const std::string& nextTemplate) {
    if (_streaming.IsRunning()) {
        host.StopRoutine(_streaming);
    }
    LevelTemplates::FetchFiles(itemsTemplate, true);
    if (!nextTemplate.empty() && nextTemplate != itemsTemplate) {
        LevelTemplates::FetchFiles(nextTemplate, false);
    }
    // With nothing left to fetch for either level, no routine is started.
    if (LevelTemplates::FilesProgress(itemsTemplate, false).Done() &&
        (nextTemplate.empty() || LevelTemplates::FilesProgress(nextTemplate, false).Done())) {
        return;
    }
    _streaming = host.StartRoutine(Keep(itemsTemplate, nextTemplate));
}

engine::Routine LevelFiles::Keep(std::string itemsTemplate, std::string nextTemplate) {
    int failures = 0;
    // The next level's progress is looked at only once the first level is done. The failure count
    // carries over, so the second level starts from the delay already reached.
    for (const std::string& level : {itemsTemplate, nextTemplate}) {
        if (level.empty()) {
            continue;
        }
        for (;;) {
            const engine::FetchProgress progress = LevelTemplates::FilesProgress(level, false);
            if (progress.Done()) {
                break;
            }
            if (progress.failed) {
                ++failures;
                const double delay = RetryDelay(failures);
                Log::Warning(
                    Format("LevelFiles: pictures of '{0}' did not arrive ({1}); trying again in {2} s", level,
                           progress.error, delay));
                co_await engine::RealSeconds(delay);
                // The level played stays first; the next one comes behind it.
                LevelTemplates::FetchFiles(level, level == itemsTemplate);
            }
            co_await engine::RealSeconds(0.25);
        }
    }
}
