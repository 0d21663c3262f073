#include "game/level_hints.h"

#include <random>
#include <vector>

#include "core/services/contracts/shared_types.h"
#include "core/ui/ui_signals.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/tween/tween.h"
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
    _broker.Dispatch(UiBlockingOperationStart{});
    _data.RecordHintUse();

    std::vector<LevelItem*> remaining = LevelImage::RemainingItems(_data.LevelImage());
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

    _analytics.HintUsed(*item);
}

void LevelHints::OnShown() {
    if (!_running) {
        return;
    }
    _running = false;
    _broker.Dispatch(UiBlockingOperationEnd{});
}

void LevelHints::Cancel() {
    if (!_running) {
        return;
    }
    _running = false;
    _sequence.Kill();
    _broker.Dispatch(UiBlockingOperationEnd{});
}
