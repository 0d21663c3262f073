/*
 * Builds the miss marker and two spark bursts as templates, and animates the bursts. Register ties
 * each template name to a builder, which adds the components to the root object and sets their
 * values. For a burst, OnStart then creates one child sprite per spark from those values, and Tick
 * moves, fades and shrinks the sparks by age until the burst destroys its own object.
 */
#include "game/game_effects.h"

#include <cmath>
#include <numbers>

#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/templates.h"
#include "game/game_look.h"

using engine::Color;
using engine::SceneObject;
using engine::Vector2;

void SparkBurst::OnStart() {
    // The colour pick below takes the index modulo the list's size, so the list must not be empty.
    if (colours.empty()) {
        colours = {Color::White()};
    }
    auto texture = GameLook::SparkTexture();
    for (int i = 0; i < sparks; ++i) {
        auto& o = Object().CreateChild("Spark");
        auto& sprite = o.AddComponent<engine::SpriteRenderer>();
        // 64 px at 64 px per unit: one local unit across, scaled to sparkSize.
        sprite.SetSprite(engine::Sprite::Create(texture, 64));
        sprite.SetColor(colours[static_cast<std::size_t>(i) % colours.size()]);
        sprite.SetSortingOrder(sortingOrder);
        o.GetTransform().SetLocalScale({sparkSize, sparkSize, 1});
        // Odd sparks turn half a step further and fly at 0.7 of the speed, which breaks up the
        // even ring. With 12 sparks a step is 30 degrees: spark 0 points at 0, spark 1 at 45 and
        // spark 2 at 60.
        float angle = 2 * std::numbers::pi_v<float> * (static_cast<float>(i) + 0.5f * (i % 2)) / sparks;
        _sparks.push_back({&sprite, {std::cos(angle), std::sin(angle)}, i % 2 == 0 ? 1.0f : 0.7f});
    }
}

void SparkBurst::Tick() {
    _age += static_cast<float>(engine::Runtime::Current().GetClock().DeltaTime());
    const float t = engine::Clamp01(_age / lifetime);
    // Already a ring in its first frame, then out fast and slowing.
    const float out = 0.45f + 0.55f * (1 - (1 - t) * (1 - t));
    // Halfway through its life (t = 0.5) a full-speed spark is at 0.8625 of the distance, with
    // alpha 0.75 and three quarters of its size.
    for (const Spark& s : _sparks) {
        Vector2 p = s.direction * (distance * s.speedScale * out);
        s.sprite->GetTransform().SetLocalPosition({p.x, p.y, 0});
        Color c = s.sprite->GetColor();
        s.sprite->SetColor(c.WithAlpha(1 - t * t));
        float size = sparkSize * (1 - 0.5f * t);
        s.sprite->GetTransform().SetLocalScale({size, size, 1});
    }
    if (_age >= lifetime) {
        // The whole object goes, not just this component, so a burst needs an object of its own.
        SceneObject::Destroy(&Object());
    }
}

namespace {
void BuildCross(SceneObject& root) {
    auto& sprite = root.AddComponent<engine::SpriteRenderer>();
    sprite.SetSprite(engine::Sprite::Create(GameLook::CrossTexture(), 100));
    sprite.SetColor(Color{0.90f, 0.25f, 0.30f, 1});
    sprite.SetSortingOrder(GameEffects::MARKER_ORDER);
    // Scaled when shown to a fixed share of the screen at every zoom (PlayFeedback::CROSS_SCREEN_SHARE).
}

void BuildFinish(SceneObject& root) {
    auto& burst = root.AddComponent<SparkBurst>();
    burst.sparks = 28;
    burst.distance = 1.6f;
    burst.sparkSize = 0.16f;
    burst.lifetime = 1.1f;
    burst.colours = {GameLook::Brand, GameLook::Reward, GameLook::Primary, Color{1.0f, 0.85f, 0.35f, 1},
                     Color{0.45f, 0.65f, 0.95f, 1}};
}

// Full-speed sparks end 1.1 local units out and the slower ones 0.77.
void BuildFound(SceneObject& root) {
    auto& burst = root.AddComponent<SparkBurst>();
    burst.sparks = 12;
    burst.distance = 1.1f;
    burst.sparkSize = 0.32f;
    burst.lifetime = 0.45f;
    burst.colours = {GameLook::Reward, GameLook::Brand, Color::White()};
}
}  // namespace

void GameEffects::Register(engine::Templates& templates) {
    templates.Register(MISS_CROSS, &BuildCross);
    templates.Register(FINISH_EFFECT, &BuildFinish);
    templates.Register(FOUND_BURST, &BuildFound);
}
