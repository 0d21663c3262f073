/*
 * Runs one hint at a time as a tween sequence: camera move, then the item's colour out and back.
 * Show starts it and blocks the UI; the flight ends either in OnShown, when the sequence
 * completes, or in EndFlight, when a new hint or Cancel cuts it short. Both test and clear
 * _running before sending UiBlockingOperationEnd, so a flight sends that signal once. _flashing
 * remembers the item whose colour must be put back.
 */
#include "game/level_hints.h"

#include <algorithm>
#include <random>
#include <vector>

#include "core/services/contracts/shared_types.h"
#include "core/ui/ui_signals.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/tween/tween.h"
#include "game/game_look.h"
#include "game/i_game_play_data_service.h"
#include "game/level_analytics.h"
#include "game/level_image.h"
#include "game/level_item.h"
#include "game/pinch_zoom_camera.h"

using Vant::Games::Core::UiBlockingOperationEnd;
using Vant::Games::Core::UiBlockingOperationStart;

namespace {
std::mt19937& Random() {
    static std::mt19937 engineState(std::random_device{}());
    return engineState;
}
}  // namespace

LevelHints::LevelHints(Vant::Games::Core::ISignalsBroker& broker, IGamePlayDataService& data,
                       LevelAnalytics& analytics)
    : _broker(broker), _data(data), _analytics(analytics) {}

void LevelHints::Show(const Stage& stage) {
    // Ending the earlier flight first sends its blocking end before the new start, so the two
    // operations do not overlap.
    EndFlight();
    _broker.Dispatch(UiBlockingOperationStart{});
    _data.RecordHintUse();

    std::vector<LevelItem*> remaining = LevelImage::RemainingItems(_data.LevelImage());
    // Returning here also protects the distribution below, whose upper bound would wrap round to a
    // huge number for an empty list. The block just started is ended since no flight will do it.
    if (remaining.empty()) {
        _broker.Dispatch(UiBlockingOperationEnd{});
        return;
    }
    std::uniform_int_distribution<std::size_t> pick(0, remaining.size() - 1);
    LevelItem* item = remaining[pick(Random())];

    if (auto* pinch = stage.pinch.Get()) {
        pinch->zoom = pinch->clampMin;
    }
    const LevelConfig* config = _data.CurrentLevelConfig();
    engine::Camera* camera = stage.camera ? stage.camera.Get() : engine::Camera::Main();
    auto sequence = engine::Tween::Sequence();
    sequence.SetTarget(stage.owner);
    if (camera != nullptr) {
        engine::Vector3 at = item->GetTransform().Position();
        // The steps run one after another: 0.66 s of camera movement and two colour changes of
        // 0.33 s, about 1.32 s in all. Without a camera or a sprite the matching part is left out.
        sequence.Append(
            engine::Tween::Move(camera->GetTransform(), {at.x, at.y, stage.cameraZ}, HINT_CAMERA_MOVE));
    }
    if (engine::SpriteRenderer* sprite = item->spriteRenderer) {
        auto colour = [sprite](engine::Color end) {
            return engine::Tween::To(
                sprite, [sprite] { return sprite->GetColor(); },
                [sprite](engine::Color c) { sprite->SetColor(c); }, end, HINT_FLASH_TIME);
        };
        sequence.Append(colour(config != nullptr ? config->itemsColor : engine::Color::White()));
        sequence.Append(colour(engine::Color{1, 1, 1, 1}));
    }
    sequence.OnComplete(Vant::Games::Core::Services::Callback::Bind<&LevelHints::OnShown>(this));
    _sequence = sequence;
    _running = true;
    // Held as a weak reference to the object, because the picture may be destroyed before
    // EndFlight wants to restore the colour.
    _flashing = &item->Object();
    PutRing(*item, config);

    _analytics.HintUsed(*item);
}

void LevelHints::OnShown() {
    if (!_running) {
        return;
    }
    _running = false;
    _flashing.Reset();
    _broker.Dispatch(UiBlockingOperationEnd{});
}

void LevelHints::EndFlight() {
    if (!_running) {
        return;
    }
    // Cleared before the sequence is killed, so OnShown would return at once if it were still
    // called and could not send a second end.
    _running = false;
    _sequence.Kill();
    if (engine::SceneObject* o = _flashing.Get()) {
        auto* item = o->GetComponent<LevelItem>();
        // An item found during the flight has its found colour by now and must keep it; only one
        // still hidden goes back to white.
        if (item != nullptr && !item->collected && item->spriteRenderer != nullptr) {
            item->spriteRenderer->SetColor(engine::Color{1, 1, 1, 1});
        }
    }
    _flashing.Reset();
    _broker.Dispatch(UiBlockingOperationEnd{});
}

void LevelHints::Cancel() {
    EndFlight();
}

void LevelHints::PutRing(LevelItem& item, const LevelConfig* level) {
    // An item hinted before keeps the ring it has, so rings do not pile up. Without a sprite there
    // is nothing to size a ring against.
    if (item.Object().Find(LevelItem::HINT_RING) != nullptr || item.spriteRenderer == nullptr ||
        item.spriteRenderer->GetSprite() == nullptr) {
        return;
    }
    const engine::Vector2 size = item.spriteRenderer->GetSprite()->WorldSize();
    auto sprite = engine::Sprite::Create(GameLook::RingTexture());
    const float side = sprite->WorldSize().x;
    if (side <= 0) {
        return;
    }
    auto& ring = item.Object().CreateChild(LevelItem::HINT_RING);
    ring.GetTransform().SetLocalPosition({0, 0, 0});
    // The item may be scaled; the ring is sized in world units against the item's own.
    const engine::Vector3 parentScale = item.GetTransform().LossyScale();
    // The ring is a child and inherits the item's scale, so that scale is divided out again. For a
    // 2 x 1 sprite at scale 2 and a ring texture 3 units wide, world = 4 * 1.5 = 6 and k = 6 / 3 /
    // 2 = 1; drawn at the inherited scale 2, the ring is 6 units wide. A zero x scale skips the
    // division.
    const float world = std::max(size.x * parentScale.x, size.y * parentScale.y) * RING_SIZE;
    const float k = parentScale.x != 0 ? world / side / parentScale.x : world / side;
    ring.GetTransform().SetLocalScale({k, k, 1});
    auto& renderer = ring.AddComponent<engine::SpriteRenderer>();
    renderer.SetSprite(sprite);
    engine::Color c = level != nullptr ? level->itemsColor : engine::Color{1, 0.8f, 0.3f, 1};
    renderer.SetColor(c.WithAlpha(0.85f));
    renderer.SetSortingOrder(item.spriteRenderer->SortingOrder() + RING_SORTING_RAISE);
}
