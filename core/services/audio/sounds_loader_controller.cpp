/*
 * Lends a scene's clips to the audio service for as long as the scene object lives. Creation adds
 * and preloads them in the service's own lists, which are edited in place through references, and
 * destruction takes them out again and unloads them unless a keep flag is set.
 */
#include "core/services/audio/sounds_loader_controller.h"

#include <algorithm>

namespace Vant::Games::Core::Services {

namespace {

void AddMissing(const std::vector<engine::AudioClipRef>& from, std::vector<engine::AudioClipRef>& into) {
    for (const auto& clip : from) {
        // The search sees clips added earlier in this loop, so a clip listed twice is added and
        // preloaded once. Empty references are skipped.
        if (clip && std::find(into.begin(), into.end(), clip) == into.end()) {
            into.push_back(clip);
            clip->Preload();  // the scene's load pays for it, not the frame that first plays it
        }
    }
}

void RemoveAndUnload(const std::vector<engine::AudioClipRef>& from, std::vector<engine::AudioClipRef>& list) {
    for (const auto& clip : from) {
        if (!clip) {
            continue;
        }
        list.erase(std::remove(list.begin(), list.end(), clip), list.end());
        // Unloading doesn't depend on the clip having been found in the list.
        clip->Unload();
    }
}

}  // namespace

void SoundsLoaderController::OnCreate() {
    DIBehaviour::OnCreate();
    if (_audioService == nullptr) {
        return;
    }
    AddMissing(SoundClips, _audioService->SoundClips());
    AddMissing(MusicClips, _audioService->MusicClips());
}

void SoundsLoaderController::OnDestroy() {
    if (_audioService != nullptr) {
        // Each flag guards its own list, so sounds can outlive the scene while its music is
        // dropped.
        if (!SoundLoadOnce) {
            RemoveAndUnload(SoundClips, _audioService->SoundClips());
        }
        if (!MusicLoadOnce) {
            RemoveAndUnload(MusicClips, _audioService->MusicClips());
        }
    }
    DIBehaviour::OnDestroy();
}

}  // namespace Vant::Games::Core::Services
