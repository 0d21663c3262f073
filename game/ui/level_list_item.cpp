/*
 * Fills one cell of the level list from a level's configuration and saved progress, and reports
 * taps on it. SetData rewrites the cell on every refill, because a cell is reused for other levels
 * while the list scrolls; a null level hides the content and drops the record, after which a tap
 * gets no further than its sound. Preview pictures come from a cache held by the runtime, so items
 * share them.
 */
#include "game/ui/level_list_item.h"

#include <map>
#include <memory>
#include <string>

#include "core/app.h"
#include "core/services/contracts/shared_types.h"
#include "engine/base/format.h"
#include "engine/render/texture.h"
#include "engine/resources/resources.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "game/completed_levels.h"
#include "game/util/image_extension.h"

namespace {

// Level previews, loaded once per runtime: a row refilled while scrolling must not read the file again.
struct PreviewCache {
    explicit PreviewCache(engine::Runtime&) {}
    std::map<std::string, std::shared_ptr<engine::Sprite>> sprites;

    // Tries the path with ".png" added first, then as given: "a/b" is looked up as "a/b.png" and
    // then as "a/b".
    std::shared_ptr<engine::Sprite> Get(const std::string& path) {
        auto it = sprites.find(path);
        if (it != sprites.end()) {
            return it->second;
        }
        std::shared_ptr<engine::Sprite> sprite;
        auto file = engine::Resources::Shared().Resolve(path + ".png");
        if (!file) {
            file = engine::Resources::Shared().Resolve(path);
        }
        if (file) {
            if (auto texture = engine::Texture::LoadPng(file->string())) {
                sprite = engine::Sprite::Create(texture);
            }
        }
        if (!sprite) {
            engine::Log::Warning("LevelListItem: no preview picture \"" + path + "\"");
        }
        // A failed load is stored too, as a null sprite, so a missing picture is searched for and
        // logged once rather than on each refill.
        sprites.emplace(path, sprite);
        return sprite;
    }
};

void Show(const engine::Weak<engine::SceneObject>& o, bool shown) {
    if (engine::SceneObject* s = o.Get()) {
        s->SetActive(shown);
    }
}

}  // namespace

void LevelListItem::SetData(const LevelConfig* levelConfig) {
    if (levelConfig == nullptr) {
        Show(content, false);
        _levelConfig = nullptr;
        _levelProgressData.reset();
        SetNext(false);
        return;
    }
    Show(content, true);
    // Must come before the first use of a service below. Once the data service is set, later
    // refills skip the injection.
    if (_gamePlayDataService == nullptr) {
        Vant::Games::Core::App::Inject(this);
    }
    _isLocked = false;
    _isOpened = true;
    Show(lockImage, false);
    Show(contentHolder, true);
    Show(background, true);

    if (engine::Text* label = levelLabelText.Get()) {
        // Without a locale service the label is the bare id, for example "7".
        std::string format = _localeService != nullptr ? _localeService->GetString(LEVEL_NUMBER_KEY) : "{0}";
        label->SetText(engine::Format(format, levelConfig->id));
    }

    _levelProgressData.reset();
    // If loading throws, the record stays empty: the item still shows its level, with the total
    // taken from the configuration, but a tap selects nothing.
    if (_gamePlayDataService != nullptr) {
        try {
            _levelProgressData = _gamePlayDataService->LoadLevelProgress(levelConfig->id);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("LevelListItem: ") + e.what());
        }
    }
    // The count must be above zero, or an empty record with 0 of 0 found would pass as complete.
    bool completed = _levelProgressData && _levelProgressData->itemsCount > 0 &&
                     _levelProgressData->founded == _levelProgressData->itemsCount;
    if (!completed && _playerPrefsService != nullptr) {
        completed = CompletedLevels::Has(*_playerPrefsService, levelConfig->id);
    }
    _completed = completed;
    ImageExtension::SetAlpha(preview.Get(), completed ? COMPLETED_PREVIEW_ALPHA : 1.0f);
    if (engine::Text* t = progressText.Get()) {
        // A record with 3 of 12 found reads "3 / 12". With no record and 12 items configured it
        // reads "0 / 12", or "12 / 12" if the store knows the level as completed.
        std::int32_t total = _levelProgressData ? _levelProgressData->itemsCount : levelConfig->itemsCount;
        // A level played through reads as all found, even while it is being played again.
        std::int32_t found = completed ? total : _levelProgressData ? _levelProgressData->founded : 0;
        t->SetText(std::to_string(found) + " / " + std::to_string(total));
    }
    Show(doneMark, completed);
    // Clears the mark left by the cell's former level, so a caller that wants it must call SetNext
    // after SetData.
    SetNext(false);

    _levelConfig = levelConfig;
    if (engine::Image* p = preview.Get()) {
        p->SetSprite(engine::Runtime::Current().Extension<PreviewCache>().Get(levelConfig->preview));
    }
}

void LevelListItem::SetNext(bool next) {
    _next = next;
    Show(nextMark, next);
}

void LevelListItem::OnLevelImageButtonClick() {
    if (_isLocked) {
        return;
    }
    if (_audioService != nullptr) {
        _audioService->PlaySound(Vant::Games::Core::Services::Sounds::Tap, true, true);
    }
    // The id sent out is read from the progress record, so a level without one cannot be selected.
    if (!_isOpened || !_levelProgressData) {
        return;
    }
    if (OnLevelSelected) {
        OnLevelSelected(_levelProgressData->id);
    }
}

void LevelListItem::OnDestroy() {
    OnLevelSelected = {};
    DIBehaviour::OnDestroy();
}
